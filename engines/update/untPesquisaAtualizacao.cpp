// Discovery: what the update server publishes against what the suite's databases record.

#include "engines/update/untMIRAXUpdate.h"

#include "base/app/untContextoExecucao.h"
#include "base/app/untLib_Funcoes.h"
#include "base/app/untLib_Mensagem.h"
#include "base/platform/untIniFile.h"
#include "base/update/untLib_Arquivos.h"
#include "base/update/untVersao.h"
#include "engines/update/untArquivoIniServidor.h"
#include "engines/update/untAtualizaBanco.h"
#include "engines/update/untAtualizacaoAssinada.h"
#include "engines/update/untClienteFtp.h"
#include "engines/update/untConexoesAtualizacao.h"
#include "engines/update/untModulosLegados.h"
#include "engines/update/untRegrasAtualizacao.h"

#include <QDir>
#include <QHash>
#include <QTemporaryDir>
#include <algorithm>
#include <limits>

namespace {
// Prefix for failures of the FTP session and of the downloaded files; Executa appends the
// exception's own text after the last line break.
const QString kTextoServidor =
    QStringLiteral("Servidor de atualizações não disponível no momento.\rVerifique sua conexão "
                   "com a internet ou tente mais tarde.\r\rMensagem recebida:\r");
// Unicode escapes keep the accented letters of the key the same whatever encoding the source is
// compiled in.
const QString kChaveVersao = QStringLiteral("\u00DAltimaVers\u00E3o");

// The server's files say something this program cannot use: reported as the server's faults.
class ErroArquivoServidor : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// What the discovery cannot hold or reach on this side; its text is logged and shown as is.
class ErroPesquisa : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// A version the version file publishes; empty when it publishes none.
QString versaoPublicada(const TIniFile& p_Arquivo, const QString& p_Secao,
                        const QString& p_Padrao) {
    // An empty result is valid and means "not published", so callers must test for it before
    // comparing. Anything else has to pass EhVersaoValida, the default included: "1.2" is
    // returned, "1.2.x" raises and ends the whole discovery.
    const QString versao = p_Arquivo.ReadString(p_Secao, kChaveVersao, p_Padrao);
    if (!versao.isEmpty() && !EhVersaoValida(versao))
        throw ErroArquivoServidor(
            QStringLiteral("O arquivo de versões publica uma versão inválida: [%1] %2=%3")
                .arg(p_Secao, kChaveVersao, versao)
                .toStdString());
    return versao;
}

// A published database version the rules cannot order after the installed one is a fault of
// the server: no walk by the rules reaches it, so it is refused rather than left unoffered.
void recusaVersaoSemOrdem(const QString& p_Instalada, const QString& p_Publicada) {
    if (!EhVersaoValida(p_Instalada) || !EhVersaoValida(p_Publicada) ||
        OrdemVersao(p_Instalada, p_Publicada) != TOrdemVersao::SemOrdem)
        return;
    throw ErroArquivoServidor(QStringLiteral("O arquivo de versões publica a versão %1 do banco de "
                                             "dados, que as regras de versão não ordenam depois "
                                             "da instalada (%2).")
                                  .arg(p_Publicada, p_Instalada)
                                  .toStdString());
}

// A version an earlier run left half-applied is still to be finished, whichever terminal ran it.
bool versaoPelaMetade(const QString& p_Instalada) {
    const QString versao = TProgressoAtualizacaoBanco::Le(ConexoesAtualizacao::Principal()).Versao;
    return !versao.isEmpty() && versao == p_Instalada;
}

// Running out of slots ends the discovery instead of trimming the list: Executa catches the
// ErroPesquisa, clears what was collected and reports the module that did not fit.
[[noreturn]] void excedeSlots(const QString& p_Tipo, const QString& p_Modulo, int p_Slots) {
    throw ErroPesquisa(QStringLiteral("A atualização comporta no máximo %1 módulos %2 a "
                                      "atualizar: o módulo %3 não coube.\rEntre em contato com o "
                                      "suporte da QUORVANTE.")
                           .arg(p_Slots)
                           .arg(p_Tipo, p_Modulo)
                           .toStdString());
}

// Compares against the directory listing because a direct file test would miss "Abc.exe" when
// asked for "ABC.EXE" on a case-sensitive file system. Hidden files count, folders do not, and a
// folder that cannot be listed gives false.
bool existeSemCaixa(const QString& p_Pasta, const QString& p_Arquivo) {
    const QStringList arquivos = QDir(p_Pasta).entryList(QDir::Files | QDir::Hidden);
    return std::any_of(arquivos.begin(), arquivos.end(), [&](const QString& a) {
        return a.compare(p_Arquivo, Qt::CaseInsensitive) == 0;
    });
}

// Turns the folder error into ErroPesquisa, so that Executa logs it and shows its text as it
// stands; as a plain runtime_error it would take the path for unexpected exceptions.
QString pastaModulos() {
    try {
        return PastaModulos();
    } catch (const std::runtime_error& e) {
        throw ErroPesquisa(e.what());
    }
}

// One row of MODULO as stored; trimming and normalising are left to TExameLegados::Executa.
struct TLinhaModulo {
    QString Nome;
    QString Executavel;
};

// Reads all rows into memory before any module is examined. A user database that was never created
// is a logic_error, which an interactive discovery passes on to its caller; a closed connection is
// simply opened.
std::vector<TLinhaModulo> listaModulosLegados() {
    TSQLConnection* conexao = ConexoesAtualizacao::Usuario();
    if (!conexao)
        throw std::logic_error("O módulo de dados do banco de usuários não foi criado.");
    if (!conexao->Connected())
        conexao->Open();
    TSQLQuery consulta(*conexao, QStringLiteral("SELECT NOMEMODULO, NOMEEXECUTAVEL FROM MODULO"));
    consulta.Open();
    std::vector<TLinhaModulo> linhas;
    for (; !consulta.Eof(); consulta.Next())
        linhas.push_back({consulta.FieldByName(QStringLiteral("NOMEMODULO")).toString(),
                          consulta.FieldByName(QStringLiteral("NOMEEXECUTAVEL")).toString()});
    return linhas;
}

// The first row of VERSAOBD, by column name in upper case.
QHash<QString, QString> versoesInstaladas(TSQLConnection& p_Conexao) {
    // VERSAOBD holds one column per module, so the row is turned into a map that can be searched
    // by column name. An empty table gives an empty map, and every lookup in it then yields an
    // empty string.
    TSQLQuery consulta(p_Conexao, QStringLiteral("SELECT * FROM VERSAOBD"));
    consulta.Open();
    QHash<QString, QString> versoes;
    if (!consulta.Eof())
        for (const QString& coluna : consulta.FieldNames())
            versoes.insert(coluna.toUpper(), consulta.FieldByName(coluna).toString());
    return versoes;
}

// The legacy step: each module of the list, and the always-checked one, against the version
// file.
class TExameLegados {
public:
    // Loads the module table at once; the version file in p_Objeto must already be open, since
    // examina dereferences it.
    TExameLegados(TMIRAXUpdate& p_Objeto, QStringList& p_Lista)
        : FObjeto(p_Objeto), FLista(p_Lista),
          FTabela(TTabelaModulosLegados::Carrega(TTabelaModulosLegados::ArquivoPadrao())) {}

    bool Executa() {
        if (FTabela.Vazia()) {
            semTabela();
            return false;
        }
        const std::vector<TLinhaModulo> linhas = listaModulosLegados();
        TSQLConnection& principal = ConexoesAtualizacao::Principal();
        if (!principal.Connected())
            principal.Open();
        FVersoes = versoesInstaladas(principal);
        FColunas = ColunasVersaoBD(principal);
        FPasta = pastaModulos();
        const TModuloLegado* sempre = FTabela.SempreVerificado();
        bool encontrouSempre = false;
        int n = 0;
        for (const TLinhaModulo& linha : linhas) {
            ++n;
            const QString nome = FTabela.Normaliza(linha.Nome.trimmed());
            const TModuloLegado* modulo = FTabela.PorNome(nome);
            if (!modulo) {
                examina(n, nome, TrocaExtensao(linha.Executavel.trimmed(), QStringLiteral(".EXE")),
                        QString());
                continue;
            }
            encontrouSempre = encontrouSempre || modulo == sempre;
            if (!modulo->NuncaOferecido)
                examina(*modulo, n);
        }
        if (sempre && !encontrouSempre)
            examina(*sempre, n + 1);
        return FAdicionou;
    }

private:
    // Every name of the list would go unmatched: offered at each search, and each install would
    // fail at the version write. None is offered, and the page and the log say why.
    void semTabela() {
        FObjeto.FAVISO_MODULOS_LEGADOS = FTabela.AvisoVazia();
        GravaLog(FObjeto.FAVISO_MODULOS_LEGADOS);
    }

    // Without this test a missing column would look like an empty version, because the map returns
    // an empty string for unknown keys. The module is logged and left out; the others go on.
    void examina(const TModuloLegado& p_Modulo, int p_Linha) {
        if (!FColunas.contains(p_Modulo.ColunaVersaoBD)) {
            GravaLog(QStringLiteral("Módulo legado %1 não verificado: a coluna %2 não existe em "
                                    "VERSAOBD.")
                         .arg(p_Modulo.Nome, p_Modulo.ColunaVersaoBD));
            return;
        }
        examina(p_Linha, p_Modulo.Nome, p_Modulo.Executavel,
                FVersoes.value(p_Modulo.ColunaVersaoBD));
    }

    // Decides on one module. p_Linha counts from 1, and p_Instalada may be empty.
    void examina(int p_Linha, const QString& p_Nome, const QString& p_Executavel,
                 const QString& p_Instalada) {
        // Both names come from configuration or a database and go on to serve as section and file
        // names, so a name with a folder or brackets is dropped here, before its first use.
        if (!EhNomeArquivoSimples(p_Nome) || !EhNomeArquivoSimples(p_Executavel)) {
            GravaLog(QStringLiteral("Módulo legado ignorado: \"%1\" (executável \"%2\") não é um "
                                    "nome simples.")
                         .arg(p_Nome, p_Executavel));
            return;
        }
        const QString ultima = versaoPublicada(*FObjeto.FARQUIVOSCRIPT, p_Executavel, QString());
        const bool existe = existeSemCaixa(FPasta, p_Executavel);
        // Nothing published and the executable is in place: there is nothing to offer, and the
        // client version file gets no entry either.
        if (ultima.isEmpty() && existe)
            return;
        // A missing executable is reason enough by itself: if 3.1 is both recorded and published
        // but the file is gone from the folder, the module is offered again.
        if (!existe || ComparaVersao(p_Instalada, ultima)) {
            // The limit applies to the row number, not to how many modules were offered, because
            // the number is also the index.
            if (p_Linha > TMIRAXUpdate::kSlotsLegados)
                excedeSlots(QStringLiteral("legados"), p_Nome, TMIRAXUpdate::kSlotsLegados);
            // Row 5 fills slot 4 even when rows 1 to 4 need nothing, so the legacy arrays can have
            // gaps. Both arrays share the index and must be filled together.
            const auto slot = static_cast<std::size_t>(p_Linha - 1);
            FObjeto.FARRAY_ATUALIZACOES_LEGADO[slot] = p_Executavel;
            FObjeto.FARRAY_VERSOESMODULOS_LEGADO[slot] = ultima;
            FLista << QStringLiteral("MÓDULO ") + p_Nome +
                          QStringLiteral(" - Atualizar para versão: ") + ultima;
            FAdicionou = true;
        }
        // Also reached when the module is up to date, so its installed version is recorded without
        // an offer.
        FObjeto.GravaVersaoCliente(p_Nome, p_Instalada);
    }

    TMIRAXUpdate& FObjeto;
    QStringList& FLista;
    // Must outlive the pointers that PorNome and SempreVerificado return; being const, it cannot
    // be reloaded under them during the walk.
    const TTabelaModulosLegados FTabela;
    QHash<QString, QString> FVersoes;
    QSet<QString> FColunas;
    QString FPasta;
    bool FAdicionou = false;
};

class TPesquisa {
public:
    TPesquisa(TClienteFtp& p_Ftp, TMIRAXUpdate& p_Objeto, QStringList& p_Lista,
              const TContextoExecucao& p_Contexto, TImagemAtualizacao* p_ImgConectando,
              TImagemAtualizacao* p_ImgVerificando, const QString& p_Imagens, quint32& p_Bytes)
        : FFtp(p_Ftp), FObjeto(p_Objeto), FLista(p_Lista), FContexto(p_Contexto),
          FImgConectando(p_ImgConectando), FImgVerificando(p_ImgVerificando), FImagens(p_Imagens),
          FBytes(p_Bytes) {}

    bool Executa() {
        FObjeto.LimpaAtualizacoes();
        if (FObjeto.FPASTA_FTP.isEmpty())
            return false;
        try {
            baixaArquivos();
            const bool achou = compara();
            if (FObjeto.FMANIFESTO)
                aceitaManifesto(achou);
            return achou;
        } catch (const ErroArquivoRecusado& e) {
            registra(e.Texto(), false);
            falha(e.Texto());
        } catch (const ErroFtp& e) {
            falha(kTextoServidor + QString::fromStdString(e.what()));
        } catch (const ErroArquivoServidor& e) {
            falha(kTextoServidor + QString::fromStdString(e.what()));
        } catch (const ErroPesquisa& e) {
            const QString texto = QString::fromStdString(e.what());
            registra(texto, false);
            falha(texto);
        } catch (const std::exception& e) {
            if (FContexto.Interativo()) {
                limpa();
                throw;
            }
            falha(QStringLiteral("Falha na verificação de atualizações: ") +
                  QString::fromStdString(e.what()));
        }
        return false;
    }

private:
    void imagem(TImagemAtualizacao* p_Imagem, int p_Indice) const {
        if (FContexto.Interativo())
            TMIRAXUpdate::DefineImagemAtualizacao(FImagens, p_Imagem, p_Indice);
    }

    // Steps on the server; the session ends with them, also on error.
    void baixaArquivos() {
        try {
            if (FFtp.Connected())
                FFtp.Disconnect();
            FFtp.Connect();
            FFtp.ChangeDir(FObjeto.FPASTA_FTP);
            imagem(FImgConectando, 1);
            CriaPasta(FObjeto.FPASTA_UPDATE);
            FObjeto.FMANIFESTO = AtualizacaoAssinada::Obtem(FFtp, FObjeto);
            AtualizacaoAssinada::Baixa(FFtp, FObjeto.FMANIFESTO.get(), FObjeto.FPASTA_FTP,
                                       FObjeto.FARQUIVO_DOWNLOAD,
                                       FObjeto.FPASTA_UPDATE + FObjeto.FARQUIVO_DOWNLOAD);
            if (FContexto.Interativo() && !FObjeto.FARQUIVO_VERSAO_CLIENTE.isEmpty())
                baixaArquivoCliente();
        } catch (...) {
            FFtp.Disconnect();
            throw;
        }
        FFtp.Disconnect();
        imagem(FImgVerificando, 0);
    }

    void baixaArquivoCliente() {
        FFtp.ChangeDir(FObjeto.FPASTA_ARQUIVO_VERSAO_CLIEENTE);
        const qint64 tamanho = FFtp.Size(FObjeto.FARQUIVO_VERSAO_CLIENTE);
        FBytes =
            static_cast<quint32>(qBound<qint64>(0, tamanho, std::numeric_limits<quint32>::max()));
        if (tamanho == -1)
            return;
        const QString local = FObjeto.FPASTA_UPDATE + FObjeto.FARQUIVO_VERSAO_CLIENTE;
        FFtp.Get(FObjeto.FARQUIVO_VERSAO_CLIENTE, local, true);
        preparaIni(local);
        FObjeto.Marca(TEstadoAtualizacao::VersaoClienteAtual);
    }

    // An error while preparing a downloaded file is reclassified as the server's, so the user gets
    // the server text rather than a raw exception.
    static void preparaIni(const QString& p_Arquivo) {
        try {
            PreparaIniServidor(p_Arquivo);
        } catch (const std::runtime_error& e) {
            throw ErroArquivoServidor(e.what());
        }
    }

    bool compara() {
        struct TLiberacao {
            TMIRAXUpdate& Objeto;
            ~TLiberacao() { Objeto.FARQUIVOSCRIPT.reset(); }
        } libera{FObjeto};
        const ConexoesAtualizacao::TFechamento fecha(FObjeto.FSISTEMA == QLatin1String("NORVEL") ||
                                                     FObjeto.FSISTEMA == QLatin1String("TABRIM"));
        if (FObjeto.FMANIFESTO)
            confereSequencia();
        abreArquivoVersoes();
        const TIniFile& versoes = *FObjeto.FARQUIVOSCRIPT;
        const QString publicada =
            versaoPublicada(versoes, FObjeto.FTAG_BANCO, QStringLiteral("0.0.0"));
        FObjeto.FVERSAOBANCOLOCAL = TMIRAXUpdate::RetornaVersaoBanco();
        if (FContexto.Interativo())
            FObjeto.GravaVersaoCliente(FObjeto.FTAG_BD_AQUIVOCLIENTE, FObjeto.FVERSAOBANCOLOCAL);
        FObjeto.FVERSAOBANCOINTERNET = publicada;
        recusaVersaoSemOrdem(FObjeto.FVERSAOBANCOLOCAL, publicada);
        if (versaoPelaMetade(FObjeto.FVERSAOBANCOLOCAL) ||
            ComparaVersao(FObjeto.FVERSAOBANCOLOCAL, FObjeto.FVERSAOBANCOINTERNET)) {
            FObjeto.Marca(TEstadoAtualizacao::BancoPendente);
            FLista << QStringLiteral("Existem atualizações de Banco de Dados - ") +
                          FObjeto.FSISTEMA + u':'
                   << QStringLiteral("Atualizar da versão: ") + FObjeto.FVERSAOBANCOLOCAL +
                          QStringLiteral(" para: ") + FObjeto.FVERSAOBANCOINTERNET
                   << QStringLiteral(" ");
        }
        comparaModulos();
        if (FObjeto.FSISTEMA == QLatin1String("NORVEL"))
            FObjeto.Marca(TEstadoAtualizacao::LegadosPendentes,
                          TMIRAXUpdate::VerificaModulosLegados(FObjeto, FLista));
        imagem(FImgVerificando, 1);
        return FObjeto.TemPendencia();
    }

    void confereSequencia() {
        TSQLConnection& principal = ConexoesAtualizacao::Principal();
        const TAberturaConexao abre(principal);
        AtualizacaoAssinada::ConfereSequencia(principal, FObjeto.FPASTA_FTP, *FObjeto.FMANIFESTO);
    }

    // Interactive, every file the update would use is checked before anything of it can be
    // applied; then this database accepts the manifest, and no older one passes any more.
    void aceitaManifesto(bool p_Achou) {
        if (FContexto.Interativo() && p_Achou)
            confereArquivosDaAtualizacao();
        TSQLConnection& principal = ConexoesAtualizacao::Principal();
        const TAberturaConexao abre(principal);
        AtualizacaoAssinada::RegistraSequencia(principal, FObjeto.FPASTA_FTP, *FObjeto.FMANIFESTO);
    }

    void confereArquivosDaAtualizacao() {
        const QTemporaryDir pasta(FObjeto.FPASTA_UPDATE + QStringLiteral("conferencia-XXXXXX"));
        if (!pasta.isValid())
            throw ErroPesquisa(QStringLiteral("Não foi possível criar uma pasta em %1.")
                                   .arg(FObjeto.FPASTA_UPDATE)
                                   .toStdString());
        try {
            FFtp.Connect();
            FFtp.ChangeDir(FObjeto.FPASTA_FTP);
            for (const QString& arquivo : arquivosDaAtualizacao()) {
                const QString local = pasta.filePath(arquivo);
                AtualizacaoAssinada::Baixa(FFtp, FObjeto.FMANIFESTO.get(), FObjeto.FPASTA_FTP,
                                           arquivo, local);
                QFile::remove(local);
            }
        } catch (...) {
            FFtp.Disconnect();
            throw;
        }
        FFtp.Disconnect();
    }

    // The scripts of the version walk (the half-applied version's included) and the archives
    // of the modules to update.
    QStringList arquivosDaAtualizacao() const {
        QStringList arquivos;
        if (FObjeto.TEM_ATUALIZACAO_BANCO()) {
            QString versao = FObjeto.FVERSAOBANCOLOCAL;
            const QString alvo = FObjeto.FVERSAOBANCOINTERNET;
            const TAberturaConexao abre(ConexoesAtualizacao::Principal());
            if (versaoPelaMetade(versao))
                arquivos << NomeScriptVersao(FObjeto.FNOME_SCRIPT_FTP, versao);
            try {
                for (int passos = 0; passos < 1000 && versao != alvo && ComparaVersao(versao, alvo);
                     ++passos) {
                    versao = ProximaVersao(versao);
                    arquivos << NomeScriptVersao(FObjeto.FNOME_SCRIPT_FTP, versao);
                }
            } catch (const std::invalid_argument&) {
                // A walk that cannot go on is refused by the database update itself.
            }
        }
        const auto acrescenta = [&](const auto& p_Slots) {
            for (const QString& executavel : p_Slots)
                if (!executavel.isEmpty())
                    arquivos << NomeArquivoZip(executavel);
        };
        acrescenta(FObjeto.FARRAY_ATUALIZACOES);
        acrescenta(FObjeto.FARRAY_ATUALIZACOES_LEGADO);
        return arquivos;
    }

    // The file whole, in its own encoding, and for this product line; anything else is a
    // fault of the server.
    void abreArquivoVersoes() {
        const QString local = FObjeto.FPASTA_UPDATE + FObjeto.FARQUIVO_DOWNLOAD;
        // Has to come before TIniFile reads the file, as it prepares that same file in place.
        preparaIni(local);
        FObjeto.FARQUIVOSCRIPT = std::make_unique<TIniFile>(local);
        const QString id =
            FObjeto.FARQUIVOSCRIPT->ReadString(FObjeto.FSISTEMA, QStringLiteral("ID"), QString());
        // A missing section or key reads as an empty ID and is refused like a wrong one, so a file
        // for another system stops the run before any version is compared.
        if (id == QLatin1String("MIRAX"))
            return;
        imagem(FImgVerificando, 1);
        throw ErroArquivoServidor(QStringLiteral("O arquivo de versões %1 não é do sistema %2 "
                                                 "(ID = \"%3\").")
                                      .arg(FObjeto.FARQUIVO_DOWNLOAD, FObjeto.FSISTEMA, id)
                                      .toStdString());
    }

    // The program's own module first, then every other active one.
    void comparaModulos() {
        std::size_t slot = 0;
        for (const char* comparacao : {" = ", " <> "}) {
            TSQLQuery consulta(
                ConexoesAtualizacao::Principal(),
                QStringLiteral("SELECT M.NOMEEXECUTAVEL, M.NOMEMODULO, V.VERSAO, "
                               "V.ID_VERSAO FROM UC_MODULOS M JOIN UC_VERSAO V ON "
                               "(M.UC_IDMODULO = V.UC_IDMODULO) WHERE (M.NOMEMODULO") +
                    QLatin1String(comparacao) + TextoSQL(QStringLiteral("DIDUVU")) +
                    QStringLiteral(") AND (M.STATUS = ") + TextoSQL(QStringLiteral("A")) + u')');
            consulta.Open();
            for (; !consulta.Eof(); consulta.Next()) {
                const QString executavel =
                    consulta.FieldByName(QStringLiteral("NOMEEXECUTAVEL")).toString();
                const QString modulo =
                    consulta.FieldByName(QStringLiteral("NOMEMODULO")).toString();
                const QString versao = consulta.FieldByName(QStringLiteral("VERSAO")).toString();
                if (!EhNomeArquivoSimples(executavel)) {
                    GravaLog(QStringLiteral("Módulo %1 ignorado: o executável \"%2\" não é um nome "
                                            "simples.")
                                 .arg(modulo, executavel));
                    continue;
                }
                const QString ultima =
                    versaoPublicada(*FObjeto.FARQUIVOSCRIPT, executavel.toUpper(), QString());
                if (ultima.isEmpty() || (!versao.isEmpty() && !ComparaVersao(versao, ultima)))
                    continue;
                if (slot >= FObjeto.FARRAY_ATUALIZACOES.size())
                    excedeSlots(QStringLiteral("registrados"), modulo, TMIRAXUpdate::kSlotsModulos);
                FObjeto.Marca(TEstadoAtualizacao::ModulosPendentes);
                FLista << QStringLiteral("MÓDULO ") + modulo +
                              QStringLiteral(" - Atualizar para versão: ") + ultima
                       << QStringLiteral(" ");
                FObjeto.FARRAY_ATUALIZACOES[slot] = executavel;
                FObjeto.FARRAY_VERSOESMODULOS[slot] = ultima;
                FObjeto.FARRAY_ID_VERSAO[slot] =
                    consulta.FieldByName(QStringLiteral("ID_VERSAO")).toInt();
                ++slot;
                if (FContexto.Interativo())
                    FObjeto.GravaVersaoCliente(modulo, versao);
            }
        }
    }

    // A failed discovery leaves nothing to update behind.
    void limpa() {
        FObjeto.LimpaAtualizacoes();
        FLista.clear();
    }

    // Called while another failure is being handled, so an error of the log itself must not
    // replace the one being reported.
    void registra(const QString& p_Texto, bool p_Servidor) const {
        try {
            GravaLog(p_Texto, QStringLiteral("S"), p_Servidor);
        } catch (const std::exception&) {
            // A log that cannot be written leaves the failure unrecorded, nothing more.
        }
    }

    // Interactive: the message box, then the caller learns it was told. Background: one line of
    // the server log.
    void falha(const QString& p_Texto) {
        limpa();
        if (!FContexto.Interativo()) {
            registra(p_Texto, true);
            return;
        }
        MensagemSistema(p_Texto, IconeSistema::Aviso, QStringLiteral("MIRAX"));
        throw ErroAtualizacaoInformado(p_Texto.toStdString());
    }

    TClienteFtp& FFtp;
    TMIRAXUpdate& FObjeto;
    QStringList& FLista;
    const TContextoExecucao& FContexto;
    TImagemAtualizacao* FImgConectando;
    TImagemAtualizacao* FImgVerificando;
    const QString FImagens;
    // The caller's variable, written by baixaArquivoCliente alone; a run that does not get that
    // far leaves it as it was.
    quint32& FBytes;
};
} // namespace

bool TMIRAXUpdate::ExisteAtualizacaoDisponivel(TClienteFtp& p_IdFTPMIRAX, TMIRAXUpdate& p_Objeto,
                                               QStringList& p_ListaDeAtualizacoes,
                                               bool p_BaixandoAtualizacao,
                                               TImagemAtualizacao* p_ImgConectando,
                                               TImagemAtualizacao* p_ImgVerificanco,
                                               const QString& p_ImgListAtualizacoes,
                                               quint32& p_BytesToTransfer) {
    const std::unique_ptr<TContextoExecucao> contexto = ContextoDe(p_BaixandoAtualizacao);
    return TPesquisa(p_IdFTPMIRAX, p_Objeto, p_ListaDeAtualizacoes, *contexto, p_ImgConectando,
                     p_ImgVerificanco, p_ImgListAtualizacoes, p_BytesToTransfer)
        .Executa();
}

// Other systems get false before the file is looked at. For NORVEL the version file must be open,
// which holds while TPesquisa::compara is running.
bool TMIRAXUpdate::VerificaModulosLegados(TMIRAXUpdate& p_Objeto, QStringList& p_Lista) {
    if (p_Objeto.FSISTEMA != QLatin1String("NORVEL"))
        return false;
    if (!p_Objeto.FARQUIVOSCRIPT)
        throw std::logic_error("O arquivo de versões não está aberto.");
    return TExameLegados(p_Objeto, p_Lista).Executa();
}
