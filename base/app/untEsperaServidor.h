#pragma once

#include <QObject>
#include <QTimer>
#include <functional>

// What the program tells when the database server never appeared.
QString MensagemSemServidorFirebird();

// The start-up's wait for the database server process: one check at once, then one after each
// pause while the process is absent, giving up when the 91st check fails; once it is found, a
// further pause before the start-up goes on. Timers drive it, so the window goes on painting
// and answering meanwhile.
class TEsperaServidor : public QObject {
    Q_OBJECT
public:
    static constexpr int kMaximoFalhas = 90;
    // Whether the server process runs now.
    using Verificacao = std::function<bool()>;

    explicit TEsperaServidor(Verificacao p_Verifica, QObject* p_Pai = nullptr);

    void Inicia(int p_PausaMs);

signals:
    // After each check that did not find the process, with the count so far.
    void Falhou(int p_Falhas);
    void Encontrado();
    void Desistiu();

private:
    void verifica();

    Verificacao FVerifica;
    QTimer FPausa;
    int FFalhas = 0;
    bool FEncontrado = false;
};
