#pragma once

#include <QObject>
#include <QTimer>
#include <functional>

class TExclusaoBackups;
class TSinaisEncerramento;

// What SIGTERM and SIGINT do: end the program as "Sair" does, but never in the middle of a
// backup. A full or incremental run that is going is let finish (its files take their final
// names only at its end, so a kill that comes first leaves none that counts as good), and the
// program ends as soon as none runs.
class TEncerramentoPorSinal : public QObject {
    Q_OBJECT
public:
    using Acao = std::function<void()>;

    // p_Exclusao: the program's, whose backups (by the engine, the scheduler or the Backup
    // page, or the incremental one) hold the end.
    TEncerramentoPorSinal(TSinaisEncerramento& p_Sinais, const TExclusaoBackups& p_Exclusao,
                          Acao p_Encerra, int p_IntervaloMs = 500, QObject* p_Pai = nullptr);

private:
    void verifica();

    const TExclusaoBackups& FExclusao;
    Acao FEncerra;
    QTimer FEsperaBackup;
};
