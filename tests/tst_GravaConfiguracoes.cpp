/*
 * Tests saving the settings page against a test database and an INI file, from the widgets to the
 * stored rows, the keys and the running backup engine. A typical test prepares a Suite, loads a
 * Pagina for one terminal name, changes its widgets, calls grava and compares messages, storage
 * and page state. Row 6 of PARAMETRO_SISTEMA names the update terminal and row 12 the terminal of
 * the incremental backup, so two pages with different names can play two machines. Rows and files
 * must be prepared before the page loads, unless the test is about a change made behind its back.
 */
#include "base/app/untConfiguracaoImplantacao.h"
#include "base/app/untErroNaoTratado.h"
#include "base/app/untLib_Funcoes.h"
#include "base/app/untLib_Rede.h"
#include "base/app/untRelogio.h"
#include "base/database/untDMLocal_Server.h"
#include "base/platform/untIniFile.h"
#include "engines/app/untNucleoDiduvu.h"
#include "engines/backup/untBackUp.h"
#include "engines/backup/untNBackupIncremental.h"
#include "shell/app/ufrmConfiguracoes.h"
#include "shell/app/untAbaBackup.h"
#include "shell/app/untAbaIndexar.h"
#include "shell/app/untRegrasConfiguracoes.h"
#include "shell/backup/untSelecaoPastaBackup.h"
#include "shell/controls/untRadioGroup.h"
#include "shell/controls/untTI_CheckBox.h"
#include "shell/controls/untTI_ComboSelecao.h"
#include "shell/controls/untTI_HoraEdit.h"
#include "shell/controls/untTI_TextEdit.h"
#include "tests/support/untAmbienteBackupTeste.h"
#include "tests/support/untGravadorMensagens.h"
#include "tests/support/untPaginaConfiguracoesTeste.h"

#include <QApplication>
#include <QDir>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <memory>

// The save of the settings page: what it refuses before it stores anything, what it stores
// where and in which order, the roles of the terminals, the incremental backup and the index
// rebuild tab.
namespace {
// Ends in a line break because the restart notice is appended straight to it when the incremental
// backup was switched on or off.
const QString kSucesso = QStringLiteral("Dados gravados com sucesso.\r\n");
const QString kReinicio = QStringLiteral("É necessário reiniciar o MIRAX DIDUVU.");

// One update held open on a row of PARAMETRO_SISTEMA by another attachment, as a second
// terminal's save in progress; rolled back when it ends.
class LinhaPresa {
public:
    // The update is left uncommitted, so the row stays locked and a save that tries to write it is
    // refused.
    LinhaPresa(const BancoTeste& p_Banco, int p_Id) : FAnexo(p_Banco.anexa()), FTransacao(*FAnexo) {
        FAnexo->executaDireto(FTransacao, QStringLiteral("UPDATE PARAMETRO_SISTEMA SET CAMPO_VAR "
                                                         "= 'OUTRO' WHERE ID_PARAMETRO = %1")
                                              .arg(p_Id));
    }
    // Gives the row back with its old value, so 'OUTRO' is not seen by the checks that follow.
    ~LinhaPresa() { FTransacao.rollback(); }

private:
    // Declared before the transaction, which is built on it. Members are destroyed in reverse
    // order, so the transaction also ends before its attachment goes.
    std::unique_ptr<fb::Anexo> FAnexo;
    fb::Transacao FTransacao;
};
} // namespace

class TstGravaConfiguracoes : public QObject {
    Q_OBJECT

private slots:
    // Runs before each test, and cleanup after each, so that a test does not start from the pages
    // or engine settings of the one before.
    void init() { ConfiguracoesTeste::inicia(); }
    void cleanup() { ConfiguracoesTeste::limpa(); }

    void validacaoDosHorarios_data() {
        QTest::addColumn<QString>("h1");
        QTest::addColumn<QString>("h2");
        QTest::addColumn<QString>("h3");
        QTest::addColumn<QString>("mensagem");
        QTest::addColumn<int>("campo");
        // Exactly 30 minutes is enough: the limit refuses what is below it. The campo column is
        // not compared in accepted rows.
        QTest::newRow("três a 30 minutos") << "08:00"
                                           << "08:30"
                                           << "09:00" << QString() << 0;
        QTest::newRow("só o primeiro") << "08:00"
                                       << "  :  "
                                       << "  :  " << QString() << 0;
        // Equal times give an interval of 0 minutes and are reported as too close, not as out of
        // order. The field named is the later one of the pair.
        QTest::newRow("iguais") << "08:00"
                                << "08:00"
                                << ""
                                << "O intervalo entre o backup 1 e o 2 é menor do que 30 minutos."
                                << 2;
        // The first pair is 30 minutes apart and passes; from 23:30 to 23:59 there are 29, so the
        // second pair is refused.
        QTest::newRow("29 minutos perto da meia-noite")
            << "23:00"
            << "23:30"
            << "23:59"
            << "O intervalo entre o backup 2 e o 3 é menor do que 30 minutos." << 3;
        // Both earlier times are missing, and the first gap is the one reported.
        QTest::newRow("terceiro sem segundo nem primeiro")
            << ""
            << ""
            << "10:00"
            << "Não foi informado o horário do Backup 1" << 1;
    }

    void validacaoDosHorarios() {
        QFETCH(QString, h1);
        QFETCH(QString, h2);
        QFETCH(QString, h3);
        QFETCH(QString, mensagem);
        QFETCH(int, campo);
        // An empty optional means the times are accepted. Otherwise it carries the warning and the
        // number of the hour field to correct.
        const std::optional<TRecusaHorarios> recusa = ValidaHorariosBackup(h1, h2, h3);
        QCOMPARE(recusa.has_value(), !mensagem.isEmpty());
        if (recusa) {
            QCOMPARE(recusa->Mensagem, mensagem);
            QCOMPARE(recusa->Campo, campo);
        }
    }

    void recusas_data() {
        QTest::addColumn<bool>("atualizador");
        QTest::addColumn<QString>("pastaIncremental");
        QTest::addColumn<bool>("fbsvcmgr");
        QTest::addColumn<QStringList>("horarios");
        QTest::addColumn<QString>("mensagem");
        QTest::addColumn<QString>("foco");
        // An empty list leaves the backup tab alone, which differs from three empty times: those
        // enable the schedule with nothing filled in.
        const QStringList semHorarios;
        QTest::newRow("indexação sem hora")
            << true << QString() << false << semHorarios << "Não foi informada a hora de indexação"
            << "cxTabSheetIndexar";
        // The folder here is an empty string, not a null one: the incremental backup is ticked
        // with no folder. A null QString, as in the row above, means that the test does not touch
        // it.
        QTest::newRow("incremental sem pasta")
            << false << "" << true << semHorarios
            << "Não foi informada a pasta de Backup Incremental." << QString();
        // The real message contains the folder of the Suite, which does not exist yet when the
        // rows are built. The test replaces this mark.
        QTest::newRow("incremental sem fbsvcmgr")
            << false << "/mnt/incremental" << false << semHorarios << "<fbsvcmgr>" << QString();
        // The backup tab's schedule refused, the other tabs as they are.
        const auto horarios = [](const char* p_Nome, const QStringList& p_Horarios,
                                 const char* p_Mensagem, int p_Backup) {
            // The focus is expected on the hour field of the backup given, the one the user has to
            // correct.
            QTest::newRow(p_Nome) << false << QString() << false << p_Horarios << p_Mensagem
                                  << QStringLiteral("TI_HoraEdit_Backup%1").arg(p_Backup);
        };
        horarios("backup 1 sem horário", {"", "", ""}, "Não foi informado o horário do Backup 1",
                 1);
        horarios("backup 3 sem o 2", {"08:00", "", "10:00"},
                 "Não foi informado o horário do Backup 2", 2);
        horarios("backup 2 antes do 1", {"10:00", "09:00", ""},
                 "O Backup 2 está programado para executar antes do Backup 1.", 2);
        horarios("backup 1 e 2 a 29 minutos", {"08:00", "08:29", ""},
                 "O intervalo entre o backup 1 e o 2 é menor do que 30 minutos.", 2);
        // 08:59 is one minute before 09:00. The order is checked before the distance, so the
        // message speaks of the order.
        horarios("backup 3 antes do 2", {"08:00", "09:00", "08:59"},
                 "O Backup 3 está programado para executar antes do Backup 2.", 3);
        horarios("backup 2 e 3 a 29 minutos", {"08:00", "09:00", "09:29"},
                 "O intervalo entre o backup 2 e o 3 é menor do que 30 minutos.", 3);
    }

    // Each refusal: its warning, the page stays, nothing written anywhere.
    void recusas() {
        QFETCH(bool, atualizador);
        QFETCH(QString, pastaIncremental);
        QFETCH(bool, fbsvcmgr);
        QFETCH(QStringList, horarios);
        QFETCH(QString, mensagem);
        QFETCH(QString, foco);
        Suite s;
        // The stored value is the opposite of the box ticked below, so a key written in spite of
        // the refusal would change the recorded state.
        TIniFile(s.ini()).WriteString(QStringLiteral("GERAL"), QStringLiteral("MODO_FTP_PASSIVO"),
                                      QStringLiteral("0"));
        if (atualizador)
            s.defineLinha(6, kTerminalA);
        if (fbsvcmgr)
            s.criaFbsvcmgr();
        Pagina pg(kTerminalA);
        pg.carrega();
        pg.p.show();
        pg.p.activateWindow();
        // A widget reports focus only in the active window, so the focus check at the end needs
        // the page shown and active first.
        QVERIFY(QTest::qWaitForWindowActive(&pg.p));
        if (atualizador) {
            // A weekly schedule chosen on the tab, its hour left empty.
            pg.c<TRadioGroup>(QStringLiteral("rdgrpFrequenciaIndexar"))->SetItemIndex(0);
            // The handler is called directly after the index is set, so that the tab reacts to the
            // weekly choice before the save.
            pg.indexar()->rdgrpFrequenciaIndexarClick();
        }
        // isNull and not isEmpty: an empty folder is a case of its own and must still tick the
        // incremental backup.
        if (!pastaIncremental.isNull())
            pg.incremental(pastaIncremental);
        // The times are tried with the backup enabled, since they are not checked for a terminal
        // that has it disabled.
        if (!horarios.isEmpty()) {
            pg.caixa("TI_CheckBox_HabilitarConfigBackup")->setChecked(true);
            for (int i = 0; i < 3; ++i)
                pg.horario(i + 1, horarios[i], false, QString());
        }
        // Two valid changes on another tab go along with the refused one. Neither may be stored,
        // because the checks cover the whole page before the first write.
        pg.caixa("ChkBxFTPModoPassivo")->setChecked(true);
        pg.caixa("ChkBxFazerAtualizacoes")->setChecked(true);
        // Taken after the widgets are changed and just before the save, so a difference can come
        // from the save alone.
        const Suite::Estado antes = s.estado();
        GravadorMensagens gravador;

        pg.grava();

        if (mensagem == QLatin1String("<fbsvcmgr>"))
            mensagem = MensagemFbsvcmgrAusente(QDir::toNativeSeparators(s.pasta()));
        // One warning and no more: the save stops at the first refusal and shows no success after
        // it.
        QCOMPARE(gravador.textos(), QStringList{mensagem});
        QCOMPARE(gravador.mensagens().front().tipo, MensagemExibida::Tipo::Dialogo);
        QCOMPARE(gravador.mensagens().front().numero, 0);
        QCOMPARE(gravador.mensagens().front().tipoMensagem, 48);
        QVERIFY(s.estado() == antes);
        // The page did not go back to "Inicial" and the update timer received no signal, so the
        // user can correct the field and save again.
        QCOMPARE(pg.retornos, 0);
        QVERIFY(pg.timers.isEmpty());
        // The indexing refusal is checked by the tab brought to the front, the schedule refusals
        // by the field with the focus. Rows with no foco check neither.
        if (foco == QLatin1String("cxTabSheetIndexar"))
            QCOMPARE(pg.abas()->currentWidget()->objectName(), foco);
        else if (!foco.isEmpty())
            QVERIFY(pg.c<QWidget>(foco)->hasFocus());
        // Without fbsvcmgr the incremental backup cannot run, so the refusal also unticks its box.
        // The row with an empty folder is left out of this check by the second condition.
        if (!fbsvcmgr && !pastaIncremental.isEmpty())
            QVERIFY(!pg.caixa("TI_CheckBox_BackupIncremental")->isChecked());
    }

    void servidorLinuxEWindows_data() {
        QTest::addColumn<int>("radio");
        QTest::addColumn<QString>("barra");
        QTest::addColumn<QString>("pastaLinux");
        QTest::addColumn<QString>("drive");
        QTest::addColumn<QString>("unidade");
        QTest::addColumn<QString>("barraGravada");
        QTest::addColumn<QString>("tipo");
        // The blanks around the folder must be gone in what is stored. The drive is filled in too,
        // to show that it is ignored for a Linux server.
        QTest::newRow("linux") << 1 << "/"
                               << "  /srv/mirax "
                               << "C:"
                               << "/srv/mirax"
                               << "/"
                               << "L";
        QTest::newRow("linux com barra invertida") << 1 << "\\"
                                                   << "/dados"
                                                   << "E:"
                                                   << "/dados"
                                                   << "\\"
                                                   << "L";
        // Drive C: is stored as an empty text, while E: in the next row is stored as it is.
        QTest::newRow("windows em C:") << 0 << "/"
                                       << ""
                                       << "C:"
                                       << ""
                                       << "\\"
                                       << "W";
        // The "/" in barra is not put on the page for a Windows server; what is stored must be the
        // backslash.
        QTest::newRow("windows em E:") << 0 << "/"
                                       << ""
                                       << "E:"
                                       << "E:"
                                       << "\\"
                                       << "W";
    }

    // The accepted save: UC_BACKUP, its INI copy and the local keys, then "Inicial".
    void servidorLinuxEWindows() {
        QFETCH(int, radio);
        QFETCH(QString, barra);
        QFETCH(QString, pastaLinux);
        QFETCH(QString, drive);
        QFETCH(QString, unidade);
        QFETCH(QString, barraGravada);
        QFETCH(QString, tipo);
        Suite s;
        Pagina pg(kTerminalA);
        pg.carrega();
        pg.c<TRadioGroup>(QStringLiteral("RdGrpTipoServidor"))->SetItemIndex(radio);
        // Called directly after the index is set, so the tab switches to the fields of the chosen
        // server type before they are filled.
        pg.c<TAbaBackup>(QStringLiteral("TbShtConfigBackup"))->RdGrpTipoServidorClick();
        if (radio == 1)
            pg.c<TTI_ComboSelecao>(QStringLiteral("TI_ComboSelecao_BarraLinux"))
                ->SetTexto(barra, 0);
        // The Linux folder and the drive are both filled whatever the type, so the stored value
        // shows which of them the save picked.
        pg.c<QLineEdit>(QStringLiteral("EdtPastaLinux"))->setText(pastaLinux);
        pg.c<TTI_ComboSelecao>(QStringLiteral("CmbBxUnidadeServidor"))->SetTexto(drive, 0);
        pg.caixa("TI_CheckBox_HabilitarConfigBackup")->setChecked(true);
        // The three slots cover an active backup, one with its time and folder but switched off,
        // and one left blank.
        pg.horario(1, QStringLiteral("07:15"), true, QStringLiteral("/backup/manhã"));
        pg.horario(2, QStringLiteral("19:45"), false, QStringLiteral("/backup/noite"));
        pg.horario(3, QStringLiteral("  :  "), false, QString());
        pg.c<TTI_TextEdit>(QStringLiteral("TI_TextEdit_EmailBackup"))
            ->setText(QStringLiteral(" backup@empresa.com.br "));
        GravadorMensagens gravador;

        pg.grava();

        // A single message, so the accepted save neither warns nor asks for a restart, as the
        // incremental backup was not changed.
        QCOMPARE(gravador.textos(), QStringList{kSucesso});
        const MensagemExibida& m = gravador.mensagens().front();
        QCOMPARE(m.numero, 15);
        QCOMPARE(m.tipoMensagem, 64);
        QCOMPARE(m.tempoEspera, 5000);
        QCOMPARE(s.backup(QStringLiteral("UNID_PASTA_LINUX")).toString(), unidade);
        QCOMPARE(s.backup(QStringLiteral("TIPO_SERVIDOR")).toString().trimmed(), tipo);
        QCOMPARE(s.backup(QStringLiteral("HORARIO_1")).toTime(), QTime(7, 15));
        // A slot that is switched off keeps its folder; just its flag becomes "N".
        QCOMPARE(s.backup(QStringLiteral("PASTA_BACKUP_2")).toString(), "/backup/noite");
        QCOMPARE(s.backup(QStringLiteral("ATIVO_2")).toString(), "N");
        // The blank hour field is stored as midnight, so the time alone does not tell an empty
        // slot from one set to 00:00.
        QCOMPARE(s.backup(QStringLiteral("HORARIO_3")).toTime(), QTime(0, 0));
        QCOMPARE(s.backup(QStringLiteral("EMAILBACKUP")).toString(), "backup@empresa.com.br");
        QCOMPARE(s.chave(QStringLiteral("GERAL"), QStringLiteral("BARRA_PASTA")), barraGravada);
        // Flags are kept in the INI as "-1" for on and "0" for off.
        QCOMPARE(s.chave(QStringLiteral("GERAL"), QStringLiteral("MODO_FTP_PASSIVO")), "-1");
        QCOMPARE(s.chave(QStringLiteral("GERAL"), QStringLiteral("INCREMENTAL")), "0");
        // The server location is stored in UC_BACKUP and copied to two sections of the INI, for
        // the full and for the incremental backup. All three must agree.
        QCOMPARE(s.chave(QStringLiteral("BACKUP"), QStringLiteral("UNID_PASTA_LINUX")), unidade);
        QCOMPARE(s.chave(QStringLiteral("BACKUP_INCREMENTAL"), QStringLiteral("UNID_PASTA")),
                 unidade);
        // The engine already running gets the new settings with the save, without a restart.
        QCOMPARE(TRegistroMotorBackup::Motor().BarraPasta, barraGravada);
        QCOMPARE(TRegistroMotorBackup::Motor().Configuracao.TIPO_SERVIDOR, tipo);
        QVERIFY(TRegistroMotorBackup::Motor().Configuracao.Habilitado);
        QCOMPARE(pg.retornos, 1);
        // The save closes its connection to the local server when it is done.
        QVERIFY(!TDMLocal_Server::Instancia()->SQLCon_Local_Server.Connected());
    }

    // Times are not checked for a terminal that makes no full backups; its slots are cleared.
    void backupDesabilitadoNaoValidaHorarios() {
        Suite s;
        Pagina pg(kTerminalA);
        pg.carrega();
        pg.caixa("TI_CheckBox_HabilitarConfigBackup")->setChecked(false);
        // The second time is before the first, which would be refused if the schedule were
        // enabled, so success here shows that the check was skipped.
        pg.horario(1, QStringLiteral("10:00"), true, QStringLiteral("/b/1"));
        pg.horario(2, QStringLiteral("09:00"), true, QStringLiteral("/b/2"));
        GravadorMensagens gravador;
        pg.grava();
        QCOMPARE(gravador.textos(), QStringList{kSucesso});
        QCOMPARE(s.backup(QStringLiteral("ATIVO_1")).toString(), "N");
        QCOMPARE(s.backup(QStringLiteral("HORARIO_1")).toTime(), QTime(0, 0));
        // The row is still there with its id: its slots were emptied, but it was not deleted.
        QCOMPARE(s.backup(QStringLiteral("ID_UCBACKUP")).toInt(), 1);
        QVERIFY(!pg.caixa("TI_CheckBox_HabilitarConfigBackup")->isChecked());
        // The page shows the cleared slots at once and not the values typed before the save.
        QCOMPARE(pg.c<TTI_HoraEdit>(QStringLiteral("TI_HoraEdit_Backup1"))->Text(), "  :  ");
        QVERIFY(pg.c<TDirEdit>(QStringLiteral("DirEdtPastaDestinoHoraUm"))->Text().isEmpty());
    }

    // Terminal A holds the role; B takes it over; A sees B's name the next time it opens.
    void papelDeAtualizadorPassaDeAParaB() {
        Suite s;
        Pagina a(kTerminalA);
        a.carrega();
        a.caixa("ChkBxFazerAtualizacoes")->setChecked(true);
        GravadorMensagens gravador;
        a.grava();
        QCOMPARE(s.linha(6).toString(), kTerminalA);
        QCOMPARE(s.chave(QStringLiteral("GERAL"), QStringLiteral("SERVIDOR_ATUALIZACOES")), "-1");

        // Loaded after A has saved, so it finds A's name in row 6.
        Pagina b(kTerminalB);
        b.carrega();
        QCOMPARE(b.c<QLineEdit>(QStringLiteral("EdtNomeServidorAtualizacoes"))->text(), kTerminalA);
        // The box stays available although another terminal holds the role, and ticking it is how
        // the role is taken over.
        QVERIFY(b.caixa("ChkBxFazerAtualizacoes")->isEnabled());
        b.caixa("ChkBxFazerAtualizacoes")->setChecked(true);
        b.grava();
        QCOMPARE(s.linha(6).toString(), kTerminalB);
        // One signal, switching the update timer on for the new holder.
        QCOMPARE(b.timers, QList<bool>{true});

        // Forgets the signal of A's own save, so that the check below sees only what opening the
        // page does.
        a.timers.clear();
        // Opening reads the role again. A was not told of the change, so until now it still showed
        // itself as the holder.
        a.p.Abre();
        QCOMPARE(a.c<QLineEdit>(QStringLiteral("EdtNomeServidorAtualizacoes"))->text(), kTerminalB);
        QVERIFY(!a.caixa("ChkBxFazerAtualizacoes")->isChecked());
        QVERIFY(a.caixa("ChkBxFazerAtualizacoes")->isEnabled());
        // The indexing tab belongs to the update terminal, so losing the role hides it, and the
        // page opens on the general settings.
        QVERIFY(!a.abaVisivel("cxTabSheetIndexar"));
        QCOMPARE(a.abas()->currentWidget()->objectName(), "TbShtConfigGerais");
        QVERIFY(a.timers.isEmpty());
        // Two saves, two successes: taking the role from another terminal asks for no
        // confirmation.
        QCOMPARE(gravador.textos(), (QStringList{kSucesso, kSucesso}));
    }

    void timerUpdateDepoisDaGravacao_data() {
        QTest::addColumn<QString>("linha6");
        QTest::addColumn<bool>("tornaAtualizador");
        QTest::addColumn<bool>("ligaIncremental");
        QTest::addColumn<bool>("linha12Presa");
        QTest::addColumn<bool>("ligado");
        // The last column is the state the update timer must have after the save: on exactly when
        // row 6 ends up naming this terminal.
        QTest::newRow("terminal de atualizações, nada muda")
            << kTerminalA << false << false << false << true;
        QTest::newRow("outro terminal liga o incremental")
            << kTerminalB << false << true << false << false;
        QTest::newRow("torna-se o terminal") << kTerminalB << true << false << false << true;
        // The save fails on row 12, but the terminal already held the update role and keeps it, so
        // its timer must be on.
        QTest::newRow("terminal de atualizações, gravação recusada")
            << kTerminalA << false << true << true << true;
        // The new role is undone together with the refused statement, so the timer must be off
        // even though the box was ticked.
        QTest::newRow("torna-se o terminal, gravação recusada")
            << kTerminalB << true << true << true << false;
    }

    // The update timer follows the role, whatever statements the save ran.
    void timerUpdateDepoisDaGravacao() {
        QFETCH(QString, linha6);
        QFETCH(bool, tornaAtualizador);
        QFETCH(bool, ligaIncremental);
        QFETCH(bool, linha12Presa);
        QFETCH(bool, ligado);
        Suite s;
        // Without it, switching the incremental backup on would be refused by the checks, and the
        // save would not get as far as the locked row.
        s.criaFbsvcmgr();
        s.defineLinha(6, linha6);
        // No indexing is scheduled, so the indexing tab gives the save no reason for a refusal.
        TIniFile(s.ini()).WriteString(QStringLiteral("INDEXAR"), QStringLiteral("FREQUENCIA"),
                                      QStringLiteral("N"));
        Pagina pg(kTerminalA);
        pg.carrega();
        if (tornaAtualizador)
            pg.caixa("ChkBxFazerAtualizacoes")->setChecked(true);
        if (ligaIncremental)
            pg.incremental(QStringLiteral("/mnt/incremental"));
        // Taken after the page has loaded and held until the end of the test, so it covers the
        // whole save.
        std::unique_ptr<LinhaPresa> presa;
        if (linha12Presa)
            presa = std::make_unique<LinhaPresa>(s.banco(), 12);
        GravadorMensagens gravador;
        pg.grava();
        // Exactly one signal per save, also when the save fails.
        QCOMPARE(pg.timers, QList<bool>{ligado});
        QCOMPARE(gravador.doTipo(MensagemExibida::Tipo::ErroPadrao).size(),
                 std::size_t(linha12Presa ? 1 : 0));
    }

    void incrementalLigaEDesliga() {
        Suite s;
        s.criaFbsvcmgr();
        Pagina pg(kTerminalA);
        pg.carrega();
        QVERIFY(!pg.caixa("TI_CheckBox_BackupIncremental")->isChecked());
        QVERIFY(!pg.c<QWidget>(QStringLiteral("GrpBxBkpIncremental"))->isEnabled());
        // Ticks the box and gives the folder and the interval, which is passed as text in the form
        // the INI stores.
        pg.incremental(QStringLiteral("/mnt/incremental"), QStringLiteral("7200000"));
        QVERIFY(pg.c<QWidget>(QStringLiteral("GrpBxBkpIncremental"))->isEnabled());
        GravadorMensagens gravador;
        pg.grava();
        // Switching on asks for a restart, which is why the notice follows the success in the same
        // message.
        QCOMPARE(gravador.textos(), QStringList{kSucesso + kReinicio});
        QCOMPARE(s.linha(12).toString(), kTerminalA);
        QCOMPARE(s.chave(QStringLiteral("GERAL"), QStringLiteral("INCREMENTAL")), "-1");
        const QString secao = QStringLiteral("BACKUP_INCREMENTAL");
        QCOMPARE(s.chave(secao, QStringLiteral("INCREMENTAL_COMPUTADOR")), kTerminalA);
        QCOMPARE(s.chave(secao, QStringLiteral("DESTINO_BACKUP")), "/mnt/incremental");
        QCOMPARE(s.chave(secao, QStringLiteral("INTERVALO")), "7200000");
        QCOMPARE(pg.c<QLineEdit>(QStringLiteral("EdtNomeTerminalBkpIncremental"))->text(),
                 kTerminalA);
        // Once designated, the terminal no longer shows the interval choice.
        QVERIFY(!pg.c<QWidget>(QStringLiteral("TI_ComboSelecao_TempoBkpIncremental"))
                     ->isVisibleTo(&pg.p));
        // Switched on, it runs from the next start.
        QVERIFY(!pg.nucleo.Incremental());

        // After a restart the terminal finds itself designated, with its settings.
        Pagina depois(kTerminalA);
        // Loading also starts the backup engine when row 12 names this terminal, unlike the first
        // page, which was loaded before the role was stored.
        depois.carrega();
        QVERIFY(depois.caixa("TI_CheckBox_BackupIncremental")->isChecked());
        QCOMPARE(depois.c<QLineEdit>(QStringLiteral("EdtNomeTerminalBkpIncremental"))->text(),
                 kTerminalA);
        QCOMPARE(depois.c<TDirEdit>(QStringLiteral("DirEdtPastaDestinoBkpIncremental"))->Text(),
                 "/mnt/incremental");
        // The interval comes back from the INI as the code of the chosen entry, not as its visible
        // text.
        QCOMPARE(depois.c<TTI_ComboSelecao>(QStringLiteral("TI_ComboSelecao_TempoBkpIncremental"))
                     ->GetSigla(),
                 "7200000");
        // Its engine runs from the start-up, and stops as soon as the switch-off is saved.
        QVERIFY(depois.nucleo.Incremental());
        QVERIFY(depois.nucleo.Incremental()->TmrBackupIncremental().isActive());

        depois.caixa("TI_CheckBox_BackupIncremental")->setChecked(false);
        // Drops the messages of the first save, so the comparison below sees the second one alone.
        gravador.limpa();
        depois.grava();
        // Switching off takes effect at once, although the restart notice is still shown.
        QVERIFY(!depois.nucleo.Incremental()->TmrBackupIncremental().isActive());
        QCOMPARE(gravador.textos(), QStringList{kSucesso + kReinicio});
        // The role is released as NULL, not as an empty name.
        QVERIFY(s.linha(12).isNull());
        QCOMPARE(s.chave(QStringLiteral("GERAL"), QStringLiteral("INCREMENTAL")), "0");
        // The key stays in the INI with an empty value, so the name of the former holder does not
        // remain there.
        QCOMPARE(s.chave(secao, QStringLiteral("INCREMENTAL_COMPUTADOR")), "");
        QVERIFY(
            depois.c<QLineEdit>(QStringLiteral("EdtNomeTerminalBkpIncremental"))->text().isEmpty());
        QVERIFY(depois.c<TDirEdit>(QStringLiteral("DirEdtPastaDestinoBkpIncremental"))
                    ->Text()
                    .isEmpty());

        // Saving it off again changes nothing more and needs no restart.
        gravador.limpa();
        // The box was off before and is off now. The restart notice depends on a change and not on
        // the state, so it is missing this time.
        depois.grava();
        QCOMPARE(gravador.textos(), QStringList{kSucesso});
    }

    // Another terminal named in row 12 is not this one, whatever this terminal's INI remembers.
    void outroTerminalNaLinha12NaoFazIncremental() {
        Suite s;
        s.criaFbsvcmgr();
        s.defineLinha(12, kTerminalB);
        TIniFile ini(s.ini());
        // The INI claims the role for A while row 12 gives it to B. The database decides, so A
        // must load with the box unticked.
        ini.WriteString(QStringLiteral("BACKUP_INCREMENTAL"),
                        QStringLiteral("INCREMENTAL_COMPUTADOR"), kTerminalA);
        ini.WriteString(QStringLiteral("BACKUP_INCREMENTAL"), QStringLiteral("DESTINO_BACKUP"),
                        QStringLiteral("/mnt/incremental"));
        Pagina pg(kTerminalA);
        pg.carrega();
        QVERIFY(!pg.caixa("TI_CheckBox_BackupIncremental")->isChecked());
        QVERIFY(pg.c<QLineEdit>(QStringLiteral("EdtNomeTerminalBkpIncremental"))->text().isEmpty());
    }

    // The engine of a terminal that lost the role stops at its next run; the page follows it,
    // and a later save leaves row 12 to the terminal that holds it, also when the box was
    // unticked and not saved before that run.
    void incrementalPerdidoParaOutroTerminal_data() {
        QTest::addColumn<bool>("desmarcada");
        // In the second row the user has unticked the box without saving. That save would normally
        // clear row 12, which by then belongs to the other terminal.
        QTest::newRow("caixa marcada") << false;
        QTest::newRow("caixa desmarcada sem gravar") << true;
    }

    void incrementalPerdidoParaOutroTerminal() {
        QFETCH(bool, desmarcada);
        Suite s;
        s.criaFbsvcmgr();
        // The real name of this machine goes to both row 12 and the page, in place of the fixed
        // test name, because the engine itself runs here.
        const QString eu = RetornaNomeComputadorComMacAddress();
        s.defineLinha(12, eu);
        TIniFile(s.ini()).WriteString(QStringLiteral("BACKUP_INCREMENTAL"),
                                      QStringLiteral("DESTINO_BACKUP"), s.ambiente.novoDestino());
        Pagina pg(eu);
        pg.carrega();
        QVERIFY(pg.caixa("TI_CheckBox_BackupIncremental")->isChecked());
        if (desmarcada)
            pg.caixa("TI_CheckBox_BackupIncremental")->setChecked(false);
        // The role changes hands after the page and its engine have loaded, and nothing tells them
        // until the next run.
        s.defineLinha(12, kTerminalB);
        // A fixed hour of the current day, so the run does not depend on when the test is started.
        Relogio::define(QDateTime(QDate::currentDate(), QTime(10, 0)));
        // Restores the clock on each way out, including the early return of a failed check.
        const auto relogio = qScopeGuard([] { Relogio::define(QDateTime()); });
        GravadorMensagens gravador;
        TNBackUpIncremental& motor = *pg.nucleo.Incremental();
        // Calls the timer's handler directly instead of waiting for the interval. The run may go
        // on after the call returns, so the test waits for it to end.
        motor.TmrBackupIncrementalTimer();
        QTRY_VERIFY(!motor.EmExecucao());
        // The engine found the other name in row 12 and stopped, and the page followed by
        // unticking its box.
        QVERIFY(!pg.caixa("TI_CheckBox_BackupIncremental")->isChecked());
        if (!desmarcada)
            QVERIFY(
                pg.c<QLineEdit>(QStringLiteral("EdtNomeTerminalBkpIncremental"))->text().isEmpty());
        pg.grava();
        // The save must not mistake the unticked box for a switch-off by this terminal: that would
        // write NULL over B's name.
        QCOMPARE(s.linha(12).toString(), kTerminalB);
    }

    void gravacaoRecusadaNaoMudaNada_data() {
        QTest::addColumn<int>("linha");
        QTest::addColumn<bool>("ausente");
        // A held row makes the statement fail with a lock conflict, and a missing one lets it run
        // without touching a row. Both must count as a refusal.
        QTest::newRow("linha 6 presa") << 6 << false;
        QTest::newRow("linha 12 presa") << 12 << false;
        QTest::newRow("linha 12 ausente") << 12 << true;
    }

    // A statement refused in the middle: both roles as they were, the INI untouched, no
    // success, and the window back on "Inicial".
    void gravacaoRecusadaNaoMudaNada() {
        QFETCH(int, linha);
        QFETCH(bool, ausente);
        Suite s;
        s.criaFbsvcmgr();
        TIniFile(s.ini()).WriteString(QStringLiteral("GERAL"), QStringLiteral("MODO_FTP_PASSIVO"),
                                      QStringLiteral("0"));
        // Deleted before the page loads, so the save is the step that has to notice the missing
        // row.
        if (ausente)
            s.banco().executa(
                QStringLiteral("DELETE FROM PARAMETRO_SISTEMA WHERE ID_PARAMETRO = %1").arg(linha));
        Pagina pg(kTerminalA);
        pg.carrega();
        // Something is changed in each part the save writes: both roles, a local key and the
        // backup schedule. The comparison of states then covers them all.
        pg.caixa("ChkBxFazerAtualizacoes")->setChecked(true);
        pg.caixa("ChkBxFTPModoPassivo")->setChecked(true);
        pg.incremental(QStringLiteral("/mnt/incremental"));
        pg.caixa("TI_CheckBox_HabilitarConfigBackup")->setChecked(true);
        pg.horario(1, QStringLiteral("06:00"), true, QStringLiteral("/backup/novo"));
        const Suite::Estado antes = s.estado();
        // A copy, since the engine's own object is what a wrong save would change.
        const TConfigBackup configAntes = TRegistroMotorBackup::Motor().Configuracao;
        GravadorMensagens gravador;
        {
            // The lock lasts for the save alone. It is rolled back at the end of this block,
            // before the states are compared.
            std::unique_ptr<LinhaPresa> presa;
            if (!ausente)
                presa = std::make_unique<LinhaPresa>(s.banco(), linha);
            pg.grava();
        }
        QVERIFY(s.estado() == antes);
        QCOMPARE(gravador.mensagens().size(), std::size_t(1));
        QCOMPARE(gravador.mensagens().front().tipo, MensagemExibida::Tipo::ErroPadrao);
        // Unlike a refusal by the checks, which keeps the page open, a database error sends the
        // user back to "Inicial".
        QCOMPARE(pg.retornos, 1);
        // The engine still works with the old folder, not with "/backup/novo", since its settings
        // may not run ahead of what is stored.
        QCOMPARE(TRegistroMotorBackup::Motor().Configuracao.Slot(1).PASTA_BACKUP,
                 configAntes.Slot(1).PASTA_BACKUP);
        // The connection is closed on the failure path too.
        QVERIFY(!TDMLocal_Server::Instancia()->SQLCon_Local_Server.Connected());
    }

    // UC_BACKUP refuses the row (a folder longer than its column): no success, the engine
    // keeps what is stored.
    void ucBackupRecusadoSemSucesso() {
        Suite s;
        Pagina pg(kTerminalA);
        pg.carrega();
        const QString antes = TRegistroMotorBackup::Motor().Configuracao.Slot(1).PASTA_BACKUP;
        // A digest of the whole table, so a partly written row would show as well as a changed
        // folder.
        const QByteArray backupAntes = RestauracaoTeste::resumoTabela(
            s.banco().textoConexao(), QStringLiteral("SELECT * FROM UC_BACKUP"));
        const QString copiaAntes =
            s.chave(QStringLiteral("BACKUP"), QStringLiteral("PASTA_BACKUP_1"));
        pg.caixa("TI_CheckBox_HabilitarConfigBackup")->setChecked(true);
        // "/backup/" has 8 characters, and with 60 more the path has 68. The checks look at the
        // times and let it through, so the refusal comes from the database.
        pg.horario(1, QStringLiteral("06:00"), true,
                   QStringLiteral("/backup/") + QString(60, u'x'));
        GravadorMensagens gravador;
        pg.grava();
        QCOMPARE(gravador.mensagens().size(), std::size_t(1));
        QCOMPARE(gravador.mensagens().front().tipo, MensagemExibida::Tipo::ErroPadrao);
        // The message names the table, which tells this failure apart from one in the roles.
        QVERIFY(gravador.mensagens().front().texto.contains(QLatin1String("UC_BACKUP")));
        QCOMPARE(RestauracaoTeste::resumoTabela(s.banco().textoConexao(),
                                                QStringLiteral("SELECT * FROM UC_BACKUP")),
                 backupAntes);
        // The INI copy follows the table: if the row was not stored, its copy must stay old too.
        QCOMPARE(s.chave(QStringLiteral("BACKUP"), QStringLiteral("PASTA_BACKUP_1")), copiaAntes);
        QCOMPARE(TRegistroMotorBackup::Motor().Configuracao.Slot(1).PASTA_BACKUP, antes);
        QCOMPARE(pg.retornos, 1);
    }

    // ---- Indexar ---------------------------------------------------------------------------

    void carregaTelaIndexar_data() {
        QTest::addColumn<QStringList>("ini");
        QTest::addColumn<int>("frequencia");
        QTest::addColumn<QString>("dia");
        QTest::addColumn<QString>("hora");
        QTest::addColumn<bool>("desligar");
        QTest::newRow("sem seção") << QStringList{} << 2 << ""
                                   << "  :  " << false;
        QTest::newRow("semanal") << QStringList{"FREQUENCIA=S", "SEM_DIA=QUI", "HORA=22:00"} << 0
                                 << "Quinta"
                                 << "22:00" << false;
        // A weekly schedule with no hour is loaded as no schedule at all, so frequency 0 is not
        // expected here but 2.
        QTest::newRow("semanal sem hora")
            << QStringList{"FREQUENCIA=S", "MES_DIA=0", "SEM_DIA=", "HORA=", "DESLIGAR=0"} << 2
            << ""
            << "  :  " << false;
        // The list offers days 1 to 28, which exist in all months. A stored 30 is not among them,
        // and the first day is shown.
        QTest::newRow("mensal dia 30")
            << QStringList{"FREQUENCIA=M", "MES_DIA=30", "HORA=03:00"} << 1 << "1"
            << "03:00" << false;
        // The flag is also read from the word "True", besides the digits.
        QTest::newRow("desligar True")
            << QStringList{"FREQUENCIA=S", "SEM_DIA=SEX", "HORA=23:00", "DESLIGAR=True"} << 0
            << "Sexta"
            << "23:00" << true;
        // With no indexing chosen, the stored hour and the shutdown flag are ignored and the
        // fields stay empty.
        QTest::newRow("nenhuma") << QStringList{"FREQUENCIA=N", "HORA=03:00", "DESLIGAR=1"} << 2
                                 << ""
                                 << "  :  " << false;
    }

    void carregaTelaIndexar() {
        QFETCH(QStringList, ini);
        QFETCH(int, frequencia);
        QFETCH(QString, dia);
        QFETCH(QString, hora);
        QFETCH(bool, desligar);
        QTemporaryDir pasta;
        // The page takes its INI from the application folder. No Suite is needed, as this test
        // uses no database.
        DefinePastaAplicacao(pasta.path());
        TIniFile arquivo(pasta.filePath(QStringLiteral("MIRAX_DIDUVU.INI")));
        // Each entry is split at its first "=". One with nothing after it, such as "SEM_DIA=",
        // writes an empty value, which is not the same as leaving the key out.
        for (const QString& linha : ini)
            arquivo.WriteString(QStringLiteral("INDEXAR"), linha.section(u'=', 0, 0),
                                linha.section(u'=', 1));
        Pagina pg(kTerminalA);
        // Fills the indexing tab by itself, without the load of the other tabs.
        pg.p.IniciaIndexar();
        QCOMPARE(pg.c<TRadioGroup>(QStringLiteral("rdgrpFrequenciaIndexar"))->ItemIndex(),
                 frequencia);
        auto* combo = pg.c<TTI_ComboSelecao>(QStringLiteral("TI_ComboSelecao_DiaIndexar"));
        QCOMPARE(combo->currentText(), dia);
        // Six weekdays for a weekly schedule, 28 days for a monthly one, and an empty list when
        // there is none.
        QCOMPARE(combo->count(), frequencia == 0 ? 6 : frequencia == 1 ? 28 : 0);
        QCOMPARE(pg.c<TTI_HoraEdit>(QStringLiteral("TI_HoraEdit_HoraIndexar"))->Text(), hora);
        QCOMPARE(combo->isEnabled(), frequencia != 2);
        QCOMPARE(pg.caixa("TI_CheckBox_DesligarIndexar")->isChecked(), desligar);
    }

    void indexarSemSecao_data() {
        QTest::addColumn<bool>("atualizador");
        QTest::newRow("terminal de atualizações") << true;
        QTest::newRow("outro terminal") << false;
    }

    // A terminal that never saved its settings holds no schedule: the untouched tab, shown on
    // the update terminal or hidden on another, lets the first save through and stores none.
    void indexarSemSecao() {
        QFETCH(bool, atualizador);
        Suite s;
        if (atualizador)
            s.defineLinha(6, kTerminalA);
        // Makes sure that the terminal really starts without an INI, as the Suite could have
        // created one.
        QVERIFY(!QFile::exists(s.ini()));
        Pagina pg(kTerminalA);
        pg.carrega();
        QCOMPARE(pg.abaVisivel("cxTabSheetIndexar"), atualizador);
        GravadorMensagens gravador;
        pg.grava();
        QCOMPARE(gravador.textos(), QStringList{kSucesso});
        QCOMPARE(pg.retornos, 1);
        QStringList gravado;
        // Read in a fixed order, so the expected list reads as frequency, day of the month,
        // weekday, hour and shutdown.
        for (const char* chave : {"FREQUENCIA", "MES_DIA", "SEM_DIA", "HORA", "DESLIGAR"})
            gravado << s.chave(QStringLiteral("INDEXAR"), QString::fromLatin1(chave));
        // This is how "no schedule" is stored: the day of the month is 1 and not empty, while
        // weekday and hour are.
        QCOMPARE(gravado, (QStringList{"N", "1", "", "", "0"}));
    }

    void gravaIndexar_data() {
        QTest::addColumn<int>("frequencia");
        QTest::addColumn<QString>("dia");
        QTest::addColumn<QStringList>("esperado");
        // The unused kind of day is neutralised: a weekly schedule stores 0 as the day of the
        // month, a monthly one an empty weekday.
        QTest::newRow("semanal") << 0 << "QUI" << QStringList{"S", "0", "QUI", "22:00", "1"};
        QTest::newRow("mensal") << 1 << "15" << QStringList{"M", "15", "", "22:00", "1"};
        // The hour and the shutdown flag are set on the page in this row too, and must still be
        // stored as empty and off.
        QTest::newRow("nenhuma") << 2 << "" << QStringList{"N", "1", "", "", "0"};
    }

    void gravaIndexar() {
        QFETCH(int, frequencia);
        QFETCH(QString, dia);
        QFETCH(QStringList, esperado);
        Suite s;
        // Makes this the update terminal, whose page shows the indexing tab.
        s.defineLinha(6, kTerminalA);
        Pagina pg(kTerminalA);
        pg.carrega();
        pg.c<TTI_HoraEdit>(QStringLiteral("TI_HoraEdit_HoraIndexar"))
            ->SetText(QStringLiteral("22:00"));
        pg.caixa("TI_CheckBox_DesligarIndexar")->setChecked(true);
        pg.c<TRadioGroup>(QStringLiteral("rdgrpFrequenciaIndexar"))->SetItemIndex(frequencia);
        pg.indexar()->rdgrpFrequenciaIndexarClick();
        // The day comes last because the list of days depends on the frequency, and the click
        // handler above is what adjusts it.
        pg.c<TTI_ComboSelecao>(QStringLiteral("TI_ComboSelecao_DiaIndexar"))->SetTexto(dia, -1);
        GravadorMensagens gravador;
        pg.grava();
        QCOMPARE(gravador.textos(), QStringList{kSucesso});
        QStringList gravado;
        for (const char* chave : {"FREQUENCIA", "MES_DIA", "SEM_DIA", "HORA", "DESLIGAR"})
            gravado << s.chave(QStringLiteral("INDEXAR"), QString::fromLatin1(chave));
        QCOMPARE(gravado, esperado);
    }

    void indexarAgora_data() {
        QTest::addColumn<int>("resposta");
        QTest::addColumn<QStringList>("textos");
        const QString pergunta = QStringLiteral(
            "Este procedimento pode deixar o uso do sistema\r\nmais lento durante sua execução. "
            "Continuar assim mesmo?");
        // The number is the answer given to the question: 7 declines and 6 accepts, as the row
        // names say. After a "no", nothing follows the question.
        QTest::newRow("não") << 7 << QStringList{pergunta};
        QTest::newRow("sim") << 6
                             << QStringList{pergunta,
                                            QStringLiteral("Indexação concluída com sucesso!")};
    }

    void indexarAgora() {
        QFETCH(int, resposta);
        QFETCH(QStringList, textos);
        Suite s;
        Pagina pg(kTerminalA);
        auto* botao = pg.c<QPushButton>(QStringLiteral("BtnIndexarAgora"));
        GravadorMensagens gravador;
        // The answer has to be waiting before the click, because the question is asked while the
        // click is being handled.
        gravador.enfileira(resposta);
        QTest::mouseClick(botao, Qt::LeftButton);
        QCOMPARE(gravador.textos(), textos);
        QCOMPARE(gravador.mensagens().front().tipoMensagem, 36);
        // Both buttons are usable again after either answer, so the user can repeat the rebuild or
        // save.
        QVERIFY(botao->isEnabled());
        QVERIFY(pg.c<QPushButton>(QStringLiteral("BtBtnGravarConfiguracoes"))->isEnabled());
    }

    // A rebuild the database refuses (a unique index switched off while duplicates came in):
    // the runner's text, then the general error display, the cursor and the buttons back.
    void indexarAgoraQueFalha() {
        Suite s;
        s.banco().executa(QStringLiteral("CREATE UNIQUE INDEX IX_CONFIGURACAO_UNICO ON "
                                         "CONFIGURACAO (PARAMETRO)"));
        // An inactive unique index does not check new rows, so the duplicates below can be stored.
        // Rebuilding makes it active again, and that is where the database refuses.
        s.banco().executa(QStringLiteral("ALTER INDEX IX_CONFIGURACAO_UNICO INACTIVE"));
        // The two rows differ in MAQUINA but share the value 'P' in PARAMETRO, the one column the
        // index covers.
        for (const char* maquina : {"1", "2"})
            s.banco().executa(QStringLiteral("INSERT INTO CONFIGURACAO (MAQUINA, IDENTIFICADOR, "
                                             "PARAMETRO) VALUES ('%1', 'I', 'P')")
                                  .arg(QLatin1String(maquina)));
        Pagina pg(kTerminalA);
        auto* botao = pg.c<QPushButton>(QStringLiteral("BtnIndexarAgora"));
        GravadorMensagens gravador;
        // Accepts the question, so the rebuild really starts.
        gravador.enfileira(6);
        // As the application delivers the click.
        EntregaMostrandoErro([&] {
            // The handler is called inside the wrapper instead of through a mouse click, so its
            // exception reaches the general error display rather than leaving through Qt's event
            // delivery, which does not support that.
            pg.indexar()->BtnIndexarAgoraClick();
            return true;
        });
        const std::vector<MensagemExibida> mensagens = gravador.mensagens();
        // In order: the question, the text of the script runner and the general error. The success
        // message must not be among them.
        QCOMPARE(mensagens.size(), std::size_t(3));
        QCOMPARE(mensagens[1].tipoMensagem, 64);
        QVERIFY2(mensagens[1].texto.startsWith(QLatin1String("Erro ao executar Script")),
                 qPrintable(mensagens[1].texto));
        QCOMPARE(mensagens[2].tipo, MensagemExibida::Tipo::ErroPadrao);
        // A wait cursor left behind would cover the whole application, so it has to be removed on
        // the error path as well.
        QVERIFY(!QApplication::overrideCursor());
        QVERIFY(botao->isEnabled());
        QVERIFY(pg.c<QPushButton>(QStringLiteral("BtBtnGravarConfiguracoes"))->isEnabled());
    }
};

// The page is made of widgets, so a full QApplication is needed here.
QTEST_MAIN(TstGravaConfiguracoes)
#include "tst_GravaConfiguracoes.moc"
