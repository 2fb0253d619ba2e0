// Times one run of the program's incremental backup of a suite folder, for bench/incremental.
//   mede_incremental <suite folder>
// The suite folder holds MIRAX_CLIENTE.INI, the service tool and MIRAX_DIDUVU.INI with the
// destination; the share "\\127.0.0.1\MIRAX" is the folder above it. The Firebird password
// comes from ISC_PASSWORD, never from the command line.

#include "base/app/untConfiguracaoImplantacao.h"
#include "base/app/untLib_Funcoes.h"
#include "base/app/untLib_Mensagem.h"
#include "base/app/untLib_Rede.h"
#include "base/database/untDMLocal_Server.h"
#include "engines/backup/untExclusaoBackups.h"
#include "engines/backup/untNBackupIncremental.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <cstdio>

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments().mid(1);
    if (args.size() != 1) {
        std::fprintf(stderr, "uso: mede_incremental <pasta do sistema>\n");
        return 2;
    }
    const QString pasta = args[0].endsWith(u'/') ? args[0] : args[0] + u'/';
    DefinePastaAplicacao(pasta);
    TConfiguracaoImplantacao c;
    c.SenhaAdministradorFirebird = qEnvironmentVariable("ISC_PASSWORD");
    c.MapeamentoCaminhos = QStringLiteral("\\\\127.0.0.1\\MIRAX=") +
                           pasta.left(pasta.indexOf(QLatin1String("/MIRAX/")) + 6);
    TConfiguracaoImplantacao::Define(c);
    // The alerts are only read: no window, no pause.
    QString ultimoAlerta;
    SeamMensagens::instala([&](const MensagemExibida& m) {
        if (m.tipo == MensagemExibida::Tipo::Alerta)
            ultimoAlerta = m.texto;
        else
            std::fprintf(stderr, "%s\n", qPrintable(m.texto));
        return 0;
    });
    TDMLocal_Server servidor;
    if (!servidor.CriaConexaoComBanco_ServerLocal(QStringLiteral("ISO8859_1")))
        return 1;
    servidor.SQLCon_Local_Server.Open();
    servidor.SQLCon_Local_Server.ExecuteDirect(
        QStringLiteral("UPDATE OR INSERT INTO PARAMETRO_SISTEMA (ID_PARAMETRO, CAMPO_VAR) VALUES "
                       "(12, ") +
        TextoSQL(RetornaNomeComputadorComMacAddress()) +
        QStringLiteral(") MATCHING (ID_PARAMETRO)"));
    servidor.SQLCon_Local_Server.Close();

    TExclusaoBackups exclusao;
    TNBackUpIncremental motor(TConfigIncremental::Carrega(QStringLiteral("L"), QString()),
                              {.Habilitado = true}, exclusao);
    // The run works on a worker; its end, told here, ends the event loop.
    motor.AoMudarEstado = [&exclusao] {
        if (!exclusao.BackupIncrementalEmExecucao())
            QCoreApplication::quit();
    };
    QElapsedTimer tempo;
    tempo.start();
    motor.ExecutaBackupIncremental();
    app.exec();
    const qint64 ms = tempo.elapsed();
    if (ultimoAlerta != QLatin1String("Backup incremental criado com sucesso")) {
        std::fprintf(stderr, "o backup incremental falhou: %s\n", qPrintable(ultimoAlerta));
        return 1;
    }
    std::printf("programa_incremental_ms=%lld\n", ms);
    return 0;
}
