#pragma once

// The update of a suite installation, step by step, and where each step lives:
//
//   start-up        untInicioAtualizacao   the update object (this file) with its parameters
//                                          and the update server's account (TClienteFtp,
//                                          untClienteFtp); untAtualizaDiduvu replaces the
//                                          program itself by the version the database records
//   discovery       untPesquisaAtualizacao ExisteAtualizacaoDisponivel: the server's version
//                                          file against the database and the modules, which
//                                          fills this object (its slots and TEstadoAtualizacao);
//                                          untAtualizacaoAssinada/untManifesto prove the signed
//                                          manifest every later download is checked against
//   background      untVerificacaoAtualizacoes (without windows) and the Updates page's timer
//                                          run the same discovery hourly and alert once
//   the block       untRestricaoIP         the suite closed to its users while the database
//                                          changes, released on leaving the page
//   backup          untBackupAntesAtualizacao  a complete, restored backup before the database
//                                          is touched
//   database        untAtualizaBanco       AtualizaBancoDeDados: the version scripts, one part
//                                          per transaction
//   modules         untAtualizaModulos     AtualizaModulos: the module archives into UC_VERSAO,
//                                          the legacy modules (untModulosLegados) installed, the
//                                          client version file sent (UploadVersaoCliente)
//   the page        shell/update/untFluxoAtualizacao  the order of the steps above on the
//                                          Updates page, and the page's pictures and progress
//
// Discovery, the database and the module steps run on a worker with connections of their own
// (ConexoesAtualizacao::NumaRodada), the backup on the backup engine's; the block and the short
// queries around them stay on the thread of the windows. What a worker shows reaches that
// thread: its boxes through the message seam, its log lines, step pictures and transfer
// progress handed over as they change, the worker waiting until they are shown.

#include <QFlags>
#include <QString>
#include <QStringList>
#include <array>
#include <memory>
#include <stdexcept>

#include "engines/update/untListaLogAtualizacao.h"

class TClienteFtp;
class TIniFile;
class TManifesto;

// A picture control of the Updates page as the engines see it. The shell shows picture
// p_Indice of the image list named p_ListaImagens (-1: no picture) and repaints it at once.
class TImagemAtualizacao {
public:
    virtual ~TImagemAtualizacao() = default;
    virtual void MostraImagem(const QString& p_ListaImagens, int p_Indice) = 0;
};

// A failure of the interactive search that its own message has already told the user about:
// the caller only resets its page.
class ErroAtualizacaoInformado : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// Where the update under way stands, as the update object records it: what the last discovery
// found newer on the server (cleared as each discovery starts), whether the local client
// version file is this run's, and whether the last module update went all the way.
enum class TEstadoAtualizacao : unsigned {
    BancoPendente = 1u << 0,
    ModulosPendentes = 1u << 1,
    LegadosPendentes = 1u << 2,
    // The local client version file was downloaded or written by this run of the program.
    VersaoClienteAtual = 1u << 3,
    // The last AtualizaModulos stored or installed every pending module at its published
    // version and the client version file reached the server.
    ModulosCompletos = 1u << 4,
};
Q_DECLARE_FLAGS(TEstadosAtualizacao, TEstadoAtualizacao)
Q_DECLARE_OPERATORS_FOR_FLAGS(TEstadosAtualizacao)

// The update object: the product line of the installation the program sits in, the folders and
// file names of the update server, the download folder, and what the last discovery found.
// Its fields are public: the class operations of each update step read and fill them.
class TMIRAXUpdate {
public:
    static constexpr int kSlotsModulos = 30;
    static constexpr int kSlotsLegados = 20;
    // The image list of the search's two step pictures: 0 running, 1 done.
    static const QString kImagensConexao;

    // Reads LOG_ATIVO, the download folder and the product line of PastaAplicacao().
    TMIRAXUpdate();
    ~TMIRAXUpdate();
    TMIRAXUpdate(const TMIRAXUpdate&) = delete;
    TMIRAXUpdate& operator=(const TMIRAXUpdate&) = delete;

    QString FVERSAOBANCOLOCAL;
    QString FVERSAOBANCOINTERNET;
    QString FSISTEMA;
    QString FTAG_BANCO;
    QString FPASTA_UPDATE;
    QString FARQUIVO_DOWNLOAD;
    QString FPASTA_FTP;
    QString FNOME_SCRIPT_FTP;
    QString FPASTA_ARQUIVO_VERSAO_CLIEENTE;
    QString FARQUIVO_VERSAO_CLIENTE;
    QString FTAG_BD_AQUIVOCLIENTE;
    std::array<QString, kSlotsModulos> FARRAY_ATUALIZACOES;
    std::array<QString, kSlotsModulos> FARRAY_VERSOESMODULOS;
    std::array<int, kSlotsModulos> FARRAY_ID_VERSAO{};
    QString FLOG_ATIVO;
    // The downloaded version file, open only while a discovery runs.
    std::unique_ptr<TIniFile> FARQUIVOSCRIPT;
    std::array<QString, kSlotsLegados> FARRAY_ATUALIZACOES_LEGADO;
    std::array<QString, kSlotsLegados> FARRAY_VERSOESMODULOS_LEGADO;
    // Set by the discovery of a NORVEL installation without a usable legacy module table: why
    // no legacy module was examined, for the Updates page. Empty otherwise.
    QString FAVISO_MODULOS_LEGADOS;

    bool Tem(TEstadoAtualizacao p_Estado) const { return FEstado.testFlag(p_Estado); }
    void Marca(TEstadoAtualizacao p_Estado, bool p_Ligado = true) {
        FEstado.setFlag(p_Estado, p_Ligado);
    }
    bool TEM_ATUALIZACAO_MODULO() const { return Tem(TEstadoAtualizacao::ModulosPendentes); }
    bool TEM_ATUALIZACAO_MODULO_LEGADO() const { return Tem(TEstadoAtualizacao::LegadosPendentes); }
    bool TEM_ATUALIZACAO_BANCO() const { return Tem(TEstadoAtualizacao::BancoPendente); }
    // Anything newer was found.
    bool TemPendencia() const {
        return TEM_ATUALIZACAO_BANCO() || TEM_ATUALIZACAO_MODULO() ||
               TEM_ATUALIZACAO_MODULO_LEGADO();
    }
    QString ARQUIVO_VERSAO_CLIENTE() const { return FARQUIVO_VERSAO_CLIENTE; }
    // Takes a plain file name only; anything else is refused with a log line and leaves the
    // customer without a client version file.
    void setARQUIVO_VERSAO_CLIENTE(const QString& p_Valor);

    // The client version file of the customer: its identifier (PARAMETRO_SISTEMA row 1) followed
    // by ".ini"; where the databases record none, the deployment setting
    // ArquivoVersaoClientePesquisa (fourteen digits and ".ini"). p_Sistema is not used. The
    // main and the user connection are closed afterwards, also on error.
    static void CarregaParametros(TMIRAXUpdate& p_Objeto, const QString& p_Sistema);
    // VERSAOBANCO of the first row of VERSAOBD (empty without a row), through a fresh main
    // connection that stays open.
    static QString RetornaVersaoBanco();
    // Whether PARAMETRO_SISTEMA row 6 holds this terminal's identity (both trimmed, case counts).
    static bool Este_Eh_Servidor_Atualizacao(const QString& p_NomeComputadorComMacAddres);
    // Records the item's version, today's date and the time in the local client version file.
    // An item that is not a plain file name is refused with a log line.
    void GravaVersaoCliente(const QString& p_Item, const QString& p_Versao);
    // The folder UPDATE of the program folder, created when missing; the program folder itself
    // when it can be neither found nor created. With its trailing separator.
    static QString PastaUpdate();
    static void DefineImagemAtualizacao(const QString& p_ImageList, TImagemAtualizacao* p_Image,
                                        int p_IndiceImagem);

    // Discovery. Fills the object and p_ListaDeAtualizacoes with what is newer on the server
    // and answers whether anything is; false only when the server answered and nothing is
    // newer, or the product line has no updates. Interactive (p_BaixandoAtualizacao) it also
    // fetches and keeps the client version file and moves the two step pictures; a fault of
    // the server or of its files is shown in a message box and raises
    // ErroAtualizacaoInformado; database errors pass on. In background every failure is one
    // line of the server log and the answer is false.
    static bool ExisteAtualizacaoDisponivel(TClienteFtp& p_IdFTPMIRAX, TMIRAXUpdate& p_Objeto,
                                            QStringList& p_ListaDeAtualizacoes,
                                            bool p_BaixandoAtualizacao,
                                            TImagemAtualizacao* p_ImgConectando,
                                            TImagemAtualizacao* p_ImgVerificanco,
                                            const QString& p_ImgListAtualizacoes,
                                            quint32& p_BytesToTransfer);
    // The legacy modules of the NORVEL line with a newer version in the open version file;
    // true when it added at least one.
    static bool VerificaModulosLegados(TMIRAXUpdate& p_Objeto, QStringList& p_Lista);

    // Brings the main database from FVERSAOBANCOLOCAL to FVERSAOBANCOINTERNET one version at a
    // time: first the rest of a version an earlier run left half-applied, then each following
    // version's script (from the server, or with p_AtualizaComScriptLocal from the download
    // folder), every part in one transaction stamping the version, the progress kept after
    // each part. Each step is a line of p_ImgLstBxLog. True when the database reached the
    // target. False, after a message box, when a part, a local script (missing: the walk never
    // jumps a gap) or the walk itself (a target it cannot reach, a lower one, too many steps)
    // failed; a retry resumes at the failed part. A transfer error (ErroFtp) passes on after
    // the clean-up. The caller makes the backup that must precede it.
    static bool AtualizaBancoDeDados(TMIRAXUpdate& p_ObjUpdate, TClienteFtp& p_IdFTPMirax,
                                     TListaLogAtualizacao& p_ImgLstBxLog,
                                     bool p_AtualizaComScriptLocal, quint32& p_BytesToTransfer);

    // Stores the archives of the registered module slots in UC_VERSAO (downloaded into the
    // download folder, or already there with p_AtualizaComScriptLocal), installs the legacy
    // slots, then uploads the client version file. True when at least one registered archive
    // was stored. Per-module problems are shown and the next slot follows; any other error ends
    // it with "Falha na conexão com o servidor MIRAX" (internet mode) and a log line with the
    // error itself, and never passes on.
    static bool AtualizaModulos(TMIRAXUpdate& p_ObjUpdate, TClienteFtp& p_IdFTPMirax,
                                TListaLogAtualizacao& p_ImgLstBxLog, bool p_AtualizaComScriptLocal,
                                quint32& p_BytesToTransfer, const TTextoStatus& p_StcText);

    // Sends the local client version file to FPASTA_ARQUIVO_VERSAO_CLIEENTE on the server:
    // under a temporary name, renamed over the server's copy once it arrived whole, so a broken
    // upload leaves the previous copy intact. Only a file this run of the program downloaded or
    // wrote is sent: otherwise a log line and false. Connects when the client is not connected,
    // and then disconnects afterwards, also on error. Transfer errors raise ErroFtp.
    static bool UploadVersaoCliente(TMIRAXUpdate& p_ObjUpdate, TClienteFtp& p_IdFTPMirax,
                                    quint32& p_BytesToTransfer);

    // Clears what was found pending, every slot and the legacy table's notice, as each
    // discovery starts.
    void LimpaAtualizacoes();

    // What the page's success message rests on, since AtualizaModulos answers true as soon as
    // one archive was stored.
    bool ATUALIZACAO_MODULOS_COMPLETA() const { return Tem(TEstadoAtualizacao::ModulosCompletos); }

    // The signed manifest the last discovery proved, against which every later download of the
    // update is checked; null where no key is set.
    std::shared_ptr<const TManifesto> FMANIFESTO;

private:
    TEstadosAtualizacao FEstado;
};
