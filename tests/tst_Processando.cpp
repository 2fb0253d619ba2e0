#include "shell/app/ufrmProcessando.h"

#include <QAction>
#include <QLabel>
#include <QMenu>
#include <QPointer>
#include <QProgressBar>
#include <QTest>
#include <memory>

class TstProcessando : public QObject {
    Q_OBJECT

private slots:
    void mostra_data() {
        QTest::addColumn<bool>("percentual");
        QTest::addColumn<int>("maximo");
        QTest::addColumn<QString>("textoBarra");
        QTest::addColumn<int>("maximoBarra");
        // In waiting mode the requested maximum of 50 is not used: the bar runs to 100 and shows a
        // fixed text. In percentage mode the 50 becomes the bar's maximum.
        QTest::newRow("aguarde") << false << 50 << QStringLiteral("Aguarde...") << 100;
        QTest::newRow("percentual") << true << 50 << QStringLiteral("0%") << 50;
    }

    void mostra() {
        QFETCH(bool, percentual);
        QFETCH(int, maximo);
        QFETCH(QString, textoBarra);
        QFETCH(int, maximoBarra);
        const std::unique_ptr<TfrmProcessando> janela(
            MostraProcessando(nullptr, QStringLiteral("Processando"), percentual, maximo));
        QVERIFY(janela);
        QVERIFY(janela->isVisible());
        QCOMPARE(janela->size(), QSize(176, 98));
        QVERIFY(janela->windowFlags().testFlag(Qt::FramelessWindowHint));
        QVERIFY(janela->windowFlags().testFlag(Qt::WindowStaysOnTopHint));
        QCOMPARE(janela->LblMensagem()->text(), QStringLiteral("Processando"));
        QCOMPARE(janela->findChild<QLabel*>(QStringLiteral("LblMensagem")), janela->LblMensagem());
        QProgressBar* barra = janela->findChild<QProgressBar*>(QStringLiteral("GgProgressao"));
        QCOMPARE(barra, janela->GgProgressao());
        QCOMPARE(barra->value(), 0);
        QCOMPARE(barra->maximum(), maximoBarra);
        QCOMPARE(barra->text(), textoBarra);
        if (percentual) {
            // The text is relative to the maximum: 25 of 50 reads "50%", not "25%".
            barra->setValue(25);
            QCOMPARE(barra->text(), QStringLiteral("50%"));
        }
    }

    void fecharPeloMenu() {
        const std::unique_ptr<TfrmProcessando> janela(
            MostraProcessando(nullptr, QStringLiteral("Processando"), false, 0));
        auto* menu = janela->findChild<QMenu*>(QStringLiteral("PpMnProcessando"));
        QVERIFY(menu);
        QCOMPARE(menu->actions().size(), 1);
        QCOMPARE(menu->actions()[0]->text(), QStringLiteral("Fechar"));
        QCOMPARE(janela->LblMensagem()->contextMenuPolicy(), Qt::CustomContextMenu);
        // Triggers the item without opening the menu. The window object outlives this, as the next
        // line reads it and the unique_ptr frees it.
        menu->actions()[0]->trigger();
        QVERIFY(!janela->isVisible());
    }

    void donoLibera() {
        auto dono = std::make_unique<QWidget>();
        // A QPointer turns null when its object is destroyed, so it can be tested after the owner
        // is gone, where a plain pointer would dangle.
        const QPointer<TfrmProcessando> janela =
            MostraProcessando(dono.get(), QStringLiteral("Processando"), false, 0);
        QVERIFY(janela);
        // Having a parent must not embed it: it stays a window of its own, yet is deleted with the
        // owner as a child.
        QVERIFY(janela->isWindow());
        dono.reset();
        QVERIFY(!janela);
    }
};

QTEST_MAIN(TstProcessando)
#include "tst_Processando.moc"
