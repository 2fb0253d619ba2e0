#include "backup/untBancoIncremental.h"

#include "app/untRelogio.h"
#include "backup/untAberturaConexao.h"
#include "database/untDMLocal_Server.h"
#include "database/untFbCliente.h"

#include <cmath>
#include <stdexcept>

namespace {
fb::ParametrosConexao parametros(const QString& p_Servidor, const QString& p_Banco,
                                 const QString& p_Senha) {
    fb::ParametrosConexao p;
    p.banco = p_Servidor + u':' + p_Banco;
    p.usuario = QStringLiteral("SYSDBA");
    p.senha = p_Senha;
    p.charset = QStringLiteral("ISO8859_1");
    return p;
}

TDMLocal_Server& modulo() {
    TDMLocal_Server* modulo = TDMLocal_Server::Instancia();
    if (!modulo)
        throw std::runtime_error("A conexão com o banco de dados não foi criada.");
    return *modulo;
}
} // namespace

TBancoIncremental::TBancoIncremental(const QString& p_Servidor, const QString& p_Banco,
                                     const QString& p_Senha)
    : FAnexo(std::make_unique<fb::Anexo>(parametros(p_Servidor, p_Banco, p_Senha))) {}

TBancoIncremental::~TBancoIncremental() = default;

int TBancoIncremental::EstadoBackup() {
    // The monitoring tables are a snapshot per transaction.
    fb::Transacao t(*FAnexo);
    fb::Comando c(*FAnexo, t, QStringLiteral("SELECT MON$BACKUP_STATE FROM MON$DATABASE"));
    c.executa();
    return c.campo(0).toInt();
}

void TBancoIncremental::EncerraBackup() {
    fb::Transacao t(*FAnexo);
    FAnexo->executaDireto(t, QStringLiteral("ALTER DATABASE END BACKUP"));
    t.commit();
}

std::vector<RegrasIncremental::TRegistroBackup> TBancoIncremental::Historico() {
    fb::Transacao t(*FAnexo);
    fb::Comando c(*FAnexo, t,
                  QStringLiteral("SELECT RDB$BACKUP_ID, RDB$BACKUP_LEVEL, RDB$FILE_NAME "
                                 "FROM RDB$BACKUP_HISTORY"));
    c.abre();
    std::vector<RegrasIncremental::TRegistroBackup> historico;
    while (c.proximo())
        historico.push_back({c.campo(0).toLongLong(), c.campo(1).toInt(), c.campo(2).toString()});
    return historico;
}

namespace SuiteIncremental {
QString TerminalIncremental() {
    TSQLConnection& conexao = modulo().SQLCon_Local_Server;
    TAberturaConexao aberta(conexao);
    TSQLQuery consulta(
        conexao, QStringLiteral("SELECT CAMPO_VAR FROM PARAMETRO_SISTEMA WHERE ID_PARAMETRO = 12"));
    consulta.Open();
    return consulta.Eof() ? QString()
                          : consulta.FieldByName(QStringLiteral("CAMPO_VAR")).toString();
}

QDateTime MomentoServidor() {
    const QDateTime servidor = [] {
        TAberturaConexao aberta(modulo().SQLCon_Local_Server);
        return modulo().RetornaData_HoraServidor();
    }();
    const double diferenca = QDateTime::currentDateTime().msecsTo(servidor) / 1000.0;
    return Relogio::agora().addSecs(static_cast<qint64>(std::llround(diferenca)));
}
} // namespace SuiteIncremental
