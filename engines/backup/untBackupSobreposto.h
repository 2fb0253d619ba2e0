#pragma once

#include "base/app/untTarefa.h"
#include "engines/backup/untRestauracaoBackup.h"

#include <QByteArray>
#include <QElapsedTimer>
#include <QString>
#include <atomic>
#include <functional>
#include <memory>

class TResumoSha256;

// A verified backup in one pass: while the service manager writes the backup into the server's
// file, this terminal reads each block of it once, as it grows, into the SHA-256 of what it read
// and into a restore running at the same time into the scratch database (fed through the
// service's input); the restore then counts its rows as the restore of a finished file does.
// The service's own streaming of a backup to the caller is several times slower than its
// writing of the file, so the file is what is read. Worth it only where this terminal is the
// server: elsewhere every block would cross the network twice.

// Whether p_Host, the database server as this terminal names it, is this computer.
bool ServidorNesteComputador(const QString& p_Host);

// What the restore received.
struct TFluxoBackup {
    qint64 Tamanho = 0;
    QByteArray Sha256; // hexadecimal
};

// When each part of the run ended, in milliseconds from its start, and how long each side of the
// restore's input waited for the other: where the time of a verified backup goes.
struct TFasesSobreposicao {
    qint64 Backup = 0;             // the service wrote the whole file
    qint64 Leitura = 0;            // its last block was read
    qint64 Entrada = 0;            // the restore took its last piece
    qint64 Restauracao = 0;        // the restore ended (indexes, constraints, online)
    qint64 Contagem = 0;           // its rows were counted and the scratch dropped
    qint64 LeituraEsperou = 0;     // the reader, for a restore behind it
    qint64 RestauracaoEsperou = 0; // the restore's feed, for a reader behind the server

    QString Texto() const;
};

class TBackupSobreposto {
public:
    // p_Arquivo: the server's file as this terminal reaches it, not there yet; p_Restauracao:
    // the scratch restore (its feed is the file's blocks). The restore starts here and waits for
    // them.
    // p_Gancho, in tests, changes what the restore receives (SeamBackup::GanchoFluxo).
    TBackupSobreposto(const QString& p_Arquivo, TRestauracaoTeste p_Restauracao,
                      std::function<QByteArray(const QByteArray&, bool)> p_Gancho = {});
    // Waits for the restore, which ends (and drops its database) on every path.
    ~TBackupSobreposto();
    TBackupSobreposto(const TBackupSobreposto&) = delete;
    TBackupSobreposto& operator=(const TBackupSobreposto&) = delete;

    // Runs p_Backup (the service backup into the file) on this thread while the file is read
    // into the restore; answers once the backup has ended and the restore has received the
    // whole file. A failed backup raises its error here, after the restore's input has ended;
    // a file that cannot be read raises std::runtime_error.
    TFluxoBackup Executa(const std::function<void()>& p_Backup);
    // The restore's outcome, once it and its count have ended.
    TVerificacaoBackup Verificacao();
    // Complete once Verificacao() has answered.
    TFasesSobreposicao Fases() const;

private:
    class TFila;
    struct TLido;
    TLido segueArquivo();
    void distribui(const QByteArray& p_Bloco, TFluxoBackup& p_Fluxo, TResumoSha256& p_Resumo);
    qint64 decorrido() const { return FInicio.elapsed(); }

    QElapsedTimer FInicio;
    std::atomic<qint64> FFimBackup{0};
    std::atomic<qint64> FFimLeitura{0};
    std::atomic<qint64> FFimEntrada{0};
    std::atomic<qint64> FFimRestauracao{0};
    std::atomic<qint64> FFimContagem{0};
    QString FArquivo;
    std::function<QByteArray(const QByteArray&, bool)> FGancho;
    std::atomic<bool> FBackupTerminou{false};
    std::unique_ptr<TFila> FParaRestauracao;
    std::unique_ptr<Tarefa::TEmAndamento<TVerificacaoBackup>> FRestauracao;
};
