#include "base/app/untConfiguracaoImplantacao.h"
#include "base/app/untLib_Funcoes.h"
#include "base/app/untRelogio.h"
#include "base/database/untDMLocal_Server.h"
#include "base/database/untFirebird.h"
#include "engines/maintenance/untTextoTriggersAuditoria.h"
#include "shell/app/ufrmPrincipal.h"
#include "shell/app/untBandeja.h"
#include "shell/controls/untTI_TextEdit.h"
#include "tests/support/untGravadorMensagens.h"
#include "tests/support/untPastaSuiteTeste.h"
#include "tests/support/untProgramaTeste.h"

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QLabel>
#include <QMenu>
#include <QProgressBar>
#include <QRadioButton>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QStackedWidget>
#include <QSystemTrayIcon>
#include <QTabBar>
#include <QTabWidget>
#include <QTest>
#include <QTimer>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <thread>

// The audit trail tab of the main window against a real server: opened from the hidden support
// menu, switched on and off with the password of the day, and a trail left half made.
namespace {
// Upper case, to match what the password edit writes; init() stores this word in the configuration
// that the window checks against.
const QString kPalavra = QStringLiteral("ABCDEFGH");
// 07/03/2024: today's password is 07ABCDEFGH70.
const QDateTime kAgora(QDate(2024, 3, 7), QTime(10, 30));
// The day comes first, then the word, then the day's digits reversed: 07, ABCDEFGH, 70. Changing
// the date or the word above means changing this literal and the rows of senhaRecusada_data() too.
const QString kSenhaDeHoje = QStringLiteral("07ABCDEFGH70");

// Searches all descendants by type and object name. A missing control, or one of another type
// under that name, ends the program with its name in the message, so callers use the result
// without a null check.
template <typename T> T* filho(const QObject& p_Pai, const QString& p_Nome) {
    T* achado = p_Pai.findChild<T*>(p_Nome);
    if (!achado)
        qFatal("%s not found", qPrintable(p_Nome));
    return achado;
}

// A suite folder with its database, the data module and the main window after its start-up.
struct Ambiente {
    // Declared first and therefore destroyed last: the folder with the database outlives the
    // connection and the window that use it.
    PastaSuiteTeste suite{QStringLiteral("NORVEL"), false};
    std::unique_ptr<TDMLocal_Server> servidor;
    std::unique_ptr<TFrmPrincipal> janela;

    // The database path is static and is emptied here so that none set by an earlier fixture
    // carries over. The data module has to be connected before the window is created.
    Ambiente() {
        DefinePastaAplicacao(suite.pasta());
        TFirebird::SetCaminhoBancoAtual(QString());
        servidor = std::make_unique<TDMLocal_Server>();
        if (!servidor->CriaConexaoComBanco_ServerLocal(QStringLiteral("ISO8859_1")))
            qFatal("no connection to the test database");
        janela = std::make_unique<TFrmPrincipal>();
        // Set before show(), so code that runs while the window appears already finds the start-up
        // done.
        janela->gv_SistemaJaIniciado = true;
        janela->show();
        janela->activateWindow();
        // Keyboard focus belongs to the active window; without this wait the hasFocus() check in
        // senhaRecusada() could not hold.
        if (!QTest::qWaitForWindowActive(janela.get()))
            qFatal("the main window did not become active");
    }
    // The explicit resets put the window first and the data module second, and both go before the
    // application folder is unset. Left to the members' own destruction, they would go only after
    // that folder was gone.
    ~Ambiente() {
        janela.reset();
        servidor.reset();
        DefinePastaAplicacao(QString());
    }

    const BancoTeste& banco() const { return suite.principal(); }
    template <typename T> T* controle(const char* p_Nome) const {
        return filho<T>(*janela, QString::fromLatin1(p_Nome));
    }
    QString paginaAtual() const {
        return controle<QStackedWidget>("PgCntrlPrincipal")->currentWidget()->objectName();
    }
    // The caption completes the object name, so "Ativada" finds RdBtnTrilhaAtivada.
    QRadioButton* item(const char* p_Legenda) const {
        return filho<QRadioButton>(*janela,
                                   QStringLiteral("RdBtnTrilha") + QString::fromLatin1(p_Legenda));
    }
    // The settings page's tabs, whatever their control is named: the one holding the audit tab.
    QTabWidget* abasConfiguracoes() const {
        // QTabWidget keeps its pages in an inner stack, so the page's direct parent is not the tab
        // control; the climb continues until the nearest one is met.
        for (QWidget* w = controle<QWidget>("TbShtTrilhaAuditoria"); w; w = w->parentWidget())
            if (auto* abas = qobject_cast<QTabWidget*>(w))
                return abas;
        qFatal("the audit tab is in no tab control");
    }
    TTI_TextEdit* senha() const { return controle<TTI_TextEdit>("LblEdtSenhaTrilha"); }
    QAbstractButton* aplicar() const {
        return controle<QAbstractButton>("BtnAplicarTrilhaAuditoria");
    }

    // The support gesture, then the menu item.
    void abrePagina() const {
        QTest::mouseClick(controle<QLabel>("LblSuporte_Fone"), Qt::LeftButton);
        QTest::mouseDClick(controle<QLabel>("LblTipoTeste"), Qt::LeftButton);
        QAction* trilha = controle<QAction>("MnTrilhadeAuditoria");
        // Checked before the trigger, so a gesture that failed to open the menu stops here instead
        // of showing up later as a wrong page.
        if (!trilha->isVisible())
            qFatal("the hidden menu did not offer the audit trail");
        trilha->trigger();
    }
    // Chooses an item and applies it with the text typed into the password edit.
    void aplica(const char* p_Legenda, const QString& p_Digitada) const {
        // The item has to come first: the password edit is hidden and the button disabled until
        // the choice differs from the current state. An empty password types nothing, and the
        // final click returns once its handler has finished, so callers can check the result at
        // once.
        item(p_Legenda)->click();
        QTest::keyClicks(senha(), p_Digitada);
        QTest::mouseClick(aplicar(), Qt::LeftButton);
    }
    // Reads Firebird's own catalogue instead of the page, so the answer does not depend on what
    // the window believes. Zero means that no trail trigger exists; a half made trail also gives a
    // number above zero.
    int triggersDaTrilha() const {
        return banco()
            .valor(QStringLiteral("SELECT COUNT(*) FROM RDB$TRIGGERS WHERE RDB$TRIGGER_NAME "
                                  "LIKE 'IBLM$TR%'"))
            .toInt();
    }
};

// What the window's controls were while the trigger step ran, seen between two tables.
struct ObservacaoDurante {
    // Tells "nothing was enabled" apart from "nothing was sampled": an empty list proves something
    // only when this is true.
    bool viu = false;
    QStringList habilitados;

    // Runs on every timer tick but looks further only while the progress label shows the trigger
    // step, so the time before and after it, when controls are rightly enabled, is not counted.
    void registra(const Ambiente& p_Ambiente) {
        if (p_Ambiente.controle<QLabel>("LblAuditoria")->text() !=
            QLatin1String("Criando Triggers"))
            return;
        viu = true;
        // The names only identify a control in a failed comparison. isEnabled() is also false when
        // a parent is disabled, so holding off a whole panel satisfies the check for the controls
        // inside it.
        const QList<std::pair<const char*, const QWidget*>> controles{
            {"Aplicar", p_Ambiente.aplicar()},
            {"Ativada", p_Ambiente.item("Ativada")},
            {"Desativada", p_Ambiente.item("Desativada")},
            {"Senha", p_Ambiente.senha()},
            {"Voltar", p_Ambiente.controle<QWidget>("BtBtnVoltar")},
            {"Minimizar", p_Ambiente.controle<QWidget>("BtBtnMinimizar")},
            {"Configurações", p_Ambiente.controle<QWidget>("BtBtnConfiguracoes")},
            {"Novidades", p_Ambiente.controle<QWidget>("BtnNovidades")},
            {"Menu oculto", p_Ambiente.controle<QWidget>("LblTipoTeste")},
            {"Abas", p_Ambiente.abasConfiguracoes()->tabBar()},
            {"Bandeja", p_Ambiente.controle<QSystemTrayIcon>("IconeBandeja")->contextMenu()},
        };
        for (const auto& [nome, controle] : controles)
            anota(nome, controle->isEnabled());
        // An active timer could start a backup or an update in the middle of the step, so it
        // counts like an enabled control.
        for (const char* timer : {"TimerBackup", "TimerUpdate"})
            anota(timer, p_Ambiente.controle<QTimer>(timer)->isActive());
        // A double-click on the tray icon must not take the window back to its start page.
        if (!clicouBandeja) {
            // Set before the signal is emitted, so a tick that arrives while the slot runs does
            // not send a second double-click.
            clicouBandeja = true;
            emit p_Ambiente.controle<TBandeja>("IconeBandeja")->DuploClique();
        }
        // Here the noted condition is having left the settings page, not a control being enabled.
        anota("Página", p_Ambiente.paginaAtual() != QLatin1String("TbSthConfiguracoes"));
    }

private:
    bool clicouBandeja = false;

    // Keeps each name once, however many samples find it free. The list ends empty only if
    // everything was held off in every sample taken.
    void anota(const char* p_Nome, bool p_Livre) {
        if (p_Livre && !habilitados.contains(QString::fromUtf8(p_Nome)))
            habilitados << QString::fromUtf8(p_Nome);
    }
};

// Another attachment holds, uncommitted, the first trigger the trail makes for a table: the
// trail's own statement for it waits until that is undone. Whoever undoes it first wins; should
// nobody have within a minute, a thread of the test's own does, so a window that does not
// answer fails the test instead of hanging it.
class BloqueioTrigger {
public:
    BloqueioTrigger(const BancoTeste& p_Banco, const QString& p_Tabela)
        : FAnexo(p_Banco.anexa()), FTransacao(std::make_unique<fb::Transacao>(*FAnexo)) {
        FAnexo->executaDireto(
            *FTransacao,
            QStringLiteral("CREATE TRIGGER %1 FOR %2 ACTIVE "
                           "AFTER DELETE AS BEGIN END")
                .arg(NomeTriggerTrilha(p_Tabela, TipoTriggerTrilha::Delete), p_Tabela));
        FReserva = std::thread([this] {
            std::unique_lock trava(FMutex);
            if (!FDesfeito.wait_for(trava, std::chrono::minutes(1), [this] { return !FTransacao; }))
                FDesfeitoPelaReserva = true;
            FTransacao.reset();
        });
    }
    ~BloqueioTrigger() {
        desfaz();
        FReserva.join();
    }

    // Undoes the hold; true for the one that did.
    bool desfaz() {
        const std::lock_guard trava(FMutex);
        if (!FTransacao)
            return false;
        FTransacao.reset();
        FDesfeito.notify_all();
        return true;
    }
    bool DesfeitoPelaReserva() const { return FDesfeitoPelaReserva; }

private:
    std::unique_ptr<fb::Anexo> FAnexo;
    std::mutex FMutex;
    std::condition_variable FDesfeito;
    std::unique_ptr<fb::Transacao> FTransacao;
    std::atomic<bool> FDesfeitoPelaReserva{false};
    std::thread FReserva;
};

// Where the trigger step's bar stands at p_Tabela: its place among the tables as the step reads
// them.
int posicaoNaEtapa(const BancoTeste& p_Banco, const QString& p_Tabela) {
    const QStringList ordem =
        p_Banco
            .valor(QStringLiteral("SELECT LIST(TRIM(RDB$RELATION_NAME), ',') FROM RDB$RELATIONS "
                                  "WHERE RDB$VIEW_BLR IS NULL AND (RDB$SYSTEM_FLAG = 0 OR "
                                  "RDB$SYSTEM_FLAG IS NULL)"))
            .toString()
            .split(u',');
    return static_cast<int>(ordem.indexOf(p_Tabela)) + 1;
}
} // namespace

class TstPaginaTrilhaAuditoria : public QObject {
    Q_OBJECT

private slots:
    // Windows come and go with each test; closing the last one must not ask the application to
    // quit while other tests are still to run.
    void initTestCase() { QApplication::setQuitOnLastWindowClosed(false); }

    void init() {
        ServidorFirebirdTeste::configuraImplantacao();
        // Works on a copy and defines it again, so only the password word differs from what
        // configuraImplantacao() set up.
        TConfiguracaoImplantacao c = TConfiguracaoImplantacao::Atual();
        c.SenhaTrilhaAuditoria = kPalavra;
        TConfiguracaoImplantacao::Define(c);
        Relogio::define(kAgora);
    }

    // Qt Test calls this after a failed test as well, so the fixed time does not reach the next
    // one.
    void cleanup() { Relogio::define(QDateTime()); }

    // The hidden tab of the settings page, the choice reset from the database's state.
    void abrePeloMenuOculto() {
        Ambiente a;
        // Created before the page is opened, so the final check also covers messages shown while
        // opening it.
        GravadorMensagens gravador;
        a.abrePagina();
        QCOMPARE(a.paginaAtual(), QStringLiteral("TbSthConfiguracoes"));
        auto* abas = a.abasConfiguracoes();
        QCOMPARE(abas->currentWidget()->objectName(), QStringLiteral("TbShtTrilhaAuditoria"));
        // The page is current although its tab is hidden in the bar, so the menu is the way in.
        QVERIFY(!abas->isTabVisible(abas->currentIndex()));
        // The settings page's save is not offered on this tab.
        QVERIFY(!a.controle<QWidget>("BtBtnGravarConfiguracoes")->isVisible());
        QVERIFY(a.controle<QWidget>("BtBtnVoltar")->isVisible());
        QVERIFY(!a.controle<QWidget>("BtBtnConfiguracoes")->isEnabled());
        // No trail exists in the new database, so "Desativada" is checked, and applying is not
        // offered because the choice equals the state.
        QVERIFY(a.item("Desativada")->isChecked());
        QVERIFY(!a.janela->gv_TrilhaAuditoriaAtiva);
        QVERIFY(!a.aplicar()->isEnabled());
        QVERIFY(!a.senha()->isVisible());
        QVERIFY(!a.controle<QLabel>("LblAuditoria")->isVisible());
        QVERIFY(!a.controle<QProgressBar>("PgrBrAuditoria")->isVisible());

        // Aplicar and the password only for a choice that changes something.
        a.item("Ativada")->click();
        QVERIFY(a.aplicar()->isEnabled());
        QVERIFY(a.senha()->isVisible());
        QVERIFY(a.senha()->TI_Label()->isVisible());
        QCOMPARE(a.senha()->echoMode(), QLineEdit::Password);
        a.item("Desativada")->click();
        QVERIFY(!a.aplicar()->isEnabled());
        QVERIFY(!a.senha()->isVisible());

        // The settings button shows the general tabs, never the hidden one.
        a.janela->BtBtnVoltarClick();
        // The settings button was found disabled while the page is open, so "Voltar" goes first.
        // The check below then needs the current index to have moved off the hidden tab.
        a.janela->BtBtnConfiguracoesClick();
        QVERIFY(abas->isTabVisible(abas->currentIndex()));
        QVERIFY(gravador.mensagens().empty());
    }

    // Four blanks count as no password and get the same message as an empty edit. The other rows
    // each spoil one part: the right day with a wrong word, the right word with day 06, and the
    // word without any day.
    void senhaRecusada_data() {
        QTest::addColumn<QString>("digitada");
        QTest::addColumn<QString>("mensagem");
        QTest::addColumn<int>("tipo");
        QTest::newRow("vazia") << QString() << QStringLiteral("Informe a senha.") << 64;
        QTest::newRow("brancos") << QStringLiteral("    ") << QStringLiteral("Informe a senha.")
                                 << 64;
        QTest::newRow("errada") << QStringLiteral("07XXXXXXXX70")
                                << QStringLiteral("Senha incorreta") << 16;
        QTest::newRow("de ontem") << QStringLiteral("06ABCDEFGH60")
                                  << QStringLiteral("Senha incorreta") << 16;
        QTest::newRow("palavra sem o dia") << kPalavra << QStringLiteral("Senha incorreta") << 16;
    }

    // The page stays, the edit is emptied and has the focus again, nothing is created.
    void senhaRecusada() {
        QFETCH(QString, digitada);
        QFETCH(QString, mensagem);
        QFETCH(int, tipo);
        Ambiente a;
        a.abrePagina();
        GravadorMensagens gravador;
        a.aplica("Ativada", digitada);
        QCOMPARE(gravador.textos(), QStringList{mensagem});
        QCOMPARE(gravador.mensagens().front().tipoMensagem, tipo);
        QVERIFY(a.senha()->text().isEmpty());
        // Focus may return only once pending events are processed, so the check is retried instead
        // of made once.
        QTRY_VERIFY(a.senha()->hasFocus());
        QCOMPARE(a.paginaAtual(), QStringLiteral("TbSthConfiguracoes"));
        QVERIFY(a.aplicar()->isEnabled());
        QCOMPARE(a.triggersDaTrilha(), 0);
        // No catalogue row gives a null value: a refused password must leave not even the log
        // table behind.
        QVERIFY(a.banco()
                    .valor(QStringLiteral("SELECT 1 FROM RDB$RELATIONS WHERE "
                                          "RDB$RELATION_NAME = 'IBLM$OPERATIONLOG'"))
                    .isNull());
    }

    // Today's password switches the trail on; nothing can be started while the triggers are
    // made; a changed row reaches the log; the same page switches it off again.
    void ativaEDesativa() {
        Ambiente a;
        a.abrePagina();
        GravadorMensagens gravador;
        ObservacaoDurante durante;
        QTimer observador;
        // A zero interval fires whenever events are processed, so the samples depend on the window
        // serving events during the step.
        observador.setInterval(0);
        connect(&observador, &QTimer::timeout, [&] { durante.registra(a); });
        observador.start();
        // Started by hand, so that finding them inactive during the step shows the run stopped
        // them.
        for (const char* timer : {"TimerBackup", "TimerUpdate"})
            a.controle<QTimer>(timer)->start();
        // Typed in lower case: the edit writes upper case.
        a.aplica("Ativada", kSenhaDeHoje.toLower());
        observador.stop();

        QCOMPARE(gravador.textos(), QStringList{QStringLiteral("Trilha de Auditoria ativada com "
                                                               "sucesso!")});
        QVERIFY(durante.viu);
        QCOMPARE(durante.habilitados, QStringList());
        QCOMPARE(a.paginaAtual(), QStringLiteral("TbShtInicial"));
        QVERIFY(a.controle<QWidget>("BtBtnConfiguracoes")->isEnabled());
        QVERIFY(a.controle<QWidget>("PnlMenu")->isEnabled());
        QVERIFY(a.controle<QWidget>("BtBtnMinimizar")->isEnabled());
        QVERIFY(a.controle<QSystemTrayIcon>("IconeBandeja")->contextMenu()->isEnabled());
        QVERIFY(a.abasConfiguracoes()->tabBar()->isEnabled());
        QVERIFY(!a.controle<QLabel>("LblAuditoria")->isVisibleTo(a.janela.get()));
        QVERIFY(a.triggersDaTrilha() > 0);

        // Goes straight to the database and not through the window, as the triggers log a change
        // whoever makes it. One changed column of one row must give exactly one log line.
        a.banco().executa(QStringLiteral(
            "UPDATE PARAMETRO_SISTEMA SET CAMPO_VAR = 'NOVO' WHERE ID_PARAMETRO = 8"));
        QCOMPARE(a.banco()
                     .valor(QStringLiteral("SELECT COUNT(*) FROM IBLM$LOGDATAVIEW WHERE "
                                           "OPERATIONLOG_TABLENAME = 'PARAMETRO_SISTEMA' AND "
                                           "COLUMNLOG_COLUMNNAME = 'CAMPO_VAR' AND "
                                           "COLUMNLOG_NEWVALUE = 'NOVO'"))
                     .toInt(),
                 1);

        // Drops the first success message, so the comparison after switching off sees only the new
        // one.
        gravador.limpa();
        a.abrePagina();
        QVERIFY(a.item("Ativada")->isChecked());
        QVERIFY(a.janela->gv_TrilhaAuditoriaAtiva);
        QVERIFY(!a.aplicar()->isEnabled());
        QVERIFY(a.controle<QLabel>("LblSituacaoTrilha")
                    ->text()
                    .startsWith(QLatin1String("Tabelas com trilha de auditoria:")));
        QVERIFY(
            !a.controle<QLabel>("LblSituacaoTrilha")->text().contains(QLatin1String("incompleta")));
        a.aplica("Desativada", kSenhaDeHoje);
        QCOMPARE(gravador.textos(), QStringList{QStringLiteral("Trilha de Auditoria desativada "
                                                               "com sucesso!")});
        QCOMPARE(a.paginaAtual(), QStringLiteral("TbShtInicial"));
        QCOMPARE(a.triggersDaTrilha(), 0);
        // Switching off removes the triggers but keeps the log: the one operation recorded by the
        // UPDATE above is still there.
        QCOMPARE(a.banco().valor(QStringLiteral("SELECT COUNT(*) FROM IBLM$OPERATIONLOG")).toInt(),
                 1);
    }

    // On a database of many tables, with the trigger step held at one of them by another
    // attachment, the window's thread still answers: its timer, firing again while the step
    // waits, undoes the hold, and the trail is switched on.
    void janelaRespondeDuranteTriggers() {
        Ambiente a;
        QStringList tabelas;
        for (int n = 1; n <= 120; ++n)
            tabelas << QStringLiteral("ZT_%1").arg(n, 3, 10, QLatin1Char('0'));
        for (const QString& tabela : tabelas)
            a.banco().executa(
                QStringLiteral("CREATE TABLE %1 (ID INTEGER NOT NULL PRIMARY KEY)").arg(tabela));
        a.abrePagina();
        GravadorMensagens gravador;
        const QString retida = tabelas[60];
        const int posicao = posicaoNaEtapa(a.banco(), retida);
        QVERIFY(posicao > 0);
        BloqueioTrigger bloqueio(a.banco(), retida);
        // Between showing a table and making its triggers the step could let the window run
        // once; a second tick at the held table comes from a window that goes on answering.
        int tiquesNaRetida = 0;
        bool desfeitoPelaJanela = false;
        QTimer relogio;
        connect(&relogio, &QTimer::timeout, [&] {
            if (a.controle<QLabel>("LblAuditoria")->text() == QLatin1String("Criando Triggers") &&
                a.controle<QProgressBar>("PgrBrAuditoria")->value() == posicao &&
                ++tiquesNaRetida == 2)
                desfeitoPelaJanela = bloqueio.desfaz();
        });
        relogio.start(0);
        a.aplica("Ativada", kSenhaDeHoje);
        relogio.stop();
        QVERIFY(!bloqueio.DesfeitoPelaReserva());
        QVERIFY(desfeitoPelaJanela);
        QCOMPARE(gravador.textos(), QStringList{QStringLiteral("Trilha de Auditoria ativada com "
                                                               "sucesso!")});
        // The table held up has its triggers as every other.
        QCOMPARE(a.banco()
                     .valor(QStringLiteral("SELECT COUNT(*) FROM RDB$TRIGGERS WHERE "
                                           "RDB$RELATION_NAME = '%1' AND RDB$TRIGGER_NAME LIKE "
                                           "'IBLM$TR%'")
                                .arg(retida))
                     .toInt(),
                 2);
    }

    // The password is never remembered by the edit nor written anywhere by the program.
    void senhaNaoFica() {
        Ambiente a;
        a.abrePagina();
        GravadorMensagens gravador;
        QVERIFY(a.senha()->ArquivoLookUpItems().isEmpty());
        QVERIFY(!a.senha()->completer());
        // Has the right shape and day digits but the wrong word, so this entry goes through the
        // refusal path.
        a.aplica("Ativada", QStringLiteral("07QWERTYUI70"));
        // Leaving the edit is where the kit would remember an entry.
        a.senha()->setFocus(Qt::TabFocusReason);
        // This second entry is never applied; it only leaves the edit through the focus change
        // below. Being different from the first, it shows which path kept it if a check fails.
        QTest::keyClicks(a.senha(), QStringLiteral("07ZXCVBNMA70"));
        a.aplicar()->setFocus(Qt::TabFocusReason);
        QVERIFY(a.senha()->LookUpItems().isEmpty());
        // The unapplied entry is still in the edit, and typing would append to it.
        a.senha()->clear();
        QTest::keyClicks(a.senha(), kSenhaDeHoje);
        QTest::mouseClick(a.aplicar(), Qt::LeftButton);
        QCOMPARE(gravador.textos().last(),
                 QStringLiteral("Trilha de Auditoria ativada com sucesso!"));
        QVERIFY(a.senha()->LookUpItems().isEmpty());
        // Read after the successful run, so files written by all three attempts are searched. The
        // bare word is sought too, since it would give the password away for any day.
        const QByteArray arquivos = TodosOsArquivos(a.suite.pasta());
        for (const char* senha : {"07QWERTYUI70", "07ZXCVBNMA70", "07ABCDEFGH70", "ABCDEFGH"})
            QVERIFY2(!arquivos.contains(senha), senha);
    }

    // A trail left half made is shown as such, neither item chosen, and applying "Ativada"
    // again completes it.
    void trilhaIncompleta() {
        Ambiente a;
        // A reserved word as column name: the server refuses the trigger made for it.
        a.banco().executa(QStringLiteral("CREATE TABLE ZZZ_QUEBRA (\"DATE\" DATE)"));
        a.abrePagina();
        GravadorMensagens gravador;
        a.aplica("Ativada", kSenhaDeHoje);
        QCOMPARE(gravador.doTipo(MensagemExibida::Tipo::ErroPadrao).size(), std::size_t(1));
        // A copy of its own, so the text is still there for the comparison made after the recorder
        // is cleared.
        const std::vector<MensagemExibida> avisos = gravador.doTipo(MensagemExibida::Tipo::Dialogo);
        QCOMPARE(avisos.size(), std::size_t(1));
        QCOMPARE(avisos.front().tipoMensagem, 48);
        QVERIFY2(avisos.front().texto.startsWith(
                     QLatin1String("A Trilha de Auditoria ficou incompleta:")),
                 qPrintable(avisos.front().texto));
        QVERIFY(!gravador.textos().join(u'\n').contains(QLatin1String("sucesso")));
        QCOMPARE(a.paginaAtual(), QStringLiteral("TbShtInicial"));
        // The failed run has to give the menu back just as a successful one does.
        QVERIFY(a.controle<QWidget>("PnlMenu")->isEnabled());

        gravador.limpa();
        a.abrePagina();
        QVERIFY(!a.item("Ativada")->isChecked());
        // The trail is neither complete nor absent, yet it counts as active because some triggers
        // exist. With no item checked, choosing "Ativada" is a change and can be applied.
        QVERIFY(!a.item("Desativada")->isChecked());
        QVERIFY(a.janela->gv_TrilhaAuditoriaAtiva);
        QVERIFY(!a.aplicar()->isEnabled());
        const QString situacao = a.controle<QLabel>("LblSituacaoTrilha")->text();
        QVERIFY2(situacao.contains(QLatin1String("incompleta")), qPrintable(situacao));
        // Every table but the one the server refused has its triggers.
        const QRegularExpressionMatch contagem =
            QRegularExpression(QStringLiteral("(\\d+) de (\\d+)")).match(situacao);
        QVERIFY(contagem.hasMatch());
        // Total minus finished must be one: "11 de 12" would give 12 - 11 = 1. The same pair of
        // numbers has to appear in the warning shown earlier.
        QCOMPARE(contagem.captured(2).toInt() - contagem.captured(1).toInt(), 1);
        QVERIFY(avisos.front().texto.contains(contagem.captured(0)));

        // With the refused table gone, the second run meets the triggers already made and has to
        // finish without an error. The page is still open from above.
        a.banco().executa(QStringLiteral("DROP TABLE ZZZ_QUEBRA"));
        a.aplica("Ativada", kSenhaDeHoje);
        QCOMPARE(gravador.textos(), QStringList{QStringLiteral("Trilha de Auditoria ativada com "
                                                               "sucesso!")});
        a.abrePagina();
        QVERIFY(a.item("Ativada")->isChecked());
        QVERIFY(
            !a.controle<QLabel>("LblSituacaoTrilha")->text().contains(QLatin1String("incompleta")));
    }
};

// Supplies main() with a QApplication. The .moc include below is needed because the Q_OBJECT class
// is defined in a .cpp file.
QTEST_MAIN(TstPaginaTrilhaAuditoria)
#include "tst_PaginaTrilhaAuditoria.moc"
