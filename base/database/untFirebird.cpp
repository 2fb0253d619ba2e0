/*
 * Finds the Firebird database text, fills a TSQLConnection with it, and opens or closes that
 * connection. CriaConexao runs PreparaConexao and then ConectaBanco. PreparaConexao takes the
 * remembered text, or reads it from the connection files, switches to the user database when
 * asked, remembers the result and hands it to ConfiguraConexao. The remembered text is shared by
 * the whole process behind a mutex. Trouble in a connection file ends the process, while a failure
 * to open or close is answered with false.
 */
#include "base/database/untFirebird.h"

#include "base/app/untConfiguracaoImplantacao.h"
#include "base/app/untLib_Funcoes.h"
#include "base/app/untLib_Mensagem.h"
#include "base/platform/untIniFile.h"
#include "base/platform/untProcesso.h"

#include <QDir>
#include <QMutex>
#include <algorithm>

namespace {
// Guards gCaminhoBancoAtual, which is read and written only through CaminhoBancoAtual and
// SetCaminhoBancoAtual.
QMutex gMutexCaminho;
QString gCaminhoBancoAtual;

// Stored as the current text, it forces the next PreparaConexao to read the files again, as an
// empty text does. The comparison is case-sensitive.
const QString kCarregar = QStringLiteral("CARREGAR");

// Longer than any path Windows takes or message the server gives: a text this long came from
// a damaged connection file, and a message box cannot show it.
constexpr qsizetype kTamanhoLegivel = 500;

QString legivel(const QString& texto) {
    if (texto.size() <= kTamanhoLegivel)
        return texto;
    // arg() works on the suffix alone, before the pieces are joined, so a "%1" inside the text
    // itself is left as it is. A text of 1200 characters shows its first 500 and then "...
    // (cortado; 1200 caracteres)".
    return texto.left(kTamanhoLegivel) +
           QStringLiteral("... (cortado; %1 caracteres)").arg(texto.size());
}

// The database is taken from the connection's own "Database" parameter, so the message names what
// was really configured, even if the remembered text has changed since.
QString mensagemFalha(const QString& inicio, const TSQLConnection& conexao, const QString& erro) {
    return inicio + QStringLiteral("\r\n") +
           legivel(conexao.ParamValue(QStringLiteral("Database"))) + QStringLiteral("\r\n") +
           QStringLiteral("Erro ocorrido:") + QStringLiteral("\r\n") + legivel(erro);
}

// A connection file that cannot give the database ends the process as a missing one does,
// saying which file and what is wrong with it, rather than leave the server to fail on it.
[[noreturn]] void recusaArquivoConexao(const QString& texto) {
    // The message has to come first: nothing runs after the next call.
    MensagemSistema(texto, IconeSistema::Erro);
    EncerraProcessoImediatamente(1);
}

// The category covers tabs, line breaks and NUL as well as the other control codes, so a single
// tab inside a value is enough to refuse it.
bool temCaractereDeControle(const QString& texto) {
    return std::any_of(texto.begin(), texto.end(),
                       [](QChar c) { return c.category() == QChar::Other_Control; });
}

// Returns only a value that is not empty and has no control characters; every other outcome ends
// the process, so callers need no check. The tests go from the general to the particular, so that
// the message names the first cause: an unreadable file is not reported as a missing section.
QString leValorConexao(const TIniFile& ini, const QString& arquivo, const QString& secao,
                       const QString& chave) {
    const QString nome = QDir::toNativeSeparators(arquivo);
    if (!ini.ErroLeitura().isEmpty())
        recusaArquivoConexao(QStringLiteral("Não foi possível ler o arquivo de conexão %1: %2.")
                                 .arg(nome, ini.ErroLeitura()));
    if (!ini.SectionExists(secao))
        recusaArquivoConexao(
            QStringLiteral("O arquivo de conexão %1 não tem a seção [%2].").arg(nome, secao));
    const QString valor = ini.ReadString(secao, chave, QString());
    if (valor.isEmpty())
        recusaArquivoConexao(
            QStringLiteral("O arquivo de conexão %1 não tem valor para a chave %2 da seção [%3].")
                .arg(nome, chave, secao));
    // The placeholders are numbered by argument, not by place in the text: %1 is the file although
    // it appears last. Passing all three in one arg() call also keeps a "%" in a file name from
    // being taken for a placeholder.
    if (temCaractereDeControle(valor))
        recusaArquivoConexao(QStringLiteral("A chave %2 da seção [%3] do arquivo de conexão %1 "
                                            "tem caracteres ilegíveis.")
                                 .arg(nome, chave, secao));
    return valor;
}
} // namespace

QString TFirebird::CaminhoBancoAtual() {
    QMutexLocker trava(&gMutexCaminho);
    // The copy is made while the lock is still held, so the caller's text is unaffected by a later
    // SetCaminhoBancoAtual.
    return gCaminhoBancoAtual;
}

void TFirebird::SetCaminhoBancoAtual(const QString& p_Caminho) {
    QMutexLocker trava(&gMutexCaminho);
    gCaminhoBancoAtual = p_Caminho;
}

QString TFirebird::LeCaminhoBanco(const QString& p_Pasta) {
    // The name is appended directly, so a folder without its trailing separator would point to a
    // different file.
    const QString cliente = p_Pasta + QStringLiteral("MIRAX_CLIENTE.INI");
    const TIniFile ini(cliente);
    // When this file exists it decides alone: a fault in it ends the process and
    // dbxconnections.ini is not tried.
    if (ini.Existe()) {
        // SERVIDOR is read in a statement of its own, so when both keys are missing it is the one
        // reported. SERVIDOR=SRV1 and BANCO=C:\DADOS\MIRAX.FDB give "SRV1:C:\DADOS\MIRAX.FDB".
        const QString servidor =
            leValorConexao(ini, cliente, QStringLiteral("CLIENTE"), QStringLiteral("SERVIDOR"));
        return servidor + u':' +
               leValorConexao(ini, cliente, QStringLiteral("CLIENTE"), QStringLiteral("BANCO"));
    }
    const QString dbx = p_Pasta + QStringLiteral("dbxconnections.ini");
    const TIniFile conexoes(dbx);
    if (!conexoes.Existe())
        recusaArquivoConexao(QStringLiteral("Arquivo de conexão não localizado."));
    // The system line found for the folder is also the name of the section to read, so without it
    // there is no way to choose one.
    const QString tipo = TipoSistemaDaPasta(p_Pasta);
    if (tipo.isEmpty())
        recusaArquivoConexao(
            QStringLiteral("A pasta %1 não indica a linha do sistema (PRYNE, "
                           "NORVEL, TABRIM ou ZUQA) cuja seção do arquivo de "
                           "conexão %2 deve ser lida.")
                .arg(QDir::toNativeSeparators(p_Pasta), QDir::toNativeSeparators(dbx)));
    return leValorConexao(conexoes, dbx, tipo, QStringLiteral("Database"));
}

QString TFirebird::CaminhoBancoUsuario(const QString& p_CaminhoPrincipal) {
    // lastIndexOf answers -1 for a separator that is absent, so the maximum is the last separator
    // of either kind, and negative only when there is none.
    const qsizetype ultimaBarra =
        std::max(p_CaminhoPrincipal.lastIndexOf(u'\\'), p_CaminhoPrincipal.lastIndexOf(u'/'));
    if (ultimaBarra < 0) {
        QString alias = p_CaminhoPrincipal;
        // Replaces every "MIRAX" in that exact case: "SRV1:MIRAX" becomes "SRV1:USUARIO", and an
        // alias without it comes back unchanged.
        return alias.replace(QStringLiteral("MIRAX"), QStringLiteral("USUARIO"));
    }
    // The separator is kept by the + 1, and so is any server prefix: "SRV1:C:\DADOS\MIRAX.FDB"
    // gives "SRV1:C:\DADOS\USUARIO.FDB".
    return p_CaminhoPrincipal.left(ultimaBarra + 1) + QStringLiteral("USUARIO.FDB");
}

void TFirebird::ConfiguraConexao(TSQLConnection& p_SQLConnection, const QString& p_Banco,
                                 const QString& p_ServerCharSet) {
    // The connection is closed before its settings change, so that the next Open uses the new
    // ones. An error raised here is not caught and reaches the caller.
    p_SQLConnection.Close();
    p_SQLConnection.ConnectionName = QStringLiteral("MIRAX");
    p_SQLConnection.DriverName = QStringLiteral("FIREBIRD");
    p_SQLConnection.GetDriverFunc = QStringLiteral("getSQLDriverINTERBASE");
    p_SQLConnection.LibraryName = QStringLiteral("dbxfb.dll");
    p_SQLConnection.LoginPrompt = false;
    p_SQLConnection.KeepConnection = true;
    p_SQLConnection.VendorLib = QStringLiteral("fbclient.dll");
    p_SQLConnection.Params = QStringList{
        QStringLiteral("DriverName=FIREBIRD"),
        QStringLiteral("librarynameosx=libsqlfb.dylib"),
        QStringLiteral("vendorlibwin64=fbclient.dll"),
        QStringLiteral("vendorlibosx=/Library/Frameworks/Firebird.framework/Firebird"),
        QStringLiteral("blobsize=-1"),
        QStringLiteral("commitretain=False"),
        QStringLiteral("Database=") + p_Banco,
        QStringLiteral("localecode=0000"),
        QStringLiteral("Password=") + TConfiguracaoImplantacao::Atual().SenhaAdministradorFirebird,
        QStringLiteral("rolename=RoleName"),
        QStringLiteral("sqldialect=3"),
        QStringLiteral("isolationlevel=ReadCommitted"),
        QStringLiteral("User_Name=SYSDBA"),
        QStringLiteral("waitonlocks=True"),
        QStringLiteral("trim char=False"),
        QStringLiteral("ErrorResourceFile="),
        QStringLiteral("ServerCharSet=") + p_ServerCharSet,
    };
}

bool TFirebird::CriaConexao(TSQLConnection& p_SQLConnection, const QString& p_ServerCharSet,
                            bool p_BancoUsuario, const QString& p_PastaAplicacao,
                            bool p_MostraNotificaoErro) {
    PreparaConexao(p_SQLConnection, p_ServerCharSet, p_BancoUsuario, p_PastaAplicacao);
    return ConectaBanco(p_SQLConnection, p_MostraNotificaoErro);
}

void TFirebird::PreparaConexao(TSQLConnection& p_SQLConnection, const QString& p_ServerCharSet,
                               bool p_BancoUsuario, const QString& p_PastaAplicacao) {
    QString caminho = CaminhoBancoAtual();
    // The folder matters only when the files are read; with a text already remembered,
    // p_PastaAplicacao is not looked at.
    if (caminho.isEmpty() || caminho == kCarregar)
        caminho = LeCaminhoBanco(p_PastaAplicacao.isEmpty() ? PastaAplicacao() : p_PastaAplicacao);
    if (p_BancoUsuario)
        caminho = CaminhoBancoUsuario(caminho);
    SetCaminhoBancoAtual(caminho);
    ConfiguraConexao(p_SQLConnection, caminho, p_ServerCharSet);
}

bool TFirebird::ConectaBanco(TSQLConnection& p_SQLCon, bool p_MostraNotificaoErro) {
    try {
        p_SQLCon.Open();
    } catch (const std::exception& e) {
        // Without the flag the failure is silent, and the false result is all the caller gets.
        if (p_MostraNotificaoErro)
            MostraMensagem(2,
                           mensagemFalha(QStringLiteral("Não foi possível criar uma conexão com o "
                                                        "Firebird para o banco de dados em:"),
                                         p_SQLCon, QString::fromStdString(e.what())),
                           16, QString(), QString(), 8000);
        return false;
    }
    return p_SQLCon.Connected();
}

// Unlike ConectaBanco, it has no flag to silence the message. True means the connection is closed
// afterwards.
bool TFirebird::DesconectaBanco(TSQLConnection& p_SQLCon) {
    try {
        p_SQLCon.Close();
    } catch (const std::exception& e) {
        MostraMensagem(3,
                       mensagemFalha(QStringLiteral("Não foi possível fechar a conexão com o "
                                                    "Firebird para o banco de dados em:"),
                                     p_SQLCon, QString::fromStdString(e.what())),
                       16);
        return false;
    }
    return !p_SQLCon.Connected();
}
