// The module update: registered archives into UC_VERSAO, legacy executables on disk, and the
// customer's client version file back to the server.

#include "engines/update/untAtualizaModulos.h"

#include "base/app/untLib_Funcoes.h"
#include "base/app/untLib_Mensagem.h"
#include "base/update/untArquivoResumido.h"
#include "base/update/untArquivoZip.h"
#include "base/update/untLib_Arquivos.h"
#include "base/update/untVersao.h"
#include "engines/update/untAtualizacaoAssinada.h"
#include "engines/update/untClienteFtp.h"
#include "engines/update/untConexoesAtualizacao.h"
#include "engines/update/untMIRAXUpdate.h"
#include "engines/update/untModulosLegados.h"
#include "engines/update/untRegrasAtualizacao.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <functional>
#include <stdexcept>

namespace {
const QString kTextoFalhaVersao =
    QStringLiteral("Não foi possível atualizar a versão do módulo \rEntre em contato com o suporte "
                   "da QUORVANTE e informe  a\rmensagem de erro abaixo:\r\r");

// Exception texts raised here are built with toStdString(), which yields UTF-8, so decoding them
// as UTF-8 keeps the accented letters whole.
QString texto(const std::exception& p_Erro) {
    return QString::fromUtf8(p_Erro.what());
}

// Clamps a 64-bit size into the 32-bit counter instead of letting it wrap: a negative size gives
// 0, and 5368709120 bytes give 4294967295, where a plain cast would give 1073741824.
quint32 bytesAnunciados(qint64 p_Tamanho) {
    return static_cast<quint32>(qBound<qint64>(0, p_Tamanho, 0xFFFFFFFF));
}

struct TModuloDaVersao {
    QString Nome;
    QString Executavel;
};

// The module a UC_VERSAO row belongs to; raises when the row is not there.
TModuloDaVersao moduloDaVersao(TSQLConnection& p_Conexao, int p_Id) {
    // The LEFT JOIN keeps a UC_VERSAO row whose module is not in UC_MODULOS. Such a row is still
    // found and comes back with both names empty; only a missing UC_VERSAO row raises.
    TSQLQuery consulta(p_Conexao,
                       QStringLiteral("SELECT M.NOMEMODULO, M.NOMEEXECUTAVEL FROM UC_VERSAO V LEFT "
                                      "JOIN UC_MODULOS M ON (M.UC_IDMODULO = V.UC_IDMODULO) WHERE "
                                      "V.ID_VERSAO = :ID_VERSAO"));
    consulta.ParamByName(QStringLiteral("ID_VERSAO"), p_Id);
    consulta.Open();
    if (consulta.Eof())
        throw std::runtime_error(
            QStringLiteral("Não existe registro com ID_VERSAO = %1 em UC_VERSAO.")
                .arg(p_Id)
                .toStdString());
    // Trimmed because GravaArquivoVersao compares the name exactly with "DIDUVU" and searches the
    // archive for the executable's name; a trailing blank would break both.
    return {consulta.FieldByName(QStringLiteral("NOMEMODULO")).toString().trimmed(),
            consulta.FieldByName(QStringLiteral("NOMEEXECUTAVEL")).toString().trimmed()};
}

// This program's archive must hold the program of the version it is stored as, or every
// terminal would take it as new at each start.
void confereVersaoPrograma(const QString& p_Arquivo, const QString& p_Executavel,
                           const QString& p_Versao) {
    // The folder goes away with its contents when this function ends, by return or by exception,
    // so the unpacked program is never left behind.
    QTemporaryDir pasta;
    if (!pasta.isValid())
        throw std::runtime_error("Não foi possível criar uma pasta temporária.");
    if (TArquivoZip(p_Arquivo).Extrai(p_Executavel, pasta.path()) == 0)
        throw std::runtime_error(QStringLiteral("O arquivo %1 não contém o programa %2.")
                                     .arg(QFileInfo(p_Arquivo).fileName(), p_Executavel)
                                     .toStdString());
    // The file is found by listing the folder, not by p_Executavel, so its name on disk may differ
    // from the one asked for, in case for instance. The folder is new and one name was extracted,
    // hence the first entry.
    const QStringList extraidos = QDir(pasta.path()).entryList(QDir::Files);
    const QString tipo = p_Versao.count(u'.') >= 3 ? QStringLiteral("BUILD") : QString();
    const QString encontrada = VersaoArquivo(pasta.filePath(extraidos.value(0)), tipo);
    // Compared as text, not by ComparaVersao: "1.02" and "1.2" count as different here.
    if (encontrada != p_Versao)
        throw std::runtime_error(
            QStringLiteral("O programa %1 do arquivo %2 tem a versão %3, não "
                           "a versão %4.")
                .arg(p_Executavel, QFileInfo(p_Arquivo).fileName(), encontrada, p_Versao)
                .toStdString());
}

// VERSAOBD must hold its row: an UPDATE that finds none changes nothing and says nothing.
void atualizaVersaoBD(TSQLConnection& p_Conexao, const QString& p_Coluna, const QString& p_Versao) {
    ConexoesAtualizacao::EmTransacao(p_Conexao, [&] {
        TSQLQuery contagem(p_Conexao, QStringLiteral("SELECT COUNT(*) AS N FROM VERSAOBD"));
        contagem.Open();
        if (contagem.FieldByName(QStringLiteral("N")).toInt() == 0)
            throw std::runtime_error("A tabela VERSAOBD não tem registro.");
        contagem.Close();
        // A column name cannot be a bound parameter, so it goes into the text through
        // IdentificadorSQL, while the version is bound. There is no WHERE: every row of VERSAOBD
        // takes the new value.
        TSQLQuery comando(p_Conexao, QStringLiteral("UPDATE VERSAOBD SET ") +
                                         IdentificadorSQL(p_Coluna) + QStringLiteral(" = :VERSAO"));
        comando.ParamByName(QStringLiteral("VERSAO"), p_Versao);
        comando.ExecSQL();
    });
}

// The steps both kinds of module share: the log lines, the size, the download.
class TBaixaModulo {
public:
    // Only references are kept, so the update object, the FTP client, the log list and the counter
    // must outlive this one. p_Bytes is the caller's own variable, and Obtem writes the announced
    // size straight into it.
    TBaixaModulo(TMIRAXUpdate& p_Objeto, TClienteFtp& p_Ftp, TListaLogAtualizacao& p_Log,
                 bool p_Local, quint32& p_Bytes)
        : FObjeto(p_Objeto), FFtp(p_Ftp), FLog(p_Log), FLocal(p_Local), FBytes(p_Bytes) {}

    // For the progress lines, which carry the object's FLOG_ATIVO. Error texts go to GravaLog
    // directly, without that argument.
    void Registra(const QString& p_Texto) const { GravaLog(p_Texto, FObjeto.FLOG_ATIVO); }

    // The archive of the executable at p_Caminho (in p_Pasta); false, after its message, when it
    // is not there.
    bool Obtem(const QString& p_Executavel, const QString& p_Pasta, const QString& p_Caminho) {
        const QString arquivo = NomeArquivoZip(p_Executavel);
        FLog.AbreEspacoDownload();
        FLog.Adiciona(QStringLiteral("Fazendo download do arquivo ") + arquivo);
        // Local mode does not ask the server; 1 merely gets past the test for zero below. An
        // ErroFtp raised by Size is not caught in this method: it travels up to
        // TAtualizaModulos::Executa and ends the whole run, whereas a failed download further down
        // costs only this module.
        const qint64 tamanho = FLocal ? 1 : FFtp.Size(arquivo);
        FBytes = FLocal ? 1 : bytesAnunciados(tamanho);
        if (tamanho == 0) {
            MensagemSistema(QStringLiteral("Não foi encontrado o aquivo ") + p_Executavel +
                                QStringLiteral(" para download.") + QStringLiteral("\r") +
                                QStringLiteral("Contate o suporte da Quorvante."),
                            IconeSistema::Informacao, QStringLiteral("MIRAX - Uploader"));
            return false;
        }
        // Local mode downloads nothing: the archive must already be at p_Caminho, and it still has
        // to pass Confere against the manifest before it is used. When it is absent the reason
        // goes to the log only.
        if (FLocal) {
            if (QFileInfo(p_Caminho).isFile())
                return conferido([&] {
                    AtualizacaoAssinada::Confere(FObjeto.FMANIFESTO.get(), FObjeto.FPASTA_FTP,
                                                 arquivo, p_Caminho);
                });
            Registra(QStringLiteral("Arquivo ") + p_Caminho + QStringLiteral(" não encontrado"));
            return false;
        }
        Registra(QStringLiteral("Excluindo arquivo zip antigo ") + p_Caminho);
        // Removed before the transfer so that an archive left by an earlier run cannot be taken
        // for the one downloaded now.
        QFile::remove(p_Caminho);
        Registra(QStringLiteral("Iniciar download de ") + arquivo + QStringLiteral(" em ") +
                 p_Pasta);
        // Both handlers answer false, so the caller goes on to its next slot. A refusal by the
        // manifest shows its own text; a transfer error is logged in detail and shown to the user
        // as a general message.
        try {
            AtualizacaoAssinada::Baixa(FFtp, FObjeto.FMANIFESTO.get(), FObjeto.FPASTA_FTP, arquivo,
                                       p_Caminho);
        } catch (const ErroArquivoRecusado& e) {
            return recusado(e);
        } catch (const ErroFtp& e) {
            Registra(QStringLiteral("NÂO FOI POSSÍVEL fazer o download de ") + arquivo);
            GravaLog(texto(e));
            MensagemSistema(QStringLiteral("Problemas na localização ou leitura do arquivo ") +
                                arquivo + QStringLiteral(", tente novamente!") +
                                QStringLiteral("\r") +
                                QStringLiteral("Caso o problema persista entre em contato com o "
                                               "Suporte QUORVANTE."),
                            IconeSistema::Erro, QStringLiteral("MIRAX Update"));
            return false;
        }
        Registra(QStringLiteral("Download de ") + arquivo + QStringLiteral(" concluído"));
        return true;
    }

    // An archive the signed manifest refuses is neither stored nor unpacked.
    static bool recusado(const ErroArquivoRecusado& p_Erro) {
        GravaLog(p_Erro.Texto());
        MensagemSistema(p_Erro.Texto(), IconeSistema::Erro, QStringLiteral("MIRAX Update"));
        return false;
    }

    // Turns only a refusal into false. Any other exception of the check passes through to the
    // caller, so it is not mistaken for a refused archive.
    static bool conferido(const std::function<void()>& p_Conferencia) {
        try {
            p_Conferencia();
            return true;
        } catch (const ErroArquivoRecusado& e) {
            return recusado(e);
        }
    }

    TMIRAXUpdate& FObjeto;
    TClienteFtp& FFtp;
    TListaLogAtualizacao& FLog;
    const bool FLocal;
    // Refers to the variable given by the caller of AtualizaModulos, which therefore sees each new
    // size as soon as a module starts.
    quint32& FBytes;
};

// Installs the legacy modules of the update object's legacy slots: each archive (downloaded
// into the modules' folder, or already there in local mode) replaces its executable, and the
// module's VERSAOBD column takes the new version when the unpacked file carries it. Executa
// answers the outcome of the last slot handled (downloaded and unpacked = true).
class TAtualizaLegados {
public:
    TAtualizaLegados(TMIRAXUpdate& p_Objeto, TClienteFtp& p_Ftp, const TTextoStatus& p_Status,
                     quint32& p_Bytes, bool p_Local, TListaLogAtualizacao& p_Log)
        : FBaixa(p_Objeto, p_Ftp, p_Log, p_Local, p_Bytes), FStatus(p_Status),
          FTabela(TTabelaModulosLegados::Carrega(TTabelaModulosLegados::ArquivoPadrao())) {}

    // The answer and Completos() tell different things. If three slots end as installed, failed,
    // installed, this returns true, from the last one, while Completos() stays false because of
    // the second. With every slot empty it returns false and Completos() stays true.
    bool Executa() {
        FPasta = PastaModulos();
        bool resultado = false;
        const TMIRAXUpdate& objeto = FBaixa.FObjeto;
        for (int slot = 0; slot < TMIRAXUpdate::kSlotsLegados; ++slot) {
            const QString& executavel = objeto.FARRAY_ATUALIZACOES_LEGADO[slot];
            if (executavel.isEmpty())
                continue;
            bool parar = false;
            resultado = instala(executavel, objeto.FARRAY_VERSOESMODULOS_LEGADO[slot], parar);
            // parar counts as incomplete even though instala answers true along with it: the
            // executable was replaced, but its version did not reach VERSAOBD.
            FCompletos = FCompletos && resultado && !parar;
            if (parar)
                break;
        }
        return resultado;
    }

    // Every slot handled was installed at its published version.
    bool Completos() const { return FCompletos; }

private:
    // Handles one slot: obtain the archive, unpack it over the executable, read the version from
    // the unpacked file, then record it. False means the executable was not obtained or unpacked,
    // and the loop goes on; p_Parar is set only when the database write fails, and ends the loop.
    bool instala(const QString& p_Executavel, const QString& p_Versao, bool& p_Parar) {
        const QString arquivo = NomeArquivoZip(p_Executavel);
        const QString caminhoArquivo = QDir(FPasta).filePath(arquivo);
        // Declared before the download so that its destructor deletes the archive on every way
        // out, a failed transfer or an exception included. In local mode this also removes the
        // archive that was put there beforehand.
        struct TRemocao {
            QString Caminho;
            ~TRemocao() { QFile::remove(Caminho); }
        } remove{caminhoArquivo};
        if (!FBaixa.Obtem(p_Executavel, FPasta, caminhoArquivo))
            return false;
        TListaLogAtualizacao& log = FBaixa.FLog;
        // The last line at this point is the download line added by Obtem, so it has to be marked
        // before the next Adiciona.
        log.DefineImagemUltima(TImagemLog::Concluido);
        log.Adiciona(QStringLiteral("Descompactando arquivo ") + arquivo);
        status(QStringLiteral("Aguarde..."));
        FBaixa.Registra(QStringLiteral("Iniciar a descompactação de ") + arquivo);
        bool descompactou = false;
        try {
            descompactou = DescompactaArquivo(FPasta, p_Executavel, arquivo);
        } catch (const std::runtime_error& e) {
            // An archive that does not open as one: this module fails, the others go on.
            GravaLog(texto(e));
            MensagemSistema(texto(e), IconeSistema::Erro, QStringLiteral("MIRAX Update"));
        }
        if (!descompactou) {
            FBaixa.Registra(QStringLiteral("NÃO FOI POSSÍVEL descompactar ") + arquivo);
            return false;
        }
        log.DefineImagemUltima(TImagemLog::Concluido);
        FBaixa.Registra(QStringLiteral("Descompactação de ") + arquivo +
                        QStringLiteral(" concluída"));
        FBaixa.Registra(QStringLiteral("Obtendo versão ") + arquivo);
        const QString versao =
            VersaoArquivo(QDir(FPasta).filePath(p_Executavel), QStringLiteral("BUILD"));
        if (versao != p_Versao)
            FCompletos = false;
        else if (!gravaVersao(arquivo, versao)) {
            // True because the module was unpacked: if this is the last slot handled,
            // TAtualizaModulos::Executa still sends the client version file. GravaVersaoCliente is
            // skipped for this module.
            p_Parar = true;
            return true;
        }
        FBaixa.FObjeto.GravaVersaoCliente(arquivo, versao);
        return true;
    }

    // Writes the version into the VERSAOBD column that the legacy table assigns to this archive.
    // Every std::exception ends here as a log entry, a message and false, which makes instala stop
    // the loop.
    bool gravaVersao(const QString& p_Arquivo, const QString& p_Versao) {
        FBaixa.Registra(QStringLiteral("Iniciar a atualização de versão de ") + p_Arquivo +
                        QStringLiteral(" no Banco de Dados"));
        try {
            // The lookup is by archive name, not by executable name, and gives null for an archive
            // the table does not list.
            const TModuloLegado* modulo = FTabela.PorArquivo(p_Arquivo);
            if (!modulo)
                throw std::runtime_error(QStringLiteral("O arquivo %1 não é de um módulo da "
                                                        "tabela de módulos legados.")
                                             .arg(p_Arquivo)
                                             .toStdString());
            FBaixa.Registra(QStringLiteral("Iniciar gravação de atualização de versão de ") +
                            p_Arquivo + QStringLiteral(" no Banco de Dados"));
            TSQLConnection& conexao = ConexoesAtualizacao::Principal();
            const TAberturaConexao abre(conexao, TAberturaConexao::Nova);
            // Checked first so that a missing column is reported by its name, before
            // atualizaVersaoBD builds an UPDATE around it.
            if (!ColunasVersaoBD(conexao).contains(modulo->ColunaVersaoBD))
                throw std::runtime_error(QStringLiteral("A coluna %1 não existe em VERSAOBD.")
                                             .arg(modulo->ColunaVersaoBD)
                                             .toStdString());
            atualizaVersaoBD(conexao, modulo->ColunaVersaoBD, p_Versao);
        } catch (const std::exception& e) {
            FBaixa.Registra(QStringLiteral("Gravação de versão de ") + p_Arquivo +
                            QStringLiteral(" FALHOU"));
            GravaLog(texto(e));
            MensagemSistema(QStringLiteral("Não foi possível atualizar Versões dos Módulos.\rEntre "
                                           "em contato com o suporte da QUORVANTE."),
                            IconeSistema::Erro, QStringLiteral("MIRAX Diduvu"));
            return false;
        }
        FBaixa.Registra(QStringLiteral("Gravação de versão de ") + p_Arquivo +
                        QStringLiteral(" efetuada com sucesso"));
        FBaixa.Registra(QString(63, u'-'));
        FBaixa.FLog.SelecionaUltima();
        return true;
    }

    void status(const QString& p_Texto) const {
        // The callback may be empty; calling an empty one would raise.
        if (FStatus)
            FStatus(p_Texto);
    }

    TBaixaModulo FBaixa;
    const TTextoStatus& FStatus;
    const TTabelaModulosLegados FTabela;
    QString FPasta;
    // Starts true and is only ever lowered, so one failed slot is remembered whatever the later
    // ones do.
    bool FCompletos = true;
};

// Runs the whole update in a fixed order: archives into UC_VERSAO, then the legacy modules, then
// the upload of the client version file. One TBaixaModulo holds the shared objects, and the legacy
// step is given the same ones.
class TAtualizaModulos {
public:
    TAtualizaModulos(TMIRAXUpdate& p_Objeto, TClienteFtp& p_Ftp, TListaLogAtualizacao& p_Log,
                     bool p_Local, quint32& p_Bytes, const TTextoStatus& p_Status)
        : FBaixa(p_Objeto, p_Ftp, p_Log, p_Local, p_Bytes), FStatus(p_Status) {}

    // Gives two results. The return value says whether at least one archive was stored in
    // UC_VERSAO; the ModulosCompletos mark says whether everything went through. With one archive
    // stored and another refused, it returns true and marks false.
    bool Executa() {
        TMIRAXUpdate& objeto = FBaixa.FObjeto;
        TClienteFtp& ftp = FBaixa.FFtp;
        const bool local = FBaixa.FLocal;
        bool gravou = false;
        bool completa = true;
        try {
            if (!local) {
                if (!ftp.Connected())
                    ftp.Connect();
                // Archives are asked for by bare name in Size and Baixa, so the session must be in
                // this folder before the first slot.
                ftp.ChangeDir(objeto.FPASTA_FTP);
            }
            for (int slot = 0; slot < TMIRAXUpdate::kSlotsModulos; ++slot) {
                if (objeto.FARRAY_ATUALIZACOES[slot].isEmpty())
                    continue;
                // Called on a line of its own on purpose: in "gravou || grava(slot)" the short
                // circuit would skip every slot after the first success.
                const bool gravado = grava(slot);
                gravou = gravou || gravado;
                completa = completa && gravado;
            }
            bool legados = true;
            if (objeto.TEM_ATUALIZACAO_MODULO_LEGADO()) {
                TAtualizaLegados legado(objeto, ftp, FStatus, FBaixa.FBytes, local, FBaixa.FLog);
                // Executa must come before Completos(), whose value is only meaningful once the
                // slots have been handled.
                legados = legado.Executa();
                completa = completa && legado.Completos();
            }
            completa = completa && legados;
            if (legados) {
                // In local mode the file is sent only if an archive was stored. The upload stands
                // to the left of && so that it runs even when completa is already false; the other
                // order would skip it.
                if (gravou || !local)
                    completa =
                        TMIRAXUpdate::UploadVersaoCliente(objeto, ftp, FBaixa.FBytes) && completa;
                if (!local)
                    ftp.Disconnect();
            }
        } catch (const std::exception& e) {
            // gravou keeps its value: if the first archive was stored and the server failed on the
            // second, the method still returns true, with the run marked incomplete. In local mode
            // the failure is logged without a message.
            completa = false;
            GravaLog(QStringLiteral("Falha na atualização dos módulos: ") + texto(e));
            if (!local) {
                ftp.Disconnect();
                MensagemSistema(QStringLiteral("Falha na conexão com o servidor MIRAX"),
                                IconeSistema::Aviso, QStringLiteral("MIRAX - Atualizações"));
            }
        }
        // Reached after success and after a caught failure alike, so the mark always reflects this
        // run and not an earlier one.
        objeto.Marca(TEstadoAtualizacao::ModulosCompletos, completa);
        return gravou;
    }

private:
    bool grava(int p_Slot) {
        TMIRAXUpdate& objeto = FBaixa.FObjeto;
        const QString executavel = objeto.FARRAY_ATUALIZACOES[p_Slot];
        const QString arquivo = NomeArquivoZip(executavel);
        // Joined without a separator, so FPASTA_UPDATE must already end in one.
        const QString caminho = objeto.FPASTA_UPDATE + arquivo;
        // As in the legacy step, the archive is deleted on every way out, in local mode too; once
        // stored, its copy in UC_VERSAO is the one that counts.
        struct TRemocao {
            QString Caminho;
            ~TRemocao() { QFile::remove(Caminho); }
        } remove{caminho};
        CriaPasta(objeto.FPASTA_UPDATE);
        if (!FBaixa.Obtem(executavel, objeto.FPASTA_UPDATE, caminho))
            return false;
        TListaLogAtualizacao& log = FBaixa.FLog;
        log.DefineImagemUltima(TImagemLog::Concluido);
        const QString linha =
            QStringLiteral("Gravando arquivo ") + arquivo + QStringLiteral(" no Banco de Dados");
        log.Adiciona(linha);
        if (FStatus)
            FStatus(QStringLiteral("Aguarde..."));
        FBaixa.Registra(linha);
        // The manifest's sequence goes with the archive, or none when the run has no manifest.
        // GravaArquivoVersao logs and shows its own failure, so nothing is reported here, and the
        // log line simply stays without its concluded image.
        if (!GravaArquivoVersao(
                objeto.FARRAY_ID_VERSAO[p_Slot], objeto.FARRAY_VERSOESMODULOS[p_Slot], caminho,
                objeto.FMANIFESTO ? std::optional(objeto.FMANIFESTO->Sequencia) : std::nullopt))
            return false;
        log.DefineImagemUltima(TImagemLog::Concluido);
        return true;
    }

    TBaixaModulo FBaixa;
    const TTextoStatus& FStatus;
};
} // namespace

// Stores an archive and its version in one UC_VERSAO row. The checks come first and the write
// last, so a refused archive leaves the row as it was. Any std::exception on the way is logged,
// shown and answered with false.
bool GravaArquivoVersao(int p_Id_Versao, const QString& p_Versao, const QString& p_Arquivo,
                        std::optional<qint64> p_Sequencia) {
    try {
        // Done before the database is opened: a damaged archive raises here and costs no
        // connection.
        TArquivoZip(p_Arquivo).Verifica();
        TSQLConnection& conexao = ConexoesAtualizacao::Principal();
        const TAberturaConexao abre(conexao, TAberturaConexao::Nova);
        const TModuloDaVersao modulo = moduloDaVersao(conexao, p_Id_Versao);
        // Only this program's own archive is opened to compare versions, because its terminals
        // compare the recorded version with their own at start-up. Other modules are stored under
        // the version given by the caller.
        if (modulo.Nome == QLatin1String("DIDUVU"))
            confereVersaoPrograma(p_Arquivo, modulo.Executavel, p_Versao);
        // Kept ahead of the transaction, which then holds nothing but the row's update and its
        // record.
        AtualizacaoAssinada::GaranteTabelaArquivos(conexao);
        ConexoesAtualizacao::EmTransacao(conexao, [&] {
            // Called only for its exception; the result is dropped. The row may have gone since
            // the first check, and an UPDATE that matches no row would pass for a success.
            moduloDaVersao(conexao, p_Id_Versao);
            // leitura has to live until the end of this block: ExecSQL takes the archive from its
            // Fonte(), and Sha256() is asked only after that. Keep this order.
            TLeituraResumida leitura(p_Arquivo);
            TSQLQuery comando(conexao, QStringLiteral("UPDATE UC_VERSAO SET VERSAO = :VERSAO, "
                                                      "ARQUIVO = :ARQUIVO WHERE ID_VERSAO = ") +
                                           QString::number(p_Id_Versao));
            comando.ParamByName(QStringLiteral("VERSAO"), p_Versao);
            comando.ParamByName(QStringLiteral("ARQUIVO"), QVariant::fromValue(leitura.Fonte()));
            comando.ExecSQL();
            // In the same transaction as the archive, so that the stored file and the digest
            // recorded for it change together. A terminal later passes the digest of what it read
            // back to RecusaArquivoVersao.
            AtualizacaoAssinada::RegistraArquivoVersao(conexao, p_Id_Versao, p_Versao,
                                                       leitura.Sha256(), p_Sequencia);
        });
        return true;
    } catch (const std::exception& e) {
        GravaLog(QStringLiteral("Não foi possível atualizar a versão do módulo: ") + texto(e));
        MensagemSistema(kTextoFalhaVersao + texto(e), IconeSistema::Erro, QStringLiteral("MIRAX"));
        return false;
    }
}

// The temporary object lives until Executa returns, so the references it holds stay valid
// throughout. True means at least one archive was stored, not that the update was complete.
bool TMIRAXUpdate::AtualizaModulos(TMIRAXUpdate& p_ObjUpdate, TClienteFtp& p_IdFTPMirax,
                                   TListaLogAtualizacao& p_ImgLstBxLog,
                                   bool p_AtualizaComScriptLocal, quint32& p_BytesToTransfer,
                                   const TTextoStatus& p_StcText) {
    return TAtualizaModulos(p_ObjUpdate, p_IdFTPMirax, p_ImgLstBxLog, p_AtualizaComScriptLocal,
                            p_BytesToTransfer, p_StcText)
        .Executa();
}

// Sends the client version file. False means there was nothing to send; an FTP failure is raised
// as ErroFtp after the clean-up, and TAtualizaModulos::Executa turns it into an incomplete run.
bool TMIRAXUpdate::UploadVersaoCliente(TMIRAXUpdate& p_ObjUpdate, TClienteFtp& p_IdFTPMirax,
                                       quint32& p_BytesToTransfer) {
    const QString nome = p_ObjUpdate.FARQUIVO_VERSAO_CLIENTE;
    const QString local = p_ObjUpdate.FPASTA_UPDATE + nome;
    // The existence of the file is not enough: without the VersaoClienteAtual mark it could be a
    // leftover of an earlier run, and sending it would put old versions over the server's copy.
    if (nome.isEmpty() || !p_ObjUpdate.Tem(TEstadoAtualizacao::VersaoClienteAtual) ||
        !QFileInfo(local).isFile()) {
        GravaLog(QStringLiteral("Arquivo de versão do cliente não enviado: %1 não foi baixado nem "
                                "gravado nesta execução.")
                     .arg(local));
        return false;
    }
    // Remembers who opened the session. In a remote run Executa is already connected and
    // disconnects by itself later; in local mode the session is opened here and must be closed
    // here.
    const bool conectou = !p_IdFTPMirax.Connected();
    if (conectou)
        p_IdFTPMirax.Connect();
    // Declared outside the try block, so on a failure it disconnects only after the handler below
    // has used the session to delete the temporary file.
    struct TDesconexao {
        TClienteFtp& Ftp;
        bool Desconecta;
        ~TDesconexao() {
            if (Desconecta)
                Ftp.Disconnect();
        }
    } desconecta{p_IdFTPMirax, conectou};
    // The temporary and the final name are both relative to this folder, so the rename stays
    // within it. A session opened by the caller is left here.
    p_IdFTPMirax.ChangeDir(p_ObjUpdate.FPASTA_ARQUIVO_VERSAO_CLIEENTE);
    const qint64 tamanho = QFileInfo(local).size();
    p_BytesToTransfer = bytesAnunciados(tamanho);
    // The server's copy is replaced only by a file that arrived whole.
    const QString temporario = QStringLiteral(".") + nome + QStringLiteral(".enviando");
    try {
        p_IdFTPMirax.Put(local, temporario);
        const qint64 recebido = p_IdFTPMirax.Size(temporario);
        // Compares the full 64-bit sizes, not the clamped counter. With 2048 bytes here and 1024
        // on the server, this raises before the rename, and the server's previous file stays in
        // place.
        if (recebido != tamanho)
            throw ErroFtp(QStringLiteral("Transferência incompleta de %1: o servidor recebeu %2 "
                                         "de %3 bytes.")
                              .arg(nome)
                              .arg(recebido)
                              .arg(tamanho)
                              .toStdString());
        p_IdFTPMirax.Rename(temporario, nome);
    } catch (const ErroFtp&) {
        // The deletion has its own try so that a second ErroFtp cannot take the place of the
        // first.
        try {
            if (p_IdFTPMirax.Connected())
                p_IdFTPMirax.Delete(temporario);
        } catch (const ErroFtp&) {
            // The server may be gone; its leftover is replaced by the next upload.
        }
        // Raises the original transfer error again; the inner handler has already ended, so the
        // error of the deletion is not the one passed on.
        throw;
    }
    return true;
}
