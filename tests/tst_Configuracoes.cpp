/*
 * Exercises the settings page and the helpers behind it: the INI values, the autostart entry, the
 * update terminal, the backup settings read from the database and the wait for the Firebird
 * process. A test prepares the state first, in a program folder, an XDG folder or a Suite
 * database, then builds a Pagina, triggers one load or click and compares widgets, signals, files
 * and messages. Program folder, environment variable and message seams are shared by the whole
 * process, so they are set before the page acts. Dialogs are replaced by recorders, so no test
 * waits for a person.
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
#include "shell/app/untIniDiduvu.h"
#include "shell/app/untRegrasConfiguracoes.h"
#include "shell/backup/untSelecaoPastaBackup.h"
#include "shell/controls/untRadioGroup.h"
#include "shell/controls/untTI_CheckBox.h"
#include "shell/controls/untTI_ComboSelecao.h"
#include "shell/controls/untTI_HoraEdit.h"
#include "shell/controls/untTI_TextEdit.h"
#include "shell/platform/untInicioAutomatico.h"
#include "tests/support/untAmbienteBackupTeste.h"
#include "tests/support/untGravadorMensagens.h"
#include "tests/support/untMontagemTmpfs.h"
#include "tests/support/untPaginaConfiguracoesTeste.h"

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QLineEdit>
#include <QProcess>
#include <QPushButton>
#include <QScopeGuard>
#include <QStandardPaths>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <csignal>
#include <memory>

namespace {
const QString kCredenciais =
    QStringLiteral("Suas credenciais do Windows não permitem configurar esta opção.\r\nVerifique "
                   "se seu usuário do Windows é um Administrador\r\nou ainda, verifique o nível "
                   "do Controle de Contas do Usuário.");
// The texts are compared whole, so the line breaks count: a lone \r here, \r\n in the credentials
// message. The two server messages differ only in their ending, which is how the test tells the
// notice from the giving up.
const QString kAvisoServidor = QStringLiteral(
    "O MIRAX DIDUVU não pode ser executado\rporque o FIREBIRD SERVER não está ativo.");
const QString kDesistenciaServidor =
    QStringLiteral("O MIRAX DIDUVU não pode ser executado\rporque o FIREBIRD SERVER não está "
                   "ativo neste computador.");

// A copy of a small program under a name of its own, for a server process that comes and goes.
class ProcessoFalso {
public:
    // The pid in the name keeps two runs of the tests on one machine apart. The prefix has 8
    // characters and a Linux pid at most 7 digits, so the name fits the 15 that the kernel keeps
    // for a process.
    ProcessoFalso() : FNome(QStringLiteral("fbfalso_%1").arg(QCoreApplication::applicationPid())) {
        // A copy is needed because the process is named after the file it was started from;
        // QFile::copy carries the permissions over, so the copy can still be executed.
        QFile::copy(QStringLiteral("/bin/sleep"), FPasta.filePath(FNome));
    }
    ~ProcessoFalso() {
        // A detached process outlives the test unless it is killed. The test for a positive pid
        // matters: kill with 0 would hit the test's own process group, and with -1 every process
        // it may signal.
        if (FPid > 0)
            ::kill(static_cast<pid_t>(FPid), SIGKILL);
    }
    const QString& nome() const { return FNome; }
    void inicia() {
        // The 60 seconds limit how long the process can stay behind if the destructor never runs.
        // Only the pid of the last start is kept, so inicia is meant to be called once per object.
        QProcess::startDetached(FPasta.filePath(FNome), {QStringLiteral("60")}, {}, &FPid);
    }

private:
    QTemporaryDir FPasta;
    QString FNome;
    qint64 FPid = 0;
};

// XDG_CONFIG_HOME pointing into a folder of the test's own.
class ConfiguracaoXdg {
public:
    // The old value is read before define overwrites it. The "config" folder is only named here,
    // not created, which lets a test put a plain file in its place.
    ConfiguracaoXdg() : FAnterior(qgetenv("XDG_CONFIG_HOME")) { define(FPasta.filePath("config")); }
    ~ConfiguracaoXdg() {
        // A null value means that the variable did not exist, so it is removed again; setting it
        // to an empty text would leave a different environment for the tests that follow.
        if (FAnterior.isNull())
            qunsetenv("XDG_CONFIG_HOME");
        else
            qputenv("XDG_CONFIG_HOME", FAnterior);
    }
    void define(const QString& p_Pasta) { qputenv("XDG_CONFIG_HOME", p_Pasta.toLocal8Bit()); }
    QString caminho(const QString& p_Nome) const { return FPasta.filePath(p_Nome); }

private:
    QTemporaryDir FPasta;
    QByteArray FAnterior;
};

// The state of the configuration folder when the box is clicked: usable, blocked by a file with
// its name, or on a mount that refuses writes.
enum class Pasta { Gravavel, ArquivoNoLugar, SomenteLeitura };
} // namespace

// Lets the enum travel through QTest's columns and QFETCH. The macro has to stand outside any
// namespace, hence its place after the anonymous one closes.
Q_DECLARE_METATYPE(Pasta)

class TstConfiguracoes : public QObject {
    Q_OBJECT

private slots:
    // QTest calls init and cleanup around each data row as well, so no row inherits the state of
    // the one before.
    void init() { ConfiguracoesTeste::inicia(); }
    void cleanup() { ConfiguracoesTeste::limpa(); }

    // ---- Local settings --------------------------------------------------------------------

    void booleanosDoIni_data() {
        // Any integer but 0 is true, words are read without regard to case, and an empty text
        // gives the default. "Sim" runs with a default of false, so that row shows only that an
        // unknown word does not count as true.
        QTest::addColumn<QString>("texto");
        QTest::addColumn<bool>("padrao");
        QTest::addColumn<bool>("esperado");
        QTest::newRow("-1") << "-1" << false << true;
        QTest::newRow("0") << "0" << true << false;
        QTest::newRow("outro inteiro") << "2" << false << true;
        QTest::newRow("True") << "True" << false << true;
        QTest::newRow("false minúsculo") << "false" << true << false;
        QTest::newRow("vazio") << "" << true << true;
        QTest::newRow("outra palavra") << "Sim" << false << false;
    }

    void booleanosDoIni() {
        QFETCH(QString, texto);
        QFETCH(bool, padrao);
        QFETCH(bool, esperado);
        QCOMPARE(BooleanoDoTextoIni(texto, padrao), esperado);
    }

    // A missing file reads as defaults and is created by the first write, in "-1"/"0".
    void iniDiduvuCriadoNaPrimeiraGravacao() {
        QTemporaryDir pasta;
        DefinePastaAplicacao(pasta.path());
        QVERIFY(LeIniDiduvu(QStringLiteral("GERAL"), QStringLiteral("BARRA_PASTA")).isEmpty());
        QVERIFY(
            LeBooleanoIniDiduvu(QStringLiteral("GERAL"), QStringLiteral("MODO_FTP_PASSIVO"), true));
        // The first write creates the file and its section; the second adds a key to the same
        // section, which the exact bytes below confirm.
        GravaBooleanoIniDiduvu(QStringLiteral("GERAL"), QStringLiteral("MODO_FTP_PASSIVO"), false);
        GravaBooleanoIniDiduvu(QStringLiteral("GERAL"), QStringLiteral("INCREMENTAL"), true);
        QCOMPARE(conteudo(pasta.filePath(QStringLiteral("MIRAX_DIDUVU.INI"))),
                 QByteArray("[GERAL]\r\nMODO_FTP_PASSIVO=0\r\nINCREMENTAL=-1\r\n"));
        // Read with a default of true, so the false can only come from the 0 in the file.
        QVERIFY(!LeBooleanoIniDiduvu(QStringLiteral("GERAL"), QStringLiteral("MODO_FTP_PASSIVO"),
                                     true));
    }

    void carregaConfigGerais_data() {
        // An empty ini writes no file at all, so the first row shows the defaults: passive mode
        // on, autostart off. The second row inverts both, so neither box can pass by keeping its
        // default.
        QTest::addColumn<QByteArray>("ini");
        QTest::addColumn<bool>("passivo");
        QTest::addColumn<bool>("iniciar");
        QTest::newRow("sem arquivo") << QByteArray() << true << false;
        QTest::newRow("ativo e iniciar") << QByteArray("[GERAL]\r\nMODO_FTP_PASSIVO=0\r\n"
                                                       "INICIAR_COM_WINDOWS=-1\r\n")
                                         << false << true;
    }

    // Loading shows the INI and never touches the autostart entry.
    void carregaConfigGerais() {
        QFETCH(QByteArray, ini);
        QFETCH(bool, passivo);
        QFETCH(bool, iniciar);
        QTemporaryDir pasta;
        DefinePastaAplicacao(pasta.path());
        if (!ini.isEmpty()) {
            QFile f(pasta.filePath(QStringLiteral("MIRAX_DIDUVU.INI")));
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write(ini);
        }
        // Keeps the check on the autostart entry inside a temporary folder; the user's own
        // configuration could already hold such an entry.
        ConfiguracaoXdg xdg;
        Pagina pg(kTerminalA);
        QList<bool> modos;
        QObject::connect(&pg.p, &TPaginaConfiguracoes::ModoFTPPassivo, [&](bool m) { modos << m; });
        GravadorMensagens gravador;
        pg.p.CarregaConfigGerais();
        QCOMPARE(pg.caixa("ChkBxFTPModoPassivo")->isChecked(), passivo);
        QCOMPARE(pg.caixa("ChckbxIniciarComWindows")->isChecked(), iniciar);
        // The signal goes out exactly once per load, also when the value is the default, so a
        // listener learns the mode without reading the INI itself.
        QCOMPARE(modos, QList<bool>{passivo});
        // The second row has INICIAR_COM_WINDOWS=-1 and ticks the box, yet no entry may appear:
        // writing it belongs to the click and not to the load.
        QVERIFY(!QFileInfo::exists(InicioAutomatico::ArquivoEntrada()));
        QVERIFY(gravador.mensagens().empty());
    }

    // ---- Start with the session ------------------------------------------------------------

    void linhaExec_data() {
        // Two layers of escaping meet in these rows. Quoting the argument turns $ into \$ and a
        // backslash into two; the entry's text format then doubles each backslash. So a\b becomes
        // a\\b and finally a\\\\b, while $HOME becomes \$HOME and then \\$HOME.
        QTest::addColumn<QString>("programa");
        QTest::addColumn<QString>("exec");
        QTest::newRow("simples") << "/opt/mirax/MIRAX_DIDUVU"
                                 << R"("/opt/mirax/MIRAX_DIDUVU")";
        QTest::newRow("espaço e aspas") << R"(/srv/o "melhor" sistema/MIRAX)"
                                        << R"("/srv/o \\"melhor\\" sistema/MIRAX")";
        QTest::newRow("cifrão, crase e barra") << R"(/srv/$HOME/`id`/a\b)"
                                               << R"("/srv/\\$HOME/\\`id\\`/a\\\\b")";
        // A path with a percent sign is not used as the program: /bin/sh is, and the path follows
        // as an argument with % doubled. Once unescaped, the command is exec "$0", and $0 is that
        // argument, so the shell replaces itself with the real program.
        QTest::newRow("por cento") << "/srv/100%/MIRAX"
                                   << R"("/bin/sh" "-c" "exec \\"\\$0\\"" "/srv/100%%/MIRAX")";
    }

    void linhaExec() {
        QFETCH(QString, programa);
        QFETCH(QString, exec);
        QCOMPARE(InicioAutomatico::LinhaExec(programa), exec);
    }

    void entradaIniciaOPrograma_data() {
        QTest::addColumn<QString>("pasta");
        QTest::newRow("espaço, aspas, cifrão e crase") << R"(o "melhor" $HOME `id`)";
        QTest::newRow("por cento") << "100% aqui";
    }

    // The desktop's own launcher reads the entry and starts the program it names.
    void entradaIniciaOPrograma() {
        QFETCH(QString, pasta);
        // The launcher is required: without gio the test fails instead of being skipped.
        const QString gio = QStandardPaths::findExecutable(QStringLiteral("gio"));
        QVERIFY2(!gio.isEmpty(), "gio (libglib2.0-bin) is needed");
        ConfiguracaoXdg xdg;
        const QString marca = xdg.caminho(QStringLiteral("iniciado"));
        QDir().mkpath(xdg.caminho(pasta));
        // The file name has a space and quotes of its own, so each row tests them in addition to
        // what its folder name brings.
        const QString programa = xdg.caminho(pasta + QStringLiteral("/MIRAX \"DIDUVU\""));
        QFile script(programa);
        QVERIFY(script.open(QIODevice::WriteOnly));
        // The script writes the path it was started with, so the mark proves not only that
        // something ran but that the path survived the escaping unchanged.
        script.write("#!/bin/sh\necho \"$0\" > '" + marca.toLocal8Bit() + "'\n");
        // Closing writes out the buffer and is needed before the launch, since Linux refuses to
        // execute a file that is still open for writing.
        script.close();
        script.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner |
                              QFileDevice::ExeOwner);

        QVERIFY(InicioAutomatico::Grava(programa));
        QCOMPARE(InicioAutomatico::ArquivoEntrada(),
                 xdg.caminho(QStringLiteral("config/autostart/MIRAX_DIDUVU.desktop")));
        QCOMPARE(
            QProcess::execute(gio, {QStringLiteral("launch"), InicioAutomatico::ArquivoEntrada()}),
            0);
        // gio returns without waiting for the program, so the mark is polled. Its size is tested
        // and not its existence, because the shell creates the file before echo fills it.
        QTRY_VERIFY(QFileInfo(marca).size() > 0);
        QCOMPARE(QString::fromLocal8Bit(conteudo(marca)).trimmed(), programa);
    }

    void iniciarComOWindows_data() {
        // There is no row for switching off with a file in the folder's place, since no entry
        // could exist there to be removed.
        QTest::addColumn<Pasta>("pasta");
        QTest::addColumn<bool>("ligar");
        QTest::newRow("liga") << Pasta::Gravavel << true;
        QTest::newRow("desliga") << Pasta::Gravavel << false;
        QTest::newRow("pasta de configuração é um arquivo") << Pasta::ArquivoNoLugar << true;
        QTest::newRow("pasta somente leitura, ligar") << Pasta::SomenteLeitura << true;
        QTest::newRow("pasta somente leitura, desligar") << Pasta::SomenteLeitura << false;
    }

    // Ticking writes the entry, unticking removes it; a folder that refuses the change (root
    // ignores permission bits, so a read-only mount or a file where the folder should be) puts
    // the box back, tells the credentials message and leaves the INI alone.
    void iniciarComOWindows() {
        QFETCH(Pasta, pasta);
        QFETCH(bool, ligar);
        QTemporaryDir programa;
        DefinePastaAplicacao(programa.path());
        const QString ini = programa.filePath(QStringLiteral("MIRAX_DIDUVU.INI"));
        ConfiguracaoXdg xdg;
        const QString autostart = xdg.caminho(QStringLiteral("config/autostart"));
        // The read-only folder is a file system of its own: it refuses writes even to root.
        std::unique_ptr<MontagemTmpfs> montagem;
        // The mount covers only the autostart folder. The pointer is declared after xdg and so is
        // destroyed before it, ahead of the removal of the folder that holds the mount point.
        if (pasta == Pasta::SomenteLeitura)
            MONTA_TMPFS_OU_PULA(montagem, autostart, QStringLiteral("1m"));
        // Switching off needs an entry to remove. It is written while the folder still accepts
        // writes; after the change to read-only below, this preparation would itself be refused.
        if (!ligar)
            QVERIFY(InicioAutomatico::Grava(QCoreApplication::applicationFilePath()));
        if (montagem)
            QVERIFY(montagem->somenteLeitura());
        // With a plain file named "config", no folder can be created beneath it, not even by root.
        if (pasta == Pasta::ArquivoNoLugar) {
            QFile arquivo(xdg.caminho(QStringLiteral("config")));
            QVERIFY(arquivo.open(QIODevice::WriteOnly));
        }
        Pagina pg(kTerminalA);
        TTI_CheckBox* caixa = pg.caixa("ChckbxIniciarComWindows");
        // The box starts in the opposite state, so the single click leads to ligar.
        caixa->setChecked(!ligar);
        GravadorMensagens gravador;

        QTest::mouseClick(caixa, Qt::LeftButton);

        const bool recusado = pasta != Pasta::Gravavel;
        // Accepted, the box ends as ligar; refused, as its opposite. Switching on and refused
        // gives true != true, unticked; switching off and refused gives false != true, ticked,
        // with the entry still in place.
        QCOMPARE(caixa->isChecked(), ligar != recusado);
        QCOMPARE(QFileInfo::exists(InicioAutomatico::ArquivoEntrada()), ligar != recusado);
        if (recusado) {
            QCOMPARE(gravador.mensagens().size(), std::size_t(1));
            QCOMPARE(gravador.mensagens().front().numero, 0);
            QCOMPARE(gravador.mensagens().front().tipoMensagem, 16);
            QCOMPARE(gravador.mensagens().front().texto, kCredenciais);
            // The program folder starts empty, so an existing INI would mean that the refused
            // choice had been saved.
            QVERIFY(!QFileInfo::exists(ini));
            return;
        }
        QVERIFY(gravador.mensagens().empty());
        QCOMPARE(TIniFile(ini).ReadString(QStringLiteral("GERAL"),
                                          QStringLiteral("INICIAR_COM_WINDOWS"), QString()),
                 ligar ? QStringLiteral("-1") : QStringLiteral("0"));
        // The line breaks on both sides make the whole line count, so extra text after the command
        // would fail. The program named in the entry is the running executable.
        if (ligar)
            QVERIFY(
                conteudo(InicioAutomatico::ArquivoEntrada())
                    .contains("\nExec=" +
                              InicioAutomatico::LinhaExec(QCoreApplication::applicationFilePath())
                                  .toUtf8() +
                              "\n"));
    }

    // ---- Loading against the database ------------------------------------------------------

    void terminalDeAtualizacoes_data() {
        // campo is what the page shows. The row with a trailing space differs from this terminal
        // by that one character: it must be shown as stored and treated as another terminal, so
        // names are compared without trimming.
        QTest::addColumn<QString>("linha6");
        QTest::addColumn<QString>("campo");
        QTest::addColumn<bool>("esteTerminal");
        QTest::newRow("nenhum") << QString()
                                << QStringLiteral("< Nenhum Terminal de Atualizações definido >")
                                << false;
        QTest::newRow("este") << kTerminalA << kTerminalA << true;
        QTest::newRow("outro") << kTerminalB << kTerminalB << false;
        QTest::newRow("quase este") << kTerminalA + u' ' << kTerminalA + u' ' << false;
    }

    void terminalDeAtualizacoes() {
        QFETCH(QString, linha6);
        QFETCH(QString, campo);
        QFETCH(bool, esteTerminal);
        Suite s;
        s.defineLinha(6, linha6);
        Pagina pg(kTerminalA);
        pg.p.CarregaTerminalAtualizacoes();
        QCOMPARE(pg.c<QLineEdit>(QStringLiteral("EdtNomeServidorAtualizacoes"))->text(), campo);
        TTI_CheckBox* caixa = pg.caixa("ChkBxFazerAtualizacoes");
        QCOMPARE(caixa->isChecked(), esteTerminal);
        // On the update terminal the box is ticked and locked; elsewhere it is free, so another
        // terminal can still take over the role.
        QCOMPARE(caixa->isEnabled(), !esteTerminal);
        QCOMPARE(pg.abaVisivel("cxTabSheetIndexar"), esteTerminal);
        // The timer signal is sent once with true on the update terminal and not at all elsewhere:
        // an empty list, not a list holding false.
        QCOMPARE(pg.timers, esteTerminal ? QList<bool>{true} : QList<bool>{});
        QCOMPARE(pg.p.TerminalAtualizador(), esteTerminal);
        // Loading must close the connection it used, and the backup load below is held to the same
        // rule.
        QVERIFY(!TDMLocal_Server::Instancia()->SQLCon_Local_Server.Connected());
    }

    void carregaConfiguracoesBackup_data() {
        // The type selects the radio button, L for 1 and W for 0, and decides which of the drive
        // or the Linux folder takes UNID_PASTA_LINUX; the other keeps "C:" or stays empty. The
        // texts in quotes are escaped, so "\\\\" stands for two backslashes.
        QTest::addColumn<QString>("tipo");
        QTest::addColumn<QString>("unidade");
        QTest::addColumn<QString>("barraIni");
        QTest::addColumn<QString>("servidor");
        QTest::addColumn<int>("radio");
        QTest::addColumn<QString>("barra");
        QTest::addColumn<QString>("drive");
        QTest::addColumn<QString>("pastaLinux");
        QTest::addColumn<QString>("pastaServidor");
        QTest::newRow("linux") << "L"
                               << "/srv/mirax"
                               << "/"
                               << "srvdados" << 1 << "/"
                               << "C:"
                               << "/srv/mirax"
                               << "\\\\srvdados\\MIRAX\\NORVEL\\";
        // With no separator stored, the Linux type still ends up with "/".
        QTest::newRow("linux sem barra gravada") << "L"
                                                 << ""
                                                 << ""
                                                 << "srvdados" << 1 << "/"
                                                 << "C:"
                                                 << ""
                                                 << "\\\\srvdados\\MIRAX\\NORVEL\\";
        // The INI says "/" but the Windows type wins, so the separator becomes a backslash.
        // "<pasta>" stands for the suite's folder, whose path is unknown when the rows are built;
        // the test replaces it before comparing.
        QTest::newRow("windows em E:") << "W"
                                       << "E:"
                                       << "/"
                                       << "LOCALHOST" << 0 << "\\"
                                       << "E:"
                                       << ""
                                       << "<pasta>";
    }

    void carregaConfiguracoesBackup() {
        QFETCH(QString, tipo);
        QFETCH(QString, unidade);
        QFETCH(QString, barraIni);
        QFETCH(QString, servidor);
        QFETCH(int, radio);
        QFETCH(QString, barra);
        QFETCH(QString, drive);
        QFETCH(QString, pastaLinux);
        QFETCH(QString, pastaServidor);
        Suite s;
        // Slot 2 is given a time and a folder but set inactive, and slot 1 only a folder, so
        // mixing up the slots would show. There is no WHERE, so the change reaches each row of the
        // table.
        s.banco().executa(
            QStringLiteral("UPDATE UC_BACKUP SET TIPO_SERVIDOR = '%1', UNID_PASTA_LINUX = '%2', "
                           "EMAILBACKUP = 'backup@empresa.com.br', HORARIO_2 = '12:30:00', "
                           "ATIVO_2 = 'N', PASTA_BACKUP_2 = '/b/2', PASTA_BACKUP_1 = '/b/1'")
                .arg(tipo, unidade));
        // Stored without a final backslash, while the rows expect "...\\NORVEL\\": the load has to
        // add it.
        s.defineLinha(8, QStringLiteral("\\\\srvdados\\MIRAX\\NORVEL"));
        TIniFile(s.ini()).WriteString(QStringLiteral("GERAL"), QStringLiteral("BARRA_PASTA"),
                                      barraIni);
        TIniFile(s.pasta() + QStringLiteral("MIRAX_CLIENTE.INI"))
            .WriteString(QStringLiteral("CLIENTE"), QStringLiteral("SERVIDOR"), servidor);
        Pagina pg(kTerminalA);
        GravadorMensagens gravador;

        QVERIFY(pg.p.CarregaConfiguracoesBackup());

        QVERIFY(pg.caixa("TI_CheckBox_HabilitarConfigBackup")->isChecked());
        QCOMPARE(pg.c<TRadioGroup>(QStringLiteral("RdGrpTipoServidor"))->ItemIndex(), radio);
        auto* barraLinux = pg.c<TTI_ComboSelecao>(QStringLiteral("TI_ComboSelecao_BarraLinux"));
        QCOMPARE(barraLinux->GetSigla(), barra);
        QCOMPARE(barraLinux->isEnabled(), radio == 1);
        // The load feeds more than the widgets: the separator, the server and its folder must also
        // reach the backup engine's record.
        QCOMPARE(TRegistroMotorBackup::Motor().BarraPasta, barra);
        QCOMPARE(pg.c<QComboBox>(QStringLiteral("CmbBxUnidadeServidor"))->currentText(), drive);
        QCOMPARE(pg.c<QLineEdit>(QStringLiteral("EdtPastaLinux"))->text(), pastaLinux);
        QCOMPARE(pg.c<TTI_HoraEdit>(QStringLiteral("TI_HoraEdit_Backup1"))->Text(), "08:00");
        QVERIFY(pg.caixa("ChkBxHoraUm")->isChecked());
        QCOMPARE(pg.c<TDirEdit>(QStringLiteral("DirEdtPastaDestinoHoraUm"))->Text(), "/b/1");
        QCOMPARE(pg.c<TTI_HoraEdit>(QStringLiteral("TI_HoraEdit_Backup2"))->Text(), "12:30");
        // An inactive slot keeps its time and folder on the page; only its box is unticked.
        QVERIFY(!pg.caixa("ChkBxHoraDois")->isChecked());
        QCOMPARE(pg.c<TDirEdit>(QStringLiteral("DirEdtPastaDestinoHoraDois"))->Text(), "/b/2");
        // A slot without a time shows the empty mask, two blanks on each side of the colon, and
        // not 00:00.
        QCOMPARE(pg.c<TTI_HoraEdit>(QStringLiteral("TI_HoraEdit_Backup3"))->Text(), "  :  ");
        QCOMPARE(pg.c<TTI_TextEdit>(QStringLiteral("TI_TextEdit_EmailBackup"))->text(),
                 "backup@empresa.com.br");
        QCOMPARE(TRegistroMotorBackup::Motor().Servidor, servidor);
        QCOMPARE(TRegistroMotorBackup::Motor().PastaServidor,
                 pastaServidor == QLatin1String("<pasta>") ? s.pasta() : pastaServidor);
        QVERIFY(gravador.mensagens().empty());
        QVERIFY(!TDMLocal_Server::Instancia()->SQLCon_Local_Server.Connected());
    }

    void aguardaServidorFirebird_data() {
        // Both flags true would make no sense, since a server already running brings no notice
        // after which it could appear.
        QTest::addColumn<bool>("ativo");
        QTest::addColumn<bool>("apareceDepoisDoAviso");
        QTest::newRow("ativo") << true << false;
        QTest::newRow("aparece depois do aviso") << false << true;
        QTest::newRow("nunca aparece") << false << false;
    }

    // The notice once, however long the wait; the start-up's message when it gives up.
    void aguardaServidorFirebird() {
        QFETCH(bool, ativo);
        QFETCH(bool, apareceDepoisDoAviso);
        ProcessoFalso servidor;
        if (ativo)
            servidor.inicia();
        // The process starts detached, so it may take a moment to be found under its name; without
        // this wait the "ativo" row could begin with no server and get the notice.
        QTRY_COMPARE(ProcessoAtivo(servidor.nome()), ativo);
        TConfiguracaoImplantacao c = TConfiguracaoImplantacao::Atual();
        c.NomeProcessoFirebird = servidor.nome();
        TConfiguracaoImplantacao::Define(c);
        Pagina pg(kTerminalA);
        // A short pause between the checks, so that the row in which the server never appears
        // still ends quickly.
        pg.p.PausaEsperaServidorMs = 10;
        std::vector<MensagemExibida> mensagens;
        // Runs in place of the dialog, while the page is still inside its wait. Starting the
        // process here guarantees that the server appears after the notice and not before.
        SeamMensagens::instala([&](const MensagemExibida& m) {
            mensagens.push_back(m);
            if (apareceDepoisDoAviso && m.texto == kAvisoServidor)
                servidor.inicia();
            return 1;
        });
        // A failed QCOMPARE returns from the function at once. The guard still removes the handler
        // then, before the locals it refers to are destroyed.
        const auto remove = qScopeGuard([] { SeamMensagens::remove(); });

        QCOMPARE(pg.p.AguardaServidorFirebird(), ativo || apareceDepoisDoAviso);

        QStringList textos;
        for (const MensagemExibida& m : mensagens)
            textos << m.texto;
        // Builds the expected sequence: no message with the server active, the notice alone when
        // the server appears later, the notice followed by the giving up when it never does. A
        // notice repeated on each check would make the lists differ.
        QStringList esperados;
        if (!ativo)
            esperados << kAvisoServidor;
        if (!ativo && !apareceDepoisDoAviso)
            esperados << kDesistenciaServidor;
        QCOMPARE(textos, esperados);
        if (!ativo) {
            QCOMPARE(mensagens.front().tipo, MensagemExibida::Tipo::Dialogo);
            QCOMPARE(mensagens.front().numero, 0);
            QCOMPARE(mensagens.front().tipoMensagem, 64);
        }
        // Only the row that gives up has two messages. The last one is a system box and not the
        // page's own dialog, so its kind and icon are checked separately.
        if (esperados.size() == 2) {
            QCOMPARE(mensagens.back().tipo, MensagemExibida::Tipo::CaixaSistema);
            QCOMPARE(mensagens.back().icone, IconeSistema::Informacao);
        }
    }

    // ---- The page --------------------------------------------------------------------------

    // " Gravar" is not offered on the audit trail tab.
    void gravarForaDaTrilhaAuditoria() {
        Pagina pg(kTerminalA);
        QTabWidget* abas = pg.abas();
        auto* gravar = pg.c<QPushButton>(QStringLiteral("BtBtnGravarConfiguracoes"));
        QCOMPARE(gravar->text(), " Gravar");
        QStringList legendas;
        for (int i = 0; i < abas->count(); ++i)
            legendas << abas->tabText(i);
        // count and tabText include hidden tabs, so the list shows all five captions although the
        // audit tab is not on view.
        QCOMPARE(legendas,
                 (QStringList{"Configurações Gerais", "Configurações Backup",
                              "Configurações Atualizações", "Indexar", "Trilha Auditoria"}));
        QVERIFY(!pg.abaVisivel("TbShtTrilhaAuditoria"));
        QWidget* trilha = pg.c<QWidget>(QStringLiteral("TbShtTrilhaAuditoria"));
        // The tab starts hidden, so it is made visible before being selected.
        abas->setTabVisible(abas->indexOf(trilha), true);
        abas->setCurrentWidget(trilha);
        // isVisibleTo asks whether the button would show if the page were shown, so the answer
        // does not depend on a window being on the screen.
        QVERIFY(!gravar->isVisibleTo(&pg.p));
        abas->setCurrentWidget(pg.c<QWidget>(QStringLiteral("TbShtConfigBackup")));
        // Leaving the audit tab must bring the button back, so the hiding follows the current tab
        // and does not stick.
        QVERIFY(gravar->isVisibleTo(&pg.p));
        QCOMPARE(pg.c<QToolButton>(QStringLiteral("SpBtnUltimosBackup"))->toolTip(),
                 "Ver mais detalhes de Backup");
    }

    // The slot folders are chosen with the backup folder dialog.
    void pastaDoHorarioPeloDialogo() {
        Pagina pg(kTerminalA);
        QStringList titulos;
        // Takes the place of the folder dialog: it answers with a fixed path and keeps the title
        // it was asked to show.
        SeamSelecaoPasta::instala([&](const QString& titulo, const QString&) {
            titulos << titulo;
            return QStringLiteral("/mnt/escolhida");
        });
        auto* pasta = pg.c<TDirEdit>(QStringLiteral("DirEdtPastaDestinoHoraDois"));
        // The field cannot be typed into, so the button and its dialog are the way for a user to
        // fill it.
        QVERIFY(pasta->Edit()->isReadOnly());
        QTest::mouseClick(pasta->Botao(), Qt::LeftButton);
        QCOMPARE(pasta->Text(), "/mnt/escolhida");
        // A list with one title also shows that a single click opens the dialog once.
        QCOMPARE(titulos, QStringList{"Selecione um local para Backup"});
    }
};

// Widgets need a QApplication, which this main creates, unlike the guiless variant.
QTEST_MAIN(TstConfiguracoes)
#include "tst_Configuracoes.moc"
