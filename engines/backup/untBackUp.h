#pragma once

#include "base/app/untMemoProgresso.h"
#include "base/update/untLib_Arquivos.h"
#include "engines/backup/untCaminhosBackup.h"
#include "engines/backup/untConfigBackup.h"

#include <QString>
#include <QStringList>
#include <functional>
#include <memory>

class TContextoExecucao;
class TUC_BackupCTR;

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
    bool PastasSeparadas = false;
    QStringList ParametrosPrincipal;
    QStringList ParametrosUsuario;

    // From the engine's settings and the program's connections as they are now.
    static TPedidoBackup Atual(const QString& p_DiretorioDestino, const QString& p_NumBackup);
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
};

// The full backup engine: the Firebird service manager backs a database up into the suite's
// folder on the server under the weekday's name, the file is copied into the destination
// folder (the copy checked against the server's file), restored into a scratch database to
// prove it, the run is recorded in UC_BACKUP and in the history and reported by e-mail. The
// settings are class-level; the one instance made at start-up lives until the program ends. A
// run reports through its context and may run on any thread. The running flag is
// EstadoBackup::FazendoBackup().
class TBackUp {
public:
    // Finds the product line by the program folder; a folder that is not a suite folder shows
    // the message and ends the program (exit code 0).
    TBackUp();
    ~TBackUp();
    TBackUp(const TBackUp&) = delete;
    TBackUp& operator=(const TBackUp&) = delete;

    // This terminal's settings, loaded and stored by the two calls below.
    static inline TConfigBackup Configuracao;

    // Set by the creation.
    static inline QString Sistema;
    static inline bool TemBancoUsuario = false;
    static inline QString ArquivoIni;
    // Set by the settings page: the suite folder as this terminal reaches it (ending in a
    // separator), the database server's host ("LOCALHOST" on the server itself) and the
    // separator of the server's paths.
    static inline QString PastaServidor;
    static inline QString Servidor;
    static inline QString BarraPasta = QStringLiteral("/");
    static inline TPausasCopiaBackup Pausas;

    // The load also reads this terminal's VERIFICAR_RESTAURACAO from the INI file.
    static void CarregaConfigBackup(const QString& p_MacAddress, const QString& p_Computador);
    // Whether UC_BACKUP took the settings (the reason of a refusal is in the log).
    static bool GravaConfigBackup(const QString& p_MacAddress, const QString& p_NomeComputador);
    // Whether full backups are restored to prove them: a setting of this terminal alone, kept in
    // [BACKUP] VERIFICAR_RESTAURACAO ("S" or "N") of the INI file, on by default.
    static void GravaVerificarRestauracao(bool p_Verificar);

    // One full run of p_Pedido, on the calling thread, with connections of its own. A silent
    // context shows no report and no message boxes except the one for a destination folder that
    // cannot be created. The destination and the suite folder are mapped to their local form
    // here, once for the whole run. A daily slot's new last-run time reaches Configuracao on the
    // thread of the windows.
    static TResultadoBackup Executa(const TPedidoBackup& p_Pedido, TContextoExecucao& p_Contexto);
    // The same for slot p_NumBackup into p_DiretorioDestino, run on a worker while this thread
    // goes on serving its events; silent (p_Oculto) or with its report in p_MmRelatorio.
    static TResultadoBackup ExecutarBackup(const QString& p_DiretorioDestino, bool p_Oculto,
                                           const QString& p_NumBackup,
                                           TMemoProgresso* p_MmRelatorio);
    // Backs up "MIRAX" (main database) or "USUARIO" (user database) for slot p_NumBackup and
    // copies the file into the destination, on a worker as ExecutarBackup; Sucesso only when the
    // complete file is there, the copy matches the server's file and (unless switched off) the
    // backup restored. A destination without room for it fails before the server starts. The
    // outcome goes to the history. The folders come mapped.
    static TResultadoBackup BackupBanco(const QString& p_Banco, const TPastasBackup& p_Pastas,
                                        const QString& p_NumBackup, TMemoProgresso* p_MmRelatorio,
                                        bool p_Oculto);
    // Records a run into p_DiretorioDestino (the name the user chose) in UC_BACKUP and, for a
    // daily slot, in its last-run time.
    static void GravaUltimoBackup(const QString& p_NumBackup, const QString& p_DiretorioDestino);
    static void CopiaPastasSeparadas(const TPastasBackup& p_Pastas, const QString& p_Tipo,
                                     TMemoProgresso* p_MmRelatorio, qint64 p_UltimoCodigo,
                                     bool p_Oculto);

private:
    std::unique_ptr<TUC_BackupCTR> FUC_BackupCTR;
};

// Tests damage a backup between the steps of a run: p_Arquivo is the local path of the server's
// file once it is complete (ArquivoDoServidor) or of the copy in the destination each time a
// block was written into it, before that block is read back for the check (CopiaNoDestino).
namespace SeamBackup {
enum class Etapa { ArquivoDoServidor, CopiaNoDestino };
using Gancho = std::function<void(Etapa p_Etapa, const QString& p_Arquivo)>;
void instala(Gancho p_Gancho);
void remove();
} // namespace SeamBackup
