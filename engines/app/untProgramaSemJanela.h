#pragma once

#include "engines/app/untNucleoDiduvu.h"
#include "engines/update/untVerificacaoAtualizacoes.h"

#include <QObject>
#include <optional>

// The program's exit code when another copy already runs for its suite folder; the service
// manager is told not to start it again for that.
constexpr int kSaidaOutraCopia = 3;
// The exit code after the program replaced itself by a newer version: the service manager starts
// the new one.
constexpr int kSaidaSubstituido = 4;

class TTravaPasta;

// Takes this folder's lock for the copy; when another copy holds it, or the lock file cannot be
// trusted, says why and answers the exit code (kSaidaOutraCopia, or 1).
std::optional<int> RecusaDaPasta(TTravaPasta& p_Pasta);

// The deployment settings in force; false once their message has said why they cannot be used.
bool ImplantacaoCarregada();

// The program without display or tray, for a server without a desktop: the start-up and the
// timers of the windowed program, every message in the log (TMensagensLog), the end on SIGTERM
// or SIGINT once no backup runs. Needs only a QCoreApplication. Answers the exit code.
int ExecutaSemJanela(int argc, char* argv[]);

// The start-up sequence without a window, over the data modules that exist by then: wait for
// the server, connections, version check, the update check, long-lived work, and the incremental
// chain on the terminal that row 12 names. A failed start-up ends
// the event loop with exit code 1, a replacement of the program with kSaidaSubstituido.
class TProgramaSemJanela : public QObject {
    Q_OBJECT
public:
    explicit TProgramaSemJanela(QObject* p_Pai = nullptr);
    ~TProgramaSemJanela() override;

    void Inicia(int p_PausaEsperaServidorMs = 2000);
    TNucleoDiduvu& Nucleo() { return FNucleo; }
    TVerificacaoAtualizacoes& Atualizacoes() { return FAtualizacoes; }

private:
    void IniciaSistema();
    void DesisteSemServidor();
    void IniciaBackupIncremental();

    TNucleoDiduvu FNucleo;
    TVerificacaoAtualizacoes FAtualizacoes;
};
