/*
 * Sets the full backup going at program start and gives its engine the server details it works
 * with. The settings are loaded into the engine first, by a caller's function or from what is
 * stored, and the timer is switched on or off from the result. The server host and the suite
 * folder on it are found together, the folder depending on the host. A separate timer drives the
 * site warning and owns its checker.
 */
#include "engines/backup/untInicioBackup.h"

#include "base/app/untLib_Funcoes.h"
#include "base/app/untLib_Rede.h"
#include "base/database/untDMLocal_Server.h"
#include "engines/backup/untAlertaBackupSite.h"
#include "engines/backup/untBackUp.h"

#include <QObject>
#include <QTimer>

namespace {
// The suite folder on the server: this program's folder when the server is this computer, else
// the folder the suite records in its parameter row 8.
QString pastaSistemaNoServidor(const QString& p_Servidor) {
    if (p_Servidor == QLatin1String("LOCALHOST"))
        return PastaAplicacao();
    TSQLConnection& conexao = TDMLocal_Server::Instancia()->SQLCon_Local_Server;
    QString pasta;
    {
        // The query is declared after the guard, so at the end of the block it is destroyed first,
        // while the guard still exists.
        const TAberturaConexao aberta(conexao);
        TSQLQuery consulta(
            conexao,
            QStringLiteral("SELECT CAMPO_VAR FROM PARAMETRO_SISTEMA WHERE ID_PARAMETRO = 8"));
        consulta.Open();
        if (!consulta.Eof())
            pasta = consulta.FieldByName(QStringLiteral("CAMPO_VAR")).toString().trimmed();
    }
    // An empty folder stays empty: a separator added to it would turn "not recorded" into the root
    // of a drive. "D:\SUITE" becomes "D:\SUITE\".
    if (!pasta.isEmpty() && !pasta.endsWith(u'\\') && !pasta.endsWith(u'/'))
        pasta += u'\\';
    return pasta;
}
} // namespace

bool IniciaBackupCompleto(QTimer* p_TimerBackup, TBackUp& p_Motor,
                          const std::function<bool(TBackUp&)>& p_CarregaConfiguracoes) {
    if (!p_CarregaConfiguracoes(p_Motor))
        return false;
    if (p_Motor.Configuracao.Habilitado)
        p_TimerBackup->start();
    else
        p_TimerBackup->stop();
    return true;
}

bool CarregaConfiguracaoBackupGravada(TBackUp& p_Motor) {
    p_Motor.CarregaConfigBackup(RetornaMacAddress(), RetornaNomeComputador());
    const QString barraLinux = LeIni(p_Motor.ArquivoIni, QStringLiteral("GERAL"),
                                     QStringLiteral("BARRA_PASTA"), QString());
    const bool servidorLinux = p_Motor.Configuracao.TIPO_SERVIDOR == QLatin1String("L");
    // BARRA_PASTA counts for a Linux server alone; another type gets a backslash even when the INI
    // holds a value.
    p_Motor.BarraPasta = !servidorLinux         ? QStringLiteral("\\")
                         : barraLinux.isEmpty() ? QStringLiteral("/")
                                                : barraLinux;
    DefineServidorBackup(p_Motor);
    return true;
}

void DefineServidorBackup(TBackUp& p_Motor) {
    p_Motor.Servidor = LeIni(PastaAplicacao() + QStringLiteral("MIRAX_CLIENTE.INI"),
                             QStringLiteral("CLIENTE"), QStringLiteral("SERVIDOR"), QString());
    p_Motor.PastaServidor = pastaSistemaNoServidor(p_Motor.Servidor);
}

void IniciaAlertaBackupSite(QTimer* p_TimerAlerta, const QString& p_ArquivoIni,
                            const TExclusaoBackups& p_Exclusao) {
    auto* alerta = new TAlertaBackupSite(TDMLocal_Server::Instancia()->SQLCon_Local_Server,
                                         p_ArquivoIni, p_Exclusao);
    // The checker has no parent, so the timer's end is what frees it. Calling this twice with one
    // timer would add a second checker beside the first.
    QObject::connect(p_TimerAlerta, &QObject::destroyed, [alerta] { delete alerta; });
    QObject::connect(p_TimerAlerta, &QTimer::timeout, [alerta] { alerta->Verifica(); });
    alerta->Verifica();
    p_TimerAlerta->start();
}
