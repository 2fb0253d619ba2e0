#pragma once

#include "base/app/untLib_Rede.h"
#include "base/app/untRelogio.h"
#include "tests/support/untAmbienteBackupTeste.h"

#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QTest>
#include <memory>

// What the tests of whole runs of the full backup share: the moment they run at, the report
// mail's recipient and signature, and what a run may leave behind.
namespace ExecucaoBackupTeste {
inline const QString kDestinatario = QStringLiteral("ti@cliente.com.br");
// A Sunday, so the files end in _DOM.FBK.
inline const QDateTime kDomingo(QDate(2026, 12, 20), QTime(10, 15, 30));
inline const QString kAssuntoHora = QStringLiteral("20/12/2026 10:15:30");
inline const QString kUsuarios = QStringLiteral("SELECT * FROM UC_USUARIOS ORDER BY UCIDUSER");

// The lines that end every report mail of this computer.
inline QString identificacao() {
    return QStringLiteral("\r\n\r\nEmail enviado pelo computador: IP: ") + RetornaIP() +
           QStringLiteral("   ") + RetornaMacAddress() + QStringLiteral(" : ") +
           RetornaNomeComputador().left(20);
}

inline QStringList temporariosEm(const QString& p_Pasta) {
    return QDir(p_Pasta).entryList({QStringLiteral(".mirax-*"), QStringLiteral("*.tmp")},
                                   QDir::Files | QDir::Hidden);
}

// The backup file restores into a database with the same rows.
inline void restauraIgual(const QString& p_Arquivo, const QString& p_Original,
                          const QString& p_Consulta) {
    QVERIFY2(QFileInfo(p_Arquivo).size() > 0, qPrintable(p_Arquivo));
    const QString restaurado = RestauracaoTeste::restaura(p_Arquivo);
    const QByteArray esperado = RestauracaoTeste::resumoTabela(p_Original, p_Consulta);
    const QByteArray obtido = RestauracaoTeste::resumoTabela(restaurado, p_Consulta);
    RestauracaoTeste::removeRestaurado(restaurado);
    QCOMPARE(obtido, esperado);
}

// The fixture of those tests: the support account receives the report mails, empty at the
// start of each test, and the program's clock stands on the Sunday meanwhile.
class Teste : public QObject {
    Q_OBJECT

protected:
    void configuraEmail() const { FSmtp->configura(kDestinatario); }

    std::unique_ptr<ContaSuporteTeste> FSmtp;

private slots:
    void initTestCase() { FSmtp = std::make_unique<ContaSuporteTeste>(); }

    void init() {
        FSmtp->limpa();
        Relogio::define(kDomingo);
    }

    void cleanup() { Relogio::define(QDateTime()); }
};
} // namespace ExecucaoBackupTeste
