#pragma once

#include "base/app/untTarefa.h"
#include "engines/backup/untRestauracaoBackup.h"

#include <QByteArray>
#include <QString>
#include <functional>
#include <memory>

// A verified backup in one pass: the service manager streams the backup through this terminal,
// which writes each block into the server's file, adds it to the file's SHA-256 and hands it to
// a restore running at the same time into the scratch database; the restore then counts its
// rows as the restore of a finished file does. Worth it only where this terminal is the server:
// elsewhere the stream would cross the network twice.

// Whether p_Host, the database server as this terminal names it, is this computer.
bool ServidorNesteComputador(const QString& p_Host);

// What the stream left in the file.
struct TFluxoBackup {
    qint64 Tamanho = 0;
    QByteArray Sha256; // hexadecimal, of the bytes written and restored
};

class TBackupSobreposto {
public:
    // p_Banco: the database as the server names it; p_Arquivo: the file to write, as this
    // terminal reaches it; p_Restauracao: the scratch restore (its file and feed are the
    // stream's). The restore starts here and waits for the stream.
    TBackupSobreposto(const QString& p_Banco, const QString& p_Arquivo,
                      TRestauracaoTeste p_Restauracao);
    // Waits for the restore, which ends (and drops its database) on every path.
    ~TBackupSobreposto();
    TBackupSobreposto(const TBackupSobreposto&) = delete;
    TBackupSobreposto& operator=(const TBackupSobreposto&) = delete;

    // Streams the backup to its end and flushes the file; p_Progresso, when given, receives the
    // bytes streamed so far after each block. A failed backup or file raises
    // (std::runtime_error with the service's or the system's text); the restore's input has
    // ended then too.
    TFluxoBackup Executa(const std::function<void(qint64)>& p_Progresso = {});
    // The restore's outcome, once it and its count have ended.
    TVerificacaoBackup Verificacao();

private:
    class TFila;
    struct TGravado;
    TGravado grava();
    void distribui(const QByteArray& p_Bloco);

    qint64 FDistribuidos = 0;

    QString FBanco;
    QString FArquivo;
    QString FHost;
    QString FSenha;
    std::unique_ptr<TFila> FParaArquivo;
    std::unique_ptr<TFila> FParaRestauracao;
    std::unique_ptr<Tarefa::TEmAndamento<TVerificacaoBackup>> FRestauracao;
};

// Tests change the stream as the run receives it: the hook gets each block in turn, then an
// empty one with p_Fim at the end; what it answers goes on in its place (to the file and the
// restore alike).
namespace SeamFluxoBackup {
using Gancho = std::function<QByteArray(const QByteArray& p_Bloco, bool p_Fim)>;
void instala(Gancho p_Gancho);
void remove();
} // namespace SeamFluxoBackup
