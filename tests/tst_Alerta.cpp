/*
 * Checks the alert windows the program shows in a corner of the screen: which text reacts to a
 * click, how they fade and close, how they stack and that they leave the focus alone. mostra()
 * sends a text through MostraAlerta and finds the window by comparing the visible alerts before
 * and after. The tests hold it in a QPointer, which turns null once the window is deleted, and so
 * wait for its closing. cleanup() removes what is still on screen, since a leftover alert would
 * move the next one.
 */
#include "base/app/untLib_Mensagem.h"
#include "shell/app/ufrmAlerta.h"
#include "shell/app/untAcaoClickMensagem.h"
#include "tests/support/untGravadorMensagens.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QLabel>
#include <QPointer>
#include <QScreen>
#include <QTest>
#include <QToolButton>

namespace {
// The one clickable text; the match is exact, final period included.
const QString kAtualizacoes = QStringLiteral("Existem atualizações disponíveis.");

// Hidden windows are left out, because topLevelWidgets() also lists those that were closed but not
// yet deleted.
QList<TFrmAlerta*> alertas() {
    QList<TFrmAlerta*> lista;
    for (QWidget* janela : QApplication::topLevelWidgets())
        if (auto* alerta = qobject_cast<TFrmAlerta*>(janela); alerta && alerta->isVisible())
            lista << alerta;
    return lista;
}

// Shows an alert through the program's entry and answers its window.
QPointer<TFrmAlerta> mostra(const QString& texto, int tempo) {
    // Answers null when no new window appears, so callers that check the pointer fail there and
    // not on a later access.
    const QList<TFrmAlerta*> antes = alertas();
    MostraAlerta(texto, tempo);
    for (TFrmAlerta* alerta : alertas())
        if (!antes.contains(alerta))
            return alerta;
    return nullptr;
}
} // namespace

class TstAlerta : public QObject {
    Q_OBJECT

private slots:
    // alertas() answers a list of its own, so deleting the windows does not disturb the walk.
    void cleanup() {
        for (TFrmAlerta* alerta : alertas())
            delete alerta;
        // A test's handler refers to its local counter and must not outlive it.
        TAcaoClickMensagem::DefineTratador(nullptr);
    }

    // Each row near the real text differs by one thing, the period, the first letter or a trailing
    // space, and none may be clickable.
    void somenteAtualizacoesEClicavel_data() {
        QTest::addColumn<QString>("texto");
        QTest::addColumn<int>("cliques");
        QTest::newRow("atualizações") << kAtualizacoes << 1;
        QTest::newRow("sem o ponto") << QStringLiteral("Existem atualizações disponíveis") << 0;
        QTest::newRow("minúscula") << QStringLiteral("existem atualizações disponíveis.") << 0;
        QTest::newRow("com espaço") << kAtualizacoes + u' ' << 0;
        QTest::newRow("backup") << QStringLiteral("Backup Completo está em execução. Aguarde...")
                                << 0;
        QTest::newRow("vazio") << QString() << 0;
    }

    void somenteAtualizacoesEClicavel() {
        QFETCH(QString, texto);
        QFETCH(int, cliques);
        int chamadas = 0;
        TAcaoClickMensagem::DefineTratador([&] { ++chamadas; });
        const QPointer<TFrmAlerta> alerta = mostra(texto, 10000);
        QVERIFY(alerta);
        QCOMPARE(AlertaClicavel(texto), cliques == 1);

        // The click goes to the label, which covers the text, and has to take effect from there.
        QTest::mouseClick(alerta->findChild<QLabel*>(QStringLiteral("LblTexto")), Qt::LeftButton);
        QCOMPARE(chamadas, cliques);
        // A click that is acted on also closes the alert; on any other text the alert stays where
        // it was.
        if (cliques)
            QTRY_VERIFY(!alerta);
        else
            QVERIFY(alerta && alerta->isVisible());
    }

    // Without a handler nothing is called, but the clickable alert still closes.
    void cliqueSemTratadorNaoFazNada() {
        const QPointer<TFrmAlerta> alerta = mostra(kAtualizacoes, 10000);
        QTest::mouseClick(alerta->findChild<QLabel*>(QStringLiteral("LblTexto")), Qt::LeftButton);
        QTRY_VERIFY(!alerta);
    }

    void esmaeceEFechaSozinho() {
        QElapsedTimer relogio;
        relogio.start();
        const QPointer<TFrmAlerta> alerta = mostra(QStringLiteral("O backup terminou."), 200);
        QVERIFY(alerta);
        QVERIFY(alerta->windowOpacity() < 0.5);
        QTRY_COMPARE_WITH_TIMEOUT(alerta->windowOpacity(), 1.0, 2000);
        const qint64 entrada = relogio.elapsed();
        // The entrance takes ten steps of 25 ms, 250 ms in all; 30 ms are allowed for timers that
        // fire early, so at least 220 ms must have passed.
        QVERIFY2(entrada >= 10 * 25 - 30, qPrintable(QString::number(entrada)));
        // The pointer is tested first because the window may vanish between two polls.
        QTRY_VERIFY_WITH_TIMEOUT(alerta && alerta->windowOpacity() < 1.0, 3000);
        QTRY_VERIFY_WITH_TIMEOUT(!alerta, 5000);
        const qint64 total = relogio.elapsed();
        // 250 ms to appear, 200 ms on show and 500 ms to fade out make 950; with 50 ms of
        // tolerance the minimum is 900.
        QVERIFY2(total >= 250 + 200 + 500 - 50, qPrintable(QString::number(total)));
    }

    // The flags and attributes work together to keep the user typing where they were.
    // WA_DeleteOnClose is what makes the other tests' pointers turn null after a close.
    void naoTomaOFoco() {
        const QPointer<TFrmAlerta> alerta = mostra(QStringLiteral("Aviso."), 10000);
        QVERIFY(alerta->windowFlags().testFlag(Qt::WindowDoesNotAcceptFocus));
        QVERIFY(alerta->windowFlags().testFlag(Qt::Tool));
        QVERIFY(alerta->windowFlags().testFlag(Qt::WindowStaysOnTopHint));
        QVERIFY(alerta->testAttribute(Qt::WA_ShowWithoutActivating));
        QVERIFY(alerta->testAttribute(Qt::WA_DeleteOnClose));
        QVERIFY(!alerta->isActiveWindow());
    }

    void usuarioFecha() {
        const QPointer<TFrmAlerta> alerta = mostra(QStringLiteral("Aviso."), 10000);
        QTest::mouseClick(alerta->findChild<QToolButton*>(QStringLiteral("BtnFechar")),
                          Qt::LeftButton);
        QTRY_VERIFY(!alerta);
    }

    void posicao_data() {
        QTest::addColumn<QList<QRect>>("ocupadas");
        QTest::addColumn<QRect>("esperada");
        const QSize t(320, 90);
        // Area 0,0 1280x1000, margin 12, gap 8.
        const QRect canto(QPoint(1280 - 12 - 320, 1000 - 12 - 90), t);
        const QRect acima = canto.translated(0, -98);
        const QRect acima2 = acima.translated(0, -98);
        QTest::newRow("nenhum") << QList<QRect>{} << canto;
        QTest::newRow("um no canto") << QList<QRect>{canto} << acima;
        QTest::newRow("dois empilhados") << QList<QRect>{acima, canto} << acima2;
        // The corner is free again, so it is used before anything above the remaining alert.
        QTest::newRow("só o de cima") << QList<QRect>{acima} << canto;
        // The step follows the height of the alert that is there: its top is at 880, and 880 - 8 -
        // 90 gives 782.
        QTest::newRow("um mais alto") << QList<QRect>{QRect(canto.left(), 880, 320, 120)}
                                      << QRect(canto.left(), 782, 320, 90);
        // An alert at the same height but in another column does not get in the way.
        QTest::newRow("outra coluna") << QList<QRect>{QRect(0, 898, 320, 90)} << canto;
        // With no room left in the column the alert goes back to the corner, over the others, and
        // not off the screen.
        QTest::newRow("coluna cheia") << QList<QRect>{QRect(canto.left(), 0, 320, 1000)} << canto;
    }

    void posicao() {
        QFETCH(QList<QRect>, ocupadas);
        QFETCH(QRect, esperada);
        QCOMPARE(PosicaoAlerta(QRect(0, 0, 1280, 1000), QSize(320, 90), ocupadas), esperada);
    }

    void empilhaNoCantoDaTela() {
        const QRect area = QGuiApplication::primaryScreen()->availableGeometry();
        const QPointer<TFrmAlerta> primeiro = mostra(QStringLiteral("Primeiro."), 10000);
        const QPointer<TFrmAlerta> segundo =
            mostra(QStringLiteral("O BACKUP das 12:00 começará em breve.\r\n"
                                  "Não desligue o computador."),
                   10000);
        QVERIFY(area.contains(primeiro->frameGeometry()));
        QVERIFY(area.contains(segundo->frameGeometry()));
        // QRect counts its last pixel, on both sides of the comparison, so the margin comes out as
        // exactly 12.
        QCOMPARE(primeiro->frameGeometry().right(), area.right() - 12);
        QCOMPARE(primeiro->frameGeometry().bottom(), area.bottom() - 12);
        QCOMPARE(segundo->frameGeometry().right(), primeiro->frameGeometry().right());
        // The second text has two lines and may be taller, so its position is checked against the
        // first one's top and not against a fixed step.
        QVERIFY(segundo->frameGeometry().bottom() < primeiro->frameGeometry().top());
    }

    // With a recorder in place the message is caught before a window is made, and its text, type
    // and display time arrive unchanged.
    void passaPeloGravador() {
        GravadorMensagens mensagens;
        MostraAlerta(kAtualizacoes, 30000);
        QVERIFY(alertas().isEmpty());
        QCOMPARE(mensagens.mensagens().size(), std::size_t(1));
        QCOMPARE(mensagens.mensagens()[0].tipo, MensagemExibida::Tipo::Alerta);
        QCOMPARE(mensagens.mensagens()[0].texto, kAtualizacoes);
        QCOMPARE(mensagens.mensagens()[0].tempoExibicao, 30000);
    }
};

QTEST_MAIN(TstAlerta)
#include "tst_Alerta.moc"
