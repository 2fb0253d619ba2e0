/*
 * Drives the real main window through Qt Test and checks how it opens, moves between pages, hides
 * to the tray, reacts to a running backup and opens links. Tests that need a window build a new
 * one with janelaIniciada, look its controls up by object name with filho, and act by simulated
 * clicks, sent events or direct calls to its handlers. The application folder, the deployment
 * configuration, the shell seam and open alerts outlive a window, so init and cleanup set or clear
 * them around each test. The suite folder and its database connection are made once and shared by
 * the whole run. A GravadorMensagens is created before the action whose messages are checked.
 */
#include "base/app/untConfiguracaoImplantacao.h"
#include "base/app/untLib_Funcoes.h"
#include "base/database/untDMLocal_Server.h"
#include "base/database/untFirebird.h"
#include "base/platform/untIniFile.h"
#include "engines/app/untNucleoDiduvu.h"
#include "engines/backup/untExclusaoBackups.h"
#include "engines/update/untClienteFtp.h"
#include "shell/app/ufrmAlerta.h"
#include "shell/app/ufrmPrincipal.h"
#include "shell/app/untAcaoClickMensagem.h"
#include "shell/app/untLib_Imagens.h"
#include "shell/app/untPaginaInicial.h"
#include "shell/platform/untShell.h"
#include "shell/update/untFluxoAtualizacao.h"
#include "tests/support/untGravadorMensagens.h"
#include "tests/support/untPastaSuiteTeste.h"

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QContextMenuEvent>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPointer>
#include <QPushButton>
#include <QStackedWidget>
#include <QStyle>
#include <QSystemTrayIcon>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <algorithm>
#include <memory>

namespace {
// init puts these values into the configuration and the tests build their expected results from
// the same constants. The address has no final slash because the expected pages are appended with
// one of their own.
const QString kAjuda = QStringLiteral("https://ajuda.exemplo.com.br");
const QString kSuporte = QStringLiteral("https://suporte.exemplo.com.br");
const QString kTelefone = QStringLiteral("0800 000 0000");
// Compared whole with what the window shows, so a change to the wording there has to be made here
// too.
const QString kAlertaCompleto = QStringLiteral("Backup Completo está em execução. Aguarde...");
const QString kAlertaIncremental =
    QStringLiteral("Backup Incremental está em execução. Aguarde...");
// The side buttons that must be all enabled on the home page and all disabled on a page opened
// from them. BtnNovidades stays out of the list because menuBloqueado wants it enabled.
const QStringList kBotoesBloqueaveis = {
    QStringLiteral("BtBtnConfiguracoes"), QStringLiteral("BtBtnBackup"),
    QStringLiteral("BtBtnAtualizacoes"), QStringLiteral("BtBtnUsuariosConectados")};

// Which backup is flagged as running; it is also a data column, so one test body covers the idle
// and the busy cases.
enum class Backup { Nenhum, Completo, Incremental };

// Writes both flags on every call, so choosing one kind clears the other and Nenhum clears both.
// Only the flags change; no backup is run.
void defineBackup(TFrmPrincipal& p_Janela, Backup b) {
    TExclusaoBackups& exclusao = p_Janela.Nucleo().Exclusao();
    exclusao.DefineFazendoBackup(b == Backup::Completo);
    exclusao.DefineBackupIncrementalEmExecucao(b == Backup::Incremental);
}

// Nenhum has no alert and gives a null string, so callers use this only once they know a backup is
// flagged.
QString alertaDe(Backup b) {
    switch (b) {
    case Backup::Completo:
        return kAlertaCompleto;
    case Backup::Incremental:
        return kAlertaIncremental;
    case Backup::Nenhum:
        break;
    }
    return QString();
}

// The main window after its start-up, so showing it runs no start-up sequence.
std::unique_ptr<TFrmPrincipal> janelaIniciada(bool visivel = true) {
    auto janela = std::make_unique<TFrmPrincipal>();
    // Has to come before show(), or showing the window would set off the start-up sequence.
    janela->gv_SistemaJaIniciado = true;
    // Without showing it, the window can still be searched and its handlers called, but
    // isVisible() is false for everything in it.
    if (visivel)
        janela->show();
    return janela;
}

// Searches the whole tree of children by object name and type. A missing control ends the test
// program through qFatal, so callers use the result without checking for null; renaming a control
// in the window therefore stops the run here.
template <typename T> T* filho(const TFrmPrincipal& janela, const QString& nome) {
    T* achado = janela.findChild<T*>(nome);
    if (!achado)
        qFatal("%s not found", qPrintable(nome));
    return achado;
}

// The tray's menu belongs to the tray icon, not to the window.
QMenu* menuBandeja(const TFrmPrincipal& janela) {
    return filho<QSystemTrayIcon>(janela, "IconeBandeja")->contextMenu();
}

// Keeps the same rule as filho: a missing item ends the run, so callers can trigger the result at
// once.
QAction* itemBandeja(const TFrmPrincipal& janela, const QString& nome) {
    QAction* item = menuBandeja(janela)->findChild<QAction*>(nome);
    if (!item)
        qFatal("%s not found", qPrintable(nome));
    return item;
}

// Reads the stack rather than visibility, so it also answers while the window is hidden.
QString paginaAtual(const TFrmPrincipal& janela) {
    return filho<QStackedWidget>(janela, "PgCntrlPrincipal")->currentWidget()->objectName();
}

// True only with every blockable button enabled and "Voltar" both hidden and disabled. In a hidden
// window "Voltar" counts as not visible anyway, so that half of the check tells something only
// while the window is shown.
bool menuLiberado(const TFrmPrincipal& janela) {
    for (const QString& nome : kBotoesBloqueaveis)
        if (!filho<QAbstractButton>(janela, nome)->isEnabled())
            return false;
    const auto* voltar = filho<QAbstractButton>(janela, "BtBtnVoltar");
    return !voltar->isVisible() && !voltar->isEnabled();
}

// Not the opposite of menuLiberado: with some buttons enabled and others disabled, both answer
// false. It needs a shown window, because "Voltar" must be visible.
bool menuBloqueado(const TFrmPrincipal& janela) {
    for (const QString& nome : kBotoesBloqueaveis)
        if (filho<QAbstractButton>(janela, nome)->isEnabled())
            return false;
    const auto* voltar = filho<QAbstractButton>(janela, "BtBtnVoltar");
    return voltar->isVisible() && voltar->isEnabled() &&
           filho<QAbstractButton>(janela, "BtnNovidades")->isEnabled();
}

QStringList textosAlertas(const GravadorMensagens& g) {
    QStringList t;
    for (const MensagemExibida& m : g.doTipo(MensagemExibida::Tipo::Alerta)) {
        // An alert with another display time puts an extra entry before its text. One shown for
        // 5000 ms gives "(tempo 5000)" and then the text, so comparing with a list of one text
        // fails and the failure shows the wrong time.
        if (m.tempoExibicao != 10000)
            t << QStringLiteral("(tempo %1)").arg(m.tempoExibicao);
        t << m.texto;
    }
    return t;
}

// Sends the context menu event itself, at the widget's centre in both local and global
// coordinates. sendEvent returns after the event is handled, so the event can live on the stack.
void cliqueDireito(QWidget* w) {
    const QPoint ponto(w->width() / 2, w->height() / 2);
    QContextMenuEvent evento(QContextMenuEvent::Mouse, ponto, w->mapToGlobal(ponto));
    QApplication::sendEvent(w, &evento);
}

// Runs the application's own loop while p_Acao runs in it; answers whether the program was
// asked to end (else the loop runs out its time).
bool encerraOPrograma(const std::function<void()>& p_Acao) {
    QTimer limite;
    limite.setSingleShot(true);
    // Code 2 is kept for the time limit: any other exit code is read as the program ending. A
    // program that ended itself with 2 would be taken for one that kept running.
    QObject::connect(&limite, &QTimer::timeout, [] { QCoreApplication::exit(2); });
    limite.start(1000);
    // Queued with no delay so that it runs inside exec(), because a request to quit made before
    // the loop starts has no effect. The timer is the context object, so nothing stays pending
    // once it is destroyed on return.
    QTimer::singleShot(0, &limite, p_Acao);
    return QCoreApplication::exec() != 2;
}
} // namespace

// Lets Backup values travel through addColumn and QFETCH. The macro has to stand outside the
// unnamed namespace.
Q_DECLARE_METATYPE(Backup)

class TstPrincipal : public QObject {
    Q_OBJECT

    // The connected computers page reads the suite's database.
    std::unique_ptr<PastaSuiteTeste> FSuite;
    // Declared after FSuite, so it is also destroyed first if cleanupTestCase did not release it.
    std::unique_ptr<TDMLocal_Server> FServidor;

private slots:
    void initTestCase() {
        // Otherwise hiding or closing the last window could end the loop in encerraOPrograma with
        // code 0, which would be read as the program being asked to end.
        QApplication::setQuitOnLastWindowClosed(false);
        ServidorFirebirdTeste::configuraImplantacao();
        FSuite = std::make_unique<PastaSuiteTeste>(QStringLiteral("NORVEL"), false);
        // The application folder points at the suite only while the connection is opened. It is
        // emptied again below, so the first test starts with the same empty folder that cleanup
        // leaves for the others.
        DefinePastaAplicacao(FSuite->pasta());
        TFirebird::SetCaminhoBancoAtual(QString());
        FServidor = std::make_unique<TDMLocal_Server>();
        // If this fails, Qt Test runs none of the test functions, so they can count on an open
        // connection.
        QVERIFY(FServidor->CriaConexaoComBanco_ServerLocal(QStringLiteral("ISO8859_1")));
        DefinePastaAplicacao(QString());
    }

    // Releases the connection before the suite folder it was opened from.
    void cleanupTestCase() {
        FServidor.reset();
        FSuite.reset();
    }

    // Runs before each test function and each data row. It starts from a new configuration object,
    // so the support site changed by linksAbremNoNavegador does not reach the next row.
    void init() {
        TConfiguracaoImplantacao c;
        c.EnderecoSiteAjuda = kAjuda;
        c.EnderecoSiteSuporte = kSuporte;
        c.TelefoneSuporte = kTelefone;
        TConfiguracaoImplantacao::Define(c);
    }

    // Runs after each row, even a failed one, so a test that stops early leaves no folder or link
    // handler behind.
    void cleanup() {
        DefinePastaAplicacao(QString());
        SeamShell::remove();
        // Alerts are windows of their own and do not go away with the main window. One left
        // visible could be picked up by alertaDeAtualizacoesAbreAJanela. topLevelWidgets returns
        // its own list, so deleting windows does not change the one being walked.
        for (QWidget* janela : QApplication::topLevelWidgets())
            if (qobject_cast<TFrmAlerta*>(janela))
                delete janela;
    }

    void janelaComoSeAbre() {
        const auto janela = janelaIniciada();
        // The title bar offers no close, minimise or maximise button, so hiding and leaving go
        // through the window's own controls and the tray menu.
        const Qt::WindowFlags f = janela->windowFlags();
        QVERIFY(f.testFlag(Qt::CustomizeWindowHint));
        QVERIFY(!f.testFlag(Qt::WindowCloseButtonHint));
        QVERIFY(!f.testFlag(Qt::WindowMinimizeButtonHint));
        QVERIFY(!f.testFlag(Qt::WindowMaximizeButtonHint));
        // Equal minimum and maximum sizes are what make the window's size fixed.
        QCOMPARE(janela->minimumSize(), QSize(694, 492));
        QCOMPARE(janela->maximumSize(), QSize(694, 492));
        QCOMPARE(filho<QWidget>(*janela, "PnlMenu")->width(), 141);

        const QStringList ordem = {QStringLiteral("BtBtnConfiguracoes"),
                                   QStringLiteral("BtBtnBackup"), QStringLiteral("BtnNovidades"),
                                   QStringLiteral("BtBtnAtualizacoes"),
                                   QStringLiteral("BtBtnUsuariosConectados")};
        // Matched with ordem by index. The leading spaces are part of the captions and are
        // compared too.
        const QStringList legendas = {QStringLiteral("Configurações"), QStringLiteral("   Back Up"),
                                      QStringLiteral(" Novidades"), QStringLiteral(" Atualizações"),
                                      QStringLiteral("Computadores Conectados")};
        // A running limit: it starts at the logo's bottom edge and then takes each button's top,
        // so every button must start lower than the one before. After the loop it holds the last
        // button's top, which the support phone must be below. Positions are relative to the
        // parent widget, so this order means something only for controls with the same parent.
        int acima = filho<QLabel>(*janela, "ImgQUORVANTE")->geometry().bottom();
        for (int i = 0; i < ordem.size(); ++i) {
            auto* botao = filho<QAbstractButton>(*janela, ordem[i]);
            QCOMPARE(botao->text(), legendas[i]);
            QVERIFY2(botao->y() > acima, qPrintable(ordem[i]));
            acima = botao->y();
        }
        QVERIFY(filho<QLabel>(*janela, "LblSuporte_Fone")->y() > acima);
        QCOMPARE(filho<QLabel>(*janela, "LblSuporte_Fone")->text(), kTelefone);
        QCOMPARE(filho<QLabel>(*janela, "ImgQUORVANTE")->toolTip(),
                 QStringLiteral("Clique aqui para acessar nosso site de Suporte"));
        QVERIFY(filho<QLabel>(*janela, "LblTipoTeste")->text().isEmpty());
        QVERIFY(!filho<QLabel>(*janela, "ImgNova")->isVisible());
        QVERIFY(!filho<QAction>(*janela, "MnTrilhadeAuditoria")->isVisible());
        QVERIFY(filho<QAction>(*janela, "AtualizarPelaInternet")->isChecked());
        QVERIFY(!filho<QAction>(*janela, "AtualizacaoLocal")->isChecked());
        QCOMPARE(filho<QAbstractButton>(*janela, "BtBtnVoltar")->text(),
                 QStringLiteral("   Voltar"));
        QCOMPARE(filho<QAbstractButton>(*janela, "BtBtnMinimizar")->text(),
                 QStringLiteral("Minimizar"));
        QVERIFY(menuLiberado(*janela));

        QCOMPARE(paginaAtual(*janela), QStringLiteral("TbShtInicial"));
        // Checks that the link sits on the home page itself and not merely somewhere in the
        // window.
        QVERIFY(janela->Pagina(QStringLiteral("TbShtInicial"))
                    ->isAncestorOf(filho<QLabel>(*janela, "LblSiteNovidades")));
        QVERIFY(filho<QLabel>(*janela, "LblSiteNovidades")->isVisible());

        // Separators are written as "-", so one comparison covers the items, their order and the
        // lines between them.
        QStringList bandeja;
        for (const QAction* item : menuBandeja(*janela)->actions())
            bandeja << (item->isSeparator() ? QStringLiteral("-") : item->text());
        QCOMPARE(bandeja, (QStringList{QStringLiteral("Abrir MIRAX Diduvu"), "-",
                                       QStringLiteral("Minimizar"), "-", QStringLiteral("Sair")}));
        const auto* icone = filho<QSystemTrayIcon>(*janela, "IconeBandeja");
        QCOMPARE(icone->toolTip(), QStringLiteral("Diduvu de Backup e Atualizações do MIRAX."));
        // Equal cache keys mean that both icons share the same data, so the tray uses the window's
        // icon and no pixels need comparing.
        QCOMPARE(icone->icon().cacheKey(), janela->windowIcon().cacheKey());
    }

    // A program that lives in the tray builds no page it never shows: each page's content is
    // made by the first opening of its page, once.
    void paginasFeitasAoAbrir_data() {
        QTest::addColumn<QString>("botao");
        QTest::addColumn<QString>("classe");
        QTest::newRow("backup") << "BtBtnBackup"
                                << "TPaginaBackup";
        QTest::newRow("computadores") << "BtBtnUsuariosConectados"
                                      << "TPaginasConexoes";
        QTest::newRow("configurações") << "BtBtnConfiguracoes"
                                       << "TPaginaConfiguracoes";
    }

    void paginasFeitasAoAbrir() {
        QFETCH(QString, botao);
        QFETCH(QString, classe);
        const auto janela = janelaIniciada();
        // Counts objects by the exact class name in their meta-object. A name kept as text needs
        // no header of the page's class, but renaming the class means changing the text here, or
        // the checks for zero would pass without testing anything.
        const auto quantas = [&janela](const QString& p_Classe) {
            const QList<QObject*> objetos = janela->findChildren<QObject*>();
            return std::count_if(objetos.cbegin(), objetos.cend(), [&p_Classe](const QObject* o) {
                return QLatin1String(o->metaObject()->className()) == p_Classe;
            });
        };
        // Three of these classes have no row of their own and must therefore stay at zero in every
        // row.
        const QStringList sobDemanda = {
            QStringLiteral("TPaginaBackup"),      QStringLiteral("TPaginaGerenciarBackups"),
            QStringLiteral("TPaginasConexoes"),   QStringLiteral("TPaginaTrilhaAuditoria"),
            QStringLiteral("TPaginaRestauracao"), QStringLiteral("TPaginaConfiguracoes")};
        for (const QString& c : sobDemanda)
            QVERIFY2(quantas(c) == 0, qPrintable(c));

        // The first opening must make the content and the second must reuse it: a count of 2 on
        // the second pass would mean that it was built again.
        for (int vez = 0; vez < 2; ++vez) {
            QTest::mouseClick(filho<QAbstractButton>(*janela, botao), Qt::LeftButton);
            QCOMPARE(quantas(classe), 1);
            QTest::mouseClick(filho<QAbstractButton>(*janela, "BtBtnVoltar"), Qt::LeftButton);
        }
        for (const QString& c : sobDemanda)
            if (c != classe)
                QVERIFY2(quantas(c) == 0, qPrintable(c));
    }

    // Hidden, the window gives its native surface back; shown again it is made anew, the home
    // page's picture drawn as the suite's picture (it keeps no pixels of its own).
    void janelaOcultaSemSuperficie() {
        const auto janela = janelaIniciada();
        QVERIFY(QTest::qWaitForWindowExposed(janela.get()));
        janela->BtBtnMinimizarClick();
        // Events keep running during the wait, so a native window released after the click handler
        // has returned still counts.
        QTRY_VERIFY(!janela->windowHandle());

        // Answers true when the window was opened, which is the case here because no backup is
        // flagged.
        QVERIFY(janela->ConfigurarExecutar1Click());
        QVERIFY(janela->isVisible());
        QVERIFY(QTest::qWaitForWindowExposed(janela.get()));
        QCOMPARE(paginaAtual(*janela), QStringLiteral("TbShtInicial"));
        QVERIFY(filho<QLabel>(*janela, "LblSiteNovidades")->isVisible());
        auto* imagem = filho<QWidget>(*janela, "ImgInicial");
        QVERIFY(imagem->isVisible());
        QCOMPARE(imagem->size(), QSize(468, 306));
        // Filled with transparency and rendered without the window background, so the image holds
        // the picture alone. Both images use the same format, which lets them be compared pixel by
        // pixel.
        QImage desenhada(imagem->size(), QImage::Format_ARGB32_Premultiplied);
        desenhada.fill(Qt::transparent);
        imagem->render(&desenhada, QPoint(), QRegion(), QWidget::DrawChildren);
        const QImage esperada = ImagemRecurso(QStringLiteral("inicial.svg"), imagem->size())
                                    .toImage()
                                    .convertToFormat(QImage::Format_ARGB32_Premultiplied);
        // Checked first, so a picture that cannot be loaded is reported as that and not as a
        // difference in the drawing.
        QVERIFY(!esperada.isNull());
        QCOMPARE(desenhada, esperada);
    }

    void paginasPorNome_data() {
        QTest::addColumn<QString>("nome");
        QTest::addColumn<QString>("legenda");
        QTest::newRow("inicial") << "TbShtInicial"
                                 << "Inicial";
        QTest::newRow("configurações") << "TbSthConfiguracoes"
                                       << "Configurações";
        QTest::newRow("backup") << "TbShtBackup"
                                << "Backup";
        QTest::newRow("backup comp.") << "TbSht_GerenciarBackups"
                                      << "Backup Comp.";
        QTest::newRow("atualizações") << "TbShtAtualizacoes"
                                      << "Atualizações";
        QTest::newRow("usuários") << "TbShtUsuariosConectados"
                                  << "Usuários Conectados";
        QTest::newRow("conexões") << "TbShtConexoesBD"
                                  << "Conexões BD";
        // The empty caption marks a name that has no page: Pagina must then answer null.
        QTest::newRow("outra") << "TbShtOutra"
                               << "";
    }

    void paginasPorNome() {
        QFETCH(QString, nome);
        QFETCH(QString, legenda);
        const auto janela = janelaIniciada(false);
        QWidget* pagina = janela->Pagina(nome);
        // Both sides have to agree: a page for each name with a caption, and null for the name
        // without one.
        QCOMPARE(pagina != nullptr, !legenda.isEmpty());
        if (pagina) {
            QCOMPARE(pagina->windowTitle(), legenda);
            // indexOf gives -1 for a widget outside the stack, so this shows that the page found
            // is one the window can switch to.
            QCOMPARE(filho<QStackedWidget>(*janela, "PgCntrlPrincipal")->indexOf(pagina) >= 0,
                     true);
        }
    }

    void navegacao_data() {
        QTest::addColumn<QString>("botao");
        QTest::addColumn<QString>("pagina");
        QTest::addColumn<Backup>("backup");
        // Three buttons get three rows each and the Updates button two, 11 rows in all, named for
        // example "BtBtnBackup livre".
        const std::pair<const char*, const char*> destinos[] = {
            {"BtBtnConfiguracoes", "TbSthConfiguracoes"},
            {"BtBtnBackup", "TbShtBackup"},
            {"BtBtnAtualizacoes", "TbShtAtualizacoes"},
            {"BtBtnUsuariosConectados", "TbShtUsuariosConectados"}};
        for (const auto& [botao, pagina] : destinos) {
            // The Updates page first asks the database whether this is the update terminal:
            // tst_PaginaAtualizacoes opens it.
            if (QLatin1String(botao) != QLatin1String("BtBtnAtualizacoes"))
                QTest::addRow("%s livre", botao) << botao << pagina << Backup::Nenhum;
            QTest::addRow("%s backup completo", botao) << botao << pagina << Backup::Completo;
            QTest::addRow("%s incremental", botao) << botao << pagina << Backup::Incremental;
        }
    }

    void navegacao() {
        QFETCH(QString, botao);
        QFETCH(QString, pagina);
        QFETCH(Backup, backup);
        const auto janela = janelaIniciada();
        GravadorMensagens gravador;
        // Flagged after the window is shown, so the click below is the first action that meets the
        // running backup.
        defineBackup(*janela, backup);

        QTest::mouseClick(filho<QAbstractButton>(*janela, botao), Qt::LeftButton);

        // A refused click gives exactly one alert and changes nothing else: the home page stays
        // and the menu is still free. The rest of the test needs an opened page, so these rows end
        // here.
        if (backup != Backup::Nenhum) {
            QCOMPARE(textosAlertas(gravador), QStringList{alertaDe(backup)});
            QCOMPARE(paginaAtual(*janela), QStringLiteral("TbShtInicial"));
            QVERIFY(menuLiberado(*janela));
            return;
        }
        QVERIFY(gravador.mensagens().empty());
        QCOMPARE(paginaAtual(*janela), pagina);
        QVERIFY(menuBloqueado(*janela));
        // The title label takes its text from the page's window title, the same text that
        // paginasPorNome checks.
        QCOMPARE(filho<QLabel>(*janela, "LblTituloPagina")->text(),
                 janela->Pagina(pagina)->windowTitle());

        // Going back must undo all that the opening did: the page, the blocked buttons and the
        // title.
        QTest::mouseClick(filho<QAbstractButton>(*janela, "BtBtnVoltar"), Qt::LeftButton);
        QCOMPARE(paginaAtual(*janela), QStringLiteral("TbShtInicial"));
        QVERIFY(menuLiberado(*janela));
        QVERIFY(filho<QLabel>(*janela, "LblTituloPagina")->text().isEmpty());
        QVERIFY(gravador.mensagens().empty());
    }

    // In the window's fixed size the Restore page shows every button's whole text and the
    // password field's whole placeholder: a line edit shrinks below its text where its row
    // lacks room.
    void paginaRestaurarCabeNaJanela() {
        const auto janela = janelaIniciada();
        GravadorMensagens gravador;
        QTest::mouseClick(filho<QAbstractButton>(*janela, "BtBtnRestaurar"), Qt::LeftButton);
        QCOMPARE(paginaAtual(*janela), QStringLiteral("TbShtRestaurar"));
        // The recorded texts are joined into the failure message, so a failure says what the page
        // complained about.
        QVERIFY2(gravador.mensagens().empty(), qPrintable(gravador.textos().join(u'\n')));
        // Lets waiting layout requests take effect; without it the widths below could be those
        // from before the page was laid out.
        QApplication::processEvents();
        const auto* pagina = filho<QWidget>(*janela, "PaginaRestauracao");
        for (const QPushButton* botao : pagina->findChildren<QPushButton*>())
            QVERIFY2(botao->width() >= botao->sizeHint().width(), qPrintable(botao->objectName()));
        for (const QLineEdit* campo : pagina->findChildren<QLineEdit*>()) {
            if (campo->placeholderText().isEmpty())
                continue;
            // The frame, then the line edit's own margin of 2 pixels on each side.
            const int margens = 2 * (campo->style()->pixelMetric(QStyle::PM_DefaultFrameWidth) + 2);
            // With a frame of 1 pixel the margins take 2 * (1 + 2) = 6 pixels, so a field 200
            // pixels wide has 194 for its placeholder.
            QVERIFY2(campo->width() - margens >=
                         campo->fontMetrics().horizontalAdvance(campo->placeholderText()),
                     qPrintable(
                         QStringLiteral("%1: %2 px").arg(campo->objectName()).arg(campo->width())));
        }
    }

    void configuracoesParamOsTimers() {
        const auto janela = janelaIniciada();
        // Both timers are started by hand, so finding them stopped afterwards is the effect of
        // opening the settings and not of their never having run.
        filho<QTimer>(*janela, "TimerUpdate")->start();
        filho<QTimer>(*janela, "TimerBackup")->start();
        janela->BtBtnConfiguracoesClick();
        QVERIFY(!filho<QTimer>(*janela, "TimerUpdate")->isActive());
        QVERIFY(!filho<QTimer>(*janela, "TimerBackup")->isActive());
    }

    // The settings page's "Modo de conexão FTP Passivo" is the update client's mode.
    void modoFtpDaPaginaDeConfiguracoes() {
        QTemporaryDir pasta;
        // Points the application at the temporary folder, so the INI written below is the one the
        // settings page reads.
        DefinePastaAplicacao(pasta.path());
        const auto janela = janelaIniciada();
        const TClienteFtp& ftp = janela->findChild<TFluxoAtualizacao*>()->IdFTPMIRAX;
        // Both values go through the same window, so the page must apply the stored value at each
        // opening. Testing false and then true also keeps a fixed default from passing.
        for (const bool passivo : {false, true}) {
            // The temporary TIniFile is destroyed at the end of this statement, before the page is
            // opened. The flag is stored as text, "-1" for true and "0" for false.
            TIniFile(pasta.filePath(QStringLiteral("MIRAX_DIDUVU.INI")))
                .WriteString(QStringLiteral("GERAL"), QStringLiteral("MODO_FTP_PASSIVO"),
                             passivo ? QStringLiteral("-1") : QStringLiteral("0"));
            janela->BtBtnConfiguracoesClick();
            QCOMPARE(ftp.Passive, passivo);
            janela->BtBtnVoltarClick();
        }
    }

    void minimizarEscondeNaInicial_data() {
        QTest::addColumn<bool>("daBandeja");
        QTest::newRow("barra superior") << false;
        QTest::newRow("menu da bandeja") << true;
    }

    void minimizarEscondeNaInicial() {
        QFETCH(bool, daBandeja);
        const auto janela = janelaIniciada();
        // Leaves the home page and clicks the support phone, which arms the hidden menu, so that
        // minimising has both to undo.
        janela->BtBtnBackupClick();
        janela->LblSuporte_FoneClick();
        if (daBandeja)
            itemBandeja(*janela, "Fechar1")->trigger();
        else
            QTest::mouseClick(filho<QAbstractButton>(*janela, "BtBtnMinimizar"), Qt::LeftButton);
        QVERIFY(!janela->isVisible());
        QCOMPARE(paginaAtual(*janela), QStringLiteral("TbShtInicial"));
        // Shown directly and not through ConfigurarExecutar1Click, which disarms the hidden menu
        // as well and would hide whether minimising did it.
        janela->show();
        QTest::mouseDClick(filho<QLabel>(*janela, "LblTipoTeste"), Qt::LeftButton);
        QVERIFY(!filho<QAction>(*janela, "MnTrilhadeAuditoria")->isVisible());
    }

    void bandeja_data() {
        QTest::addColumn<Backup>("backup");
        QTest::newRow("livre") << Backup::Nenhum;
        QTest::newRow("backup completo") << Backup::Completo;
        QTest::newRow("incremental") << Backup::Incremental;
    }

    // The double-click acts as "Voltar", which does not ask about backups; the side buttons
    // and "Abrir MIRAX Diduvu" do.
    void bandeja() {
        QFETCH(Backup, backup);
        const auto janela = janelaIniciada();
        // The page is opened before the backup is flagged, because a running backup would refuse
        // it and the return to the home page would then prove nothing.
        janela->BtBtnBackupClick();
        janela->BtBtnMinimizarClick();
        GravadorMensagens gravador;
        defineBackup(*janela, backup);

        auto* icone = filho<QSystemTrayIcon>(*janela, "IconeBandeja");
        // Only a double-click brings the window back; the other kinds of activation must leave it
        // hidden.
        for (auto motivo :
             {QSystemTrayIcon::Trigger, QSystemTrayIcon::Context, QSystemTrayIcon::MiddleClick})
            emit icone->activated(motivo);
        QVERIFY(!janela->isVisible());

        emit icone->activated(QSystemTrayIcon::DoubleClick);
        QVERIFY(janela->isVisible());
        QCOMPARE(paginaAtual(*janela), QStringLiteral("TbShtInicial"));
        QVERIFY(menuLiberado(*janela));
        QVERIFY(gravador.mensagens().empty());

        // With a backup running, this click is refused and gives the first of the two alerts
        // counted below. With none, it leaves the home page so that the tray item has to return to
        // it.
        QTest::mouseClick(filho<QAbstractButton>(*janela, "BtBtnBackup"), Qt::LeftButton);
        janela->hide();
        itemBandeja(*janela, "ConfigurarExecutar1")->trigger();
        if (backup == Backup::Nenhum) {
            QVERIFY(gravador.mensagens().empty());
            QVERIFY(janela->isVisible());
            QCOMPARE(paginaAtual(*janela), QStringLiteral("TbShtInicial"));
            QVERIFY(menuLiberado(*janela));
        } else {
            // One alert comes from the side button and one from the tray item, which also leaves
            // the window hidden.
            QCOMPARE(textosAlertas(gravador), (QStringList{alertaDe(backup), alertaDe(backup)}));
            QVERIFY(!janela->isVisible());
        }
    }

    void sair_data() {
        QTest::addColumn<Backup>("backup");
        QTest::newRow("livre") << Backup::Nenhum;
        QTest::newRow("backup completo") << Backup::Completo;
        QTest::newRow("incremental") << Backup::Incremental;
    }

    void sair() {
        QFETCH(Backup, backup);
        const auto janela = janelaIniciada();
        GravadorMensagens gravador;
        defineBackup(*janela, backup);
        QAction* sair = itemBandeja(*janela, "Sair1");

        // The item is triggered inside the running loop, where a request to quit takes effect.
        // With a backup flagged nothing ends the loop, so those rows wait out the full second.
        const bool encerrou = encerraOPrograma([sair] { sair->trigger(); });

        QCOMPARE(encerrou, backup == Backup::Nenhum);
        // Leaving hides the window, while a refused exit keeps it on screen and gives the alert.
        QCOMPARE(janela->isVisible(), backup != Backup::Nenhum);
        QCOMPARE(textosAlertas(gravador),
                 backup == Backup::Nenhum ? QStringList{} : QStringList{alertaDe(backup)});
    }

    // Closed by the desktop (the window has no close box, but a key can ask): hidden only.
    void fecharSoEsconde() {
        const auto janela = janelaIniciada();
        // Takes the whole second by design: only the time limit shows that closing did not ask the
        // program to end.
        QVERIFY(!encerraOPrograma([&janela] { janela->close(); }));
        QVERIFY(!janela->isVisible());
    }

    void menuOcultoLiberadoPeloSuporte() {
        const auto janela = janelaIniciada();
        auto* rotulo = filho<QLabel>(*janela, "LblTipoTeste");
        auto* menu = filho<QMenu>(*janela, "PpMnTesteQUORVANTE");
        auto* trilha = filho<QAction>(*janela, "MnTrilhadeAuditoria");
        // Two steps in this order: the click on the support phone arms the menu, and the
        // double-click on the other label then shows the audit item.
        QTest::mouseClick(filho<QLabel>(*janela, "LblSuporte_Fone"), Qt::LeftButton);
        QTest::mouseDClick(rotulo, Qt::LeftButton);
        QVERIFY(trilha->isVisible());

        cliqueDireito(rotulo);
        // Waits with events running, in case the menu appears only after the event has been
        // handled.
        QTRY_VERIFY(menu->isVisible());
        QVERIFY(menu->actions().contains(trilha));
        // An open popup menu takes the mouse and keyboard input, so it is closed before the window
        // is used again.
        menu->close();

        // Opening the window again hides the item; a double-click alone does not bring it back.
        janela->ConfigurarExecutar1Click();
        QVERIFY(!trilha->isVisible());
        QTest::mouseDClick(rotulo, Qt::LeftButton);
        QVERIFY(!trilha->isVisible());
    }

    void menuOcultoDesarmado_data() {
        QTest::addColumn<QString>("acao");
        // The only row that never clicks the support phone; the others arm the menu first and then
        // do one action that must disarm it.
        QTest::newRow("sem o suporte") << "";
        QTest::newRow("Voltar") << "Voltar";
        QTest::newRow("Minimizar") << "Minimizar";
        QTest::newRow("Abrir MIRAX Diduvu") << "Abrir";
    }

    void menuOcultoDesarmado() {
        QFETCH(QString, acao);
        const auto janela = janelaIniciada();
        if (!acao.isEmpty())
            QTest::mouseClick(filho<QLabel>(*janela, "LblSuporte_Fone"), Qt::LeftButton);
        if (acao == QLatin1String("Voltar"))
            janela->BtBtnVoltarClick();
        else if (acao == QLatin1String("Minimizar"))
            QTest::mouseClick(filho<QAbstractButton>(*janela, "BtBtnMinimizar"), Qt::LeftButton);
        else if (acao == QLatin1String("Abrir"))
            janela->ConfigurarExecutar1Click();
        // "Minimizar" hides the window, so it is shown again before the double-click; in the other
        // rows it is already visible.
        janela->show();
        QTest::mouseDClick(filho<QLabel>(*janela, "LblTipoTeste"), Qt::LeftButton);
        QVERIFY(!filho<QAction>(*janela, "MnTrilhadeAuditoria")->isVisible());
    }

    void enderecoNovidades_data() {
        QTest::addColumn<QString>("pasta");
        QTest::addColumn<QString>("ajuda");
        QTest::addColumn<QString>("esperado");
        // The first product line has no folder of its own in the address, while the other two add
        // theirs after the site.
        const QString norvel = kAjuda + "/novidades/indice_novidades.htm";
        const QString tabrim = kAjuda + "/tabrim/novidades/indice_novidades.htm";
        const QString zuqa = kAjuda + "/zuqa/novidades/indice_novidades.htm";
        QTest::newRow("norvel") << "/srv/MIRAX/NORVEL/" << kAjuda << norvel;
        QTest::newRow("tabrim") << "/srv/MIRAX/TABRIM/" << kAjuda << tabrim;
        QTest::newRow("zuqa") << "/srv/MIRAX/ZUQA/" << kAjuda << zuqa;
        // Case does not matter, and the name may be just part of a folder's name, as in
        // "Norvel_Centro".
        QTest::newRow("minúsculas") << "/srv/mirax/Norvel_Centro/" << kAjuda << norvel;
        // Precedence is fixed and does not follow the order in the path: norvel wins over tabrim,
        // and tabrim over zuqa. So "/srv/ZUQA/TABRIM/" leads to the tabrim address although ZUQA
        // comes first.
        QTest::newRow("tabrim antes de norvel") << "/srv/TABRIM/NORVEL/" << kAjuda << norvel;
        QTest::newRow("norvel antes de tabrim") << "/srv/NORVEL/TABRIM/" << kAjuda << norvel;
        QTest::newRow("zuqa antes de tabrim") << "/srv/ZUQA/TABRIM/" << kAjuda << tabrim;
        QTest::newRow("pryne com norvel") << "/srv/PRYNE/NORVEL/" << kAjuda << norvel;
        // This name alone has no news address and gives an empty string, as does a path with none
        // of the names; beside norvel it changes nothing.
        QTest::newRow("pryne") << "/srv/MIRAX/PRYNE/" << kAjuda << "";
        QTest::newRow("nenhuma linha") << "/srv/MIRAX/" << kAjuda << "";
        // Without a help site the answer is empty even for a known line, so no address made of a
        // bare path comes out.
        QTest::newRow("sem site de ajuda") << "/srv/MIRAX/NORVEL/"
                                           << ""
                                           << "";
    }

    void enderecoNovidades() {
        QFETCH(QString, pasta);
        QFETCH(QString, ajuda);
        QFETCH(QString, esperado);
        QCOMPARE(EnderecoNovidades(pasta, ajuda), esperado);
    }

    void linksAbremNoNavegador_data() {
        QTest::addColumn<QString>("controle");
        QTest::addColumn<QString>("pasta");
        QTest::addColumn<QString>("suporte");
        QTest::addColumn<QString>("esperado");
        // An empty expected address in the rows below means that the click must open nothing.
        const QString novidades = kAjuda + "/novidades/indice_novidades.htm";
        QTest::newRow("rótulo, norvel e tabrim") << "LblSiteNovidades"
                                                 << "/srv/NORVEL_TABRIM/" << kSuporte << novidades;
        QTest::newRow("botão Novidades, zuqa")
            << "BtnNovidades"
            << "/srv/ZUQA/" << kSuporte << kAjuda + "/zuqa/novidades/indice_novidades.htm";
        QTest::newRow("rótulo, pryne") << "LblSiteNovidades"
                                       << "/srv/PRYNE/" << kSuporte << "";
        QTest::newRow("logotipo") << "ImgQUORVANTE"
                                  << "/srv/ZUQA/" << kSuporte << kSuporte;
        QTest::newRow("logotipo sem site") << "ImgQUORVANTE"
                                           << "/srv/ZUQA/"
                                           << ""
                                           << "";
    }

    void linksAbremNoNavegador() {
        QFETCH(QString, controle);
        QFETCH(QString, pasta);
        QFETCH(QString, suporte);
        QFETCH(QString, esperado);
        // Starts from the configuration that init made and changes only the support site, so the
        // help address stays available for the news links.
        TConfiguracaoImplantacao c = TConfiguracaoImplantacao::Atual();
        c.EnderecoSiteSuporte = suporte;
        TConfiguracaoImplantacao::Define(c);
        DefinePastaAplicacao(pasta);
        QList<QUrl> abertos;
        // Collects the addresses instead of opening a browser. The handler refers to this local
        // list, so it must not outlive the test; cleanup removes it.
        SeamShell::instala([&](const QUrl& u) { abertos << u; });
        const auto janela = janelaIniciada();
        GravadorMensagens gravador;
        defineBackup(*janela, Backup::Completo); // links do not wait for backups

        // Looked up as a plain QWidget because the rows name both labels and a button.
        QTest::mouseClick(filho<QWidget>(*janela, controle), Qt::LeftButton);

        // One click opens exactly one address, or none; a second opening would make the list too
        // long.
        QCOMPARE(abertos, esperado.isEmpty() ? QList<QUrl>{} : QList<QUrl>{QUrl(esperado)});
        QVERIFY(gravador.mensagens().empty());
    }

    void destaqueDoLinkAoPassarOMouse() {
        const auto janela = janelaIniciada();
        QLabel* link = filho<QLabel>(*janela, "LblSiteNovidades");
        // The enter and leave events are sent by hand, so the result does not depend on where the
        // real pointer is.
        QEnterEvent entra(QPointF(2, 2), QPointF(2, 2), link->mapToGlobal(QPointF(2, 2)));
        QApplication::sendEvent(link, &entra);
        const QColor sobre = link->palette().color(QPalette::WindowText);
        // Asks only that blue be the strongest component, which leaves the exact shade free to
        // change.
        QVERIFY2(sobre.blue() > sobre.red() && sobre.blue() > sobre.green(),
                 qPrintable(sobre.name()));
        QVERIFY(link->font().underline());
        QCOMPARE(link->cursor().shape(), Qt::PointingHandCursor);

        QEvent sai(QEvent::Leave);
        QApplication::sendEvent(link, &sai);
        QCOMPARE(link->palette().color(QPalette::WindowText), QColor(Qt::black));
        QVERIFY(!link->font().underline());
        // The attribute is cleared when a widget's own cursor is unset, so the label goes back to
        // its parent's cursor and does not merely get another shape.
        QVERIFY(!link->testAttribute(Qt::WA_SetCursor));
    }

    void alertaDeAtualizacoesAbreAJanela_data() {
        QTest::addColumn<QString>("texto");
        QTest::addColumn<bool>("abre");
        QTest::newRow("atualizações") << "Existem atualizações disponíveis." << true;
        QTest::newRow("backup") << kAlertaCompleto << false;
    }

    void alertaDeAtualizacoesAbreAJanela() {
        QFETCH(QString, texto);
        QFETCH(bool, abre);
        const auto janela = janelaIniciada(false);
        // Moves the hidden window off the home page, so the page found at the end shows whether
        // the click on the alert reached the window.
        janela->BtBtnConfiguracoesClick();
        MostraAlerta(texto, 10000);
        TFrmAlerta* alerta = nullptr;
        // The alert is a separate top-level window, so it is searched for among all of them; if
        // several were visible, the last in the list would be used.
        for (QWidget* w : QApplication::topLevelWidgets())
            if (auto* a = qobject_cast<TFrmAlerta*>(w); a && a->isVisible())
                alerta = a;
        QVERIFY(alerta);

        QTest::mouseClick(alerta->findChild<QLabel*>(QStringLiteral("LblTexto")), Qt::LeftButton);

        // Only the updates alert opens the window, and on its home page; a click on the backup
        // alert leaves it hidden on the settings page.
        QCOMPARE(janela->isVisible(), abre);
        QCOMPARE(paginaAtual(*janela),
                 abre ? QStringLiteral("TbShtInicial") : QStringLiteral("TbSthConfiguracoes"));
    }

    // A window that is gone leaves no handler behind for the alerts.
    void alertaDepoisDaJanela() {
        // Builds the window and destroys it at once, so the call below would reach a dead object
        // if its handler were still registered.
        janelaIniciada(false).reset();
        TAcaoClickMensagem::MostraTela();
        QVERIFY(!TFrmPrincipal::Instancia());
    }
};

// Creates the QApplication that widgets need. The include that follows brings in the meta-object
// code of the test class, which is needed here because the class is declared in a source file.
QTEST_MAIN(TstPrincipal)
#include "tst_Principal.moc"
