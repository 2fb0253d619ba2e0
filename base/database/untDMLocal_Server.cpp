/*
 * Keeps one connection to the main database and one for the user variant, each registered through
 * a global pointer that Instancia() returns. Setting up and testing go through TFirebird, and a
 * test ends by disconnecting, so later work finds the connection configured but closed. The
 * server's clock and the generator values are read by two queries that share the main connection
 * and are closed again after each use.
 */
#include "base/database/untDMLocal_Server.h"

#include "base/app/untLib_Funcoes.h"
#include "base/app/untLib_Mensagem.h"
#include "base/database/untFirebird.h"

#include <QRegularExpression>

namespace {
TDMLocal_Server* gServidor = nullptr;
TDMLocal_Server_Usuario* gServidorUsuario = nullptr;

// Generator names are put into the statement as they are, so only a plain identifier may be.
bool ehIdentificador(const QString& nome) {
    static const QRegularExpression padrao(QStringLiteral("^[A-Za-z][A-Za-z0-9_$]*$"));
    return padrao.match(nome).hasMatch();
}

// SetSQL() also drops the parameters of the previous text. An error leaves the query as it stands,
// so the caller closes it in its catch block.
qint64 consultaNovo(TSQLQuery& consulta, const QString& sql) {
    consulta.Close();
    consulta.SetSQL(sql);
    consulta.Open();
    const qint64 novo = consulta.FieldByName(QStringLiteral("NOVO")).toLongLong();
    consulta.Close();
    return novo;
}
} // namespace

TDMLocal_Server::TDMLocal_Server()
    : SQLDSConsulta_Data_Hora(SQLCon_Local_Server,
                              QStringLiteral("SELECT CURRENT_TIMESTAMP AS DATA_HORA FROM "
                                             "RDB$DATABASE")),
      SQLDSGenerator(SQLCon_Local_Server) {
    SQLCon_Local_Server.Close();
    gServidor = this;
}

TDMLocal_Server::~TDMLocal_Server() {
    // Only the registered instance clears the pointer; destroying an older one does not unregister
    // a newer one.
    if (gServidor == this)
        gServidor = nullptr;
}

TDMLocal_Server* TDMLocal_Server::Instancia() {
    return gServidor;
}

bool TDMLocal_Server::CriaConexaoComBanco_ServerLocal(const QString& p_ServerCharset) {
    ConfiguraConexao_ServerLocal(p_ServerCharset);
    return TestaConexao_ServerLocal();
}

void TDMLocal_Server::ConfiguraConexao_ServerLocal(const QString& p_ServerCharset) {
    TFirebird::PreparaConexao(SQLCon_Local_Server, p_ServerCharset, false, QString());
}

bool TDMLocal_Server::TestaConexao_ServerLocal() {
    const bool conectou = TFirebird::ConectaBanco(SQLCon_Local_Server, true);
    TFirebird::DesconectaBanco(SQLCon_Local_Server);
    return conectou;
}

QDateTime TDMLocal_Server::RetornaData_HoraServidor() {
    SQLDSConsulta_Data_Hora.Close();
    SQLDSConsulta_Data_Hora.Open();
    const QDateTime agora =
        SQLDSConsulta_Data_Hora.FieldByName(QStringLiteral("DATA_HORA")).toDateTime();
    SQLDSConsulta_Data_Hora.Close();
    return agora;
}

// Tries GEN_ID first and the GERACODIGO procedure second; 0, after a message to the user, means
// that both failed. For "GEN_X" and 1 the first statement is "SELECT GEN_ID(GEN_X, 1) AS NOVO FROM
// CODIGOS".
qint64 TDMLocal_Server::RetornaValorGenerator(const QString& p_NomeGenerator, int p_Incremento) {
    const QString incremento = QString::number(p_Incremento);
    try {
        if (!ehIdentificador(p_NomeGenerator))
            throw fb::ErroBanco(QStringLiteral("Nome de generator inválido."));
        return consultaNovo(SQLDSGenerator, QStringLiteral("SELECT GEN_ID(") + p_NomeGenerator +
                                                QStringLiteral(", ") + incremento +
                                                QStringLiteral(") AS NOVO FROM CODIGOS"));
    } catch (const std::exception&) {
        // Reached as well by a name that is not a plain identifier, and by an empty CODIGOS, where
        // reading NOVO raises because there is no current row. The second form passes the name as
        // a text value instead of as part of the statement.
        SQLDSGenerator.Close();
    }
    try {
        return consultaNovo(SQLDSGenerator, QStringLiteral("SELECT NOVO FROM GERACODIGO(") +
                                                TextoSQL(p_NomeGenerator) + QStringLiteral(", ") +
                                                incremento + QStringLiteral(")"));
    } catch (const std::exception&) {
        SQLDSGenerator.Close();
        MensagemSimples(QStringLiteral("Generator não existe no banco de dados: ") +
                        p_NomeGenerator);
    }
    return 0;
}

TDMLocal_Server_Usuario::TDMLocal_Server_Usuario() {
    SQLCon_Local_Server_Usuario.Close();
    gServidorUsuario = this;
}

TDMLocal_Server_Usuario::~TDMLocal_Server_Usuario() {
    if (gServidorUsuario == this)
        gServidorUsuario = nullptr;
}

TDMLocal_Server_Usuario* TDMLocal_Server_Usuario::Instancia() {
    return gServidorUsuario;
}

bool TDMLocal_Server_Usuario::CriaConexaoComBanco_ServerLocal_Usuario(
    const QString& p_ServerCharset) {
    const bool conectou =
        TFirebird::CriaConexao(SQLCon_Local_Server_Usuario, p_ServerCharset, true, QString(), true);
    TFirebird::DesconectaBanco(SQLCon_Local_Server_Usuario);
    return conectou;
}
