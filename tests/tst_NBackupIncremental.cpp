/*
 * Drives the incremental backup engine through whole runs on a real Firebird server and judges
 * them by what can be seen from outside: alerts, mails, timer intervals, files left behind and the
 * data a restored chain yields. The usual path is an environment, an engine made from it, rows
 * inserted, a tick at a chosen moment, then the checks. Good runs go through rodaComSucesso, and
 * fault tests end with one to prove the engine recovers. The mail account is shared by the tests
 * and the clock is global, so init empties the first and cleanup resets the second.
 */
#include "base/app/untConfiguracaoImplantacao.h"
#include "base/app/untLib_Funcoes.h"
#include "base/app/untLib_Rede.h"
#include "base/app/untRelogio.h"
#include "base/platform/untIniFile.h"
#include "engines/app/untNucleoDiduvu.h"
#include "engines/backup/untAgendaBackup.h"
#include "engines/backup/untArquivosIncremental.h"
#include "engines/backup/untBackUp.h"
#include "engines/backup/untDiduvuEmail.h"
#include "engines/backup/untEspacoBackup.h"
#include "engines/backup/untExclusaoBackups.h"
#include "engines/backup/untNBackupIncremental.h"
#include "engines/backup/untRegrasIncremental.h"
#include "tests/support/untAmbienteIncrementalTeste.h"
#include "tests/support/untGravadorMensagens.h"
#include "tests/support/untMontagemTmpfs.h"
#include "tests/support/untPastaCadeiaTeste.h"

#include <QCryptographicHash>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QStorageInfo>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <csignal>
#include <memory>
#include <utility>
#include <vector>

// The incremental backup engine against the local server.

using namespace RegrasIncremental;
using namespace CadeiaTeste;

namespace {
const QString kEmail = QStringLiteral("ti@cliente.com.br");
// Compared as a whole, line break included, and expected ahead of the success alert. A run refused
// for lack of room must not show it.
const QString kEmExecucao = QStringLiteral(
    "Backup Incremental em execução.\r\nNão desligue o SERVIDOR e nem este Computador.");
const QString kSucesso = QStringLiteral("Backup incremental criado com sucesso");
const QString kErro = QStringLiteral("ERRO ao criar Backup Incremental MIRAX");

// Builds the expected mail text from the address, MAC and name of the computer running the tests,
// so the whole text can be compared on whichever machine that is.
QString corpo(const QString& p_Texto) {
    return MontaCorpoEmailDiduvu(p_Texto, RetornaIP(), RetornaMacAddress(),
                                 RetornaNomeComputador());
}

// Keeps the alerts in the order shown and lets the same comparison check their display time. An
// alert shown for 5000 instead of 20000 adds "(tempo 5000)" before its text, so a list expected to
// hold one entry has two and the test fails with the wrong time in view.
QStringList alertas(const GravadorMensagens& p_Gravador) {
    QStringList textos;
    for (const MensagemExibida& m : p_Gravador.doTipo(MensagemExibida::Tipo::Alerta)) {
        if (m.tempoExibicao != 20000)
            textos << QStringLiteral("(tempo %1)").arg(m.tempoExibicao);
        textos << m.texto;
    }
    return textos;
}

// Today's files of the destination folder, level 0 first: the chain a restore takes.
QStringList cadeia(const QString& p_Pasta, const QDate& p_Dia = kDia) {
    // Levels come from the engine's own listing of the folder and the names are rebuilt from them,
    // so a file that listing does not count as a level never reaches the restore. A folder without
    // levels gives an empty list.
    QStringList arquivos;
    for (const int nivel :
         ArquivosIncremental::NiveisNaPasta(p_Pasta, QStringLiteral("MIRAX"), p_Dia))
        arquivos << p_Pasta + u'/' + nome(nivel, p_Dia);
    return arquivos;
}

// Firebird reports 0 for a database in normal state and 1 while it is held in physical backup
// mode, with changes going to a delta file.
int estadoBackup(const BancoTeste& p_Banco) {
    return p_Banco.valor(QStringLiteral("SELECT MON$BACKUP_STATE FROM MON$DATABASE")).toInt();
}

// The default tells a key that is absent from one stored empty. The terminal test needs that
// difference, since it expects an empty copy to be written, not the key to be gone.
QString leIni(const QString& p_Chave) {
    return TIniFile(ArquivoIniIncremental())
        .ReadString(QStringLiteral("BACKUP_INCREMENTAL"), p_Chave, QStringLiteral("<ausente>"));
}

// Fills the file system of p_Arquivo to its last block.
void enche(const QString& p_Arquivo) {
    // Writes blocks of 65536 bytes until one fails, then leaves the file in place. Whoever calls
    // it must remove the file to get the room back.
    QFile enche(p_Arquivo);
    QVERIFY(enche.open(QIODevice::WriteOnly));
    const QByteArray bloco(1 << 16, 'x');
    // The flush hands the data to the file system on each turn; without it a full disk could stay
    // hidden for a while in QFile's buffer.
    while (enche.write(bloco) == bloco.size() && enche.flush()) {
    }
}

// The message of a run short of room in p_Pasta, which has p_Pasta's free space now.
QString faltaEspaco(const QString& p_Pasta, qint64 p_Esperado) {
    // Call it after the disk has been filled and before the run: the free bytes are read here and
    // become part of the text that is compared. The size passed in is the bare one, because the
    // margin is added here.
    return MensagemFaltaEspaco(
        {p_Pasta, QStorageInfo(p_Pasta).bytesAvailable(), EspacoComMargem(p_Esperado)});
}

// Whether any file below the folders holds the text.
QStringList arquivosCom(const QStringList& p_Pastas, const QByteArray& p_Texto) {
    // Returns the names of the files rather than a yes or no, so a failed comparison with an empty
    // list shows where the text was found.
    QStringList com;
    for (const QString& pasta : p_Pastas) {
        // Hidden files and subfolders are searched too, which takes in OLD and names that begin
        // with a dot.
        QDirIterator it(pasta, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
        while (it.hasNext()) {
            QFile f(it.next());
            if (f.open(QIODevice::ReadOnly) && f.readAll().contains(p_Texto))
                com << f.fileName();
        }
    }
    return com;
}

// Chooses the branch of both switches in falhas: the one that causes the fault and the one that
// undoes it. The data table carries the value as an int, and falhas casts it back.
enum class TFalha {
    BancoErrado,
    PastaDoServidor,
    ArquivoNoServidor,
    NivelDoMeioAusente,
    FbsvcmgrMorto,
    TempoEsgotado,
    DestinoCheio,
    RotacaoFalha,
    SemEspaco,
    SemEspacoNovoDia,
};
} // namespace

// Qt Test runs the private slots as tests, once per row where a slot of the same name ending in
// _data supplies rows. Helpers such as rodaComSucesso therefore stay outside that section, or they
// would be taken for tests.
class TstNBackupIncremental : public QObject {
    Q_OBJECT

    std::unique_ptr<ContaSuporteTeste> FSmtp;

    // Returns the list by value, so a caller can keep it in a local and go on using its entries
    // after the mailbox is emptied for the next run.
    std::vector<ServidorSmtpTeste::Mensagem> mensagens() const { return FSmtp->mensagens(); }

    // One run at p_Momento that ends well: its alerts, its one mail, the interval back.
    void rodaComSucesso(TNBackUpIncremental& p_Motor, const TExclusaoBackups& p_Exclusao,
                        const QDateTime& p_Momento, GravadorMensagens& p_Gravador,
                        const QString& p_Arquivo) {
        // Mail and alerts of earlier runs are dropped first. That lets the counts below be exact
        // and lets a test call this once per level in a loop.
        FSmtp->limpa();
        p_Gravador.limpa();
        // The checks that follow read the result at once, so they count on tick coming back only
        // when the run is over.
        AmbienteIncrementalTeste::tick(p_Motor, p_Momento);
        QCOMPARE(alertas(p_Gravador), QStringList({kEmExecucao, kSucesso}));
        const auto recebidas = mensagens();
        // Must stay ahead of the uses of front(): a failed QCOMPARE leaves the method, so front()
        // is not reached on an empty list.
        QCOMPARE(recebidas.size(), std::size_t(1));
        // The subject carries the moment given to the tick, not the time of the machine. A run at
        // 08:30:00 is expected to say 08:30:00 whenever the tests are run.
        QCOMPARE(recebidas.front().assunto(),
                 QStringLiteral("BACKUP INCREMENTAL MIRAX ") +
                     p_Momento.toString(QStringLiteral("dd/MM/yyyy hh:mm:ss")));
        QCOMPARE(recebidas.front().destinatarios(), QStringList{kEmail});
        QCOMPARE(recebidas.front().parteTexto()["texto"].toString(),
                 corpo(kSucesso + QStringLiteral("\r\nArquivo criado: ") + p_Arquivo));
        // Whatever interval was in force before, the one after the start or the wait behind a full
        // backup, a finished run must leave the timer on the configured one and active, with the
        // adjusted mark cleared.
        const QTimer& timer = p_Motor.TmrBackupIncremental();
        QCOMPARE(timer.interval(), p_Motor.Config().Ajustes.INTERVALO);
        QVERIFY(timer.isActive());
        QVERIFY(!p_Motor.Estado().IntervaloAjustado);
        // The suite's engines share the full backup engine's flags.
        QVERIFY(!p_Exclusao.BackupIncrementalEmExecucao());
    }

private slots:
    // One mail account serves the whole class. The tests point their engines at it through
    // configura, and init empties it before each test or data row.
    void initTestCase() { FSmtp = std::make_unique<ContaSuporteTeste>(); }

    void init() { FSmtp->limpa(); }

    // Tests move the clock to moments of their own. Handing it an empty moment afterwards, even
    // when a test stopped half way, keeps that time from reaching the next one.
    void cleanup() { Relogio::define(QDateTime()); }

    // A day's chain: levels 0, 1 and 2 with the rows of their moments, one mail each, the
    // full backup's timer waiting meanwhile; the next server day keeps it in OLD. The
    // administrator's password reaches the tool only through its environment.
    void cadeiaDoDia() {
        // Declared first and so destroyed last: the engine created below, which works on this
        // environment's database, folders and flags, is gone before them.
        AmbienteIncrementalTeste ambiente;
        FSmtp->configura(ambiente.backup().motor(), kEmail);
        QTemporaryDir registros;
        const QString chamadas = registros.filePath(QStringLiteral("chamadas"));
        // Puts a shell wrapper in place of the tool. It notes the working folder, the arguments
        // one per line, the SHA-256 of the password and the user, then becomes the real tool
        // through exec. Noting the hash instead of the password matters, because the notes are
        // among the files searched for the password at the end. The printf adds no line break, so
        // the hash covers exactly the bytes hashed by the test.
        ambiente.instalaFbsvcmgr(
            QStringLiteral("{ pwd; printf '%s\\n' \"$@\"; printf '%s' \"$ISC_PASSWORD\" | "
                           "sha256sum; echo \"$ISC_USER\"; } >> '") +
            chamadas + QStringLiteral("'\nexec /usr/bin/fbsvcmgr \"$@\""));
        const QByteArray senha = ServidorFirebirdTeste::senhaSysdba().toUtf8();
        // Kept to show later that the password is handed to the child process alone and the test's
        // own environment is left as it was.
        const QByteArray ambienteAntes = qgetenv("ISC_PASSWORD");
        GravadorMensagens gravador;
        const auto motor = ambiente.cria(kEmail);
        QVERIFY(motor->Estado().Habilitado);
        QCOMPARE(motor->TmrBackupIncremental().objectName(),
                 QStringLiteral("TmrBackupIncremental"));
        // Nothing of today is in the destination yet, so the first interval is the starting one,
        // 120000 ms or two minutes.
        QCOMPARE(motor->TmrBackupIncremental().interval(), 120000);
        QVERIFY(motor->TmrBackupIncremental().isActive());

        QTimer timerBackup;
        // Five milliseconds make it certain in practice that the full backup's timer fires while
        // an incremental run is on, which is the case under test.
        timerBackup.setInterval(5);
        connect(&timerBackup, &QTimer::timeout, this,
                [&] { TimerBackupTimer(timerBackup, ambiente.backup().motor(), false, true); });
        timerBackup.start();

        const QString destino = ambiente.destino();
        const QStringList horas{"08:00:00", "08:30:00", "09:00:00"};
        std::vector<QByteArray> resumos;
        for (int nivel = 0; nivel < horas.size(); ++nivel) {
            // Level 0 inserts from 0 up to 100, level 1 from 100 up to 200, level 2 from 200 up to
            // 300. New rows before each run make the three digests differ, so a restore that lacks
            // a level is noticed.
            ambiente.insere(nivel * 100, nivel * 100 + 100);
            rodaComSucesso(*motor, ambiente.backup().exclusao(), em(horas[nivel]), gravador,
                           ambiente.noDestino(nome(nivel)));
            // A failed QCOMPARE inside rodaComSucesso leaves only that method. Without this test
            // the loop would go on and bury the first failure under later ones.
            if (QTest::currentTestFailed())
                return;
            resumos.push_back(ambiente.resumo());
        }
        // The tick that came during a run left the waiting interval. With no run on, the call by
        // hand below must bring back the normal one.
        QCOMPARE(timerBackup.interval(), AgendaBackup::kIntervaloIncremental);
        TimerBackupTimer(timerBackup, ambiente.backup().motor(), false, true);
        QCOMPARE(timerBackup.interval(), AgendaBackup::kIntervaloNormal);
        timerBackup.stop();

        // These rows come after the last backup. The restored chain must match the digest taken at
        // level 2, not the database as it is now.
        ambiente.insere(1000, 1100);
        QCOMPARE(arquivosEm(destino), (QStringList{nome(0), nome(1), nome(2)}));
        // The tool writes on the server and the run then moves the file, so no ".nbk" may stay in
        // the system folder.
        QCOMPARE(ArquivosIncremental::ArquivosNbk(ambiente.pasta()), QStringList());
        QCOMPARE(RestauracaoTeste::resumoDaCadeia(cadeia(destino)), resumos[2]);
        // Levels 0 and 1 alone must give the state of the second run, which shows that the levels
        // build on each other in order.
        QCOMPARE(RestauracaoTeste::resumoDaCadeia(cadeia(destino).mid(0, 2)), resumos[1]);

        const QString pasta = ambiente.pasta();
        // Cuts the part between the leading slash and "/MIRAX/". For "/a/b/MIRAX/NORVEL/" the
        // search gives 4, so mid(1, 3) yields "a/b"; the slash is put back in the expected text
        // below.
        const QString raiz = pasta.mid(1, pasta.indexOf(QLatin1String("/MIRAX/")) - 1);
        const QString log = ambiente.backup().log();
        // The log must show the tool's full command line, which has the user but no password,
        // followed by the move from the share's path to the destination.
        QVERIFY2(log.contains(QStringLiteral("fbsvcmgr 127.0.0.1:service_mgr -user sysdba "
                                             "-action_nbak -nbk_level 2 -dbname ") +
                              ambiente.banco().caminho() + QStringLiteral(" -nbk_file /") + raiz +
                              QStringLiteral("/MIRAX/NORVEL/") + nome(2) +
                              QStringLiteral("\r\nMove \\\\127.0.0.1\\MIRAX\\NORVEL\\") + nome(2) +
                              u' ' + destino + u'/' + nome(2)),
                 qPrintable(log));

        QFile arquivoChamadas(chamadas);
        QVERIFY(arquivoChamadas.open(QIODevice::ReadOnly));
        const QStringList linhas = QString::fromUtf8(arquivoChamadas.readAll()).split(u'\n');
        const QString hash = QString::fromLatin1(
            QCryptographicHash::hash(senha, QCryptographicHash::Sha256).toHex());
        // The folder is passed through QDir because it ends in a slash, while pwd prints none.
        // Three is one call for each of the three levels.
        QCOMPARE(linhas.count(QDir(pasta).absolutePath()), 3);
        // sha256sum prints the hash, two spaces and "-" for standard input, hence the ending added
        // to the expected line.
        QCOMPARE(linhas.count(hash + QStringLiteral("  -")), 3);
        QCOMPARE(linhas.count(QStringLiteral("SYSDBA")), 3);
        QCOMPARE(linhas.count(QStringLiteral("-nbk_level")), 3);
        QCOMPARE(qgetenv("ISC_PASSWORD"), ambienteAntes);

        // The next day of the server: yesterday's chain in OLD, a new level 0.
        const QDate amanha = kDia.addDays(1);
        // Same database and engine, one day later: the level starts again at 0 although the
        // destination still holds three levels of the day before.
        rodaComSucesso(*motor, ambiente.backup().exclusao(), em(QStringLiteral("08:00:00"), amanha),
                       gravador, ambiente.noDestino(nome(0, amanha)));
        const QString old = destino + QStringLiteral("/OLD");
        QCOMPARE(arquivosEm(old), (QStringList{nome(0), nome(1), nome(2)}));
        QCOMPARE(arquivosEm(destino), QStringList{nome(0, amanha)});
        // OLD must be the only folder left, so the rotation may leave no working folder of its own
        // behind.
        QCOMPARE(pastasEm(destino), QStringList{QStringLiteral("OLD")});
        QCOMPARE(RestauracaoTeste::resumoDaCadeia(cadeia(old)), resumos[2]);
        // The new level 0 is a full copy. It includes the rows from 1000 on that no level of the
        // previous day has, so here the current digest is the right one.
        QCOMPARE(RestauracaoTeste::resumoDaCadeia(cadeia(destino, amanha)), ambiente.resumo());

        // Looks through the system folder, the destination with its OLD, and the wrapper's notes.
        // The log and the raw mail are checked right after.
        QCOMPARE(arquivosCom({pasta, destino, registros.path()}, senha), QStringList());
        QVERIFY(!log.contains(QString::fromUtf8(senha)));
        for (const auto& m : mensagens())
            QVERIFY(!m.bruta.contains(senha));
    }

    // Each fault ends its run with the error alert and mail and no success; the chain in the
    // destination still restores, nothing is left on the server, and the next run is good.
    void falhas_data() {
        QTest::addColumn<int>("falha");
        // Text the error mail must contain. Some rows stop before a path or a folder name that is
        // known only once the run has taken place.
        QTest::addColumn<QString>("motivo");
        QTest::newRow("banco errado") << int(TFalha::BancoErrado) << "/nao/existe/MIRAX.FDB";
        QTest::newRow("pasta do sistema fora do alcance")
            << int(TFalha::PastaDoServidor)
            << "A pasta do sistema no servidor não foi encontrada: \\\\127.0.0.1\\MIRAX\\NORVEL";
        // Level 3 is the one the faulty run is about to make, as the chain before it holds levels
        // 0 to 2.
        QTest::newRow("arquivo já no servidor")
            << int(TFalha::ArquivoNoServidor)
            << "O arquivo \\\\127.0.0.1\\MIRAX\\NORVEL\\MIRAX_3_2026_12_21.nbk já existia no "
               "servidor, de uma execução anterior, e foi excluído; o backup será feito na "
               "próxima execução.";
        QTest::newRow("nível do meio ausente")
            << int(TFalha::NivelDoMeioAusente)
            << "O arquivo MIRAX_1_2026_12_21.nbk da cadeia de hoje não está no destino.\r\nOs "
               "arquivos de hoje foram movidos para ";
        QTest::newRow("fbsvcmgr morto")
            << int(TFalha::FbsvcmgrMorto) << "fbsvcmgr foi interrompido antes de terminar.";
        QTest::newRow("tempo esgotado") << int(TFalha::TempoEsgotado)
                                        << "fbsvcmgr não terminou no tempo limite e foi encerrado.";
        QTest::newRow("destino cheio")
            << int(TFalha::DestinoCheio) << "Não foi possível gravar o arquivo ";
        QTest::newRow("rotação que falha no meio")
            << int(TFalha::RotacaoFalha)
            << "Não foi possível mover a cadeia anterior para a pasta OLD; nada foi excluído.";
        // The message, with its numbers, is made with the fault.
        QTest::newRow("sem espaço no destino") << int(TFalha::SemEspaco) << "";
        QTest::newRow("sem espaço para o nível 0 de um novo dia")
            << int(TFalha::SemEspacoNovoDia) << "";
    }

    // Builds a good chain of three levels, puts known files in OLD, causes one fault and ticks
    // once. The checks common to the faults follow, then the fault is undone and a last run must
    // succeed. A new fault needs a value in TFalha, a row in the data and a case in both switches.
    void falhas() {
        QFETCH(int, falha);
        QFETCH(QString, motivo);
        const TFalha tipo = TFalha(falha);
        // The order of these locals matters: they are destroyed in reverse, so the environment
        // goes first, then the mount, and last the temporary folder that holds the mount point.
        QTemporaryDir montagens;
        std::unique_ptr<MontagemTmpfs> pequeno;
        QString destino;
        const bool semEspaco = tipo == TFalha::SemEspaco || tipo == TFalha::SemEspacoNovoDia;
        // These faults need a disk that really fills up. A mount of 96 MB is full quickly, and
        // only the destination runs out of room. The other faults leave the path empty and read
        // back the one the environment chose.
        if (tipo == TFalha::DestinoCheio || semEspaco) {
            destino = montagens.filePath(QStringLiteral("destino"));
            MONTA_TMPFS_OU_PULA(pequeno, destino, QStringLiteral("96m"));
        }
        AmbienteIncrementalTeste ambiente(QStringLiteral("NORVEL"), destino);
        destino = ambiente.destino();
        FSmtp->configura(ambiente.backup().motor(), kEmail);
        GravadorMensagens gravador;
        const auto motor = ambiente.cria(kEmail);
        // Copies the configuration, changes the database path alone and hands it back. It serves
        // both to cause the wrong database fault and to undo it.
        const auto defineBanco = [&motor](const QString& p_Banco) {
            TConfigIncremental config = motor->Config();
            config.Banco = p_Banco;
            motor->DefineConfig(config);
        };
        const QStringList horas{"08:00:00", "08:30:00", "09:00:00"};
        for (int nivel = 0; nivel < horas.size(); ++nivel) {
            ambiente.insere(nivel * 100, nivel * 100 + 100);
            rodaComSucesso(*motor, ambiente.backup().exclusao(), em(horas[nivel]), gravador,
                           ambiente.noDestino(nome(nivel)));
            if (QTest::currentTestFailed())
                return;
        }
        // Taken before the next insert, so it is the state the three good levels restore to. The
        // chain must still give exactly this after the fault.
        const QByteArray resumoDaCadeia = ambiente.resumo();
        ambiente.insere(1000, 1100);
        const QString old = destino + QStringLiteral("/OLD");
        QDir().mkpath(old);
        const QString anteontem = old + u'/' + nome(0, kDia.addDays(-1));
        // Stands for what an earlier day left in OLD. Its nine bytes are counted later, when the
        // room a new day needs is worked out.
        escreve(anteontem, "anteontem");
        // The customer's, kept there whatever happens to the chains.
        QVERIFY(QDir().mkpath(old + QStringLiteral("/notas")));
        escreve(old + QStringLiteral("/notas/lista.txt"), "lista");
        escreve(old + QStringLiteral("/leia.txt"), "leia");
        // Expected as path and content joined by "=", so a file that is moved, emptied or changed
        // is noticed as well as one deleted.
        const QStringList doCliente{QStringLiteral("leia.txt=leia"),
                                    QStringLiteral("notas/lista.txt=lista")};
        {
            // Qt sets a file's time only while the file is open; the braces close it again before
            // the run begins.
            QFile antigo(anteontem);
            QVERIFY(antigo.open(QIODevice::ReadWrite));
            QVERIFY(antigo.setFileTime(QDateTime::currentDateTime().addDays(-2),
                                       QFileDevice::FileModificationTime));
        }

        // The fault.
        QDateTime momento = em(QStringLiteral("09:30:00"));
        // The wrapper of the killed tool writes its process number here, and the timer below reads
        // it.
        const QString pidFile = montagens.filePath(QStringLiteral("pid"));
        QTimer assassino;
        // Level 9 lies well beyond the chain. A folder takes this name in the rotation fault, so
        // it looks like one more entry to move.
        const QString bloqueio = destino + u'/' + nome(9);
        const QString cheio = destino + QStringLiteral("/enche");
        QString mapeamento;
        switch (tipo) {
        case TFalha::BancoErrado:
            defineBanco(QStringLiteral("/nao/existe/MIRAX.FDB"));
            break;
        case TFalha::PastaDoServidor: {
            // The share mounted on a folder that holds no suite.
            TConfiguracaoImplantacao c = TConfiguracaoImplantacao::Atual();
            // Kept because the deployment settings hold for the whole process; the second switch
            // needs the old mapping to make the share reachable again.
            mapeamento = c.MapeamentoCaminhos;
            c.MapeamentoCaminhos = QStringLiteral("\\\\127.0.0.1\\MIRAX=") + montagens.path();
            TConfiguracaoImplantacao::Define(c);
            break;
        }
        case TFalha::ArquivoNoServidor:
            // Has the very name the tool would write for level 3. The run must remove it and give
            // up, leaving the backup to the next run.
            escreve(ambiente.noServidor(nome(3)), "uma execução anterior");
            break;
        case TFalha::NivelDoMeioAusente:
            // With level 1 gone, levels 0 and 2 remain. Level 2 cannot be restored without it, so
            // the chain is broken although its newest file is there.
            QVERIFY(QFile::remove(ambiente.noDestino(nome(1))));
            break;
        case TFalha::FbsvcmgrMorto:
            // Killed once the server has made the file: it must still not count.
            ambiente.instalaFbsvcmgr(
                QStringLiteral("echo $$ > '") + pidFile +
                QStringLiteral("'\n/usr/bin/fbsvcmgr \"$@\" && exec sleep 60"));
            // The wrapper keeps one process number all along: first the shell, then, after the
            // tool ended well, the sleep that replaces it through exec. The command name in /proc
            // turning into "sleep" thus means the server has finished the file, and only then is
            // the process killed. Until the number has been written the slot returns and tries
            // again 10 ms later.
            connect(&assassino, &QTimer::timeout, this, [&] {
                QFile arquivo(pidFile);
                if (!arquivo.open(QIODevice::ReadOnly))
                    return;
                const QByteArray pid = arquivo.readAll().trimmed();
                QFile comm(QStringLiteral("/proc/") + QString::fromLatin1(pid) +
                           QStringLiteral("/comm"));
                if (comm.open(QIODevice::ReadOnly) && comm.readAll().trimmed() == "sleep")
                    ::kill(pid.toInt(), SIGKILL);
            });
            assassino.start(10);
            break;
        case TFalha::TempoEsgotado: {
            // With exec the sleep is the very process the engine started, so ending that process
            // leaves no child behind.
            ambiente.instalaFbsvcmgr(QStringLiteral("exec sleep 600"));
            TConfiguracaoImplantacao c = TConfiguracaoImplantacao::Atual();
            c.TempoLimiteBackupIncremental = QStringLiteral("2");
            TConfiguracaoImplantacao::Define(c);
            break;
        }
        // The cat stops when the disk has no room left. Its failure does not end the script,
        // because the tool is started on a line of its own and not after "&&".
        case TFalha::DestinoCheio:
            // The disk fills while the tool works, after the run found room.
            ambiente.instalaFbsvcmgr(
                QStringLiteral("cat /dev/zero > '") + cheio +
                QStringLiteral("' 2>/dev/null\nexec /usr/bin/fbsvcmgr \"$@\""));
            break;
        case TFalha::SemEspaco:
        case TFalha::SemEspacoNovoDia: {
            // Yesterday's level 3, kept in OLD, tells the size of today's; a new day's level 0
            // goes by today's level 0 and frees what OLD holds.
            const qint64 nivel0 = QFileInfo(ambiente.noDestino(nome(0))).size();
            // Written before the disk is filled, as there would be no room for it afterwards. Half
            // of level 0 gives the estimate a value that differs from the full size.
            escreve(old + u'/' + nome(3, kDia.addDays(-1)), QByteArray(nivel0 / 2, 'x'));
            qint64 esperado = nivel0 / 2;
            if (tipo == TFalha::SemEspacoNovoDia) {
                momento = em(QStringLiteral("08:00:00"), kDia.addDays(1));
                // The rotation frees the backups in OLD, so they count against the need. If level
                // 0 had 1000 bytes, yesterday's level 3 would have 500 and the older file has 9,
                // leaving 1000 - 500 - 9 = 491. The customer's files are not subtracted because
                // they stay.
                esperado = nivel0 - nivel0 / 2 - QFileInfo(anteontem).size();
            }
            enche(cheio);
            // Comes after the filling, since the message quotes the free bytes as the run will
            // find them.
            motivo = faltaEspaco(destino, esperado);
            break;
        }
        case TFalha::RotacaoFalha:
            // Three of the four entries are in the new folder when the fourth fails.
            momento = em(QStringLiteral("08:00:00"), kDia.addDays(1));
            // A folder with a file in it, under a name the rotation picks up as a backup.
            QVERIFY(QDir().mkpath(bloqueio));
            escreve(bloqueio + QStringLiteral("/dentro"), "x");
            break;
        }
        // Read after the fault is in place, so it includes the level 3 added for the space faults.
        // Whatever the fault, the failed run must leave OLD with the same files.
        const QStringList oldAntes = arquivosEm(old);
        FSmtp->limpa();
        gravador.limpa();
        AmbienteIncrementalTeste::tick(*motor, momento);
        // Limits the killer to the faulty run, so it cannot act while the later good run is at
        // work.
        assassino.stop();

        const QStringList vistos = alertas(gravador);
        QVERIFY2(!vistos.contains(kSucesso), qPrintable(vistos.join(u'|')));
        // The error must be the last alert. The notice that a run is under way may come before it,
        // depending on how far the run got.
        QVERIFY2(vistos.last().startsWith(kErro + QStringLiteral("\r\n")),
                 qPrintable(vistos.join(u'|')));
        const auto recebidas = mensagens();
        QCOMPARE(recebidas.size(), std::size_t(1));
        QCOMPARE(recebidas.front().assunto(),
                 QStringLiteral("ERRO - BACKUP INCREMENTAL MIRAX ") +
                     momento.toString(QStringLiteral("dd/MM/yyyy hh:mm:ss")));
        const QString texto = recebidas.front().parteTexto()["texto"].toString();
        // The mail has to name the file that was not made, within the destination, and not just
        // say that something failed.
        QVERIFY2(
            texto.startsWith(kErro + QStringLiteral("\r\nArquivo NÃO GERADO: ") + destino + u'/'),
            qPrintable(texto));
        QVERIFY2(texto.contains(motivo), qPrintable(texto));
        // Room is checked before the work is announced, so the error is the only alert. For the
        // other faults the alerts before it are left open.
        if (semEspaco)
            QCOMPARE(vistos, QStringList{kErro + QStringLiteral("\r\n") + motivo});
        // A failed run must clear the running flag too. If it stayed set, a full backup would go
        // on waiting for a run that has ended.
        QVERIFY(!ambiente.exclusao().BackupIncrementalEmExecucao());
        QCOMPARE(motor->TmrBackupIncremental().interval(), motor->Config().Ajustes.INTERVALO);
        QCOMPARE(ArquivosIncremental::ArquivosNbk(ambiente.pasta()), QStringList());
        // Names with ".mirax-" would be partial copies left in the destination; a failed run may
        // leave none there.
        QCOMPARE(arquivosEm(destino).filter(QStringLiteral(".mirax-")), QStringList());
        QCOMPARE(arquivosEm(old), oldAntes);
        QCOMPARE(conteudoDaPasta(old).filter(QRegularExpression(QStringLiteral("^(leia|notas)"))),
                 doCliente);
        // Folders ending in ".novo" or ".antigo" would be a rotation stopped half way. Their
        // absence, with the chain back in its place below, shows that the moves were undone.
        QCOMPARE(pastasEm(destino).filter(QRegularExpression(QStringLiteral("\\.(novo|antigo)$"))),
                 QStringList());
        // This fault alone changes the destination: the two levels left go together into a folder
        // named after the moment of the run. The day then has no chain, and the next run can start
        // again at level 0.
        if (tipo == TFalha::NivelDoMeioAusente) {
            QCOMPARE(cadeia(destino), QStringList());
            const QStringList separadas =
                pastasEm(destino).filter(QStringLiteral("INCOMPLETO_2026_12_21_09_30_"));
            QCOMPARE(separadas.size(), 1);
            QCOMPARE(arquivosEm(destino + u'/' + separadas.front()),
                     (QStringList{nome(0), nome(2)}));
        } else {
            QCOMPARE(cadeia(destino),
                     (QStringList{ambiente.noDestino(nome(0)), ambiente.noDestino(nome(1)),
                                  ambiente.noDestino(nome(2))}));
            QCOMPARE(RestauracaoTeste::resumoDaCadeia(cadeia(destino)), resumoDaCadeia);
        }

        // Undone, the next run is good.
        switch (tipo) {
        case TFalha::BancoErrado:
            defineBanco(ambiente.banco().caminho());
            break;
        case TFalha::PastaDoServidor: {
            TConfiguracaoImplantacao c = TConfiguracaoImplantacao::Atual();
            c.MapeamentoCaminhos = mapeamento;
            TConfiguracaoImplantacao::Define(c);
            break;
        }
        case TFalha::FbsvcmgrMorto:
        case TFalha::TempoEsgotado:
            ambiente.instalaFbsvcmgr();
            break;
        case TFalha::DestinoCheio:
            ambiente.instalaFbsvcmgr();
            QVERIFY(QFile::remove(cheio));
            break;
        case TFalha::SemEspaco:
        case TFalha::SemEspacoNovoDia:
            QVERIFY(QFile::remove(cheio));
            break;
        case TFalha::RotacaoFalha:
            // The folder has a file inside, so it must be removed with its content.
            QVERIFY(QDir(bloqueio).removeRecursively());
            break;
        // Nothing to undo by hand: the failed run itself deleted the leftover on the server or set
        // the broken chain aside.
        case TFalha::ArquivoNoServidor:
        case TFalha::NivelDoMeioAusente:
            break;
        }
        const QDateTime proximo = momento.addSecs(1800);
        const bool novoDia = tipo == TFalha::RotacaoFalha || tipo == TFalha::SemEspacoNovoDia;
        // The condition groups as (level missing or new day) ? 0 : 3. A wrong database on the same
        // day leaves levels 0 to 2, so level 3 follows; a broken chain or a new day starts at 0.
        const int nivel = tipo == TFalha::NivelDoMeioAusente || novoDia ? 0 : 3;
        rodaComSucesso(*motor, ambiente.backup().exclusao(), proximo, gravador,
                       ambiente.noDestino(nome(nivel, proximo.date())));
        // Compared with the database as it is now, so the rows inserted before the fault must have
        // reached the good run's file.
        QCOMPARE(RestauracaoTeste::resumoDaCadeia(cadeia(destino, proximo.date())),
                 ambiente.resumo());
        // The rotation that failed or was refused has now taken place. The older backups in OLD
        // have given way to the three levels, while the customer's file and folder are still
        // there.
        if (novoDia) {
            QCOMPARE(RestauracaoTeste::resumoDaCadeia(cadeia(old)), resumoDaCadeia);
            QCOMPARE(arquivosEm(old),
                     (QStringList{nome(0), nome(1), nome(2), QStringLiteral("leia.txt")}));
            QCOMPARE(pastasEm(old), QStringList{QStringLiteral("notas")});
        }
    }

    // The first level 0 has no earlier file to go by: it needs room for the whole database.
    void espacoParaOPrimeiroBackup() {
        // Same order as in falhas: the mount is destroyed before the temporary folder around it,
        // and the environment before both.
        QTemporaryDir montagens;
        const QString destino = montagens.filePath(QStringLiteral("destino"));
        std::unique_ptr<MontagemTmpfs> pequeno;
        MONTA_TMPFS_OU_PULA(pequeno, destino, QStringLiteral("96m"));
        AmbienteIncrementalTeste ambiente(QStringLiteral("NORVEL"), destino);
        FSmtp->configura(ambiente.backup().motor(), kEmail);
        GravadorMensagens gravador;
        const auto motor = ambiente.cria(kEmail);
        ambiente.insere(0, 100);
        const QString cheio = destino + QStringLiteral("/enche");
        enche(cheio);
        // Pages times page size is the size of the whole database: 200 pages of 8192 bytes would
        // make 1638400. Rows are inserted before this is read and none after, so the engine finds
        // the same number.
        const QString motivo = faltaEspaco(
            destino, ambiente.banco()
                         .valor(QStringLiteral("SELECT CAST(MON$PAGES AS BIGINT) * MON$PAGE_SIZE "
                                               "FROM MON$DATABASE"))
                         .toLongLong());
        AmbienteIncrementalTeste::tick(*motor, em(QStringLiteral("08:00:00")));
        QCOMPARE(alertas(gravador), QStringList{kErro + QStringLiteral("\r\n") + motivo});
        const auto recebidas = mensagens();
        QCOMPARE(recebidas.size(), std::size_t(1));
        QVERIFY(recebidas.front().parteTexto()["texto"].toString().contains(motivo));
        // Just the filler may be in the destination: a run refused for lack of room leaves neither
        // a backup nor a partial file.
        QCOMPARE(arquivosEm(destino), QStringList{QStringLiteral("enche")});
        QCOMPARE(ArquivosIncremental::ArquivosNbk(ambiente.pasta()), QStringList());

        // With the room back, the same engine must make the level 0 it refused before, without
        // being created anew.
        QVERIFY(QFile::remove(cheio));
        rodaComSucesso(*motor, ambiente.backup().exclusao(), em(QStringLiteral("08:30:00")),
                       gravador, ambiente.noDestino(nome(0)));
        QCOMPARE(RestauracaoTeste::resumoDaCadeia(cadeia(destino)), ambiente.resumo());
    }

    // A database someone left in the physical backup state is brought back and reported.
    void estadoDeBackupParado() {
        AmbienteIncrementalTeste ambiente;
        FSmtp->configura(ambiente.backup().motor(), kEmail);
        GravadorMensagens gravador;
        const auto motor = ambiente.cria(kEmail);
        ambiente.insere(0, 50);
        // From here on Firebird writes changes to a delta file and leaves the main file alone,
        // until END BACKUP merges them.
        ambiente.banco().executa(QStringLiteral("ALTER DATABASE BEGIN BACKUP"));
        QCOMPARE(estadoBackup(ambiente.banco()), 1);
        // These ten rows go to the delta. The digest at the end matches only if they were merged
        // before the backup was made.
        ambiente.insere(50, 60);
        AmbienteIncrementalTeste::tick(*motor, em(QStringLiteral("10:00:00")));
        QCOMPARE(estadoBackup(ambiente.banco()), 0);
        const QString nota = QStringLiteral("O banco estava parado em modo de backup físico "
                                            "(MON$BACKUP_STATE = 1) e foi normalizado (ALTER "
                                            "DATABASE END BACKUP).");
        // The note comes before the run is announced, because the state is put right first. With
        // three alerts instead of two, rodaComSucesso cannot be used here.
        QCOMPARE(alertas(gravador), (QStringList{nota, kEmExecucao, kSucesso}));
        const auto recebidas = mensagens();
        QCOMPARE(recebidas.size(), std::size_t(1));
        // The note also closes the success mail, so whoever reads only the mail learns of it.
        QCOMPARE(recebidas.front().parteTexto()["texto"].toString(),
                 corpo(kSucesso + QStringLiteral("\r\nArquivo criado: ") +
                       ambiente.noDestino(nome(0)) + QStringLiteral("\r\n") + nota));
        QVERIFY(ambiente.backup().log().contains(nota));
        QCOMPARE(RestauracaoTeste::resumoDaCadeia(cadeia(ambiente.destino())), ambiente.resumo());
    }

    // Files of today that only look like the chain's are no level of it: the day's first run
    // makes level 0, setting them aside in OLD as every "*.nbk" it finds.
    void arquivosAlheiosNoDestino() {
        AmbienteIncrementalTeste ambiente;
        FSmtp->configura(ambiente.backup().motor(), kEmail);
        GravadorMensagens gravador;
        const auto motor = ambiente.cria(kEmail);
        // The first name has another system's prefix. The second writes the level as "00" where
        // the chain's own name has "0".
        const QStringList alheios{QStringLiteral("MIRAXPR2_0_2026_12_21.nbk"),
                                  QStringLiteral("MIRAX_00_2026_12_21.nbk")};
        for (const QString& alheio : alheios)
            escreve(ambiente.noDestino(alheio), "de outro sistema");
        ambiente.insere(0, 100);
        rodaComSucesso(*motor, ambiente.backup().exclusao(), em(QStringLiteral("08:00:00")),
                       gravador, ambiente.noDestino(nome(0)));
        // Were either name taken for a level 0, the run would have made level 1. Finding a new
        // level 0 alone here shows that neither was counted.
        QCOMPARE(arquivosEm(ambiente.destino()), QStringList{nome(0)});
        QCOMPARE(arquivosEm(ambiente.destino() + QStringLiteral("/OLD")), alheios);
        QCOMPARE(RestauracaoTeste::resumoDaCadeia(cadeia(ambiente.destino())), ambiente.resumo());
    }

    // Row 12 decides before every run; the INI only keeps a copy of it.
    void terminalDesignado_data() {
        // Holds a piece of SQL that is pasted into the UPDATE, so the text row brings its own
        // quotes and the other row can be a real NULL.
        QTest::addColumn<QString>("campo"); // SQL
        QTest::addColumn<QString>("copia");
        QTest::newRow("outro terminal") << "'00-00-00-00-00-01 : OUTRO'"
                                        << "00-00-00-00-00-01 : OUTRO";
        // With nobody designated the copy must be empty, and not absent from the INI.
        QTest::newRow("nenhum") << "NULL"
                                << "";
    }

    void terminalDesignado() {
        QFETCH(QString, campo);
        QFETCH(QString, copia);
        AmbienteIncrementalTeste ambiente;
        FSmtp->configura(ambiente.backup().motor(), kEmail);
        GravadorMensagens gravador;
        const auto motor = ambiente.cria(kEmail);
        // Checks the starting point: this computer is the terminal and the INI says so. The change
        // below is made only in the database, behind the engine's back.
        QVERIFY(motor->EhTerminalIncremental());
        QCOMPARE(leIni(QStringLiteral("INCREMENTAL_COMPUTADOR")),
                 RetornaNomeComputadorComMacAddress());
        ambiente.banco().executa(QStringLiteral("UPDATE PARAMETRO_SISTEMA SET CAMPO_VAR = ") +
                                 campo + QStringLiteral(" WHERE ID_PARAMETRO = 12"));
        // What a shell sees at each change: the running flag and whether the terminal is on.
        std::vector<std::pair<bool, bool>> avisos;
        // Reads both values inside the callback, so the test sees what a listener would find at
        // that very moment and not just the final state.
        motor->AoMudarEstado = [&] {
            avisos.emplace_back(ambiente.exclusao().BackupIncrementalEmExecucao(),
                                motor->Estado().Habilitado);
        };
        AmbienteIncrementalTeste::tick(*motor, em(QStringLiteral("10:00:00")));
        // The tick first marks itself as running with the terminal still on, then reads the row
        // and gives up. By the second notice both values have already changed, so a listener never
        // sees a stopped run with the terminal still enabled.
        QCOMPARE(avisos, (std::vector<std::pair<bool, bool>>{{true, true}, {false, false}}));
        QVERIFY(!motor->Estado().Habilitado);
        // The timer stops for good here, unlike after a fault, where it goes on at the configured
        // interval.
        QVERIFY(!motor->TmrBackupIncremental().isActive());
        QCOMPARE(arquivosEm(ambiente.destino()), QStringList());
        QVERIFY(mensagens().empty());
        QCOMPARE(alertas(gravador),
                 QStringList{"O Backup Incremental foi desativado neste computador: ele não é "
                             "mais o terminal do Backup Incremental."});
        QCOMPARE(leIni(QStringLiteral("INCREMENTAL_COMPUTADOR")), copia);
        QVERIFY(!motor->EhTerminalIncremental());
        QVERIFY(!ambiente.exclusao().BackupIncrementalEmExecucao());
    }

    // The tick only starts the run: it is back on the thread of the windows while the tool
    // still works, the alerts come there meanwhile, and a tick then starts no second run. An
    // engine that ends meanwhile lets the run finish first.
    void execucaoForaDaJanela_data() {
        QTest::addColumn<bool>("encerrado");
        QTest::newRow("fim da execução") << false;
        QTest::newRow("motor encerrado durante a execução") << true;
    }

    void execucaoForaDaJanela() {
        QFETCH(bool, encerrado);
        AmbienteIncrementalTeste ambiente;
        FSmtp->configura(ambiente.backup().motor(), kEmail);
        QTemporaryDir registros;
        // The wrapper waits for this file to exist; creating it is how the test lets the tool go
        // on.
        const QString liberado = registros.filePath(QStringLiteral("liberado"));
        // Held until the test lets it go on, for two minutes at most.
        ambiente.instalaFbsvcmgr(QStringLiteral("for i in $(seq 2400); do [ -e '") + liberado +
                                 QStringLiteral("' ] && break; sleep 0.05; done\n"
                                                "exec /usr/bin/fbsvcmgr \"$@\""));
        GravadorMensagens gravador;
        auto motor = ambiente.cria(kEmail);
        std::vector<bool> avisos;
        motor->AoMudarEstado = [&] {
            avisos.push_back(ambiente.exclusao().BackupIncrementalEmExecucao());
        };
        // The clock is set by hand because the timer's slot is called directly below. A plain tick
        // would wait for the end and hide what happens meanwhile.
        Relogio::define(em(QStringLiteral("08:00:00")));

        motor->TmrBackupIncrementalTimer();
        // True right after the call, which shows that the slot came back with the run still going.
        QVERIFY(motor->EmExecucao());
        QVERIFY(ambiente.exclusao().BackupIncrementalEmExecucao());
        QCOMPARE(avisos, std::vector<bool>{true});
        // Waits with the event loop turning, which the alert needs to reach this thread. The tool
        // is still held, so the success alert cannot be there yet.
        QTRY_COMPARE_WITH_TIMEOUT(alertas(gravador), QStringList{kEmExecucao}, 60000);
        motor->TmrBackupIncrementalTimer();
        QVERIFY(motor->EmExecucao());
        // The second tick gave no notice, so it neither started a run nor ended the one under way.
        QCOMPARE(avisos, std::vector<bool>{true});

        escreve(liberado, "");
        if (encerrado) {
            // Destroying the engine has to wait for the run. The list staying at one entry shows
            // that the callback is not called for a run that ends this way.
            motor.reset();
            QCOMPARE(avisos, std::vector<bool>{true});
        } else {
            QTRY_VERIFY_WITH_TIMEOUT(!motor->EmExecucao(), 120000);
            QCOMPARE(avisos, (std::vector<bool>{true, false}));
        }
        QVERIFY(!ambiente.exclusao().BackupIncrementalEmExecucao());
        // Holds for both rows: an engine destroyed half way still delivers its alert, its mail and
        // a chain that restores.
        QCOMPARE(alertas(gravador), (QStringList{kEmExecucao, kSucesso}));
        QCOMPARE(mensagens().size(), std::size_t(1));
        QCOMPARE(arquivosEm(ambiente.destino()), QStringList{nome(0)});
        QCOMPARE(RestauracaoTeste::resumoDaCadeia(cadeia(ambiente.destino())), ambiente.resumo());
    }

    // A full backup running makes the tick wait five minutes; the run after it puts the
    // interval back.
    void tickDuranteBackupCompleto_data() {
        QTest::addColumn<bool>("agendado");
        QTest::newRow("backup completo do agendador") << true;
        QTest::newRow("motor do backup completo trabalhando") << false;
    }

    void tickDuranteBackupCompleto() {
        QFETCH(bool, agendado);
        AmbienteIncrementalTeste ambiente;
        FSmtp->configura(ambiente.backup().motor(), kEmail);
        GravadorMensagens gravador;
        // As if a run had put the interval back already.
        const auto motor = ambiente.cria(kEmail, {.Habilitado = true, .IntervaloAjustado = false});
        // Sets one of two separate flags, the scheduler's or the full backup engine's, because
        // either one alone must hold the incremental run back.
        auto marca = [&](bool p_Valor) {
            if (agendado)
                ambiente.exclusao().DefineBackupCompletoEmExecucao(p_Valor);
            else
                ambiente.exclusao().DefineFazendoBackup(p_Valor);
        };
        marca(true);
        AmbienteIncrementalTeste::tick(*motor, em(QStringLiteral("10:00:00")));
        marca(false);
        const QTimer* timer = &motor->TmrBackupIncremental();
        // 300000 ms are the five minutes of waiting. The timer stays active, so the run is put off
        // and not dropped.
        QCOMPARE(timer->interval(), 300000);
        QVERIFY(timer->isActive());
        QVERIFY(motor->Estado().IntervaloAjustado);
        QVERIFY(gravador.mensagens().empty());
        QCOMPARE(arquivosEm(ambiente.destino()), QStringList());
        // Five minutes after the refused tick, with no full backup on, the run goes ahead;
        // rodaComSucesso also checks that the configured interval is back.
        rodaComSucesso(*motor, ambiente.backup().exclusao(), em(QStringLiteral("10:05:00")),
                       gravador, ambiente.noDestino(nome(0)));
    }

    // Both limits of the working hours belong to it; outside, a tick does nothing at all.
    void tickNosLimitesDoHorario_data() {
        QTest::addColumn<QString>("hora");
        QTest::addColumn<bool>("executa");
        QTest::newRow("04:59:59") << "04:59:59" << false;
        QTest::newRow("05:00:00") << "05:00:00" << true;
        QTest::newRow("19:00:00") << "19:00:00" << true;
        // One millisecond past the limit is already outside, so the comparison must not cut the
        // time down to minutes or seconds.
        QTest::newRow("19:00:00,001") << "19:00:00.001" << false;
        QTest::newRow("19:00:01") << "19:00:01" << false;
    }

    void tickNosLimitesDoHorario() {
        QFETCH(QString, hora);
        QFETCH(bool, executa);
        AmbienteIncrementalTeste ambiente;
        FSmtp->configura(ambiente.backup().motor(), kEmail);
        GravadorMensagens gravador;
        const auto motor = ambiente.cria(kEmail);
        if (executa) {
            // This computer's time does not matter, as the moment goes in with the tick. The
            // mail's subject and the file are checked for the limits as for any good run.
            rodaComSucesso(*motor, ambiente.backup().exclusao(), em(hora), gravador,
                           ambiente.noDestino(nome(0)));
            return;
        }
        AmbienteIncrementalTeste::tick(*motor, em(hora));
        QVERIFY(gravador.mensagens().empty());
        QVERIFY(mensagens().empty());
        QCOMPARE(arquivosEm(ambiente.destino()), QStringList());
        // Still the starting interval: a tick outside the hours must not even put the configured
        // one in force.
        QCOMPARE(motor->TmrBackupIncremental().interval(), 120000);
    }

    void intervaloDoIni_data() {
        QTest::addColumn<QString>("gravado");
        QTest::addColumn<int>("intervalo");
        // The first two values are kept as written. The others fall back to 1800000 ms, half an
        // hour, including 1234, which is a valid number but not one of the choices.
        QTest::newRow("1 hora") << "3600000" << 3600000;
        QTest::newRow("4 horas") << "14400000" << 14400000;
        QTest::newRow("não é número") << "abc" << 1800000;
        QTest::newRow("zero") << "0" << 1800000;
        QTest::newRow("negativo") << "-1800000" << 1800000;
        QTest::newRow("fora das opções") << "1234" << 1800000;
    }

    void intervaloDoIni() {
        QFETCH(QString, gravado);
        QFETCH(int, intervalo);
        AmbienteIncrementalTeste ambiente;
        // Must come before the engine is created, since the settings are read from the INI on the
        // way there.
        ambiente.gravaIni(gravado);
        const auto motor = ambiente.cria();
        QCOMPARE(motor->Config().Ajustes.INTERVALO, intervalo);
        QVERIFY(motor->Estado().Habilitado);
    }

    // The first interval after a start waits out what is left since today's newest file.
    void intervaloDePartida_data() {
        QTest::addColumn<int>("arquivos");
        QTest::addColumn<int>("segundos"); // since the newest file
        QTest::addColumn<int>("intervalo");
        // Without a file of today the start is 120000 ms. A file 600 seconds old leaves 1800 - 600
        // = 1200 seconds of a half hour interval, so 1200000 ms. After 7800 seconds the half hour
        // is long past, and 600000 ms are expected.
        QTest::newRow("sem arquivo de hoje") << 0 << 600 << 120000;
        QTest::newRow("último há 10 minutos") << 2 << 600 << 1200000;
        QTest::newRow("último há 2 horas e 10 minutos") << 1 << 7800 << 600000;
    }

    void intervaloDePartida() {
        QFETCH(int, arquivos);
        QFETCH(int, segundos);
        QFETCH(int, intervalo);
        // QTime wraps at midnight, so a sum smaller than the current time means the day would
        // change: 23:55 plus 1200 seconds gives 00:15. The names written below carry today's date
        // and would then belong to yesterday.
        if (QTime::currentTime().addSecs(segundos + 600) < QTime::currentTime())
            QSKIP("perto da meia-noite o dia muda no meio do teste");
        AmbienteIncrementalTeste ambiente;
        const QDate hoje = QDate::currentDate();
        for (int nivel = 0; nivel < arquivos; ++nivel)
            escreve(ambiente.noDestino(nome(nivel, hoje)), "nbk");
        // Level 5 has no levels before it and must not count. In the row without files it is the
        // only one there, and the expected interval is still that of a day with no file.
        escreve(ambiente.noDestino(nome(5, hoje)), "fora da sequência");
        // The files get the machine's time when written, so their age is made by moving the clock
        // forward. It has to be set before the engine is created, since the first interval is
        // worked out then.
        Relogio::define(QDateTime::currentDateTime().addSecs(segundos));
        const auto motor = ambiente.cria();
        QCOMPARE(motor->TmrBackupIncremental().interval(), intervalo);
        QVERIFY(motor->Estado().IntervaloAjustado);
    }

    void configuracaoIncompleta_data() {
        QTest::addColumn<bool>("habilitado");
        QTest::addColumn<bool>("ferramenta");
        QTest::addColumn<bool>("destino");
        QTest::addColumn<bool>("ativo");
        // One row has everything and must start; the others take away one condition each, which
        // shows that each is needed on its own.
        QTest::newRow("completa") << true << true << true << true;
        QTest::newRow("desligado") << false << true << true << false;
        QTest::newRow("sem fbsvcmgr") << true << false << true << false;
        QTest::newRow("sem destino") << true << true << false << false;
    }

    void configuracaoIncompleta() {
        QFETCH(bool, habilitado);
        QFETCH(bool, ferramenta);
        QFETCH(bool, destino);
        QFETCH(bool, ativo);
        AmbienteIncrementalTeste ambiente;
        // The tool and the destination are taken away before the engine is built, as it decides at
        // construction whether to work.
        if (!ferramenta)
            QVERIFY(QFile::remove(ArquivoFbsvcmgr()));
        if (!destino)
            TIniFile(ArquivoIniIncremental())
                .WriteString(QStringLiteral("BACKUP_INCREMENTAL"), QStringLiteral("DESTINO_BACKUP"),
                             QString());
        GravadorMensagens gravador;
        const TNBackUpIncremental motor(ambiente.config(kEmail), {.Habilitado = habilitado},
                                        ambiente.exclusao());
        QCOMPARE(motor.Estado().Habilitado, ativo);
        QCOMPARE(motor.TmrBackupIncremental().isActive(), ativo);
        // An engine that stays off because something is not set up does so in silence.
        QVERIFY(gravador.mensagens().empty());
    }

    // An engine made while a full backup runs (settings saved meanwhile) leaves that run's
    // exclusion as it is, so no incremental run starts beside it.
    void motorNovoDuranteBackupCompleto() {
        AmbienteIncrementalTeste ambiente;
        // Both marks of a running full backup are set before the engines are built, because what
        // is tested is that neither constructor resets them.
        QVERIFY(ambiente.exclusao().IniciaFazendoBackup());
        ambiente.exclusao().DefineBackupCompletoEmExecucao(true);
        const TNBackUpIncremental motor(ambiente.config(kEmail), {.Habilitado = true},
                                        ambiente.exclusao());
        // The full backup's own engine is built on the same flags too, and must respect them in
        // the same way.
        TBackUp completo(ambiente.exclusao());
        QVERIFY(ambiente.exclusao().BackupCompletoEmExecucao());
        QVERIFY(ambiente.exclusao().FazendoBackup());
    }

    void semArquivoDeConexao() {
        AmbienteIncrementalTeste ambiente;
        QVERIFY(QFile::remove(ambiente.pasta() + QStringLiteral("MIRAX_CLIENTE.INI")));
        // Must exist before the engine is created: the message comes during creation.
        GravadorMensagens gravador;
        const auto motor = ambiente.cria();
        // Read straight from the recorder, because this is a system message box and alertas would
        // leave it out.
        QCOMPARE(gravador.mensagens().size(), std::size_t(1));
        const MensagemExibida& m = gravador.mensagens().front();
        QCOMPARE(m.tipo, MensagemExibida::Tipo::CaixaSistema);
        QCOMPARE(m.texto, QStringLiteral("Arquivo de conexão não localizado."));
        QCOMPARE(m.titulo, QStringLiteral("MIRAX"));
        QCOMPARE(m.icone, IconeSistema::Erro);
        // The engine is still made, only with server and database empty, so whoever uses it must
        // be ready for that.
        QVERIFY(motor->Config().Servidor.isEmpty());
        QVERIFY(motor->Config().Banco.isEmpty());
    }

    // The settings page's values reach the INI and the engine the host starts next; the timer,
    // and what the host's full backups wait for, follow Liga.
    void gravaConfigELiga() {
        AmbienteIncrementalTeste ambiente;
        TNucleoDiduvu nucleo;
        // A host that has not started an incremental engine gives null and counts as not marked,
        // so its full backups have nothing to wait for.
        QCOMPARE(nucleo.Incremental(), nullptr);
        QVERIFY(!nucleo.IncrementalMarcado());
        // The values go to the INI through a temporary object, and no engine exists yet. The one
        // started below can know them only by reading the INI.
        TAjustesIncremental{QStringLiteral("\\\\NAS\\Backup\\Incremental"), QStringLiteral("dados"),
                            7200000}
            .Grava();
        QCOMPARE(leIni(QStringLiteral("DESTINO_BACKUP")),
                 QStringLiteral("\\\\NAS\\Backup\\Incremental"));
        QCOMPARE(leIni(QStringLiteral("UNID_PASTA")), QStringLiteral("dados"));
        QCOMPARE(leIni(QStringLiteral("INTERVALO")), QStringLiteral("7200000"));

        // The configuration is built here, after Grava, which is why it holds the new values;
        // built earlier it would hold the old ones. The host owns the engine and lends a
        // reference.
        TNBackUpIncremental& motor = nucleo.IniciaIncremental(ambiente.config());
        QCOMPARE(nucleo.Incremental(), &motor);
        QCOMPARE(motor.Config().Ajustes.DESTINO_BACKUP,
                 QStringLiteral("\\\\NAS\\Backup\\Incremental"));
        QCOMPARE(motor.Config().Ajustes.INTERVALO, 7200000);
        QVERIFY(motor.TmrBackupIncremental().isActive());
        QVERIFY(nucleo.IncrementalMarcado());
        // Switching off and on again must move the timer and the host's answer together, or full
        // backups would wait for an engine that no longer runs.
        motor.Liga(false);
        QVERIFY(!motor.TmrBackupIncremental().isActive());
        QVERIFY(!nucleo.IncrementalMarcado());
        motor.Liga(true);
        QVERIFY(motor.TmrBackupIncremental().isActive());
        QVERIFY(nucleo.IncrementalMarcado());
    }
};

// The class and its Q_OBJECT are in a .cpp, so the moc output has to be included below, after the
// class is complete.
QTEST_MAIN(TstNBackupIncremental)
#include "tst_NBackupIncremental.moc"
