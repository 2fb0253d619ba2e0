#pragma once

#include "base/app/untMemoProgresso.h"
#include "base/update/untLib_Arquivos.h"
#include "engines/backup/untCaminhosBackup.h"
#include "engines/backup/untConfigBackup.h"
#include "engines/backup/untUC_BackupCTR.h"

#include <QByteArray>
#include <QDateTime>
#include <QString>
#include <QStringList>
#include <functional>

class TContextoExecucao;
class TExclusaoBackups;

// Tests damage a backup between the steps of a run: p_Arquivo is the local path of the server's
// file once it is complete (ArquivoDoServidor) or of the copy in the destination each time a
// block was written into it, before that block is read back for the check (CopiaNoDestino).
// Where the restore runs while the server writes the file, they change what the restore
// receives: GanchoFluxo gets each block in turn, then an empty one with p_Fim at the end; what
// it answers goes on in its place (to the restore and its digest).
namespace SeamBackup {
enum class Etapa { ArquivoDoServidor, CopiaNoDestino };
using Gancho = std::function<void(Etapa p_Etapa, const QString& p_Arquivo)>;
using GanchoFluxo = std::function<QByteArray(const QByteArray& p_Bloco, bool p_Fim)>;
} // namespace SeamBackup

// The pauses around the copy of a backup file into its destination, in milliseconds.
struct TPausasCopiaBackup {
    int AntesDaCopia = 1000;
    int EntreTentativas = 2000;
    int DepoisDaCopia = 2000;
};

// What a run needs, taken on the caller's thread, so that a run on a worker reads nothing the
// window may change meanwhile: the engine's settings and the parameters of the run's own
// connections (a Firebird attachment serves one thread at a time).
struct TPedidoBackup {
    QString DiretorioDestino; // as the user chose it
    QString NumBackup;        // "1", "2", "3" or "AVULSO"
    TConfigBackup Configuracao;
    QString Sistema;
    bool TemBancoUsuario = false;
    QString PastaServidor;
    QString Servidor;
    QString BarraPasta;
    TPausasCopiaBackup Pausas;
    SeamBackup::Gancho Gancho;
    SeamBackup::GanchoFluxo GanchoFluxo;
    bool PastasSeparadas = false;
    QStringList ParametrosPrincipal;
    QStringList ParametrosUsuario;
};

// The outcome of a run.
struct TResultadoBackup {
    // Every database backed up, its copy in the destination matching the server's file and
    // (unless switched off) restored.
    bool Sucesso = false;
    // The text the callers show as an alert when it is not empty.
    QString Mensagem;
    // The server-side name of the last database backed up.
    QString ArquivoBackup;
    // What the verification of each database found, quoted in the report mail ("Backup
    // verificado: 12 tabelas, 3.000 registros (MIRAX_DOM.FBK)").
    QStringList Verificacoes;
    // The last-run time recorded in UC_BACKUP for daily slot SlotGravado (0: none recorded);
    // the engine that made the request takes it into its settings.
    int SlotGravado = 0;
    QDateTime UltimoBackup;
};

// The full backup engine: the Firebird service manager backs a database up into the suite's
// folder on the server under the weekday's name, the file is copied into the destination
// folder (the copy checked against the server's file), restored into a scratch database to
// prove it, the run is recorded in UC_BACKUP and in the history and reported by e-mail. Its
// settings are its own values, on the thread of the windows; a run reads them as the request
// made from them (Pedido) and may run on any thread, reporting through its context. Its runs
// hold the FazendoBackup flag of the exclusion it was made with.
class TBackUp {
public:
    // Finds the product line by the program folder; no run of p_Exclusao's holds it.
    explicit TBackUp(TExclusaoBackups& p_Exclusao);
    ~TBackUp();
    TBackUp(const TBackUp&) = delete;
    TBackUp& operator=(const TBackUp&) = delete;

    // A program folder that is not a suite folder shows the message and ends the program (exit
    // code 0).
    void ExigePastaDoSistema() const;

    // This terminal's settings, loaded and stored by the two calls below.
    TConfigBackup Configuracao;

    // Set by the creation.
    QString Sistema;
    bool TemBancoUsuario = false;
    QString ArquivoIni;
    // Set by the settings: the suite folder as this terminal reaches it (ending in a
    // separator), the database server's host ("LOCALHOST" on the server itself) and the
    // separator of the server's paths.
    QString PastaServidor;
    QString Servidor;
    QString BarraPasta = QStringLiteral("/");
    TPausasCopiaBackup Pausas;
    // What watches the files of this engine's runs as they are written; tests only.
    SeamBackup::Gancho GanchoTeste;
    SeamBackup::GanchoFluxo GanchoFluxoTeste;

    // What keeps this engine's runs apart from the incremental backup's.
    TExclusaoBackups& Exclusao() const { return FExclusao; }

    // This terminal's UC_BACKUP row, as the load and the store leave it.
    TUC_BackupCTR& UC_BackupCTR() { return FUC_BackupCTR; }

    // The load also reads this terminal's VERIFICAR_RESTAURACAO from the INI file.
    void CarregaConfigBackup(const QString& p_MacAddress, const QString& p_Computador);
    // Whether UC_BACKUP took the settings (the reason of a refusal is in the log).
    bool GravaConfigBackup(const QString& p_MacAddress, const QString& p_NomeComputador);
    // Whether full backups are restored to prove them: a setting of this terminal alone, kept in
    // [BACKUP] VERIFICAR_RESTAURACAO ("S" or "N") of the INI file, on by default.
    void GravaVerificarRestauracao(bool p_Verificar);

    // A run of slot p_NumBackup into p_DiretorioDestino from these settings and the program's
    // connections as they are now.
    TPedidoBackup Pedido(const QString& p_DiretorioDestino, const QString& p_NumBackup) const;
    // A run's recorded last-run time into the settings.
    void Registra(const TResultadoBackup& p_Resultado);

    // One full run of p_Pedido, on the calling thread, with connections of its own, holding
    // p_Exclusao's FazendoBackup (none when another run holds it). A silent context shows no
    // report and no message boxes except the one for a destination folder that cannot be
    // created. The destination and the suite folder are mapped to their local form here, once
    // for the whole run.
    static TResultadoBackup Executa(const TPedidoBackup& p_Pedido, TExclusaoBackups& p_Exclusao,
                                    TContextoExecucao& p_Contexto);
    // The same for slot p_NumBackup into p_DiretorioDestino, run on a worker while this thread
    // goes on serving its events; silent (p_Oculto) or with its report in p_MmRelatorio. The
    // recorded last-run time is taken in.
    TResultadoBackup ExecutarBackup(const QString& p_DiretorioDestino, bool p_Oculto,
                                    const QString& p_NumBackup, TMemoProgresso* p_MmRelatorio);
    // Backs up "MIRAX" (main database) or "USUARIO" (user database) for slot p_NumBackup and
    // copies the file into the destination, on a worker as ExecutarBackup; Sucesso only when the
    // complete file is there, the copy matches the server's file and (unless switched off) the
    // backup restored. A destination without room for it fails before the server starts. The
    // outcome goes to the history. The folders come mapped.
    TResultadoBackup BackupBanco(const QString& p_Banco, const TPastasBackup& p_Pastas,
                                 const QString& p_NumBackup, TMemoProgresso* p_MmRelatorio,
                                 bool p_Oculto) const;
    // Records a run into p_DiretorioDestino (the name the user chose) in UC_BACKUP and, for a
    // daily slot, in its last-run time.
    void GravaUltimoBackup(const QString& p_NumBackup, const QString& p_DiretorioDestino);
    static void CopiaPastasSeparadas(const TPastasBackup& p_Pastas, const QString& p_Tipo,
                                     TMemoProgresso* p_MmRelatorio, qint64 p_UltimoCodigo,
                                     bool p_Oculto);

private:
    TExclusaoBackups& FExclusao;
    TUC_BackupCTR FUC_BackupCTR;
};
