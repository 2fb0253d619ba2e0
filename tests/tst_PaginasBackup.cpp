/*
 * Drives two backup widgets through their real buttons and slots: one that runs a backup per slot
 * or ad hoc, and one that lists the rows of UC_BACKUP in a grid. The running page takes its
 * folders and running flags from the registered engine, so a test first sets up that engine, then
 * fills the folders, builds the window around the page and calls Prepara before clicking. Messages
 * are captured by a recorder, and the folder dialog is replaced through a seam, so nothing waits
 * for a user. The grid tests fill a database of their own, point the data module at it and then
 * open the page. Shared state is put back after each test function and data row.
 */
#include "base/app/untRelogio.h"
#include "base/database/untDMLocal_Server.h"
#include "base/database/untFirebird.h"
#include "engines/app/untNucleoDiduvu.h"
#include "engines/backup/untBackUp.h"
#include "engines/backup/untExclusaoBackups.h"
#include "engines/backup/untHistoricoBackup.h"
#include "engines/backup/untModeloBackups.h"
#include "shell/backup/ufrmPaginasBackup.h"
#include "shell/backup/untSelecaoPastaBackup.h"
#include "tests/support/untAmbienteBackupTeste.h"
#include "tests/support/untBancoTeste.h"
#include "tests/support/untGravadorMensagens.h"

#include <QDir>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScopeGuard>
#include <QTableView>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QToolButton>

namespace {
// The position in this list is the slot index used throughout: 0 to 2 are the three scheduled
// slots and 3 is the ad-hoc run. kColunasUltimo and the destination folders in
// botoesExecutamOBackup follow the same order, so a change here has to be made there too.
const QStringList kBotoes{
    QStringLiteral("SpdBtnExecutaBackupUm"), QStringLiteral("SpdBtnExecutaBackupDois"),
    QStringLiteral("SpdBtnExecutaBackupTres"), QStringLiteral("SpdBtnExecutaBackupAvulso")};

// Writes into the configuration of whichever engine is registered at the moment of the call. Under
// a suite it must therefore come after the suite is set up, and in the tests that show or run
// slots it comes before Prepara. An empty folder marks a slot as unused; the times are fixed and
// no test varies them.
void definePastas(const QString& p_Um, const QString& p_Dois, const QString& p_Tres) {
    TRegistroMotorBackup::Motor().Configuracao.Slot(1).HORARIO = QStringLiteral("08:00");
    TRegistroMotorBackup::Motor().Configuracao.Slot(2).HORARIO = QStringLiteral("12:30");
    TRegistroMotorBackup::Motor().Configuracao.Slot(3).HORARIO = QStringLiteral("00:00");
    TRegistroMotorBackup::Motor().Configuracao.Slot(1).PASTA_BACKUP = p_Um;
    TRegistroMotorBackup::Motor().Configuracao.Slot(2).PASTA_BACKUP = p_Dois;
    TRegistroMotorBackup::Motor().Configuracao.Slot(3).PASTA_BACKUP = p_Tres;
}

// The main window's side of the Backup page, with "Voltar" and "Minimizar" of its own; the
// running flags are the registered engine's, as the host hands its own to both.
struct JanelaDeTeste {
    // Read through the lambdas below each time the page asks, so a test may change it after the
    // window is built. The lambdas hold this object's address, which ties the page to this very
    // instance.
    bool podeNavegar = true;
    bool incrementalMarcado = false;
    // Declared before the page, which is given their addresses, so that they are destroyed after
    // it.
    QPushButton voltar;
    QPushButton minimizar;
    // Bound once, when the window is built. A suite that registers its own engine has to exist
    // before this object, or the flags read here would belong to another engine than the one that
    // runs.
    TExclusaoBackups& exclusao = TRegistroMotorBackup::Motor().Exclusao();
    TPaginaBackup pagina{{[this] { return podeNavegar; },
                          [this] { return incrementalMarcado; },
                          {&voltar, &minimizar}},
                         exclusao};

    // Gives null when no such child exists. botoesDaPagina checks for that with a message of its
    // own; the other tests use the result straight away.
    QToolButton* botao(const QString& p_Nome) const {
        return pagina.findChild<QToolButton*>(p_Nome);
    }
    TDirEdit* avulso() const {
        return pagina.findChild<TDirEdit*>(QStringLiteral("DirBackupAvulso"));
    }
    QPlainTextEdit* memo() const {
        return pagina.findChild<QPlainTextEdit*>(QStringLiteral("MmRelatorioBackup"));
    }
    // Whether every control a run holds off is usable.
    bool controlesHabilitados() const {
        // A single disabled control makes the result false, so this fits the checks after a run,
        // where all must be back. It can't prove that all of them are held off during a run, which
        // is why controlesDuranteOBackup looks at the controls one by one. A slot button hidden
        // for lack of a folder counts as well, since being enabled doesn't depend on being
        // visible.
        for (const QString& nome : kBotoes)
            if (!botao(nome)->isEnabled())
                return false;
        return avulso()->isEnabled() && voltar.isEnabled() && minimizar.isEnabled();
    }
};

// Same order as kBotoes, so one index picks both the button and the column its run has to fill.
const QStringList kColunasUltimo{
    QStringLiteral("ULTIMO_BACKUP_1"), QStringLiteral("ULTIMO_BACKUP_2"),
    QStringLiteral("ULTIMO_BACKUP_3"), QStringLiteral("ULTIMO_BACKUP_AVULSO")};

// Builds a table row whose folder names tell both row and column: the prefix "b" gives b1, b2, b3
// and bA. An expected folder of "b3" thus proves that the third slot of row b was chosen, not
// merely some row with the right date.
QVariantMap linha(const QVariant& p_Ultimo1, const QVariant& p_Ultimo2, const QVariant& p_Ultimo3,
                  const QVariant& p_UltimoAvulso, const QString& p_Prefixo) {
    return {{QStringLiteral("ULTIMO_BACKUP_1"), p_Ultimo1},
            {QStringLiteral("ULTIMO_BACKUP_2"), p_Ultimo2},
            {QStringLiteral("ULTIMO_BACKUP_3"), p_Ultimo3},
            {QStringLiteral("ULTIMO_BACKUP_AVULSO"), p_UltimoAvulso},
            {QStringLiteral("PASTA_BACKUP_1"), p_Prefixo + QStringLiteral("1")},
            {QStringLiteral("PASTA_BACKUP_2"), p_Prefixo + QStringLiteral("2")},
            {QStringLiteral("PASTA_BACKUP_3"), p_Prefixo + QStringLiteral("3")},
            {QStringLiteral("PASTA_BACKUP_AVULSO"), p_Prefixo + QStringLiteral("A")}};
}

// The three last-backup arguments go into the statement as raw SQL, so a caller passes either a
// date with its own quotes or the word NULL. The third slot's last backup is fixed at NULL, and
// the folder of slot 2 is empty.
QString insereBackup(int p_Id, const QString& p_Computador, const QString& p_Ultimo1,
                     const QString& p_Ultimo2, const QString& p_Avulso) {
    // The id is filled in first and lands in two places, the key and the MACADRESS text: id 2 with
    // CAIXA01 gives '00-1A-2B-3C-4D-2 : CAIXA01'. The history test rebuilds exactly this text to
    // link its runs to the rows.
    return QStringLiteral(
               "INSERT INTO UC_BACKUP (ID_UCBACKUP, MACADRESS, COMPUTADOR, UNID_PASTA_LINUX, "
               "HORARIO_1, ATIVO_1, PASTA_BACKUP_1, ULTIMO_BACKUP_1, HORARIO_2, ATIVO_2, "
               "PASTA_BACKUP_2, ULTIMO_BACKUP_2, HORARIO_3, ATIVO_3, PASTA_BACKUP_3, "
               "ULTIMO_BACKUP_3, PASTA_BACKUP_AVULSO, ULTIMO_BACKUP_AVULSO, TIPO_SERVIDOR, "
               "EMAILBACKUP) VALUES (%1, '00-1A-2B-3C-4D-%1 : %2', '%2', '/dados', '08:00:00', "
               "'S', '/backup/relatórios', %3, '12:30:00', 'N', '', %4, '00:00:00', 'N', '', "
               "NULL, '/media/avulso', %5, 'L', '')")
        .arg(p_Id)
        .arg(p_Computador, p_Ultimo1, p_Ultimo2, p_Avulso);
}
} // namespace

class TstPaginasBackup : public QObject {
    Q_OBJECT

    // The engine the pages read where no suite is set up; a suite's own replaces it meanwhile.
    TExclusaoBackups FExclusao;
    // Holds a reference to the flags above, so it has to stay declared after them: it is then
    // built later and destroyed earlier.
    TMotorBackupRegistrado FMotor{FExclusao};

private slots:
    // Runs after each data row, also when a check has failed and left the test early. The test's
    // local objects are gone by then, so the folders and flags reset here are those of the engine
    // this class keeps. The seam has to go because its function refers to local variables of the
    // test that installed it.
    void cleanup() {
        definePastas(QString(), QString(), QString());
        FExclusao.DefineBackupIncrementalEmExecucao(false);
        FExclusao.DefineBackupCompletoEmExecucao(false);
        SeamSelecaoPasta::remove();
    }

    // ---- Backup page --------------------------------------------------------------------

    void botoesDaPagina() {
        JanelaDeTeste j;
        for (int i = 0; i < kBotoes.size(); ++i) {
            QToolButton* b = j.botao(kBotoes[i]);
            QVERIFY2(b, qPrintable(kBotoes[i]));
            // The Tag counts from 1 while the list counts from 0: the three slots carry 1 to 3 and
            // the ad-hoc button 4.
            QCOMPARE(b->property("Tag").toInt(), i + 1);
            QCOMPARE(b->toolTip(), QStringLiteral("Executar o Backup deste horário agora"));
        }
        QCOMPARE(j.pagina.findChild<QLabel*>(QStringLiteral("Label2"))->text(),
                 QStringLiteral("Backup avulso"));
        QVERIFY(j.avulso()->Edit()->isReadOnly());
        QVERIFY(j.memo()->isReadOnly());
    }

    void preparaMostraAsPastas_data() {
        QTest::addColumn<QStringList>("pastas");
        QTest::newRow("as três") << QStringList{QStringLiteral("/backup/um"),
                                                QStringLiteral("/backup/dois"),
                                                QStringLiteral("/backup/três")};
        // A gap before and after the filled slot shows that each button follows its own folder and
        // not the number of folders configured.
        QTest::newRow("só a segunda") << QStringList{QString(), QStringLiteral("/b/2"), QString()};
        QTest::newRow("nenhuma") << QStringList{QString(), QString(), QString()};
    }

    // A slot without a folder has no run button; the ad-hoc button is always there.
    void preparaMostraAsPastas() {
        QFETCH(QStringList, pastas);
        definePastas(pastas[0], pastas[1], pastas[2]);
        JanelaDeTeste j;
        j.pagina.Prepara();
        const QStringList rotulos{QStringLiteral("LblBackupUm"), QStringLiteral("LblBackupDois"),
                                  QStringLiteral("LblBackupTres")};
        for (int i = 0; i < 3; ++i) {
            QCOMPARE(j.pagina.findChild<QLabel*>(rotulos[i])->text(), pastas[i]);
            // The page itself is never shown here, so isVisible would be false for every button.
            // isVisibleTo tells whether the button would appear once the page does, which is what
            // Prepara decides.
            QCOMPARE(j.botao(kBotoes[i])->isVisibleTo(&j.pagina), !pastas[i].isEmpty());
        }
        QVERIFY(j.botao(kBotoes[3])->isVisibleTo(&j.pagina));
    }

    void pastaAvulsoPeloDialogo_data() {
        QTest::addColumn<QString>("escolhida");
        QTest::addColumn<QString>("fica");
        QTest::newRow("confirmado")
            << QStringLiteral("/media/pendrive/Backup") << QStringLiteral("/media/pendrive/Backup");
        // An empty answer from the dialog stands for cancelling and must leave the earlier folder
        // in place instead of clearing it.
        QTest::newRow("cancelado") << QString() << QStringLiteral("/antes");
    }

    void pastaAvulsoPeloDialogo() {
        QFETCH(QString, escolhida);
        QFETCH(QString, fica);
        JanelaDeTeste j;
        j.avulso()->SetText(QStringLiteral("/antes"));
        QStringList pedidos;
        // Takes the place of the real folder dialog, which would block the test. It notes the
        // title and the starting folder it was asked for and answers with the row's choice.
        SeamSelecaoPasta::instala([&](const QString& titulo, const QString& inicial) {
            pedidos << titulo << inicial;
            return escolhida;
        });
        QTest::mouseClick(j.avulso()->Botao(), Qt::LeftButton);
        // The dialog has to start at the folder the edit already holds. Each request adds two
        // strings, so the comparison with exactly two also proves that a click asks once.
        QCOMPARE(pedidos,
                 QStringList({QStringLiteral("Selecione um local para Backup"), "/antes"}));
        QCOMPARE(j.avulso()->Text(), fica);
    }

    void avulsoSemPastaPedeODestino() {
        JanelaDeTeste j;
        // With the incremental backup enabled a run raises the running flag, as
        // controlesDuranteOBackup shows. Without this the last check on the flag would hold even
        // if a run had begun.
        j.incrementalMarcado = true;
        GravadorMensagens gravador;
        QTest::mouseClick(j.botao(QStringLiteral("SpdBtnExecutaBackupAvulso")), Qt::LeftButton);
        QCOMPARE(gravador.mensagens().size(), std::size_t(1));
        const MensagemExibida& m = gravador.mensagens().front();
        QCOMPARE(m.tipo, MensagemExibida::Tipo::Dialogo);
        QCOMPARE(m.tipoMensagem, 64);
        QCOMPARE(m.texto, QStringLiteral("Informe um local de destino para o backup."));
        QVERIFY(j.memo()->toPlainText().isEmpty());
        QVERIFY(j.controlesHabilitados());
        QVERIFY(!j.exclusao.BackupCompletoEmExecucao());
    }

    void backupEmExecucaoNaoDeixaRodar() {
        definePastas(QStringLiteral("/backup/um"), QString(), QString());
        JanelaDeTeste j;
        // The host's refusal is silent: the buttons stay clickable, but a click neither runs
        // anything nor shows a message.
        j.podeNavegar = false;
        j.pagina.Prepara();
        GravadorMensagens gravador;
        QTest::mouseClick(j.botao(QStringLiteral("SpdBtnExecutaBackupUm")), Qt::LeftButton);
        // No ad-hoc folder has been given either, yet the request for one must not appear. This
        // fixes the order of the checks: the host's permission comes before the destination.
        QTest::mouseClick(j.botao(QStringLiteral("SpdBtnExecutaBackupAvulso")), Qt::LeftButton);
        QVERIFY(gravador.mensagens().empty());
        QVERIFY(j.memo()->toPlainText().isEmpty());
    }

    void incrementalEmExecucaoNaoDeixaRodar() {
        definePastas(QStringLiteral("/backup/um"), QString(), QString());
        JanelaDeTeste j;
        j.incrementalMarcado = true;
        j.pagina.Prepara();
        // Two different things meet here: incrementalMarcado says that the incremental backup is
        // enabled, while this flag says that one is running now. It is set through the same object
        // the page was given, so the page sees it at the click.
        j.exclusao.DefineBackupIncrementalEmExecucao(true);
        GravadorMensagens gravador;
        QTest::mouseClick(j.botao(QStringLiteral("SpdBtnExecutaBackupUm")), Qt::LeftButton);
        QCOMPARE(gravador.mensagens().size(), std::size_t(1));
        QCOMPARE(gravador.mensagens().front().tipo, MensagemExibida::Tipo::Alerta);
        QCOMPARE(gravador.mensagens().front().texto,
                 QStringLiteral("O backup incremental está em execução. Aguarde..."));
        QCOMPARE(gravador.mensagens().front().tempoExibicao, 5000);
        QVERIFY(j.memo()->toPlainText().isEmpty());
        QVERIFY(j.controlesHabilitados());
        QVERIFY(!j.exclusao.BackupCompletoEmExecucao());
    }

    // Each button runs its own slot (or the ad-hoc run) into its folder, with the report live
    // in the memo, and records that slot only.
    void botoesExecutamOBackup_data() {
        QTest::addColumn<int>("indice");
        QTest::newRow("horário 1") << 0;
        QTest::newRow("horário 2") << 1;
        QTest::newRow("horário 3") << 2;
        QTest::newRow("avulso") << 3;
    }

    void botoesExecutamOBackup() {
        QFETCH(int, indice);
        // Has to come before definePastas and the window. The suite brings its own engine, and
        // both the folders and the window's flags must reach that one.
        AmbienteBackupTeste ambiente;
        QStringList destinos;
        for (int i = 0; i < 3; ++i)
            destinos << ambiente.novoDestino();
        // PASTA_BACKUP_AVULSO holds 50 characters.
        QTemporaryDir avulso(QDir::tempPath() + QStringLiteral("/avulsoXXXXXX"));
        // QTemporaryDir makes a folder that only its owner can enter; this opens it to all
        // accounts. The value is in Qt's own permission bits, one hexadecimal digit each for
        // owner, user, group and other, so it must not be read as an octal Unix mode.
        QFile::setPermissions(avulso.path(), QFileDevice::Permissions(0x7777));
        destinos << avulso.path();
        definePastas(destinos[0], destinos[1], destinos[2]);
        JanelaDeTeste j;
        j.pagina.Prepara();
        j.avulso()->SetText(destinos[3]);
        // A fixed clock makes both the recorded time and the file name predictable. 18/12/2024 is
        // a Wednesday, "quarta" in Portuguese, hence MIRAX_QUA.FBK below, and the column must read
        // 2024/12/18 14:05:30.
        Relogio::define(QDateTime(QDate(2024, 12, 18), QTime(14, 5, 30)));
        // A failed check returns from the middle of the test, so the clock is given back by a
        // guard and not by a last statement; otherwise the next test would still run at the fixed
        // time.
        const auto relogio = qScopeGuard([] { Relogio::define(QDateTime()); });
        GravadorMensagens gravador;

        QTest::mouseClick(j.botao(kBotoes[indice]), Qt::LeftButton);

        // All four places are looked at on every row: the chosen one has two files and a date, the
        // other three have neither. A button wired to the wrong slot fails on both sides.
        for (int i = 0; i < 4; ++i) {
            const QStringList arquivos = QDir(destinos[i]).entryList(QDir::Files);
            QCOMPARE(arquivos.size(), i == indice ? 2 : 0);
            QCOMPARE(ambiente.ultimoBackup(kColunasUltimo[i]),
                     i == indice ? QStringLiteral("2024/12/18 14:05:30") : QString());
        }
        QVERIFY(QFile::exists(destinos[indice] + QStringLiteral("/MIRAX_QUA.FBK")));
        // The ad-hoc folder comes from the edit and not from the configured slots, so the run has
        // to store it in the table itself.
        if (indice == 3)
            QCOMPARE(ambiente.suite()
                         .principal()
                         .valor(QStringLiteral("SELECT PASTA_BACKUP_AVULSO FROM UC_BACKUP"))
                         .toString(),
                     destinos[3]);
        const QString relatorio = j.memo()->toPlainText();
        QVERIFY2(relatorio.contains(QStringLiteral("gbak:")), qPrintable(relatorio));
        QVERIFY(relatorio.endsWith(QStringLiteral("Backup finalizado com sucesso!")));
        QCOMPARE(gravador.mensagens().size(), std::size_t(1));
        QCOMPARE(gravador.mensagens().front().tipo, MensagemExibida::Tipo::Alerta);
        QCOMPARE(gravador.mensagens().front().texto,
                 QStringLiteral("Backup finalizado com sucesso!"));
        QCOMPARE(gravador.mensagens().front().tempoExibicao, 10000);
        QVERIFY(j.controlesHabilitados());
    }

    // While a run works the window is served: the report grows line by line, the run buttons,
    // the ad-hoc folder, "Voltar" and "Minimizar" are held off, and the running flag is set
    // when the incremental backup is enabled.
    void controlesDuranteOBackup_data() {
        QTest::addColumn<bool>("incrementalMarcado");
        QTest::newRow("sem incremental") << false;
        QTest::newRow("com incremental") << true;
    }

    // A timer samples the window while the click is still being handled. This works only because
    // the page serves events during the run; if it blocked, no sample would be taken and the count
    // of lines seen would fail.
    void controlesDuranteOBackup() {
        QFETCH(bool, incrementalMarcado);
        AmbienteBackupTeste ambiente;
        definePastas(ambiente.novoDestino(), QString(), QString());
        JanelaDeTeste j;
        j.incrementalMarcado = incrementalMarcado;
        j.pagina.Prepara();
        GravadorMensagens gravador;
        // Collects the different line counts of the memo. A report written in one go at the end
        // would show one or two; more than three means that it grew while events were served.
        QSet<int> linhasVistas;
        // Starts as true and can only fall, so one sample with a usable control is enough to fail.
        // With no samples it would stay true; the check on linhasVistas rules that out, as it
        // needs at least four.
        bool sempreDesabilitados = true;
        bool flagDuranteORun = true;
        QTimer amostra;
        amostra.setInterval(0);
        connect(&amostra, &QTimer::timeout, [&] {
            linhasVistas << j.memo()->document()->blockCount();
            sempreDesabilitados = sempreDesabilitados && !j.botao(kBotoes[0])->isEnabled() &&
                                  !j.botao(kBotoes[3])->isEnabled() && !j.avulso()->isEnabled() &&
                                  !j.voltar.isEnabled() && !j.minimizar.isEnabled();
            // Compared with the setting and not simply with true: without the incremental backup
            // the flag must stay down for the whole run.
            flagDuranteORun =
                flagDuranteORun && j.exclusao.BackupCompletoEmExecucao() == incrementalMarcado;
        });
        // The press comes before the release that triggers the run, so the timer is already active
        // when the run first serves events. An interval of 0 makes it fire on each pass of the
        // event loop.
        connect(j.botao(kBotoes[0]), &QToolButton::pressed, &amostra, qOverload<>(&QTimer::start));
        QTest::mouseClick(j.botao(kBotoes[0]), Qt::LeftButton);
        // The click returns only after the run has ended and the controls are back. Sampling stops
        // at once, before any later event handling could record them as enabled.
        amostra.stop();
        QVERIFY2(linhasVistas.size() > 3, qPrintable(QString::number(linhasVistas.size())));
        QVERIFY(sempreDesabilitados);
        QVERIFY(flagDuranteORun);
        QVERIFY(j.controlesHabilitados());
        QVERIFY(!j.exclusao.BackupCompletoEmExecucao());
    }

    void erroDoBackupDevolveOsControles() {
        AmbienteBackupTeste ambiente;
        definePastas(ambiente.novoDestino(), QString(), QString());
        JanelaDeTeste j;
        j.incrementalMarcado = true;
        j.pagina.Prepara();
        // Makes the run fail by sending the connection to a path that doesn't exist. The
        // parameters are "name=value" strings, so the entry is found by its beginning and replaced
        // in place, through the reference.
        for (QString& p : TDMLocal_Server::Instancia()->SQLCon_Local_Server.Params)
            if (p.startsWith(QLatin1String("Database="), Qt::CaseInsensitive))
                p = QStringLiteral("Database=127.0.0.1:/nao/existe/MIRAX.FDB");
        GravadorMensagens gravador;
        // The slot is called directly instead of through a mouse click, because Qt doesn't support
        // exceptions passing through its event and signal delivery. The exception is meant to
        // reach the caller, and the checks below show that the controls and the flag are restored
        // on that way out as well.
        QVERIFY_THROWS_EXCEPTION(std::exception,
                                 j.pagina.SpdBtnExecutaBackupUmClick(j.botao(kBotoes[0])));
        QVERIFY(j.controlesHabilitados());
        QVERIFY(!j.exclusao.BackupCompletoEmExecucao());
        QVERIFY(gravador.mensagens().empty());
    }

    // ---- Backup Comp. page --------------------------------------------------------------

    void ultimoBackupDoSite_data() {
        QTest::addColumn<QList<QVariantMap>>("linhas");
        QTest::addColumn<QDateTime>("data");
        QTest::addColumn<QString>("pasta");
        const QDateTime t1(QDate(2024, 12, 10), QTime(8, 0));
        const QDateTime t2(QDate(2024, 12, 12), QTime(12, 30));
        const QVariant nulo;
        QTest::newRow("sem linhas") << QList<QVariantMap>{} << QDateTime() << QString();
        QTest::newRow("tudo nulo") << QList<QVariantMap>{linha(nulo, nulo, nulo, nulo, "a"),
                                                         linha(nulo, nulo, nulo, nulo, "b")}
                                   << QDateTime() << QString();
        QTest::newRow("só o primeiro horário")
            << QList<QVariantMap>{linha(t1, nulo, nulo, nulo, "a")} << t1 << QStringLiteral("a1");
        QTest::newRow("avulso mais recente")
            << QList<QVariantMap>{linha(t1, t1, nulo, t2, "a")} << t2 << QStringLiteral("aA");
        // The newest date sits in the second row's third slot, while that row's ad-hoc date is
        // older. Both the row and the column have to be searched, which gives b3.
        QTest::newRow("terceiro horário de outra linha")
            << QList<QVariantMap>{linha(t1, nulo, nulo, nulo, "a"), linha(nulo, nulo, t2, t1, "b")}
            << t2 << QStringLiteral("b3");
        // On equal dates the first one found is kept, so slot 2 wins over slot 3 and the ad-hoc
        // run.
        QTest::newRow("empate: a coluna anterior")
            << QList<QVariantMap>{linha(nulo, t2, t2, t2, "a")} << t2 << QStringLiteral("a2");
        // Rows b and c hold the same date, b in the last column and c in the first. The answer bA
        // shows that the order of rows counts before the order of columns.
        QTest::newRow("empate: a linha anterior")
            << QList<QVariantMap>{linha(t1, nulo, nulo, nulo, "a"),
                                  linha(nulo, nulo, nulo, t2, "b"),
                                  linha(t2, nulo, nulo, nulo, "c")}
            << t2 << QStringLiteral("bA");
        QTest::newRow("mais antigo depois")
            << QList<QVariantMap>{linha(t2, nulo, nulo, nulo, "a"), linha(t1, t1, t1, t1, "b")}
            << t2 << QStringLiteral("a1");
    }

    void ultimoBackupDoSite() {
        QFETCH(QList<QVariantMap>, linhas);
        QFETCH(QDateTime, data);
        QFETCH(QString, pasta);
        const TUltimoBackup ultimo = UltimoBackupDoSite(linhas);
        QCOMPARE(ultimo.data, data);
        // Without a valid date the folder has no meaning, so its value is left open.
        if (data.isValid())
            QCOMPARE(ultimo.pasta, pasta);
    }

    void gradeComOsBackupsDoBanco() {
        BancoTeste banco;
        banco.executa(
            insereBackup(1, QStringLiteral("SERVIDOR"), "'2024-12-16 08:00:41'", "NULL", "NULL"));
        banco.executa(insereBackup(2, QStringLiteral("CAIXA01"), "'2024-12-15 08:01:00'",
                                   "'2024-12-15 12:30:05'", "'2024-12-16 09:15:00'"));
        banco.executa(insereBackup(3, QStringLiteral("RECEPÇÃO"), "NULL", "NULL", "NULL"));
        // The page is given no connection as an argument, so the data module has to exist and
        // point at the test database before Abre is called.
        TDMLocal_Server dm;
        TFirebird::ConfiguraConexao(dm.SQLCon_Local_Server, banco.textoConexao(),
                                    QStringLiteral("ISO8859_1"));
        TPaginaGerenciarBackups pagina;
        pagina.Abre();
        // Abre found the connection closed and has to leave it closed; reabreSemBackups covers the
        // open case too.
        QVERIFY(!dm.SQLCon_Local_Server.Connected());

        auto* grade = pagina.findChild<QTableView*>(QStringLiteral("DBGrdBackup"));
        QVERIFY(grade);
        const QAbstractItemModel* modelo = grade->model();
        QCOMPARE(modelo, pagina.CDS_Backup());
        QStringList titulos;
        for (int c = 0; c < modelo->columnCount(); ++c)
            titulos << modelo->headerData(c, Qt::Horizontal).toString();
        // The position in this list is the column number used further down: 5 is the last backup
        // of slot 1, and the last three columns come from the run history.
        QCOMPARE(titulos, QStringList({"Computador",
                                       "MacAddress",
                                       "Horário 1",
                                       "Ativo 1",
                                       "Pasta 1",
                                       "Últ. Backup 1",
                                       "Horário 2",
                                       "Ativo 2",
                                       "PASTA_BACKUP_2",
                                       "Últ. Backup 2",
                                       "Horário 3",
                                       "Ativo 3",
                                       "Pasta 3",
                                       "Últ. Backup 3",
                                       "UNID_PASTA_LINUX",
                                       "Últ. Backup Avulso",
                                       "Pasa Último Backup Avulso",
                                       "Últ. Resultado",
                                       "Verificado",
                                       "Verificação"}));
        // Minimum widths for the first thirteen columns; a column may be wider. A 0 accepts any
        // width.
        const QList<int> larguras{145, 103, 53, 0, 192, 154, 56, 0, 211, 177, 51, 0, 231};
        for (int c = 0; c < larguras.size(); ++c)
            QVERIFY2(grade->columnWidth(c) >= larguras[c], qPrintable(QString::number(c)));

        QCOMPARE(modelo->rowCount(), 3);
        QStringList caixa;
        for (int c = 0; c < modelo->columnCount(); ++c)
            caixa << modelo->index(1, c).data().toString();
        // The dates were inserted as year-month-day and must appear as day/month/year, while NULL
        // becomes an empty text. The last three are empty because no run has been recorded in this
        // database.
        QCOMPARE(caixa, QStringList({"CAIXA01",
                                     "00-1A-2B-3C-4D-2 : CAIXA01",
                                     "08:00:00",
                                     "S",
                                     "/backup/relatórios",
                                     "15/12/2024 08:01:00",
                                     "12:30:00",
                                     "N",
                                     "",
                                     "15/12/2024 12:30:05",
                                     "00:00:00",
                                     "N",
                                     "",
                                     "",
                                     "/dados",
                                     "16/12/2024 09:15:00",
                                     "/media/avulso",
                                     "",
                                     "",
                                     ""}));
        QCOMPARE(modelo->index(2, 0).data().toString(), QStringLiteral("RECEPÇÃO"));
        QCOMPARE(modelo->index(2, 5).data().toString(), QString());

        // The newest of all dates is CAIXA01's ad-hoc run at 09:15:00 on 16/12, ahead of
        // SERVIDOR's 08:00:41 on the same day. The destination must come from that same run, hence
        // /media/avulso and not the slot's folder.
        QCOMPARE(pagina.findChild<QLineEdit*>(QStringLiteral("TI_TextEdit_DataUltBkp"))->text(),
                 QStringLiteral("16/12/2024 09:15:00"));
        QCOMPARE(pagina.findChild<QLineEdit*>(QStringLiteral("TI_TextEdit_UltDestinoBkp"))->text(),
                 QStringLiteral("/media/avulso"));
        QCOMPARE(pagina.findChild<QLabel*>(QStringLiteral("LblTI_TextEdit_DataUltBkp"))->text(),
                 QStringLiteral(" Último Backup Completo"));
        QCOMPARE(pagina.findChild<QLabel*>(QStringLiteral("LblTI_TextEdit_UltDestinoBkp"))->text(),
                 QStringLiteral(" Local de Destino"));
    }

    // Each terminal's newest run from the history: its outcome, whether a restore proved it and
    // what the verification found (the first line of a failure); a terminal without a run shows
    // nothing there.
    void gradeComOUltimoResultadoDeCadaTerminal() {
        BancoTeste banco;
        banco.executa(
            insereBackup(1, QStringLiteral("SERVIDOR"), "'2024-12-16 08:00:41'", "NULL", "NULL"));
        banco.executa(
            insereBackup(2, QStringLiteral("CAIXA01"), "'2024-12-15 08:01:00'", "NULL", "NULL"));
        banco.executa(insereBackup(3, QStringLiteral("RECEPÇÃO"), "NULL", "NULL", "NULL"));
        TDMLocal_Server dm;
        TFirebird::ConfiguraConexao(dm.SQLCon_Local_Server, banco.textoConexao(),
                                    QStringLiteral("ISO8859_1"));
        struct Execucao {
            int terminal;
            bool sucesso;
            bool verificado;
            const char* mensagem;
        };
        // CAIXA01 (terminal 2) has two runs, a success and then a failure, with SERVIDOR's run
        // between them. All three get the same start and end time below, so the order of recording
        // has to decide which is the newest.
        const Execucao execucoes[] = {
            {2, true, true, "Backup verificado: 9 tabelas, 10 registros (MIRAX_SEG.FBK)"},
            {1, true, true, "Backup verificado: 11 tabelas, 3.009 registros (MIRAX_SEG.FBK)"},
            {2, false, false,
             "Falha na verificação do backup MIRAX_SEG.FBK: a restauração de teste "
             "falhou.\r\nunexpected end of file"},
        };
        {
            // Keeps the connection open for this block only, so that it is closed again before the
            // page opens.
            const TAberturaConexao aberta(dm.SQLCon_Local_Server);
            for (const Execucao& e : execucoes) {
                TExecucaoBackup registro;
                // Must equal the MACADRESS text written by insereBackup, for example
                // "00-1A-2B-3C-4D-2 : CAIXA01"; it is what the run and the terminal's row have in
                // common.
                registro.MacAddress = QStringLiteral("00-1A-2B-3C-4D-%1 : %2")
                                          .arg(e.terminal)
                                          .arg(e.terminal == 1 ? QStringLiteral("SERVIDOR")
                                                               : QStringLiteral("CAIXA01"));
                registro.Terminal = registro.Computador = registro.MacAddress;
                registro.Banco = QStringLiteral("MIRAX");
                registro.Inicio = registro.Fim = QDateTime(QDate(2024, 12, 16), QTime(8, 0));
                registro.Sucesso = e.sucesso;
                registro.Verificado = e.verificado;
                registro.Mensagem = QString::fromUtf8(e.mensagem);
                THistoricoBackup::Registra(dm.SQLCon_Local_Server, registro);
            }
        }
        TPaginaGerenciarBackups pagina;
        pagina.Abre();
        QVERIFY(!dm.SQLCon_Local_Server.Connected());
        const QAbstractItemModel* modelo = pagina.CDS_Backup();
        // With twenty columns this is 17, the outcome; 18 tells whether it was verified and 19
        // holds the message.
        const int primeira = modelo->columnCount() - 3;
        const auto resultado = [&](int p_Linha) {
            return QStringList{modelo->index(p_Linha, primeira).data().toString(),
                               modelo->index(p_Linha, primeira + 1).data().toString(),
                               modelo->index(p_Linha, primeira + 2).data().toString()};
        };
        QCOMPARE(resultado(0),
                 (QStringList{"Sucesso", "S",
                              "Backup verificado: 11 tabelas, 3.009 registros (MIRAX_SEG.FBK)"}));
        // The later failure replaces the earlier success, and the message is cut at its line
        // break: "unexpected end of file" must not reach the grid.
        QCOMPARE(resultado(1),
                 (QStringList{"Falha", "N",
                              "Falha na verificação do backup MIRAX_SEG.FBK: a restauração de "
                              "teste falhou."}));
        QCOMPARE(resultado(2), (QStringList{"", "", ""}));

        // On screen the outcome and its verification follow the terminal, in sight without
        // scrolling; CAIXA01's failure came before the latest backup, so nothing is said of it.
        auto* grade = pagina.findChild<QTableView*>(QStringLiteral("DBGrdBackup"));
        pagina.resize(900, 500);
        pagina.show();
        QVERIFY(QTest::qWaitForWindowExposed(&pagina));
        // The header moves the columns on screen only: in the model the outcome stays at 17, but
        // it is drawn at place 2. Code that reads the model keeps using the logical numbers.
        QCOMPARE(grade->horizontalHeader()->visualIndex(primeira), 2);
        QCOMPARE(grade->horizontalHeader()->visualIndex(primeira + 1), 3);
        QVERIFY(grade->columnViewportPosition(primeira + 1) + grade->columnWidth(primeira + 1) <=
                grade->viewport()->width());
        // The failure ended at 08:00:00 and SERVIDOR's backup is dated 08:00:41 on the same day,
        // so it is 41 seconds too early to be mentioned.
        QCOMPARE(pagina.findChild<QLabel*>(QStringLiteral("LblFalhaPosterior"))->text(), QString());
    }

    // A run that failed after the latest backup is told beside it, the newest such one.
    void falhaDepoisDoUltimoBackup_data() {
        QTest::addColumn<QList<QVariantMap>>("linhas");
        QTest::addColumn<QString>("texto");
        // Hides the function of the same name above, since these rows need the outcome and the end
        // of the last run instead of folders. An empty date text parses to an invalid QDateTime,
        // which stands for a terminal that has no backup.
        const auto linha = [](const char* p_Computador, const char* p_Ultimo,
                              const char* p_Resultado, const char* p_Fim) {
            return QVariantMap{
                {QStringLiteral("COMPUTADOR"), QString::fromUtf8(p_Computador)},
                {QStringLiteral("ULTIMO_BACKUP_1"),
                 QDateTime::fromString(QString::fromLatin1(p_Ultimo), Qt::ISODate)},
                {QStringLiteral("ULTIMO_RESULTADO"), QString::fromLatin1(p_Resultado)},
                {QStringLiteral("ULTIMA_EXECUCAO"),
                 QDateTime::fromString(QString::fromLatin1(p_Fim), Qt::ISODate)}};
        };
        QTest::newRow("falhou depois")
            << QList<QVariantMap>{linha("SERVIDOR", "2024-12-16T08:00:41", "Sucesso",
                                        "2024-12-16T08:00:41"),
                                  linha("CAIXA01", "", "Falha", "2024-12-17T08:00:12")}
            << QStringLiteral("Falhou depois: 17/12/2024 08:00:12 em CAIXA01");
        QTest::newRow("falhou antes")
            << QList<QVariantMap>{linha("SERVIDOR", "2024-12-16T08:00:41", "Sucesso",
                                        "2024-12-16T08:00:41"),
                                  linha("CAIXA01", "", "Falha", "2024-12-15T08:00:12")}
            << QString();
        // Both failures are later than the backup of 16/12, and the newer one is in the first row,
        // so taking the last failure met would give the wrong terminal. It also shows that a
        // terminal's own backup doesn't hide its later failure.
        QTest::newRow("a mais nova de duas")
            << QList<QVariantMap>{linha("SERVIDOR", "2024-12-16T08:00:41", "Falha",
                                        "2024-12-18T23:00:05"),
                                  linha("CAIXA01", "", "Falha", "2024-12-17T08:00:12")}
            << QStringLiteral("Falhou depois: 18/12/2024 23:00:05 em SERVIDOR");
        // With no backup to compare with, a failure counts as later and is still told.
        QTest::newRow("nenhum backup, uma falha")
            << QList<QVariantMap>{linha("RECEPÇÃO", "", "Falha", "2024-12-17T08:00:12")}
            << QStringLiteral("Falhou depois: 17/12/2024 08:00:12 em RECEPÇÃO");
    }
    void falhaDepoisDoUltimoBackup() {
        QFETCH(QList<QVariantMap>, linhas);
        QFETCH(QString, texto);
        TPaginaGerenciarBackups pagina;
        // Hands the rows straight to the page, so neither a database nor a data module is needed
        // here.
        pagina.MostraLinhas(linhas);
        QCOMPARE(pagina.findChild<QLabel*>(QStringLiteral("LblFalhaPosterior"))->text(), texto);
    }

    // Reopening reads the table again; without a backup anywhere the fields stay empty.
    void reabreSemBackups_data() {
        QTest::addColumn<bool>("conexaoAberta");
        QTest::newRow("conexão fechada") << false;
        QTest::newRow("conexão aberta") << true;
    }

    void reabreSemBackups() {
        QFETCH(bool, conexaoAberta);
        BancoTeste banco;
        banco.executa(
            insereBackup(1, QStringLiteral("SERVIDOR"), "'2024-12-16 08:00:41'", "NULL", "NULL"));
        TDMLocal_Server dm;
        TFirebird::ConfiguraConexao(dm.SQLCon_Local_Server, banco.textoConexao(),
                                    QStringLiteral("ISO8859_1"));
        if (conexaoAberta)
            dm.SQLCon_Local_Server.Open();
        TPaginaGerenciarBackups pagina;
        // Looked up once and used after each Abre, so the page has to refill these edits and not
        // create new ones.
        auto* data = pagina.findChild<QLineEdit*>(QStringLiteral("TI_TextEdit_DataUltBkp"));
        auto* destino = pagina.findChild<QLineEdit*>(QStringLiteral("TI_TextEdit_UltDestinoBkp"));
        pagina.Abre();
        QCOMPARE(pagina.CDS_Backup()->rowCount(), 1);
        QCOMPARE(destino->text(), QStringLiteral("/backup/relatórios"));

        // The change is made through banco and not through the data module's connection. With that
        // connection left open, the page still has to see the new state, and it must clear the
        // date and folder it showed before.
        banco.executa(QStringLiteral("UPDATE UC_BACKUP SET ULTIMO_BACKUP_1 = NULL"));
        pagina.Abre();
        QCOMPARE(pagina.CDS_Backup()->rowCount(), 1);
        QVERIFY(data->text().isEmpty());
        QVERIFY(destino->text().isEmpty());

        // Here not even a row is left, unlike the step before, where the terminal stayed listed
        // without a date.
        banco.executa(QStringLiteral("DELETE FROM UC_BACKUP"));
        pagina.Abre();
        QCOMPARE(pagina.CDS_Backup()->rowCount(), 0);
        QVERIFY(data->text().isEmpty());
        // Abre puts the connection back as it found it: one it opened is closed again, one that
        // was already open stays open.
        QCOMPARE(dm.SQLCon_Local_Server.Connected(), conexaoAberta);
        dm.SQLCon_Local_Server.Close();
    }
};

// Supplies main with a QApplication, which the widgets need, and runs the private slots. The
// generated file is included below because the Q_OBJECT class is defined in this source and not in
// a header.
QTEST_MAIN(TstPaginasBackup)
#include "tst_PaginasBackup.moc"
