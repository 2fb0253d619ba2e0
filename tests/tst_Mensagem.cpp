/*
 * Tests the program's message boxes: how TFrmMensagem turns a numeric type into icon, buttons,
 * default and answer, and how the calls that show messages reach a window, a recorder or the log.
 * Many tests fill a MensagemExibida, show it through exibe(), which returns at once, and read
 * Resposta(), where -1 stands for not answered. Tests that call MostraMensagem() or a plain box
 * block until it closes, so a timer queued beforehand or the box's own waiting time has to end it.
 * The application folder, the deployment configuration, the cursor and the installed handlers
 * belong to the whole process, so cleanup() and the scope guards put them back.
 */
#include "base/app/untConfiguracaoImplantacao.h"
#include "base/app/untLib_Funcoes.h"
#include "base/app/untLib_Mensagem.h"
#include "base/app/untTarefa.h"
#include "base/platform/Windows1252.h"
#include "shell/app/ufrmMensagem.h"
#include "shell/app/untJanelasMensagem.h"
#include "shell/app/untLib_Imagens.h"
#include "shell/platform/untShell.h"
#include "tests/support/untArquivoTeste.h"
#include "tests/support/untGravadorMensagens.h"
#include "tests/support/untProgramaTeste.h"

#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QElapsedTimer>
#include <QLabel>
#include <QMessageBox>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScopeGuard>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>
#include <QTimer>
#include <memory>

// Lets the enum be a test data column for addColumn and QFETCH. It has to stand outside the
// unnamed namespace below, since the macro specialises a template of Qt's.
Q_DECLARE_METATYPE(TIconeMensagem)

namespace {
const QString kTexto = QStringLiteral("Texto da mensagem.");

// tipo joins an icon group and a button code in one number, and seletor says which button is the
// default. Fields not set here keep the defaults of MensagemExibida.
MensagemExibida mensagem(int tipo, int seletor = 0, const QStringList& legendas = {}) {
    MensagemExibida m;
    m.texto = kTexto;
    m.tipoMensagem = tipo;
    m.botaoPadrao = seletor;
    m.legendas = legendas;
    return m;
}

// A caption that is not empty brings up the tick box. An empty one leaves the message as
// mensagem() made it, which altura() relies on.
MensagemExibida comConfirmacao(int tipo, const QString& legenda) {
    MensagemExibida m = mensagem(tipo);
    m.confirmacao = legenda;
    return m;
}

// Prepara() has to run before show(), since it sets up what the window displays. The returned
// pointer owns the dialog and destroys it when the test ends, answered or not.
std::unique_ptr<TFrmMensagem> exibe(const MensagemExibida& m) {
    auto dialogo = std::make_unique<TFrmMensagem>();
    dialogo->Prepara(m);
    dialogo->show();
    return dialogo;
}

// Buttons are numbered 1 to 3, while the expected lists of the tests count from 0, so button n
// goes with entry n - 1.
QPushButton* botao(const QWidget& dialogo, int numero) {
    return dialogo.findChild<QPushButton*>(QStringLiteral("BtnOpcao%1").arg(numero));
}

// Stops the whole run with the name of the missing control, so the tests can use the result
// without checking it for null.
template <typename T> T* controle(const QWidget& dialogo, const char* nome) {
    T* c = dialogo.findChild<T*>(QString::fromLatin1(nome));
    if (!c)
        qFatal("controle %s não encontrado", nome);
    return c;
}

// A key goes where the user's key would go: to the widget with the focus.
void tecla(QWidget& janela, Qt::Key chave) {
    QWidget* alvo = janela.focusWidget();
    QTest::keyClick(alvo ? alvo : &janela, chave);
}

// Counts from 1 and puts the separator only between lines: linhas(2) gives Linha 1, a break, Linha
// 2 and no break at the end, so the quantity is the number of lines shown.
QString linhas(int quantidade, const QString& separador = QStringLiteral("\r\n")) {
    QStringList l;
    for (int i = 1; i <= quantidade; ++i)
        l << QStringLiteral("Linha %1").arg(i);
    return l.join(separador);
}

// The classes of the modal windows visible now.
QStringList modaisAbertos() {
    QStringList nomes;
    for (QWidget* janela : QApplication::topLevelWidgets())
        if (janela->isVisible() && janela->isModal())
            nomes << QString::fromLatin1(janela->metaObject()->className());
    return nomes;
}

// A test that would hang on a modal window left open answers it itself every few seconds, and
// notes each one it found.
class GuardaModais {
public:
    GuardaModais() {
        // The lambda uses this object, and the timer is its own member, so the connection ends
        // together with the object.
        QObject::connect(&FTimer, &QTimer::timeout, [this] {
            // Noted before anything is closed, since afterwards the list would be empty.
            FDeixados << modaisAbertos();
            for (QWidget* janela : QApplication::topLevelWidgets())
                if (auto* d = qobject_cast<QDialog*>(janela); d && d->isVisible() && d->isModal()) {
                    // TFrmMensagem stays open on reject(), so it has to be answered through
                    // RespondePadrao(); other dialogs can simply be cancelled.
                    if (auto* m = qobject_cast<TFrmMensagem*>(d))
                        m->RespondePadrao();
                    else
                        d->reject();
                }
        });
        // The tests that use this guard act after 50 milliseconds, so in a good run these 5
        // seconds do not pass and the list stays empty.
        FTimer.start(5000);
    }
    const QStringList& deixados() const { return FDeixados; }

private:
    QTimer FTimer;
    QStringList FDeixados;
};

// Records what the desktop would have opened.
class GravadorShell {
public:
    // The handler keeps a pointer to this object. The destructor therefore takes it out again, and
    // copies are forbidden, because destroying a copy would remove the handler while the first
    // object still needs it.
    GravadorShell() {
        SeamShell::instala([this](const QUrl& u) { FAbertos << u; });
    }
    ~GravadorShell() { SeamShell::remove(); }
    GravadorShell(const GravadorShell&) = delete;
    GravadorShell& operator=(const GravadorShell&) = delete;
    const QList<QUrl>& abertos() const { return FAbertos; }

private:
    QList<QUrl> FAbertos;
};

// A program folder of the test's own whose MIRAX_CLIENTE.INI holds p_Ini (no file when null),
// with p_Site as the deployment's help site.
class PastaComAjuda {
public:
    // Both settings go to the whole process and are not undone here; cleanup() does that after
    // each test. The object must outlive the dialog's use of the folder, because FPasta deletes it
    // on destruction.
    PastaComAjuda(const QByteArray& p_Ini, const QString& p_Site) {
        DefinePastaAplicacao(FPasta.path());
        // Tests for null and not for empty: QByteArray() means no INI at all, while an empty but
        // non-null array would still create an empty file.
        if (!p_Ini.isNull())
            escreve(FPasta.filePath(QStringLiteral("MIRAX_CLIENTE.INI")), p_Ini);
        // Begins with a default configuration, so the help site is the one setting given a value
        // here.
        TConfiguracaoImplantacao implantacao;
        implantacao.EnderecoSiteAjuda = p_Site;
        TConfiguracaoImplantacao::Define(implantacao);
    }

private:
    QTemporaryDir FPasta;
};
} // namespace

class TstMensagem : public QObject {
    Q_OBJECT

private slots:
    // Runs after each data row, also after a failed one. Override cursors form a stack, so a
    // single restore would not be enough if several were left.
    void cleanup() {
        DefinePastaAplicacao(QString());
        TConfiguracaoImplantacao::Define(TConfiguracaoImplantacao());
        while (QApplication::overrideCursor())
            QApplication::restoreOverrideCursor();
    }

    // A box asked for on a worker is shown on the thread of the windows, and its answer goes
    // back to the worker: each kind of box the seam shows.
    void mensagemDeUmWorker() {
        QList<QThread*> mostradas;
        // The handler adds to the list without a lock, which holds only because it runs on the
        // thread of the windows; the last comparison proves that.
        SeamMensagens::instala([&](const MensagemExibida&) {
            mostradas << QThread::currentThread();
            return 7;
        });
        // Removes the handler on every way out, including the early return of a failed comparison.
        const auto remove = qScopeGuard([] { SeamMensagens::remove(); });

        // The calling thread waits here and is also the one that shows the boxes, so Aguarda() has
        // to keep serving its events or the worker would wait for ever.
        const int resposta = Tarefa::Aguarda([] {
            MensagemSistema(QStringLiteral("sistema"), IconeSistema::Erro);
            MensagemSimples(QStringLiteral("simples"));
            MostraAlerta(QStringLiteral("alerta"), 1000);
            return MostraMensagem(0, QStringLiteral("pergunta"), 36);
        });

        QCOMPARE(resposta, 7);
        // Four entries are expected, one for each call made on the worker, and each must be this
        // thread.
        QCOMPARE(mostradas, QList<QThread*>(4, QThread::currentThread()));
    }

    // Types follow the numbering of the Windows message box: icon groups start at 16, 32, 48 and
    // 64, and the rest is the button code. So 47 is 32 + 15, a question with code 15, while
    // numbers below 16 have no group and count as errors.
    void grupoDoTipo_data() {
        QTest::addColumn<int>("tipo");
        QTest::addColumn<TIconeMensagem>("icone");
        QTest::addColumn<int>("codigo");
        using I = TIconeMensagem;
        QTest::newRow("0") << 0 << I::Erro << 0;
        QTest::newRow("5") << 5 << I::Erro << 5;
        QTest::newRow("6 sem botão") << 6 << I::Erro << 6;
        QTest::newRow("15 sem botão") << 15 << I::Erro << 15;
        QTest::newRow("16") << 16 << I::Erro << 0;
        QTest::newRow("31") << 31 << I::Erro << 15;
        QTest::newRow("32") << 32 << I::Pergunta << 0;
        QTest::newRow("47") << 47 << I::Pergunta << 15;
        QTest::newRow("48") << 48 << I::Aviso << 0;
        QTest::newRow("63") << 63 << I::Aviso << 15;
        QTest::newRow("64") << 64 << I::Informacao << 0;
        QTest::newRow("69") << 69 << I::Informacao << 5;
        // 64 is the last group, so everything above it stays in that group and the remainder may
        // exceed 15: 200 - 64 = 136.
        QTest::newRow("200") << 200 << I::Informacao << 136;
        // A negative type is not split: it becomes an error and keeps its number as the button
        // code.
        QTest::newRow("negativo") << -1 << I::Erro << -1;
    }

    void grupoDoTipo() {
        QFETCH(int, tipo);
        QFETCH(TIconeMensagem, icone);
        QFETCH(int, codigo);
        const TTipoMensagem t = DecompoeTipo(tipo);
        QCOMPARE(t.icone, icone);
        QCOMPARE(t.codigoBotoes, codigo);
    }

    // Captions "" are hidden buttons; padrao 0 is no default button.
    void botoesDoTipo_data() {
        // botoes, padrao and respostas describe the three button positions, with the answers using
        // the Windows codes: 1 Ok, 2 Cancel, 4 Retry, 6 Yes, 7 No.
        QTest::addColumn<int>("tipo");
        QTest::addColumn<int>("seletor");
        QTest::addColumn<QStringList>("legendas");
        QTest::addColumn<TIconeMensagem>("icone");
        QTest::addColumn<QStringList>("botoes");
        QTest::addColumn<int>("padrao");
        QTest::addColumn<QList<int>>("respostas");
        using I = TIconeMensagem;
        const QStringList nenhuma;
        // Positions fill from the right: a single Ok is button 3, a pair takes buttons 2 and 3,
        // and only Yes, No and Cancel use all three.
        const QStringList ok{"", "", "&Ok"};
        // A 0 belongs to a hidden button and is not compared, since the test skips buttons without
        // a caption.
        const QList<int> rOk{0, 0, 1};
        const QStringList okCancelar{"", "&Ok", "&Cancelar"};
        const QStringList simNaoCancelar{"&Sim", "&Não", "&Cancelar"};
        const QStringList simNao{"", "&Sim", "&Não"};
        const QStringList legendas{"Gravar", "Descartar"};

        QTest::newRow("0 erro") << 0 << 0 << nenhuma << I::Erro << ok << 3 << rOk;
        QTest::newRow("16 erro") << 16 << 256 << nenhuma << I::Erro << ok << 3 << rOk;
        QTest::newRow("48 aviso") << 48 << 0 << nenhuma << I::Aviso << ok << 3 << rOk;
        QTest::newRow("64 informação") << 64 << 0 << nenhuma << I::Informacao << ok << 3 << rOk;
        QTest::newRow("64 legendas ignoradas")
            << 64 << 0 << legendas << I::Informacao << ok << 3 << rOk;
        // For an Ok and Cancel pair, selector 0 makes Ok the default, which is button 2, and
        // selector 1 makes it Cancel, button 3.
        QTest::newRow("1 seletor 0")
            << 1 << 0 << nenhuma << I::Erro << okCancelar << 2 << QList<int>{0, 1, 2};
        QTest::newRow("17 seletor 1")
            << 17 << 1 << nenhuma << I::Erro << okCancelar << 3 << QList<int>{0, 1, 2};
        // Custom captions change the text and gain the & that marks the shortcut letter, but the
        // answers are still 1 and 2, so callers need not know the captions.
        QTest::newRow("65 legendas")
            << 65 << 0 << legendas << I::Informacao << QStringList{"", "&Gravar", "&Descartar"} << 2
            << QList<int>{0, 1, 2};
        // With three buttons the selector goes in steps of 256: 0, 256 and 512 choose the first,
        // second and third. 768 would be a fourth, so no button becomes the default.
        QTest::newRow("35 seletor 0")
            << 35 << 0 << nenhuma << I::Pergunta << simNaoCancelar << 1 << QList<int>{6, 7, 2};
        QTest::newRow("35 seletor 256")
            << 35 << 256 << nenhuma << I::Pergunta << simNaoCancelar << 2 << QList<int>{6, 7, 2};
        QTest::newRow("35 seletor 512")
            << 35 << 512 << nenhuma << I::Pergunta << simNaoCancelar << 3 << QList<int>{6, 7, 2};
        QTest::newRow("35 seletor 768 sem padrão")
            << 35 << 768 << nenhuma << I::Pergunta << simNaoCancelar << 0 << QList<int>{6, 7, 2};
        QTest::newRow("35 legendas ignoradas")
            << 35 << 0 << legendas << I::Pergunta << simNaoCancelar << 1 << QList<int>{6, 7, 2};
        QTest::newRow("36 seletor 0")
            << 36 << 0 << nenhuma << I::Pergunta << simNao << 2 << QList<int>{0, 6, 7};
        QTest::newRow("36 seletor 256")
            << 36 << 256 << nenhuma << I::Pergunta << simNao << 3 << QList<int>{0, 6, 7};
        // Three captions for two buttons: the first two are used and the third is dropped.
        QTest::newRow("36 legendas")
            << 36 << 0 << QStringList{"Continuar", "Parar", "Sobra"} << I::Pergunta
            << QStringList{"", "&Continuar", "&Parar"} << 2 << QList<int>{0, 6, 7};
        // One caption is too few for two buttons, so the standard pair stays whole and is not
        // mixed with it.
        QTest::newRow("36 uma legenda só") << 36 << 0 << QStringList{"Continuar"} << I::Pergunta
                                           << simNao << 2 << QList<int>{0, 6, 7};
        QTest::newRow("53 repetir")
            << 53 << 0 << nenhuma << I::Aviso << QStringList{"", "&Repetir", "&Cancelar"} << 2
            << QList<int>{0, 4, 2};
        // Selector 7 is not a multiple of 256 and still moves the default from Retry to Cancel.
        QTest::newRow("53 legendas ignoradas")
            << 53 << 7 << legendas << I::Aviso << QStringList{"", "&Repetir", "&Cancelar"} << 3
            << QList<int>{0, 4, 2};
        // Kinds without buttons still get an "&Ok", or nothing could close them.
        QTest::newRow("2 sem botão") << 2 << 0 << nenhuma << I::Erro << ok << 3 << rOk;
        QTest::newRow("10 sem botão") << 10 << 0 << nenhuma << I::Erro << ok << 3 << rOk;
        QTest::newRow("34 sem botão") << 34 << 0 << nenhuma << I::Pergunta << ok << 3 << rOk;
        QTest::newRow("70 sem botão") << 70 << 0 << nenhuma << I::Informacao << ok << 3 << rOk;
        QTest::newRow("negativo sem botão") << -5 << 0 << nenhuma << I::Erro << ok << 3 << rOk;
    }

    void botoesDoTipo() {
        QFETCH(int, tipo);
        QFETCH(int, seletor);
        QFETCH(QStringList, legendas);
        QFETCH(TIconeMensagem, icone);
        QFETCH(QStringList, botoes);
        QFETCH(int, padrao);
        QFETCH(QList<int>, respostas);
        const MensagemExibida m = mensagem(tipo, seletor, legendas);

        // Once shown, the button with the focus acts as the default too, as in Windows.
        TFrmMensagem dialogo;
        dialogo.Prepara(m);
        // Checked before show(), because afterwards the focus would also count as a default.
        for (int n = 1; n <= 3; ++n)
            QCOMPARE(botao(dialogo, n)->isDefault(), padrao == n);
        dialogo.show();
        // Compares pixels through QImage, since QPixmap has no comparison by content. The expected
        // picture is loaded at the same 32 by 32 size, or the two could not be equal.
        QCOMPARE(controle<QLabel>(dialogo, "ImgIcone")->pixmap().toImage(),
                 ImagemRecurso(ImagemIcone(icone), QSize(32, 32)).toImage());
        for (int n = 1; n <= 3; ++n) {
            const QString legenda = botoes[n - 1];
            // isVisible() is true only inside a window that is shown, so this has to come after
            // show().
            QCOMPARE(botao(dialogo, n)->isVisible(), !legenda.isEmpty());
            if (!legenda.isEmpty())
                QCOMPARE(botao(dialogo, n)->text(), legenda);
        }
        if (padrao > 0)
            QCOMPARE(dialogo.focusWidget(), botao(dialogo, padrao));

        // A click answers and closes the dialog, so each visible button gets a new dialog of its
        // own.
        for (int n = 1; n <= 3; ++n) {
            if (botoes[n - 1].isEmpty())
                continue;
            const auto outro = exibe(m);
            botao(*outro, n)->click();
            QCOMPARE(outro->Resposta(), respostas[n - 1]);
            QVERIFY(!outro->isVisible());
        }
    }

    // The waiting time answers only where there is a single button and so no choice to make. An
    // interval of 0 or less switches it off.
    void respostaAutomatica_data() {
        QTest::addColumn<int>("tipo");
        QTest::addColumn<int>("intervalo");
        QTest::addColumn<bool>("responde");
        QTest::newRow("64 informação") << 64 << 150 << true;
        QTest::newRow("16 erro") << 16 << 150 << true;
        // Type 2 has no buttons of its own and gets an Ok, so it answers by itself like the other
        // types with one button.
        QTest::newRow("2 sem botão") << 2 << 150 << true;
        QTest::newRow("sem intervalo") << 64 << 0 << false;
        QTest::newRow("intervalo negativo") << 64 << -100 << false;
        QTest::newRow("36 sim e não") << 36 << 150 << false;
        QTest::newRow("1 ok e cancelar") << 1 << 150 << false;
        QTest::newRow("53 repetir") << 53 << 150 << false;
    }

    void respostaAutomatica() {
        QFETCH(int, tipo);
        QFETCH(int, intervalo);
        QFETCH(bool, responde);
        MensagemExibida m = mensagem(tipo);
        m.tempoEspera = intervalo;
        QElapsedTimer relogio;
        relogio.start();
        const auto dialogo = exibe(m);
        if (responde) {
            // Polls while events are served, so the dialog's timer can fire, and gives up after 3
            // seconds.
            QTRY_COMPARE_WITH_TIMEOUT(dialogo->Resposta(), 1, 3000);
            // Timers may fire slightly early, hence the 20 milliseconds allowed: with an interval
            // of 150, anything from 130 on passes. The clock starts before the dialog is built, so
            // slow building cannot make the time too short.
            QVERIFY(relogio.elapsed() >= intervalo - 20);
            QVERIFY(!dialogo->isVisible());
        } else {
            // More than twice the interval used in these rows, so an answer that was going to come
            // would have come by now.
            QTest::qWait(400);
            QCOMPARE(dialogo->Resposta(), -1);
            QVERIFY(dialogo->isVisible());
        }
    }

    // The only button is disabled until the box is ticked, and running out of time must not get
    // round that.
    void respostaAutomaticaRetidaPelaConfirmacao() {
        MensagemExibida m = comConfirmacao(64, QStringLiteral("Li a mensagem."));
        m.tempoEspera = 100;
        const auto dialogo = exibe(m);
        QTest::qWait(400);
        QCOMPARE(dialogo->Resposta(), -1);
    }

    // No recorder is installed, so a real window has to open, wait its 100 milliseconds and return
    // the answer of its Ok button through the blocking call.
    void mostraMensagemDesenhaEAguardaResposta() {
        QCOMPARE(MostraMensagem(15, QStringLiteral("Dados gravados com sucesso.\r\n"), 64,
                                QString(), QString(), 100),
                 1);
    }

    // depois is the cursor shape expected after the box closes, with -1 for no override cursor at
    // all. Keeping the arrow has an effect only if a cursor was set before.
    void cursorDepoisDaMensagem_data() {
        QTest::addColumn<bool>("comCursorDefinido");
        QTest::addColumn<bool>("manterSeta");
        QTest::addColumn<int>("depois");
        QTest::newRow("volta a ampulheta") << true << false << int(Qt::WaitCursor);
        QTest::newRow("mantém a seta") << true << true << int(Qt::ArrowCursor);
        QTest::newRow("sem cursor definido") << false << false << -1;
        QTest::newRow("sem cursor, mantém a seta") << false << true << -1;
    }

    void cursorDepoisDaMensagem() {
        QFETCH(bool, comCursorDefinido);
        QFETCH(bool, manterSeta);
        QFETCH(int, depois);
        if (comCursorDefinido)
            QApplication::setOverrideCursor(Qt::WaitCursor);
        // Starts at -2, which matches no expected value, so a timer that did not run is told apart
        // from -1, no override cursor.
        int durante = -2;
        // Queued before the blocking call, so it runs inside the box's own event loop and sees the
        // cursor in force while the box is open.
        QTimer::singleShot(0, [&] {
            const QCursor* c = QApplication::overrideCursor();
            durante = c ? int(c->shape()) : -1;
        });
        QCOMPARE(
            MostraMensagem(0, kTexto, 64, QString(), QString(), 50, QStringList(), 0, manterSeta),
            1);
        // The box turns a waiting cursor into an arrow so that the user can click. With no
        // override cursor it must not set one.
        QCOMPARE(durante, comCursorDefinido ? int(Qt::ArrowCursor) : -1);
        const QCursor* c = QApplication::overrideCursor();
        QCOMPARE(c ? int(c->shape()) : -1, depois);
    }

    // An answer of -1 means that Enter does nothing and the dialog stays open.
    void enter_data() {
        QTest::addColumn<int>("tipo");
        QTest::addColumn<int>("seletor");
        QTest::addColumn<QString>("confirmacao");
        QTest::addColumn<bool>("focoNoMemo");
        QTest::addColumn<int>("resposta");
        QTest::newRow("64 ok") << 64 << 0 << QString() << false << 1;
        QTest::newRow("64 ok, foco no memo") << 64 << 0 << QString() << true << 1;
        QTest::newRow("36 sim padrão") << 36 << 0 << QString() << false << 6;
        QTest::newRow("36 sim padrão, foco no memo") << 36 << 0 << QString() << true << 6;
        QTest::newRow("36 não padrão") << 36 << 256 << QString() << false << 7;
        QTest::newRow("1 ok padrão") << 1 << 0 << QString() << false << 1;
        QTest::newRow("1 cancelar padrão") << 1 << 1 << QString() << false << 2;
        QTest::newRow("35 cancelar padrão") << 35 << 512 << QString() << false << 2;
        // Ok is the default but is disabled while the box is not ticked, so Enter must not press
        // it.
        QTest::newRow("64 ok retido pela confirmação")
            << 64 << 0 << QStringLiteral("Li a mensagem.") << false << -1;
    }

    void enter() {
        QFETCH(int, tipo);
        QFETCH(int, seletor);
        QFETCH(QString, confirmacao);
        QFETCH(bool, focoNoMemo);
        QFETCH(int, resposta);
        MensagemExibida m = mensagem(tipo, seletor);
        m.confirmacao = confirmacao;
        const auto dialogo = exibe(m);
        // The text field would normally take Enter for itself. With the focus there, the key must
        // still reach the default button.
        if (focoNoMemo)
            controle<QPlainTextEdit>(*dialogo, "MmMensagem")->setFocus();
        tecla(*dialogo, Qt::Key_Return);
        QCOMPARE(dialogo->Resposta(), resposta);
        QCOMPARE(dialogo->isVisible(), resposta < 0);
    }

    // The rows cover a pair, a single button, three buttons without a default and a pair whose
    // default is Cancel, since none of these may turn Escape into an answer.
    void escapeEFechamentoSemResposta_data() {
        QTest::addColumn<int>("tipo");
        QTest::addColumn<int>("seletor");
        QTest::newRow("36 sim e não") << 36 << 0;
        QTest::newRow("64 ok") << 64 << 0;
        QTest::newRow("35 sem padrão") << 35 << 768;
        QTest::newRow("1 ok e cancelar") << 1 << 1;
    }

    // Tries three ways of leaving without a choice: the Escape key, the window's close and a
    // reject() from code. After each of them the dialog must still wait for a button.
    void escapeEFechamentoSemResposta() {
        QFETCH(int, tipo);
        QFETCH(int, seletor);
        const auto dialogo = exibe(mensagem(tipo, seletor));
        tecla(*dialogo, Qt::Key_Escape);
        // close() returns false when the window refused the close event.
        QVERIFY(!dialogo->close());
        dialogo->reject();
        QVERIFY(dialogo->isVisible());
        QCOMPARE(dialogo->Resposta(), -1);

        // Button 3 is visible in each of these types, so this click shows that the refused
        // attempts left the dialog able to answer.
        botao(*dialogo, 3)->click();
        QVERIFY(!dialogo->isVisible());
    }

    // liberados: -1 hidden, 0 disabled until the box is ticked, 1 enabled.
    void confirmacaoRetemBotoes_data() {
        // The tick box holds back the button that goes ahead, such as Ok, Yes or Retry, and leaves
        // No and Cancel free, so the user can always back out where there is such a button.
        QTest::addColumn<int>("tipo");
        QTest::addColumn<QString>("legenda");
        QTest::addColumn<QList<int>>("liberados");
        const QString confirmo = QStringLiteral("Confirmo a exclusão dos arquivos.");
        const QString demais = LegendaNaoPerguntarDemais();
        QTest::newRow("1 ok retido") << 1 << confirmo << QList<int>{-1, 0, 1};
        QTest::newRow("64 ok retido") << 64 << confirmo << QList<int>{-1, -1, 0};
        QTest::newRow("35 sim retido") << 35 << confirmo << QList<int>{0, 1, 1};
        QTest::newRow("36 sim retido") << 36 << confirmo << QList<int>{-1, 0, 1};
        QTest::newRow("53 repetir retido") << 53 << confirmo << QList<int>{-1, 0, 1};
        // With the caption that offers not to ask again, a Yes and No question holds nothing back,
        // as both answers are valid without the tick. The next two rows show that types 35 and 64
        // still hold their button.
        QTest::newRow("36 não perguntar") << 36 << demais << QList<int>{-1, 1, 1};
        QTest::newRow("35 não perguntar") << 35 << demais << QList<int>{0, 1, 1};
        QTest::newRow("64 não perguntar") << 64 << demais << QList<int>{-1, -1, 0};
    }

    void confirmacaoRetemBotoes() {
        QFETCH(int, tipo);
        QFETCH(QString, legenda);
        QFETCH(QList<int>, liberados);
        MensagemExibida m = comConfirmacao(tipo, legenda);
        // The file link shares its panel with the tick box. Setting both shows that the tick box
        // wins and the link stays hidden.
        m.arquivo = QStringLiteral("/tmp/backup");
        const auto dialogo = exibe(m);
        auto* caixa = controle<QCheckBox>(*dialogo, "ChkBxConfirmacao");
        QVERIFY(caixa->isVisible());
        QCOMPARE(caixa->text(), legenda);
        QVERIFY(controle<QWidget>(*dialogo, "PnlMensagemChkBx")->isVisible());
        QVERIFY(!controle<QLabel>(*dialogo, "LblAbrirLocalArquivo")->isVisible());

        // The state is checked unticked, ticked and unticked again, so a button that is released
        // but not held back again would be noticed.
        for (int n = 1; n <= 3; ++n)
            if (liberados[n - 1] >= 0)
                QCOMPARE(botao(*dialogo, n)->isEnabled(), liberados[n - 1] == 1);
        caixa->click();
        for (int n = 1; n <= 3; ++n)
            if (liberados[n - 1] >= 0)
                QVERIFY(botao(*dialogo, n)->isEnabled());
        caixa->click();
        for (int n = 1; n <= 3; ++n)
            if (liberados[n - 1] >= 0)
                QCOMPARE(botao(*dialogo, n)->isEnabled(), liberados[n - 1] == 1);

        // Ticked, the button held back until now answers 10.
        caixa->click();
        // Position of the held button, counted from 0: for -1, 0, 1 it is 1, so button 2 is
        // clicked. Where nothing is held, indexOf gives -1 and button 3 is clicked, which must
        // answer 10 as well.
        const int retido = int(liberados.indexOf(0));
        botao(*dialogo, retido >= 0 ? retido + 1 : 3)->click();
        QCOMPARE(dialogo->Resposta(), 10);
        QVERIFY(!dialogo->isVisible());
    }

    // Without the tick, the free button gives its own code, here 2 for Cancel, and not the 10 that
    // reports a ticked box.
    void confirmacaoDesmarcadaRespondeOBotao() {
        const auto dialogo = exibe(comConfirmacao(1, QStringLiteral("Confirmo.")));
        botao(*dialogo, 3)->click();
        QCOMPARE(dialogo->Resposta(), 2);
    }

    // The height is 179 for up to four lines, plus 16 for each further line and 22 for the panel
    // of the tick box or the file link, limited to 700. Six lines with a tick box give 179 + 2 *
    // 16 + 22 = 233, and 35 lines give 179 + 31 * 16 = 675. Forty lines would need 755 and are cut
    // to 700.
    void altura_data() {
        QTest::addColumn<QString>("texto");
        QTest::addColumn<QString>("confirmacao");
        QTest::addColumn<QString>("arquivo");
        QTest::addColumn<int>("altura");
        const QString c = QStringLiteral("Confirmo.");
        const QString a = QStringLiteral("/tmp/backup");
        QTest::newRow("uma linha") << kTexto << QString() << QString() << 179;
        QTest::newRow("uma linha, confirmação") << kTexto << c << QString() << 201;
        QTest::newRow("uma linha, arquivo") << kTexto << QString() << a << 201;
        QTest::newRow("quatro linhas") << linhas(4) << QString() << QString() << 179;
        QTest::newRow("seis linhas") << linhas(6) << QString() << QString() << 211;
        // A lone carriage return has to count as a line break just like the pair with a line feed.
        QTest::newRow("seis linhas com \\r") << linhas(6, "\r") << QString() << QString() << 211;
        QTest::newRow("seis linhas, confirmação") << linhas(6) << c << QString() << 233;
        QTest::newRow("35 linhas") << linhas(35) << QString() << QString() << 675;
        QTest::newRow("40 linhas") << linhas(40) << QString() << QString() << 700;
        QTest::newRow("40 linhas, confirmação") << linhas(40) << c << QString() << 700;
        QTest::newRow("5000 linhas") << linhas(5000) << QString() << QString() << 700;
    }

    void altura() {
        QFETCH(QString, texto);
        QFETCH(QString, confirmacao);
        QFETCH(QString, arquivo);
        QFETCH(int, altura);
        MensagemExibida m = comConfirmacao(64, confirmacao);
        m.texto = texto;
        m.arquivo = arquivo;
        const auto dialogo = exibe(m);
        // The width is fixed at 510, and only the height follows the text.
        QCOMPARE(dialogo->size(), QSize(510, altura));
    }

    // Past the height limit the rest of the text must be reached by scrolling and must not be cut
    // off.
    void quarentaLinhasRolam() {
        MensagemExibida m = mensagem(16);
        m.texto = linhas(40);
        const auto dialogo = exibe(m);
        QCOMPARE(dialogo->height(), 700);
        auto* memo = controle<QPlainTextEdit>(*dialogo, "MmMensagem");
        QVERIFY(memo->verticalScrollBar()->maximum() > 0);
        // The text field turns each break into a single line feed, so the text is compared with
        // that separator and not with the one it was given.
        QCOMPARE(memo->toPlainText(), linhas(40, "\n"));
    }

    // The text has no line break at all, so the window can grow only if the wrapped lines are
    // counted. How many there are depends on the font, so the test asks for at least one extra
    // line and whole steps of 16.
    void linhaLongaQuebradaConta() {
        MensagemExibida m = mensagem(16);
        m.texto = QStringLiteral("Não foi possível criar uma conexão com o Firebird. ").repeated(8);
        const auto dialogo = exibe(m);
        const int crescimento = dialogo->height() - 179;
        QVERIFY2(crescimento >= 16, qPrintable(QString::number(dialogo->height())));
        QCOMPARE(crescimento % 16, 0);
    }

    // The INI is given as raw Windows-1252 bytes, where C2 and E2 are the capital and small a with
    // circumflex. The escape ends before the M, which is not a hexadecimal digit.
    void ajuda_data() {
        QTest::addColumn<QByteArray>("ini");
        QTest::addColumn<QString>("esperado");
        // The deployment's site gets a mensagem folder before the page, while the address from the
        // INI is joined directly to the page name.
        const QString site = QStringLiteral("https://ajuda.exemplo.com.br/mensagem/mensagem15.htm");
        QTest::newRow("AJUDA do INI")
            << QByteArray("[PAR\xC2METROS]\r\nAJUDA=http://suporte.exemplo/mirax\r\n")
            << QStringLiteral("http://suporte.exemplo/mirax/mensagem15.htm");
        // Section and key are found whatever their case, and that includes the accented letter.
        QTest::newRow("seção sem caixa") << QByteArray("[par\xE2metros]\r\najuda=http://a.b/c\r\n")
                                         << QStringLiteral("http://a.b/c/mensagem15.htm");
        QTest::newRow("AJUDA vazia") << QByteArray("[PAR\xC2METROS]\r\nAJUDA=\r\n") << site;
        QTest::newRow("sem a chave") << QByteArray("[CLIENTE]\r\nSERVIDOR=srv\r\n") << site;
        // Without an INI no address is opened, even though a help site is configured; the user
        // gets a box instead.
        QTest::newRow("sem o INI") << QByteArray() << QString();
    }

    void ajuda() {
        QFETCH(QByteArray, ini);
        QFETCH(QString, esperado);
        // Declared before the dialog, so folder and configuration are in place when it is prepared
        // and clicked.
        const PastaComAjuda pasta(ini, QStringLiteral("https://ajuda.exemplo.com.br"));
        GravadorShell shell;
        GravadorMensagens mensagens;

        MensagemExibida m = mensagem(64);
        // The message number makes the name of the help page: 15 leads to mensagem15.htm.
        m.numero = 15;
        const auto dialogo = exibe(m);
        QCOMPARE(controle<QLabel>(*dialogo, "LblNumero")->text(), QStringLiteral("15"));
        QTest::mouseClick(controle<QPushButton>(*dialogo, "BtnAjuda"), Qt::LeftButton);

        if (esperado.isEmpty()) {
            QVERIFY(shell.abertos().isEmpty());
            // The box about the missing file goes to the recorder, so the test does not block on
            // it.
            const auto caixas = mensagens.doTipo(MensagemExibida::Tipo::CaixaSistema);
            QCOMPARE(caixas.size(), std::size_t(1));
            QCOMPARE(caixas[0].texto,
                     QStringLiteral("Não foi possível localizar o arquivo MIRAX_CLIENTE.INI"));
            QCOMPARE(caixas[0].icone, IconeSistema::Informacao);
        } else {
            QCOMPARE(shell.abertos(), QList<QUrl>{QUrl(esperado)});
            QVERIFY(mensagens.mensagens().empty());
        }
        // Asking for help is not an answer, so the message has to stay open.
        QVERIFY(dialogo->isVisible());
    }

    // The help button shows only where a help site is set: without one it would open a page
    // that does not exist.
    void ajudaSoComSite_data() {
        QTest::addColumn<QByteArray>("ini");
        QTest::addColumn<QString>("site");
        QTest::addColumn<bool>("visivel");
        const QByteArray comAjuda("[PAR\xC2METROS]\r\nAJUDA=http://suporte.exemplo/mirax\r\n");
        const QByteArray semAjuda("[PAR\xC2METROS]\r\nAJUDA=\r\n");
        const QString site = QStringLiteral("https://ajuda.exemplo.com.br");
        QTest::newRow("AJUDA do INI") << comAjuda << QString() << true;
        QTest::newRow("site da implantação") << semAjuda << site << true;
        // A configured site is enough to show the button, even with no INI in the folder.
        QTest::newRow("site sem o INI") << QByteArray() << site << true;
        QTest::newRow("nenhum") << semAjuda << QString() << false;
        QTest::newRow("nenhum, sem o INI") << QByteArray() << QString() << false;
    }
    void ajudaSoComSite() {
        QFETCH(QByteArray, ini);
        QFETCH(QString, site);
        QFETCH(bool, visivel);
        const PastaComAjuda pasta(ini, site);
        const auto dialogo = exibe(mensagem(64));
        QCOMPARE(controle<QPushButton>(*dialogo, "BtnAjuda")->isVisible(), visivel);
    }

    // The plain boxes carry the program's title, window icon and pictures, and one "Ok" button
    // without the style's decoration.
    void caixasNoEstiloDoPrograma_data() {
        // tipo only selects which function the test calls: 0 for MensagemSistema, 1 for
        // MensagemSimples and 2 for MensagemErroPadrao.
        QTest::addColumn<int>("tipo");
        QTest::addColumn<QString>("titulo");
        QTest::newRow("sistema") << 0 << QStringLiteral("MIRAX");
        QTest::newRow("simples") << 1 << QStringLiteral("MIRAX DIDUVU");
        QTest::newRow("erro padrão") << 2 << QStringLiteral("MIRAX DIDUVU");
    }
    void caixasNoEstiloDoPrograma() {
        QFETCH(int, tipo);
        QFETCH(QString, titulo);
        QString tituloVisto;
        bool comImagem = false, comIconeJanela = false;
        QStringList botoes;
        // The calls below block until the box is closed, so the inspection is queued first and
        // runs inside the box's event loop.
        QTimer::singleShot(0, this, [&] {
            auto* caixa = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            // The single equals sign is meant: each poll looks for the box again until it is the
            // active modal window.
            QTRY_VERIFY(caixa = qobject_cast<QMessageBox*>(QApplication::activeModalWidget()));
            tituloVisto = caixa->windowTitle();
            comImagem = !caixa->iconPixmap().isNull();
            comIconeJanela = !caixa->windowIcon().isNull();
            // A button that carries an icon gets a mark added to its text, so the comparison at
            // the end fails and shows which one it was.
            for (QAbstractButton* b : caixa->buttons())
                botoes << b->text() + (b->icon().isNull() ? QString() : QStringLiteral("+ícone"));
            // Comes last, because the click closes the box and what has to be compared was already
            // copied out.
            caixa->buttons().first()->click();
        });
        if (tipo == 0)
            MensagemSistema(kTexto, IconeSistema::Aviso);
        else if (tipo == 1)
            MensagemSimples(kTexto);
        else
            MensagemErroPadrao(kTexto);
        QCOMPARE(tituloVisto, titulo);
        QVERIFY(comImagem);
        QVERIFY(comIconeJanela);
        QCOMPARE(botoes, QStringList{QStringLiteral("&Ok")});
    }

    // The path holds a space and accents, so it returns unchanged only if it was properly turned
    // into a file address. Following the link also answers 1 and closes the dialog, the same as
    // Ok.
    void abrirLocalDoArquivo() {
        const QString caminho = QStringLiteral("/tmp/MIRAX/Backup Diário/2024");
        GravadorShell shell;
        MensagemExibida m = mensagem(64);
        m.arquivo = caminho;
        const auto dialogo = exibe(m);
        auto* link = controle<QLabel>(*dialogo, "LblAbrirLocalArquivo");
        QVERIFY(link->isVisible());
        QVERIFY(controle<QWidget>(*dialogo, "PnlMensagemChkBx")->isVisible());
        QVERIFY(!controle<QCheckBox>(*dialogo, "ChkBxConfirmacao")->isVisible());

        QTest::mouseClick(link, Qt::LeftButton);
        QCOMPARE(shell.abertos().size(), 1);
        QCOMPARE(shell.abertos()[0].toLocalFile(), caminho);
        QCOMPARE(dialogo->Resposta(), 1);
        QVERIFY(!dialogo->isVisible());
    }

    // The rows name the button to click, the text expected on the clipboard and the notice shown.
    // The message is copied with plain line feeds, although it was given with carriage returns
    // too.
    void copia_data() {
        QTest::addColumn<QString>("botao");
        QTest::addColumn<QString>("copiado");
        QTest::addColumn<QString>("aviso");
        QTest::newRow("mensagem") << "BtnCopiar"
                                  << "Primeira linha\nSegunda linha"
                                  << "Mensagem copiada para área de transferência.";
        QTest::newRow("SQL") << "BtnSQL"
                             << "SELECT 1 FROM RDB$DATABASE"
                             << "SQL copiado para área de transferência.";
    }

    void copia() {
        QFETCH(QString, botao);
        QFETCH(QString, copiado);
        QFETCH(QString, aviso);
        GravadorMensagens mensagens;
        MensagemExibida m = mensagem(16);
        m.texto = QStringLiteral("Primeira linha\r\nSegunda linha");
        m.sql = QStringLiteral("SELECT 1 FROM RDB$DATABASE");
        const auto dialogo = exibe(m);
        // The column variable botao hides the helper function of the same name here, so the button
        // is looked up directly.
        auto* b = dialogo->findChild<QPushButton*>(botao);
        QVERIFY(b && b->isVisible());
        QTest::mouseClick(b, Qt::LeftButton);
        QCOMPARE(QGuiApplication::clipboard()->text(), copiado);
        QCOMPARE(mensagens.textos(), QStringList{aviso});
        // The notice is a brief alert and not a dialog, so copying does not ask the user for
        // another answer.
        QCOMPARE(mensagens.mensagens()[0].tipo, MensagemExibida::Tipo::AvisoSimples);
        // Copying leaves the message unanswered, so the user can still choose a button.
        QCOMPARE(dialogo->Resposta(), -1);
    }

    void semSQLBotaoOculto() {
        const auto dialogo = exibe(mensagem(16));
        QVERIFY(!controle<QPushButton>(*dialogo, "BtnSQL")->isVisible());
        // With neither a confirmation nor a file, the panel they share is hidden as well.
        QVERIFY(!controle<QWidget>(*dialogo, "PnlMensagemChkBx")->isVisible());
    }

    // The events are built by hand so that local and global positions agree. The pointer moves by
    // 30 and 20, and the window must move by exactly as much without being answered.
    void arrastaPeloTitulo() {
        const auto dialogo = exibe(mensagem(64));
        QWidget* titulo = controle<QWidget>(*dialogo, "PnlTitulo");
        const QPoint antes = dialogo->pos();
        const QPointF local(40, 10);
        const QPointF global = titulo->mapToGlobal(local);
        QMouseEvent aperta(QEvent::MouseButtonPress, local, global, Qt::LeftButton, Qt::LeftButton,
                           Qt::NoModifier);
        QApplication::sendEvent(titulo, &aperta);
        // A move event is not caused by a button, so its button is NoButton, while the state after
        // it says that the left one is still held down.
        QMouseEvent move(QEvent::MouseMove, local + QPointF(30, 20), global + QPointF(30, 20),
                         Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(titulo, &move);
        QMouseEvent solta(QEvent::MouseButtonRelease, local + QPointF(30, 20),
                          global + QPointF(30, 20), Qt::LeftButton, Qt::NoButton, Qt::NoModifier);
        QApplication::sendEvent(titulo, &solta);
        QCOMPARE(dialogo->pos(), antes + QPoint(30, 20));
        QCOMPARE(dialogo->Resposta(), -1);
    }

    void formatoDaJanela() {
        const auto dialogo = exibe(mensagem(64));
        QCOMPARE(dialogo->windowTitle(), QStringLiteral("MIRAX"));
        QVERIFY(dialogo->windowFlags().testFlag(Qt::FramelessWindowHint));
        QVERIFY(dialogo->windowFlags().testFlag(Qt::WindowStaysOnTopHint));
        QVERIFY(!dialogo->parentWidget());
        // ClickFocus keeps the text out of the Tab order, so the keyboard moves between buttons,
        // while a click still allows text to be selected.
        QCOMPARE(controle<QPlainTextEdit>(*dialogo, "MmMensagem")->focusPolicy(), Qt::ClickFocus);
        QVERIFY(controle<QPlainTextEdit>(*dialogo, "MmMensagem")->isReadOnly());
        // The timer is looked up by its object name, so renaming it breaks this check.
        QVERIFY(dialogo->findChild<QTimer*>(QStringLiteral("TmrTempoEspera")));
    }

    // A stop signal closes the open dialog with its default button's answer, and the messages
    // after it go to the log, answered the same way, without a window.
    void encerramentoRespondeOPadrao_data() {
        // resposta is what the caller gets back, and linha is how the log line must end after the
        // message text.
        QTest::addColumn<int>("tipo");
        QTest::addColumn<int>("seletor");
        QTest::addColumn<QString>("confirmacao");
        QTest::addColumn<int>("resposta");
        QTest::addColumn<QString>("linha");
        QTest::newRow("36 sim padrão") << 36 << 0 << QString() << 6 << " - Resposta: Sim";
        QTest::newRow("36 não padrão") << 36 << 256 << QString() << 7 << " - Resposta: Não";
        // Yes is the default but is held back by the unticked box, so the answer falls to No, code
        // 7. A shutdown must not confirm what the user did not confirm.
        QTest::newRow("36 sim retido pela confirmação")
            << 36 << 0 << QStringLiteral("Confirmo.") << 7 << " - Resposta: Não";
        // The only button is held back, so there is nothing to answer with: the caller gets 0 and
        // the log line has no answer part.
        QTest::newRow("64 ok retido pela confirmação")
            << 64 << 0 << QStringLiteral("Li a mensagem.") << 0 << "";
    }

    void encerramentoRespondeOPadrao() {
        QFETCH(int, tipo);
        QFETCH(int, seletor);
        QFETCH(QString, confirmacao);
        QFETCH(int, resposta);
        QFETCH(QString, linha);
        QTemporaryDir pasta;
        DefinePastaAplicacao(pasta.path());
        // EncerraJanelasMensagem() stays in force for the whole process, so the windows are
        // installed again for the tests that follow.
        const auto reinstala = qScopeGuard([] { InstalaJanelasMensagem(); });
        const auto mostra = [&] {
            return MostraMensagem(0, kTexto, tipo, confirmacao, QString(), 0, QStringList(),
                                  seletor);
        };
        QStringList aberta;
        // Fires while the first message blocks in its own loop. The open windows are noted before
        // they are closed, which proves that a real dialog was there to close.
        QTimer::singleShot(50, [&aberta] {
            aberta = modaisAbertos();
            EncerraJanelasMensagem();
        });
        // Has to exist before the blocking call below, or a dialog that failed to close would hang
        // the run.
        const GuardaModais guarda;

        QCOMPARE(mostra(), resposta);
        QCOMPARE(aberta, QStringList{"TFrmMensagem"});
        QVERIFY(modaisAbertos().isEmpty());

        // The second call comes after the shutdown, so no window may open; one that did would be
        // noted by the guard. Its answer must equal the first one's.
        QCOMPARE(mostra(), resposta);
        QVERIFY2(guarda.deixados().isEmpty(), qPrintable(guarda.deixados().join(u',')));
        // Looks for the whole line as Windows-1252 bytes, for example two spaces, MENSAGEM: Texto
        // da mensagem. - Resposta: Sim and the line break.
        QVERIFY(TodosOsArquivos(pasta.filePath(QStringLiteral("LOG")))
                    .contains(Windows1252::codifica(QStringLiteral("  MENSAGEM: ") + kTexto +
                                                    linha + QStringLiteral("\r\n"))));
    }

    // Any other modal window is closed as cancelled: the plain box of an early message too.
    void encerramentoFechaACaixaDoSistema() {
        const auto reinstala = qScopeGuard([] { InstalaJanelasMensagem(); });
        QTemporaryDir pasta;
        DefinePastaAplicacao(pasta.path());
        QStringList aberta;
        QTimer::singleShot(50, [&aberta] {
            aberta = modaisAbertos();
            EncerraJanelasMensagem();
        });
        const GuardaModais guarda;
        // Blocks until the queued shutdown closes the box, which returns no answer to check.
        MensagemSistema(kTexto, IconeSistema::Aviso);
        QCOMPARE(aberta, QStringList{"QMessageBox"});
        QVERIFY(modaisAbertos().isEmpty());
        QVERIFY(guarda.deixados().isEmpty());
    }

    // Each argument gets its own recognisable value, so one that is lost or put into the wrong
    // field shows up in the comparisons.
    void passaPeloGravador() {
        GravadorMensagens mensagens;
        // Queues the answer the recorder gives to the next dialog, so the call returns 7 without
        // opening a window.
        mensagens.enfileira(7);
        QCOMPARE(MostraMensagem(3, kTexto, 36, QStringLiteral("c"), QStringLiteral("/a"), 9,
                                QStringList{"x", "y"}, 256, true, QStringLiteral("S")),
                 7);
        QCOMPARE(mensagens.mensagens().size(), std::size_t(1));
        const MensagemExibida& m = mensagens.mensagens()[0];
        QCOMPARE(m.tipo, MensagemExibida::Tipo::Dialogo);
        QCOMPARE(m.numero, 3);
        QCOMPARE(m.tipoMensagem, 36);
        QCOMPARE(m.confirmacao, QStringLiteral("c"));
        QCOMPARE(m.arquivo, QStringLiteral("/a"));
        QCOMPARE(m.tempoEspera, 9);
        QCOMPARE(m.legendas, (QStringList{"x", "y"}));
        QCOMPARE(m.botaoPadrao, 256);
        QVERIFY(m.manterCursorSeta);
        QCOMPARE(m.sql, QStringLiteral("S"));
    }
};

// Real widgets are shown here, so the program needs the QApplication that this macro creates.
QTEST_MAIN(TstMensagem)
#include "tst_Mensagem.moc"
