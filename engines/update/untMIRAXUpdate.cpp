/*
 * Holds the state of the suite's updates: which product is installed, where its files lie on the
 * server, and which client version file records what was installed. The constructor picks the
 * product from the application folder, then CarregaParametros takes the customer's identifier from
 * the database and names the client file after it. GravaVersaoCliente writes to that file and does
 * nothing until a name is set. Database access goes through ConexoesAtualizacao, so the same code
 * works on the windows' thread and inside a worker's run.
 */
#include "engines/update/untMIRAXUpdate.h"

#include "base/app/untConfiguracaoImplantacao.h"
#include "base/app/untLib_Funcoes.h"
#include "base/app/untRelogio.h"
#include "base/app/untTarefa.h"
#include "base/database/untDMLocal_Server.h"
#include "base/platform/untIniFile.h"
#include "base/update/untLib_Arquivos.h"
#include "engines/update/untConexoesAtualizacao.h"
#include "engines/update/untRegrasAtualizacao.h"
#include "engines/update/untTerminalAtualizacao.h"

#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>

namespace {
// One product's fixed names; the constructor copies the row whose Sistema equals the installed
// system.
struct TLinhaProduto {
    const char* Sistema;
    const char* TagBanco;
    const char* TagBDArquivoCliente;
    const char* PastaFtp;
    const char* NomeScriptFtp;
    const char* ArquivoDownload;
};

// PRYNE and any line not listed have no server folder, hence no updates.
constexpr TLinhaProduto kLinhas[] = {
    {"PRYNE", "", "", "", "", ""},
    {"NORVEL", "BANCO_MIRAX", "BDMIRAX", "/httpdocs/norvel_2012", "script_mirax_",
     "versao_e_modulos_norvel_2012.ini"},
    {"TABRIM", "BANCO_T\u00C1BRIM", "BDTABRIM", "/httpdocs", "script_tabrim_",
     "versao_e_modulos_tabrim.ini"},
    {"ZUQA", "BANCO_ZUQA", "BDZUQA", "/httpdocs/zuqa", "script_zuqa_", "versao_e_modulos_zuqa.ini"},
};

// Needs the main connection open; no row gives an empty text, which sends the caller to the
// deployment's name.
QString identificadorCliente() {
    TSQLQuery consulta(
        ConexoesAtualizacao::Principal(),
        QStringLiteral("SELECT CAMPO_VAR FROM PARAMETRO_SISTEMA WHERE ID_PARAMETRO = 1"));
    consulta.Open();
    return consulta.Eof() ? QString()
                          : consulta.FieldByName(QStringLiteral("CAMPO_VAR")).toString().trimmed();
}

// The deployment's name for an installation whose databases record no identifier.
QString arquivoPesquisa() {
    // Anchored at both ends, so "12345678901234.ini" passes and a name with a folder or a missing
    // digit does not. An empty setting is returned without a log line.
    static const QRegularExpression formato(QStringLiteral("^[0-9]{14}\\.ini$"));
    const QString nome = TConfiguracaoImplantacao::Atual().ArquivoVersaoClientePesquisa.trimmed();
    if (nome.isEmpty() || formato.match(nome).hasMatch())
        return nome;
    GravaLog(QStringLiteral("ArquivoVersaoClientePesquisa ignorado: \"%1\" não tem o formato de "
                            "catorze dígitos seguidos de .ini.")
                 .arg(nome));
    return QString();
}
} // namespace

const QString TMIRAXUpdate::kImagensConexao = QStringLiteral("ImageListAtualizacaoConexao");

TMIRAXUpdate::TMIRAXUpdate() {
    FLOG_ATIVO = LeIni(PastaAplicacao() + QStringLiteral("MIRAX_SERVIDOR.INI"),
                       QStringLiteral("GERAL"), QStringLiteral("LOG_ATIVO"), QStringLiteral("N"));
    FPASTA_ARQUIVO_VERSAO_CLIEENTE = QStringLiteral("/httpdocs/versao_cliente");
    FPASTA_UPDATE = PastaUpdate();
    const QString sistema = TipoSistemaDaPasta(PastaAplicacao());
    // A system missing from the table leaves all these fields unset, FSISTEMA included; PRYNE sets
    // FSISTEMA but gets empty folders and names.
    for (const TLinhaProduto& linha : kLinhas)
        if (sistema == QLatin1String(linha.Sistema)) {
            FSISTEMA = sistema;
            // This tag can hold a letter outside ASCII (the Á of TABRIM), which is two bytes in
            // UTF-8 and would become two characters if read as Latin-1.
            FTAG_BANCO = QString::fromUtf8(linha.TagBanco);
            FTAG_BD_AQUIVOCLIENTE = QString::fromLatin1(linha.TagBDArquivoCliente);
            FPASTA_FTP = QString::fromLatin1(linha.PastaFtp);
            FNOME_SCRIPT_FTP = QString::fromLatin1(linha.NomeScriptFtp);
            FARQUIVO_DOWNLOAD = QString::fromLatin1(linha.ArquivoDownload);
        }
}

TMIRAXUpdate::~TMIRAXUpdate() = default;

void TMIRAXUpdate::setARQUIVO_VERSAO_CLIENTE(const QString& p_Valor) {
    // The mark belongs to the previous file name, so it drops before the check, even when the new
    // name is refused.
    Marca(TEstadoAtualizacao::VersaoClienteAtual, false);
    // The name is later appended to FPASTA_UPDATE, so one with a path could lead outside that
    // folder. A refused name leaves the field empty, which turns GravaVersaoCliente off.
    if (p_Valor.isEmpty() || EhNomeArquivoSimples(p_Valor)) {
        FARQUIVO_VERSAO_CLIENTE = p_Valor;
        return;
    }
    FARQUIVO_VERSAO_CLIENTE.clear();
    GravaLog(QStringLiteral("Arquivo de versão do cliente recusado: \"%1\" não é um nome de "
                            "arquivo simples.")
                 .arg(p_Valor));
}

void TMIRAXUpdate::CarregaParametros(TMIRAXUpdate& p_Objeto, const QString&) {
    QString identificador;
    {
        // The inner block closes both connections before the identifier is used, also when the
        // query raises; in that case p_Objeto keeps its earlier file name.
        const ConexoesAtualizacao::TFechamento fecha(true);
        ConexoesAtualizacao::Principal().Open();
        identificador = identificadorCliente();
    }
    // An identifier "123" gives "123.ini": the fourteen-digit format binds the deployment's name,
    // while this one has to pass just the setter's check.
    p_Objeto.setARQUIVO_VERSAO_CLIENTE(
        identificador.isEmpty() ? arquivoPesquisa() : identificador + QStringLiteral(".ini"));
}

QString TMIRAXUpdate::RetornaVersaoBanco() {
    TSQLConnection& conexao = ConexoesAtualizacao::Principal();
    // Reopening gives the query a new attachment, which stays open when this returns; closing it
    // is left to the caller.
    conexao.Close();
    conexao.Open();
    TSQLQuery consulta(conexao, QStringLiteral("SELECT VERSAOBANCO FROM VERSAOBD"));
    consulta.Open();
    return consulta.Eof() ? QString()
                          : consulta.FieldByName(QStringLiteral("VERSAOBANCO")).toString();
}

bool TMIRAXUpdate::Este_Eh_Servidor_Atualizacao(const QString& p_NomeComputadorComMacAddres) {
    const QString identidade = p_NomeComputadorComMacAddres.trimmed();
    // Closes the main connection on return or error, and leaves the user connection alone.
    const ConexoesAtualizacao::TFechamento fecha(false);
    TSQLConnection& conexao = ConexoesAtualizacao::Principal();
    conexao.Close();
    conexao.Open();
    const std::optional<QString> terminal = TerminalAtualizacao(conexao);
    // No registered terminal answers false; otherwise both names are compared trimmed and
    // case-sensitive.
    return terminal && terminal->trimmed() == identidade;
}

void TMIRAXUpdate::GravaVersaoCliente(const QString& p_Item, const QString& p_Versao) {
    if (FARQUIVO_VERSAO_CLIENTE.isEmpty())
        return;
    if (!EhNomeArquivoSimples(p_Item)) {
        GravaLog(QStringLiteral("Item não gravado no arquivo de versão do cliente: \"%1\" não é um "
                                "nome simples.")
                     .arg(p_Item));
        return;
    }
    CriaPasta(FPASTA_UPDATE);
    TIniFile arquivo(FPASTA_UPDATE + FARQUIVO_VERSAO_CLIENTE);
    const QString secao = SecaoVersaoCliente(p_Item);
    // The clock is read once so that date and time describe the same moment; two readings around
    // midnight could pair the old day with 00:00:00.
    const QDateTime agora = Relogio::agora();
    arquivo.WriteString(secao, QStringLiteral("versao"), p_Versao);
    arquivo.WriteString(secao, QStringLiteral("data"),
                        agora.toString(QStringLiteral("dd/MM/yyyy")));
    arquivo.WriteString(secao, QStringLiteral("hora"), agora.toString(QStringLiteral("hh:mm:ss")));
    // Set after the three writes, so an error raised earlier does not mark the file as current.
    Marca(TEstadoAtualizacao::VersaoClienteAtual);
}

QString TMIRAXUpdate::PastaUpdate() {
    const QString pasta = PastaAplicacao() + QStringLiteral("UPDATE");
    // mkdir fails on a folder that already exists, so isDir is asked first. The slash is part of
    // the result because file names are appended directly.
    if (QFileInfo(pasta).isDir() || QDir().mkdir(pasta))
        return pasta + u'/';
    // Without an UPDATE folder, the files go into the application folder itself.
    return PastaAplicacao();
}

void TMIRAXUpdate::DefineImagemAtualizacao(const QString& p_ImageList, TImagemAtualizacao* p_Image,
                                           int p_IndiceImagem) {
    // The lambda borrows the parameters by reference, so NaJanela must not return before it has
    // run.
    if (p_Image)
        Tarefa::NaJanela([&] { p_Image->MostraImagem(p_ImageList, p_IndiceImagem); });
}

void TMIRAXUpdate::LimpaAtualizacoes() {
    // Drops just the pending marks; VersaoClienteAtual stays, as the client version file is not
    // touched here.
    FEstado &= ~(TEstadoAtualizacao::BancoPendente | TEstadoAtualizacao::ModulosPendentes |
                 TEstadoAtualizacao::LegadosPendentes);
    // fill empties the entries and keeps the arrays' sizes, so indexes into them remain valid.
    FARRAY_ATUALIZACOES.fill(QString());
    FARRAY_VERSOESMODULOS.fill(QString());
    FARRAY_ID_VERSAO.fill(0);
    FARRAY_ATUALIZACOES_LEGADO.fill(QString());
    FARRAY_VERSOESMODULOS_LEGADO.fill(QString());
    FMANIFESTO.reset();
    FAVISO_MODULOS_LEGADOS.clear();
}
