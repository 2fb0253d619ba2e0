#include "database/untFirebird.h"

#include "app/untConfiguracaoImplantacao.h"
#include "app/untLib_Funcoes.h"
#include "app/untLib_Mensagem.h"
#include "platform/untIniFile.h"
#include "platform/untProcesso.h"

#include <QFileInfo>
#include <QMutex>

namespace {
QMutex gMutexCaminho;
QString gCaminhoBancoAtual;

const QString kCarregar = QStringLiteral("CARREGAR");

QString mensagemFalha(const QString& inicio, const TSQLConnection& conexao, const QString& erro) {
    return inicio + QStringLiteral("\r\n") + conexao.ParamValue(QStringLiteral("Database")) +
           QStringLiteral("\r\n") + QStringLiteral("Erro ocorrido:") + QStringLiteral("\r\n") +
           erro;
}
} // namespace

QString TFirebird::CaminhoBancoAtual() {
    QMutexLocker trava(&gMutexCaminho);
    return gCaminhoBancoAtual;
}

void TFirebird::SetCaminhoBancoAtual(const QString& p_Caminho) {
    QMutexLocker trava(&gMutexCaminho);
    gCaminhoBancoAtual = p_Caminho;
}

QString TFirebird::LeCaminhoBanco(const QString& p_Pasta) {
    const QString cliente = p_Pasta + QStringLiteral("MIRAX_CLIENTE.INI");
    if (QFileInfo::exists(cliente)) {
        const TIniFile ini(cliente);
        return ini.ReadString(QStringLiteral("CLIENTE"), QStringLiteral("SERVIDOR"), QString()) +
               u':' + ini.ReadString(QStringLiteral("CLIENTE"), QStringLiteral("BANCO"), QString());
    }
    const QString dbx = p_Pasta + QStringLiteral("dbxconnections.ini");
    if (!QFileInfo::exists(dbx)) {
        MensagemSistema(QStringLiteral("Arquivo de conexão não localizado."), IconeSistema::Erro);
        EncerraProcessoImediatamente(1);
    }
    return TIniFile(dbx).ReadString(TipoSistemaDaPasta(p_Pasta), QStringLiteral("Database"),
                                    QString());
}

QString TFirebird::CaminhoBancoUsuario(const QString& p_CaminhoPrincipal) {
    const qsizetype ultimaBarra =
        std::max(p_CaminhoPrincipal.lastIndexOf(u'\\'), p_CaminhoPrincipal.lastIndexOf(u'/'));
    if (ultimaBarra < 0) {
        QString alias = p_CaminhoPrincipal;
        return alias.replace(QStringLiteral("MIRAX"), QStringLiteral("USUARIO"));
    }
    return p_CaminhoPrincipal.left(ultimaBarra + 1) + QStringLiteral("USUARIO.FDB");
}

void TFirebird::ConfiguraConexao(TSQLConnection& p_SQLConnection, const QString& p_Banco,
                                 const QString& p_ServerCharSet) {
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
    QString caminho = CaminhoBancoAtual();
    if (caminho.isEmpty() || caminho == kCarregar)
        caminho = LeCaminhoBanco(p_PastaAplicacao.isEmpty() ? PastaAplicacao() : p_PastaAplicacao);
    if (p_BancoUsuario)
        caminho = CaminhoBancoUsuario(caminho);
    SetCaminhoBancoAtual(caminho);
    ConfiguraConexao(p_SQLConnection, caminho, p_ServerCharSet);
    return ConectaBanco(p_SQLConnection, p_MostraNotificaoErro);
}

bool TFirebird::ConectaBanco(TSQLConnection& p_SQLCon, bool p_MostraNotificaoErro) {
    try {
        p_SQLCon.Open();
    } catch (const std::exception& e) {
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
