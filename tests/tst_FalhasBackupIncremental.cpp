/*
 * Kills the Firebird server process while an incremental backup writes its level 0, then checks
 * both that run and the one after it. A timer on the test's own thread watches the file the server
 * is writing and sends the signal, while the engine is driven by ticks at chosen times of one
 * fixed day. Both runs share the environment, the engine, the message recorder and the mail
 * account, so the recorder and the mailbox are emptied between them. The second run depends on the
 * database state the first one leaves.
 */
#include "base/app/untLib_Rede.h"
#include "base/app/untRelogio.h"
#include "engines/backup/untArquivosIncremental.h"
#include "engines/backup/untDiduvuEmail.h"
#include "engines/backup/untExclusaoBackups.h"
#include "engines/backup/untNBackupIncremental.h"
#include "engines/backup/untRegrasIncremental.h"
#include "tests/support/untAmbienteIncrementalTeste.h"
#include "tests/support/untGravadorMensagens.h"
#include "tests/support/untQuedaServidorTeste.h"

#include <QFileInfo>
#include <QTest>
#include <QTimer>
#include <csignal>
#include <memory>

// The database server killed in the middle of an incremental backup. This test stops the
// shared Firebird server, so it runs alone.

namespace {
const QString kEmail = QStringLiteral("ti@cliente.com.br");
const QDate kDia(2026, 12, 21);
const QString kEmExecucao = QStringLiteral(
    "Backup Incremental em execução.\r\nNão desligue o SERVIDOR e nem este Computador.");
const QString kSucesso = QStringLiteral("Backup incremental criado com sucesso");
const QString kErro = QStringLiteral("ERRO ao criar Backup Incremental MIRAX");

// The text must have the form hh:mm:ss: with a valid date, a time that cannot be read becomes
// midnight instead of an error.
QDateTime em(const QString& p_Hora) {
    return QDateTime(kDia, QTime::fromString(p_Hora, QStringLiteral("hh:mm:ss")));
}

QString nome(int p_Nivel) {
    return RegrasIncremental::NomeArquivo(QStringLiteral("MIRAX"), p_Nivel, kDia);
}

// Keeps the order in which the alerts were shown, so a caller can take the last one as the outcome
// or compare the whole sequence.
QStringList alertas(const GravadorMensagens& p_Gravador) {
    QStringList textos;
    for (const MensagemExibida& m : p_Gravador.doTipo(MensagemExibida::Tipo::Alerta))
        textos << m.texto;
    return textos;
}

// Firebird gives 0 for normal operation and 1 while the main file is frozen and changes go to the
// delta file.
int estadoBackup(const BancoTeste& p_Banco) {
    return p_Banco.valor(QStringLiteral("SELECT MON$BACKUP_STATE FROM MON$DATABASE")).toInt();
}
} // namespace

class TstFalhasBackupIncremental : public QObject {
    Q_OBJECT

    std::unique_ptr<ContaSuporteTeste> FSmtp;

private slots:
    void initTestCase() { FSmtp = std::make_unique<ContaSuporteTeste>(); }

    void cleanupTestCase() {
        Relogio::define(QDateTime());
        QVERIFY(QuedaServidorTeste::servidorAtende());
    }

    // Killed while the server writes the level 0: the run reports the failure and leaves
    // nothing behind; the server comes back with the database stalled in the physical backup
    // state, which the next run finds, clears and reports before it makes the level 0.
    void servidorMortoDuranteOBackup() {
        QVERIFY(QuedaServidorTeste::servidorAtende());
        AmbienteIncrementalTeste ambiente;
        ambiente.insere(0, 3000000);
        FSmtp->configura(kEmail);
        GravadorMensagens gravador;
        const auto motor = ambiente.cria(kEmail);
        const QString noServidor = ambiente.noServidor(nome(0));
        const pid_t pid = QuedaServidorTeste::processoFirebird();
        QVERIFY(pid > 0);
        bool morto = false;
        QTimer assassino;
        connect(&assassino, &QTimer::timeout, this, [&] {
            // A file that does not exist yet has size 0, so nothing happens before the server
            // writes its first bytes. A signal that could not be sent leaves morto false and is
            // tried again at the next timeout.
            if (!morto && QFileInfo(noServidor).size() > 0)
                morto = ::kill(pid, SIGKILL) == 0;
        });
        // The timer belongs to this thread, so it can fire during the backup just because the tick
        // lets events run; that is also why morto needs no lock.
        assassino.start(1);
        AmbienteIncrementalTeste::tick(*motor, em(QStringLiteral("08:00:00")));
        assassino.stop();
        // Without this check, a backup that ended before the signal would let the rest judge a run
        // that was never interrupted.
        QVERIFY(morto);

        const QStringList vistos = alertas(gravador);
        QVERIFY2(!vistos.contains(kSucesso), qPrintable(vistos.join(u'|')));
        QVERIFY2(vistos.last().startsWith(kErro), qPrintable(vistos.join(u'|')));
        auto recebidas = FSmtp->mensagens();
        QCOMPARE(recebidas.size(), std::size_t(1));
        QVERIFY(recebidas.front().assunto().startsWith(
            QLatin1String("ERRO - BACKUP INCREMENTAL MIRAX ")));
        QVERIFY(!ambiente.exclusao().BackupIncrementalEmExecucao());
        QCOMPARE(ArquivosIncremental::ArquivosNbk(ambiente.destino()), QStringList());
        QVERIFY(!QFileInfo::exists(noServidor));

        QVERIFY(QuedaServidorTeste::servidorAtende());
        // The state is kept in the database file itself, so it outlives the killed process.
        QCOMPARE(estadoBackup(ambiente.banco()), 1);
        ambiente.insere(3000000, 3000010);
        FSmtp->limpa();
        gravador.limpa();
        AmbienteIncrementalTeste::tick(*motor, em(QStringLiteral("08:30:00")));
        const QString nota = QStringLiteral("O banco estava parado em modo de backup físico "
                                            "(MON$BACKUP_STATE = 1) e foi normalizado (ALTER "
                                            "DATABASE END BACKUP).");
        // The order matters: the note about the stalled state comes before the notice that the
        // backup is running.
        QCOMPARE(alertas(gravador), (QStringList{nota, kEmExecucao, kSucesso}));
        QCOMPARE(estadoBackup(ambiente.banco()), 0);
        recebidas = FSmtp->mensagens();
        QCOMPARE(recebidas.size(), std::size_t(1));
        QCOMPARE(recebidas.front().parteTexto()["texto"].toString(),
                 MontaCorpoEmailDiduvu(kSucesso + QStringLiteral("\r\nArquivo criado: ") +
                                           ambiente.noDestino(nome(0)) + QStringLiteral("\r\n") +
                                           nota,
                                       RetornaIP(), RetornaMacAddress(), RetornaNomeComputador()));
        // Restoring the level 0 alone must give the whole database, including the rows inserted
        // after the server came back.
        QCOMPARE(RestauracaoTeste::resumoDaCadeia({ambiente.noDestino(nome(0))}),
                 ambiente.resumo());
    }
};

QTEST_MAIN(TstFalhasBackupIncremental)
#include "tst_FalhasBackupIncremental.moc"
