/*
 * Checks when scheduled backups warn, run, wait and fail, with the program's clock set by hand.
 * The first tests ask the rules of AgendaBackup directly; the next ones fill slots of the
 * registered engine and call tick(), which makes one timer tick and waits for the backups it
 * started. Later ones create an AmbienteBackupTeste first, whose engine takes over, so their slots
 * have to be defined after it. Messages are caught instead of shown, and cleanup() resets the
 * clock, slots and flags that the tests share.
 */
#include "base/app/untLib_Funcoes.h"
#include "base/app/untRelogio.h"
#include "engines/app/untNucleoDiduvu.h"
#include "engines/backup/untAgendaBackup.h"
#include "engines/backup/untBackUp.h"
#include "engines/backup/untCaminhosBackup.h"
#include "engines/backup/untExclusaoBackups.h"
#include "shell/app/ufrmPrincipal.h"
#include "tests/support/untAmbienteBackupTeste.h"
#include "tests/support/untGravadorMensagens.h"

#include <QAction>
#include <QDir>
#include <QMenu>
#include <QScopeGuard>
#include <QSignalSpy>
#include <QSystemTrayIcon>
#include <QTest>
#include <QTimer>

namespace {
// A fixed day, so the dates and weekday suffixes the tests expect do not depend on when they run.
const QDate kHoje(2024, 12, 16);

// The text needs all three decimals: "08:00:00" does not match the format, and QDateTime turns an
// invalid time on a valid date into the start of that day, so a mistyped hour would test midnight.
QDateTime em(const QString& p_Hora, const QDate& p_Dia = kHoje) {
    return QDateTime(p_Dia, QTime::fromString(p_Hora, QStringLiteral("hh:mm:ss.zzz")));
}

// Writes every field the scheduler's tests rely on, so nothing of an earlier slot remains. Without
// p_Ultimo the last run is a null QDateTime, which means that the slot has not run yet and is due
// as soon as its time has passed.
void defineHorario(int p_Numero, const QString& p_Hora, bool p_Ativo, const QString& p_Pasta,
                   const QDateTime& p_Ultimo = QDateTime()) {
    TConfigBackup::Horario& h = TRegistroMotorBackup::Motor().Configuracao.Slot(p_Numero);
    h.HORARIO = p_Hora;
    h.ATIVO = p_Ativo;
    h.PASTA_BACKUP = p_Pasta;
    h.ULTIMO_BACKUP = p_Ultimo;
}

// The running flags of the registered engine, which the scheduler reads and sets.
TExclusaoBackups& exclusao() {
    return TRegistroMotorBackup::Motor().Exclusao();
}

// Slots are numbered from 1 to 3. Inactive and without a time, they neither warn nor run.
void limpaHorarios() {
    for (int n = 1; n <= 3; ++n)
        defineHorario(n, QString(), false, QString());
}

// The backup files a run left in a destination.
QStringList arquivos(const QString& p_Pasta) {
    // Sorted by name, so that the list can be compared directly with arquivosDoDia().
    return QDir(p_Pasta).entryList(QDir::Files, QDir::Name);
}

// A full run leaves one file per database, named with the suffix of the clock's weekday. The names
// stand in alphabetical order to match arquivos().
QStringList arquivosDoDia(const QDate& p_Dia) {
    return {QStringLiteral("MIRAX") + SufixoDiaSemana(p_Dia),
            QStringLiteral("USUARIO") + SufixoDiaSemana(p_Dia)};
}

const QString kSucesso = QStringLiteral("Backup finalizado com sucesso!");

QString emExecucao(const QString& p_Hora) {
    return QStringLiteral("O backup das ") + p_Hora +
           QStringLiteral(" está em execução.\r\nNão desligue o computador.");
}

// One tick and the round of backups it started, to its end.
void tick(QTimer& p_Timer, bool p_JanelaVisivel, bool p_IncrementalMarcado) {
    // A null answer means that the tick started no backup, and there is nothing to wait for.
    // Otherwise the run goes on after the call returns, so the spy below is attached in time for
    // its end.
    TRodadaBackup* rodada = TimerBackupTimer(p_Timer, TRegistroMotorBackup::Motor(),
                                             p_JanelaVisivel, p_IncrementalMarcado);
    if (!rodada)
        return;
    QSignalSpy fim(rodada, &TRodadaBackup::Terminada);
    // Waits up to ten minutes. A failure here is recorded for the running test but returns from
    // this helper alone, so the test's own lines still execute.
    QVERIFY(fim.wait(600000));
}

// Leaves dialogs and error boxes out; tests that expect those look at the recorder itself.
QStringList alertas(const GravadorMensagens& p_Gravador) {
    QStringList textos;
    for (const MensagemExibida& m : p_Gravador.doTipo(MensagemExibida::Tipo::Alerta))
        textos << m.texto;
    return textos;
}
} // namespace

class TstAgendaBackup : public QObject {
    Q_OBJECT

    // The engine whose slots the tests define where no suite is set up; a suite's own replaces
    // it meanwhile.
    TExclusaoBackups FExclusao;
    // Built on FExclusao, so it has to stay declared after it.
    TMotorBackupRegistrado FMotor{FExclusao};

private slots:
    // Qt Test calls this after each test and each data row, when the test's local suite is already
    // gone. The flags are therefore reset on FExclusao itself, and limpaHorarios() reaches the
    // slots of FMotor. Without it, a flag left set by one row of intervalo() would silence the
    // ticks of the next.
    void cleanup() {
        Relogio::define(QDateTime());
        limpaHorarios();
        FExclusao.DefineFazendoBackup(false);
        FExclusao.DefineBackupIncrementalEmExecucao(false);
        FExclusao.DefineBackupCompletoEmExecucao(false);
    }

    // An invalid QTime in the second column stands for a text that holds no time.
    void horaDoHorario_data() {
        QTest::addColumn<QString>("texto");
        QTest::addColumn<QTime>("hora");
        QTest::newRow("hh:mm") << QStringLiteral("08:00") << QTime(8, 0);
        QTest::newRow("h:mm") << QStringLiteral("8:05") << QTime(8, 5);
        QTest::newRow("com segundos") << QStringLiteral("23:59:30") << QTime(23, 59, 30);
        QTest::newRow("espaços") << QStringLiteral(" 12:30 ") << QTime(12, 30);
        // Midnight is a real time and has to stay apart from the empty texts below, which give no
        // value at all.
        QTest::newRow("zero") << QStringLiteral("00:00") << QTime(0, 0);
        QTest::newRow("vazio") << QString() << QTime();
        // What an input mask leaves when nothing was typed: the separator alone, not an empty
        // string.
        QTest::newRow("máscara vazia") << QStringLiteral("  :  ") << QTime();
        QTest::newRow("24 horas") << QStringLiteral("24:00") << QTime();
        QTest::newRow("texto") << QStringLiteral("oito") << QTime();
    }

    // Presence is compared first, so the optional is read only when it holds a value.
    void horaDoHorario() {
        QFETCH(QString, texto);
        QFETCH(QTime, hora);
        const std::optional<QTime> lida = AgendaBackup::HoraDoHorario(texto);
        QCOMPARE(lida.has_value(), hora.isValid());
        if (lida)
            QCOMPARE(*lida, hora);
    }

    // The time left is cut to whole seconds before it is compared.
    void horaDeAvisar_data() {
        // For a slot at 08:00 the rows fix four windows of time left, both ends included: 1:00:00
        // to 0:58:00, 0:30:00 to 0:28:00, 0:18:00 to 0:15:00 and 0:05:00 to 0:02:00. Each end is
        // tested on its second and one second outside.
        QTest::addColumn<QString>("agora");
        QTest::addColumn<bool>("avisa");
        QTest::newRow("1:00:01 antes") << "06:59:59.000" << false;
        QTest::newRow("1:00:00 antes") << "07:00:00.000" << true;
        // 59 minutes and 59.5 seconds are left, cut to 0:59:59, which lies inside the first
        // window.
        QTest::newRow("0:59:59,5 antes") << "07:00:00.500" << true;
        QTest::newRow("0:58:00 antes") << "07:02:00.000" << true;
        QTest::newRow("0:57:59 antes") << "07:02:01.000" << false;
        QTest::newRow("0:30:01 antes") << "07:29:59.000" << false;
        QTest::newRow("0:30:00 antes") << "07:30:00.000" << true;
        QTest::newRow("0:28:00 antes") << "07:32:00.000" << true;
        QTest::newRow("0:27:59 antes") << "07:32:01.000" << false;
        QTest::newRow("0:18:01 antes") << "07:41:59.000" << false;
        QTest::newRow("0:18:00 antes") << "07:42:00.000" << true;
        QTest::newRow("0:15:00 antes") << "07:45:00.000" << true;
        QTest::newRow("0:14:59 antes") << "07:45:01.000" << false;
        QTest::newRow("0:05:01 antes") << "07:54:59.000" << false;
        QTest::newRow("0:05:00 antes") << "07:55:00.000" << true;
        QTest::newRow("0:02:00 antes") << "07:58:00.000" << true;
        // The cut works against the warning here: 1:59.5 becomes 0:01:59, one second short of the
        // last window's end, although rounding would have kept it inside.
        QTest::newRow("0:01:59,5 antes") << "07:58:00.500" << false;
        // With no time left, or a negative one, there is no warning: from here on the slot is a
        // matter for BackupDevido().
        QTest::newRow("na hora") << "08:00:00.000" << false;
        QTest::newRow("depois") << "08:30:00.000" << false;
        QTest::newRow("madrugada") << "00:10:00.000" << false;
    }

    void horaDeAvisar() {
        QFETCH(QString, agora);
        QFETCH(bool, avisa);
        QCOMPARE(AgendaBackup::HoraDeAvisar(em(agora).time(), QStringLiteral("08:00")), avisa);
    }

    // A slot without a time gives no warning at any of these hours. 23:00 is one hour before
    // midnight, where a blank mask mistaken for 00:00 of the next day would show.
    void semHorarioNaoAvisa() {
        QVERIFY(!AgendaBackup::HoraDeAvisar(QTime(7, 0), QString()));
        QVERIFY(!AgendaBackup::HoraDeAvisar(QTime(23, 0), QStringLiteral("  :  ")));
    }

    // A backup is due when the slot is active and has a time, that time has come, the window is
    // hidden and the last run was on an earlier day. Each row starts from a due case and changes
    // mostly one of these.
    void backupDevido_data() {
        QTest::addColumn<QDateTime>("agora");
        QTest::addColumn<QString>("horario");
        QTest::addColumn<bool>("ativo");
        QTest::addColumn<QDateTime>("ultimo");
        QTest::addColumn<bool>("visivel");
        QTest::addColumn<bool>("devido");
        const QDateTime ontem = em("08:00:12.000", kHoje.addDays(-1));
        const QString oito = QStringLiteral("08:00");
        // One millisecond early is still early; the next row, at the exact time, is already due.
        QTest::newRow("um segundo antes")
            << em("07:59:59.999") << oito << true << ontem << false << false;
        QTest::newRow("na hora") << em("08:00:00.000") << oito << true << ontem << false << true;
        // There is no upper limit on the delay within the day: two hours late still runs, which is
        // how a computer turned on late catches up.
        QTest::newRow("início tardio")
            << em("10:00:00.000") << oito << true << ontem << false << true;
        QTest::newRow("nunca rodou")
            << em("08:01:00.000") << oito << true << QDateTime() << false << true;
        QTest::newRow("janela aberta")
            << em("10:00:00.000") << oito << true << ontem << true << false;
        QTest::newRow("inativo") << em("10:00:00.000") << oito << false << ontem << false << false;
        QTest::newRow("já rodou hoje")
            << em("10:00:00.000") << oito << true << em("08:00:40.000") << false << false;
        // The last run's date decides, not its hour: midnight comes before the 08:00 slot, and yet
        // the day counts as done.
        QTest::newRow("rodou hoje à meia-noite")
            << em("10:00:00.000") << oito << true << em("00:00:00.000") << false << false;
        // The counterpart: barely ten hours have passed since the last run, but the date changed,
        // so the slot is due.
        QTest::newRow("rodou ontem às 23:59:59")
            << em("10:00:00.000") << oito << true << em("23:59:59.999", kHoje.addDays(-1)) << false
            << true;
        // A last run dated tomorrow is not before today, so it holds the slot back. A mere
        // "different day" test would run it here.
        QTest::newRow("último num dia futuro")
            << em("10:00:00.000") << oito << true << em("08:00:00.000", kHoje.addDays(1)) << false
            << false;
        QTest::newRow("rodou num dia antigo")
            << em("10:00:00.000") << oito << true << em("08:00:00.000", QDate(2019, 3, 1)) << false
            << true;
        QTest::newRow("horário sem hora")
            << em("10:00:00.000") << QString() << true << ontem << false << false;
        // The slot's time is reached at the first instant of the day, so 00:00 must not be treated
        // as "no time".
        QTest::newRow("slot da meia-noite")
            << em("00:00:00.000") << QStringLiteral("00:00") << true << ontem << false << true;
    }

    void backupDevido() {
        QFETCH(QDateTime, agora);
        QFETCH(QString, horario);
        QFETCH(bool, ativo);
        QFETCH(QDateTime, ultimo);
        QFETCH(bool, visivel);
        QFETCH(bool, devido);
        QCOMPARE(AgendaBackup::BackupDevido(agora, horario, ativo, ultimo, visivel), devido);
    }

    // Ticks a minute apart from 06:30 to 08:00 at a given second: each window gives two to
    // four alerts, also while the window is open.
    void avisosComTicksDeUmMinuto_data() {
        // Second 0 hits both ends of each window: 07:00, 07:01 and 07:02 give 3, and 07:42 to
        // 07:45 give 4. At second 17 the last tick falls out: 07:02:17 leaves 0:57:43, under
        // 0:58:00, so 2 remain, and 07:45:17 leaves 0:14:43, so 3 remain.
        QTest::addColumn<int>("segundo");
        QTest::addColumn<bool>("visivel");
        QTest::addColumn<QList<int>>("porJanela");
        QTest::newRow("no segundo 0") << 0 << false << QList<int>{3, 3, 4, 4};
        QTest::newRow("no segundo 17") << 17 << false << QList<int>{2, 2, 3, 3};
        QTest::newRow("janela aberta") << 0 << true << QList<int>{3, 3, 4, 4};
    }

    void avisosComTicksDeUmMinuto() {
        QFETCH(int, segundo);
        QFETCH(bool, visivel);
        QFETCH(QList<int>, porJanela);
        // The last tick comes at 07:59, before the slot is due, so no backup starts and the folder
        // is not needed.
        defineHorario(2, QStringLiteral("08:00"), true, QStringLiteral("/backup"),
                      em("08:00:00.000", kHoje.addDays(-1)));
        QTimer timer;
        timer.setInterval(AgendaBackup::kIntervaloNormal);
        GravadorMensagens gravador;
        QList<int> contados(4, 0);
        for (int minuto = 0; minuto < 90; ++minuto) {
            // The clock is moved by hand and the tick called directly; the timer itself is not
            // started, so the ninety minutes take no real time.
            Relogio::define(QDateTime(kHoje, QTime(6, 30, segundo)).addSecs(60 * minuto));
            // Emptied at each minute, so that an alert is counted once and under the minute that
            // gave it.
            gravador.limpa();
            tick(timer, visivel, false);
            for (const QString& texto : alertas(gravador)) {
                QCOMPARE(texto, QStringLiteral("O BACKUP das 08:00 começará em breve.\r\n"
                                               "Não desligue o computador."));
                // Windows at 07:00, 07:30, 07:42 and 07:55.
                const QTime hora = Relogio::agora().time();
                // The limits lie in the gaps between windows, where no alert is expected: 07:31 is
                // past 07:10 and before 07:40, so it counts in window 1.
                const int janela = hora < QTime(7, 10)   ? 0
                                   : hora < QTime(7, 40) ? 1
                                   : hora < QTime(7, 50) ? 2
                                                         : 3;
                ++contados[janela];
            }
        }
        QCOMPARE(contados, porJanela);
        QVERIFY(!exclusao().BackupCompletoEmExecucao());
    }

    // At 17:30 exactly one hour is left, the first instant of the first window. The window is
    // passed as visible, which does not hold a warning back.
    void alertaDeAvisoDuraDezSegundos() {
        defineHorario(3, QStringLiteral("18:30"), true, QStringLiteral("/backup"));
        Relogio::define(em("17:30:00.000"));
        QTimer timer;
        GravadorMensagens gravador;
        tick(timer, true, false);
        QCOMPARE(gravador.mensagens().size(), std::size_t(1));
        QCOMPARE(gravador.mensagens().front().tempoExibicao, 10000);
        QCOMPARE(gravador.mensagens().front().texto,
                 QStringLiteral("O BACKUP das 18:30 começará em breve.\r\n"
                                "Não desligue o computador."));
    }

    // 07:00 is one hour before the slot and would warn if the slot were active, so the silence
    // comes from the inactive flag alone.
    void horarioInativoNaoAvisa() {
        defineHorario(1, QStringLiteral("08:00"), false, QStringLiteral("/backup"));
        Relogio::define(em("07:00:00.000"));
        QTimer timer;
        GravadorMensagens gravador;
        tick(timer, false, false);
        QVERIFY(gravador.mensagens().empty());
    }

    // The interval follows the incremental backup; while it runs, and while a full backup
    // runs, the tick looks at no slot (here: gives no warning).
    void intervalo_data() {
        // The interval becomes five minutes (300000 ms) only when the box is marked and an
        // incremental backup runs; all other rows end at one minute. "antes" is the interval the
        // timer had when the tick came, to show that both values are corrected from either side.
        QTest::addColumn<bool>("marcado");
        QTest::addColumn<bool>("incremental");
        QTest::addColumn<bool>("completo");
        QTest::addColumn<int>("antes");
        QTest::addColumn<int>("depois");
        QTest::addColumn<bool>("avisa");
        QTest::newRow("incremental rodando") << true << true << false << 60000 << 300000 << false;
        QTest::newRow("continua rodando") << true << true << false << 300000 << 300000 << false;
        QTest::newRow("incremental terminou") << true << false << false << 300000 << 60000 << true;
        // With the box unmarked the running flag is ignored: the interval stays normal and the
        // slots are looked at, so the warning comes.
        QTest::newRow("caixa desmarcada") << false << true << false << 60000 << 60000 << true;
        QTest::newRow("desmarcada, volta ao normal")
            << false << true << false << 300000 << 60000 << true;
        QTest::newRow("normal") << false << false << false << 60000 << 60000 << true;
        QTest::newRow("backup completo rodando")
            << false << false << true << 60000 << 60000 << false;
        // The interval is set right even when the full backup stops the tick from looking at the
        // slots.
        QTest::newRow("completo rodando, volta ao normal")
            << true << false << true << 300000 << 60000 << false;
    }

    void intervalo() {
        QFETCH(bool, marcado);
        QFETCH(bool, incremental);
        QFETCH(bool, completo);
        QFETCH(int, antes);
        QFETCH(int, depois);
        QFETCH(bool, avisa);
        // At 07:30 the slot is thirty minutes away, inside a warning window, so an alert tells
        // whether the tick reached the slots.
        defineHorario(1, QStringLiteral("08:00"), true, QStringLiteral("/backup"));
        Relogio::define(em("07:30:00.000"));
        exclusao().DefineBackupIncrementalEmExecucao(incremental);
        // The full backup is represented by FazendoBackup, not by BackupCompletoEmExecucao, which
        // the scheduler sets for its own runs.
        exclusao().DefineFazendoBackup(completo);
        QTimer timer;
        timer.setInterval(antes);
        // The timer has to be running first, because the check after the tick is that changing its
        // interval leaves it active.
        timer.start();
        GravadorMensagens gravador;
        tick(timer, false, marcado);
        QCOMPARE(timer.interval(), depois);
        QVERIFY(timer.isActive());
        QCOMPARE(!gravador.mensagens().empty(), avisa);
    }

    // ---- with the engine, against a suite folder on the local server --------------------

    void horarioDevidoRodaUmaVezPorDia() {
        // The suite comes before the slot because it replaces the registered engine; a slot
        // defined earlier would land in the engine that no longer answers.
        AmbienteBackupTeste ambiente;
        const QString destino = ambiente.novoDestino();
        defineHorario(1, QStringLiteral("08:00"), true, destino);
        QTimer timer;
        timer.setInterval(AgendaBackup::kIntervaloNormal);
        GravadorMensagens gravador;

        // Started late: the first tick catches up with the morning's slot.
        Relogio::define(em("10:00:00.000"));
        tick(timer, false, false);
        QCOMPARE(alertas(gravador), QStringList({emExecucao("08:00"), kSucesso}));
        QCOMPARE(gravador.mensagens().at(0).tempoExibicao, 10000);
        QCOMPARE(gravador.mensagens().at(1).tempoExibicao, 60000);
        QCOMPARE(arquivos(destino), arquivosDoDia(kHoje));
        // The recorded time is the clock's at the run, 10:00:00, not the slot's 08:00.
        QCOMPARE(ambiente.ultimoBackup(QStringLiteral("ULTIMO_BACKUP_1")),
                 QStringLiteral("2024/12/16 10:00:00"));
        QVERIFY(ambiente.log().contains(QStringLiteral("INICIAR BACKUP COMPLETO")));
        QVERIFY(!exclusao().BackupCompletoEmExecucao());
        QVERIFY(!exclusao().FazendoBackup());

        // Not again that day.
        for (const QString& f : arquivos(destino))
            QFile::remove(QDir(destino).filePath(f));
        // Files and messages are cleared, so anything found after the next ticks must come from a
        // second run.
        gravador.limpa();
        // One tick right after the run and one in the last second of the day: the record of 10:00
        // holds the slot back until the date changes.
        for (const char* hora : {"10:01:00.000", "23:59:59.000"}) {
            Relogio::define(em(QString::fromLatin1(hora)));
            tick(timer, false, false);
        }
        QVERIFY(gravador.mensagens().empty());
        QVERIFY(arquivos(destino).isEmpty());

        // The next day at its time.
        Relogio::define(em("08:00:00.000", kHoje.addDays(1)));
        // The slot was not defined again, so it is the engine's own record of yesterday's run that
        // makes it due now. The new weekday gives the files another suffix.
        tick(timer, false, false);
        QCOMPARE(alertas(gravador), QStringList({emExecucao("08:00"), kSucesso}));
        QCOMPARE(arquivos(destino), arquivosDoDia(kHoje.addDays(1)));
        QCOMPARE(ambiente.ultimoBackup(QStringLiteral("ULTIMO_BACKUP_1")),
                 QStringLiteral("2024/12/17 08:00:00"));
    }

    // An open window postpones a due backup without losing it: the ticks at 08:00 and 11:30 do
    // nothing, and the one at 11:31, with the window hidden, runs it.
    void janelaAbertaEspera() {
        AmbienteBackupTeste ambiente;
        const QString destino = ambiente.novoDestino();
        defineHorario(2, QStringLiteral("08:00"), true, destino,
                      em("08:00:05.000", kHoje.addDays(-1)));
        QTimer timer;
        GravadorMensagens gravador;
        Relogio::define(em("08:00:00.000"));
        tick(timer, true, false);
        Relogio::define(em("11:30:00.000"));
        tick(timer, true, false);
        QVERIFY(gravador.mensagens().empty());
        QVERIFY(arquivos(destino).isEmpty());
        // Yesterday's run was set in the slot in memory only, so the stored value stays empty
        // until a run of this test writes it.
        QVERIFY(ambiente.ultimoBackup(QStringLiteral("ULTIMO_BACKUP_2")).isEmpty());

        // Back in the tray: the next tick runs it.
        Relogio::define(em("11:31:00.000"));
        tick(timer, false, false);
        QCOMPARE(alertas(gravador), QStringList({emExecucao("08:00"), kSucesso}));
        QCOMPARE(arquivos(destino), arquivosDoDia(kHoje));
        QCOMPARE(ambiente.ultimoBackup(QStringLiteral("ULTIMO_BACKUP_2")),
                 QStringLiteral("2024/12/16 11:31:00"));
        // Only slot 1 writes the start line.
        QVERIFY(!ambiente.log().contains(QStringLiteral("INICIAR BACKUP COMPLETO")));
    }

    // Slots 1 and 3 are due at the same tick and run one after the other, 1 first; the
    // running flag is set from the moment each is found due until its run returns.
    void doisHorariosNoMesmoTick() {
        // Slot 2 is inactive and lies between the two due ones, to show that it is skipped without
        // stopping the walk.
        AmbienteBackupTeste ambiente;
        const QString destino1 = ambiente.novoDestino();
        const QString destino3 = ambiente.novoDestino();
        defineHorario(1, QStringLiteral("06:00"), true, destino1);
        defineHorario(2, QStringLiteral("07:00"), false, ambiente.novoDestino());
        defineHorario(3, QStringLiteral("09:45"), true, destino3);
        QStringList vistos;
        // A handler of its own instead of GravadorMensagens, because the flag has to be read at
        // the moment each message appears; after the tick it is already down.
        SeamMensagens::instala([&](const MensagemExibida& m) {
            vistos << m.texto + (exclusao().BackupCompletoEmExecucao() ? " [em execução]" : "");
            return 1;
        });
        // The handler keeps a reference to the local list, so it must be removed on every way out,
        // a failed QCOMPARE included.
        const auto remove = qScopeGuard([] { SeamMensagens::remove(); });
        Relogio::define(em("10:00:00.000"));
        QTimer timer;
        tick(timer, false, false);
        const QString marca = QStringLiteral(" [em execução]");
        // Each slot gives its start and its success before the next one begins, and the mark on
        // all four shows that the flag is still up when the success text is shown.
        QCOMPARE(vistos, QStringList({emExecucao("06:00") + marca, kSucesso + marca,
                                      emExecucao("09:45") + marca, kSucesso + marca}));
        QVERIFY(!exclusao().BackupCompletoEmExecucao());
        QCOMPARE(arquivos(destino1), arquivosDoDia(kHoje));
        QCOMPARE(arquivos(destino3), arquivosDoDia(kHoje));
        QCOMPARE(ambiente.ultimoBackup(QStringLiteral("ULTIMO_BACKUP_1")),
                 QStringLiteral("2024/12/16 10:00:00"));
        QVERIFY(ambiente.ultimoBackup(QStringLiteral("ULTIMO_BACKUP_2")).isEmpty());
        QCOMPARE(ambiente.ultimoBackup(QStringLiteral("ULTIMO_BACKUP_3")),
                 QStringLiteral("2024/12/16 10:00:00"));
        // Both slots ran, yet the start line appears once, since slot 3 does not write it.
        QCOMPARE(ambiente.log().count(QStringLiteral("INICIAR BACKUP COMPLETO")), 1);
    }

    // A run that fails records nothing, so the slot is tried again at the next tick; the text
    // of an earlier successful run is not shown for it.
    void horarioQueFalhaTentaDeNovo() {
        AmbienteBackupTeste ambiente;
        // A direct run first, outside the schedule, leaves a success text in the engine, which the
        // failures below must not repeat.
        QCOMPARE(
            TRegistroMotorBackup::Motor()
                .ExecutarBackup(ambiente.novoDestino(), true, QStringLiteral("AVULSO"), nullptr)
                .Mensagem,
            kSucesso);
        // Nothing can be created under /proc, so the folder is missing on any Linux machine,
        // whatever the user's rights.
        defineHorario(1, QStringLiteral("08:00"), true, QStringLiteral("/proc/sem/destino"));
        GravadorMensagens gravador;
        QTimer timer;
        for (const char* hora : {"08:00:00.000", "08:01:00.000"}) {
            Relogio::define(em(QString::fromLatin1(hora)));
            tick(timer, false, false);
            // Exactly two messages, the start and the dialog: a third would be a success text
            // shown after the failure.
            QCOMPARE(gravador.mensagens().size(), std::size_t(2));
            QCOMPARE(gravador.mensagens().at(0).texto, emExecucao("08:00"));
            QCOMPARE(gravador.mensagens().at(1).tipo, MensagemExibida::Tipo::Dialogo);
            QVERIFY(gravador.mensagens().at(1).texto.contains(
                QStringLiteral("A pasta de destino do Backup não foi encontrada.")));
            // The flag has to come down after a failure too, or the second pass of this loop would
            // find the scheduler blocked.
            QVERIFY(!exclusao().BackupCompletoEmExecucao());
            gravador.limpa();
        }
        QVERIFY(ambiente.ultimoBackup(QStringLiteral("ULTIMO_BACKUP_1")).isEmpty());
    }

    // The window's thread only starts the scheduled run: while it works the tray menu opens
    // and closes, and a page asked for from the tray is refused with the running backup's
    // alert, both before the run ends.
    void bandejaDuranteOBackupAgendado() {
        // Fills the database so that the run outlasts the steps with the menu; if it ended sooner,
        // the checks of FazendoBackup below would fail.
        AmbienteBackupTeste ambiente(QStringLiteral("ZUQA"), false);
        ambiente.preencheDados(600000);
        const QString destino = ambiente.novoDestino();
        defineHorario(1, QStringLiteral("08:00"), true, destino);
        Relogio::define(em("10:00:00.000"));
        TFrmPrincipal janela;
        janela.gv_SistemaJaIniciado = true;
        // The suite's engine on the window's running flags, as the host makes it.
        TBackUp motor(janela.Nucleo().Exclusao());
        ConfiguraBackupLinux(motor, ambiente.suite().pasta());
        // The slot was defined in the suite's engine; this one is separate and needs its own copy.
        motor.Configuracao.Slot(1) = ambiente.motor().Configuracao.Slot(1);
        GravadorMensagens gravador;
        // Called directly and not through tick(), which would wait for the end before the menu
        // could be tried.
        TRodadaBackup* rodada = TimerBackupTimer(
            *janela.findChild<QTimer*>(QStringLiteral("TimerBackup")), motor, false, false);
        QVERIFY(rodada);
        QSignalSpy fim(rodada, &TRodadaBackup::Terminada);
        // Runs the event loop until the work has really begun, since the call above returns before
        // that.
        QTRY_VERIFY(motor.Exclusao().FazendoBackup());

        QMenu* menu =
            janela.findChild<QSystemTrayIcon*>(QStringLiteral("IconeBandeja"))->contextMenu();
        bool abertoDuranteOBackup = false;
        // menu->exec() blocks in its own event loop until the menu closes, so the check and the
        // closing have to be scheduled before it. That this timer fires at all shows that the
        // window's thread is free.
        QTimer::singleShot(50, menu, [&] {
            abertoDuranteOBackup = menu->isVisible() && motor.Exclusao().FazendoBackup();
            menu->close();
        });
        menu->exec(QPoint(10, 10));
        QVERIFY(abertoDuranteOBackup);
        // The refusal is seen in the alerts: the start text is followed by the request to wait,
        // with no success text yet.
        menu->findChild<QAction*>(QStringLiteral("ConfigurarExecutar1"))->trigger();
        QVERIFY(motor.Exclusao().FazendoBackup());
        QCOMPARE(alertas(gravador),
                 (QStringList{emExecucao("08:00"), QStringLiteral("Backup Completo está em "
                                                                  "execução. Aguarde...")}));
        // No end signal has arrived so far, so everything above happened while the backup was
        // running.
        QVERIFY(fim.isEmpty());

        QVERIFY(fim.wait(600000));
        QCOMPARE(alertas(gravador).last(), kSucesso);
        // This suite has a single database, so one file is expected and not the usual pair.
        QCOMPARE(arquivos(destino), QStringList{QStringLiteral("ZUQA") + SufixoDiaSemana(kHoje)});
    }

    // An exception inside a run ends the whole round: it is reported once, both flags come down,
    // and slot 2, due since 08:30, is not started.
    void erroDoBackupSaiDoTickSemOFlag() {
        AmbienteBackupTeste ambiente;
        defineHorario(1, QStringLiteral("08:00"), true, ambiente.novoDestino());
        defineHorario(2, QStringLiteral("08:30"), true, ambiente.novoDestino());
        QStringList& parametros = TDMLocal_Server::Instancia()->SQLCon_Local_Server.Params;
        // Changes the connection in place to a database that does not exist, so the run fails on
        // connecting, after its start was announced.
        for (QString& p : parametros)
            if (p.startsWith(QLatin1String("Database="), Qt::CaseInsensitive))
                p = QStringLiteral("Database=127.0.0.1:/nao/existe/MIRAX.FDB");
        GravadorMensagens gravador;
        Relogio::define(em("09:00:00.000"));
        QTimer timer;
        tick(timer, false, false);
        // The error reaches the box of an error nobody caught.
        QCOMPARE(gravador.doTipo(MensagemExibida::Tipo::ErroPadrao).size(), std::size_t(1));
        QVERIFY(!exclusao().BackupCompletoEmExecucao());
        QVERIFY(!exclusao().FazendoBackup());
        // The error left the tick before slot 2.
        QCOMPARE(alertas(gravador), QStringList{emExecucao("08:00")});
    }
};

QTEST_MAIN(TstAgendaBackup)
#include "tst_AgendaBackup.moc"
