#pragma once

#include <QDateTime>
#include <QObject>
#include <QTimer>
#include <functional>

// What the program tells when the database server never appeared.
QString MensagemSemServidorFirebird();

// The start-up's wait for the database server process: one check at once, then one after each
// pause while the process is absent; once it is found, a further pause before the start-up goes
// on. The 91st failed check ends a limited wait; a wait without limit tells of it once and goes
// on checking. Every five minutes of the program's clock without the process leave a log line.
// Timers drive it, so the window goes on painting and answering meanwhile.
class TEsperaServidor : public QObject {
    Q_OBJECT
public:
    static constexpr int kMaximoFalhas = 90;
    static constexpr int kMinutosEntreRegistros = 5;
    enum class Limite { Verificacao91, Nenhum };
    // Whether the server process runs now.
    using Verificacao = std::function<bool()>;

    explicit TEsperaServidor(Verificacao p_Verifica, QObject* p_Pai = nullptr);

    void Inicia(int p_PausaMs, Limite p_Limite = Limite::Verificacao91);

    // The log line of a wait that has gone on p_Minutos.
    static QString LinhaEspera(qint64 p_Minutos);

signals:
    // After each check that did not find the process, with the count so far.
    void Falhou(int p_Falhas);
    void Encontrado();
    // The 91st check failed: a limited wait has ended.
    void Desistiu();
    // The 91st check failed: a wait without limit goes on. The next check is already due, so
    // a box opened here lets the wait go on behind it.
    void Atrasado();

private:
    void verifica();
    void registraEspera();

    Verificacao FVerifica;
    QTimer FPausa;
    Limite FLimite = Limite::Verificacao91;
    int FFalhas = 0;
    bool FEncontrado = false;
    QDateTime FInicio;
    QDateTime FProximoRegistro;
};
