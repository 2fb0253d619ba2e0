// Times the program's full backup of a suite folder and its copy step, for bench/backup.
//   mede_backup backup <suite folder> <destination>   the whole silent run, pauses at 0, the
//                                                     backup restored to verify it at the same
//                                                     time as it streams (the server is here)
//   mede_backup backup-arquivo <suite folder> <destination>   the same with the restore of the
//                                                     finished file, as on a terminal that is
//                                                     not the server
//   mede_backup backup-sem-verificacao <suite folder> <destination>   the run not restored, as
//                                                     a user gets it: with the pauses around
//                                                     the copy, whose sum it prints apart
//   mede_backup copia <file> <destination file>       the copy the run makes, checked
//   mede_backup agendado <suite folder> <destination>  slot 1 run by the scheduler's tick,
//                                                     verified: the longest gap between two
//                                                     turns of the application's thread (the
//                                                     window's) while it runs, against 50 ms
// The Firebird password comes from ISC_PASSWORD, never from the command line.

#include "base/app/untConfiguracaoImplantacao.h"
#include "base/app/untLib_Funcoes.h"
#include "base/database/untDMLocal_Server.h"
#include "base/platform/untArquivoSistema.h"
#include "engines/backup/untAgendaBackup.h"
#include "engines/backup/untBackUp.h"
#include "engines/backup/untConferenciaCopia.h"
#include "engines/backup/untExclusaoBackups.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QTimer>
#include <algorithm>
#include <cstdio>
#include <functional>
#include <utility>

namespace {
int mede(const char* p_Nome, const std::function<bool(const QStringList&)>& p_Trabalho,
         const QStringList& p_Args) {
    QElapsedTimer tempo;
    tempo.start();
    if (!p_Trabalho(p_Args)) {
        std::fprintf(stderr, "%s falhou\n", p_Nome);
        return 1;
    }
    std::printf("%s_ms=%lld\n", p_Nome, tempo.elapsed());
    return 0;
}

bool copia(const QStringList& p_Args) {
    return CopiaConferida(p_Args[0], p_Args[1], {}).resultado ==
           TCopiaConferida::Resultado::Copiada;
}

bool backup(TBackUp& p_Motor, const QStringList& p_Args) {
    const TResultadoBackup resultado =
        p_Motor.ExecutarBackup(p_Args[0], true, QStringLiteral("AVULSO"), nullptr);
    for (const QString& verificacao : std::as_const(resultado.Verificacoes))
        std::fprintf(stderr, "%s\n", qPrintable(verificacao));
    return resultado.Mensagem == QLatin1String("Backup finalizado com sucesso!");
}
constexpr qint64 kLacunaMaximaMs = 50;

int lacunaDoAgendado(TBackUp& p_Motor, const QString& p_Destino) {
    TConfigBackup::Horario& horario = p_Motor.Configuracao.Slot(1);
    horario.HORARIO = QStringLiteral("00:00");
    horario.ATIVO = true;
    horario.PASTA_BACKUP = p_Destino;
    QTimer timerBackup;
    TRodadaBackup* rodada = TimerBackupTimer(timerBackup, p_Motor, false, false);
    if (!rodada) {
        std::fprintf(stderr, "o horário não foi devido\n");
        return 1;
    }
    QElapsedTimer tempo;
    qint64 anterior = 0;
    qint64 maior = 0;
    QTimer pulso;
    pulso.setInterval(1);
    QObject::connect(&pulso, &QTimer::timeout, [&] {
        const qint64 agora = tempo.elapsed();
        maior = std::max(maior, agora - anterior);
        anterior = agora;
    });
    QObject::connect(rodada, &TRodadaBackup::Terminada, QCoreApplication::instance(),
                     &QCoreApplication::quit);
    tempo.start();
    pulso.start();
    QCoreApplication::exec();
    const bool feito = !QDir(p_Destino).entryList({QStringLiteral("*.FBK")}, QDir::Files).isEmpty();
    std::printf("agendado_ms=%lld lacuna_maior_ms=%lld meta_ms=%lld\n", tempo.elapsed(), maior,
                kLacunaMaximaMs);
    return feito && maior <= kLacunaMaximaMs ? 0 : 1;
}
} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments().mid(1);
    if (args.size() != 3) {
        std::fprintf(stderr,
                     "uso: mede_backup backup|backup-arquivo|backup-sem-verificacao|copia|agendado "
                     "<origem> <destino>\n");
        return 2;
    }
    if (args[0] == QLatin1String("copia"))
        return mede("copia_programa", copia, args.mid(1));

    const QString pasta = args[1].endsWith(u'/') ? args[1] : args[1] + u'/';
    DefinePastaAplicacao(pasta);
    TConfiguracaoImplantacao c;
    c.SenhaAdministradorFirebird = qEnvironmentVariable("ISC_PASSWORD");
    TConfiguracaoImplantacao::Define(c);
    TDMLocal_Server servidor;
    if (!servidor.CriaConexaoComBanco_ServerLocal(QStringLiteral("ISO8859_1")))
        return 1;
    TExclusaoBackups exclusao;
    TBackUp motor(exclusao);
    const auto backupDoMotor = [&motor](const QStringList& p_Args) {
        return backup(motor, p_Args);
    };
    motor.PastaServidor = pasta;
    motor.Servidor = QStringLiteral("127.0.0.1");
    motor.Configuracao.TIPO_SERVIDOR = QStringLiteral("L");
    motor.Configuracao.UNID_PASTA_LINUX = pasta.mid(1, pasta.indexOf(QLatin1String("/MIRAX/")) - 1);
    motor.Configuracao.VerificarRestauracao = args[0] != QLatin1String("backup-sem-verificacao");
    motor.Configuracao.RestauracaoSobreposta = args[0] != QLatin1String("backup-arquivo");
    motor.BarraPasta = QStringLiteral("/");
    if (!motor.Configuracao.VerificarRestauracao) {
        // The first copy matches: only the pauses before and after it are waited.
        const TPausasCopiaBackup& pausas = motor.Pausas;
        std::printf("pausas_ms=%d ", pausas.AntesDaCopia + pausas.DepoisDaCopia);
        return mede("programa_sem_verificacao", backupDoMotor, {args[2]});
    }
    motor.Pausas = {0, 0, 0};
    if (args[0] == QLatin1String("agendado"))
        return lacunaDoAgendado(motor, args[2]);
    return mede(args[0] == QLatin1String("backup-arquivo") ? "programa_backup_arquivo"
                                                           : "programa_backup",
                backupDoMotor, {args[2]});
}
