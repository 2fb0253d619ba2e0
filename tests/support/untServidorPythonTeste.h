#pragma once

#include <QProcess>
#include <QProcessEnvironment>
#include <QString>
#include <QStringList>

// A test server written in Python, run by the system's interpreter (Debian's modules are seen
// by it only): it prints "PORTA n" once it listens, and ends when its standard input closes.
class ServidorPythonTeste {
public:
    ServidorPythonTeste() = default;
    ~ServidorPythonTeste();
    ServidorPythonTeste(const ServidorPythonTeste&) = delete;
    ServidorPythonTeste& operator=(const ServidorPythonTeste&) = delete;

    // Starts tests/support/p_Script with p_Argumentos and waits for its port; raises with what
    // it said when it does not start. p_Nome names it in that message.
    void inicia(const QString& p_Nome, const QString& p_Script, const QStringList& p_Argumentos,
                const QProcessEnvironment& p_Ambiente = QProcessEnvironment::systemEnvironment());
    quint16 porta() const { return FPorta; }

private:
    QProcess FProcesso;
    quint16 FPorta = 0;
};
