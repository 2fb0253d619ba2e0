#pragma once

#include <QObject>
#include <QString>
#include <functional>

class QLocalServer;

// One copy of the program per user session: the first start listens on a local socket named
// after the program's GUID; a second start connects, asks the first to show itself, and ends.
class TInstanciaUnica : public QObject {
    Q_OBJECT
public:
    static const QString kNome;

    // The first instance's answer to the request: whether it showed its window.
    using Acao = std::function<bool()>;

    TInstanciaUnica();
    ~TInstanciaUnica() override;

    // Tries to become the running instance. False when another one runs; it was asked to show
    // itself. When the lock cannot be set up the program runs without the guard.
    bool Registra();
    void DefineAcao(Acao p_Acao) { FAcao = std::move(p_Acao); }

    // Asks the running instance to show its window. Answers its reply ("1" shown, "0" refused)
    // or an empty text when no instance answered.
    static QString PedeParaMostrar(int p_EsperaMs = 5000);
    static QString NomeServidor();

private:
    void atende();

    QLocalServer* FServidor = nullptr;
    int FTrava = -1;
    Acao FAcao;
};
