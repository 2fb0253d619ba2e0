/*
 * Exercises four form controls (a check box, a time edit, a code combo and a text edit) through
 * real widgets, simulated keys and clicks, checking the companion label, time validation, code
 * lookup and the help page. Each function ending in _data fills a table whose rows Qt Test feeds
 * one by one to the test of the same name, where QFETCH reads inputs and QTEST compares a result
 * with an expected column. Tests that depend on focus, visibility or mouse position put the
 * control in a helper window and show it first, while plain value tests use a control without a
 * parent. Message boxes and opened addresses are captured by test doubles, and cleanup() undoes
 * the process-wide state between rows.
 */
#include "base/app/untConfiguracaoImplantacao.h"
#include "shell/controls/untTI_Ajuda.h"
#include "shell/controls/untTI_CheckBox.h"
#include "shell/controls/untTI_ComboSelecao.h"
#include "shell/controls/untTI_HoraEdit.h"
#include "shell/controls/untTI_TextEdit.h"
#include "shell/platform/untShell.h"
#include "tests/support/untGravadorMensagens.h"
#include "tests/support/untJanelaControlesTeste.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QFile>
#include <QLineEdit>
#include <QTemporaryDir>
#include <QTest>
#include <memory>

namespace {
// Used as a column type so one test body can run over the different control classes;
// criaControle() and labelDe() turn it back into concrete types.
enum TipoControle { CheckBox, Hora, Combo, Texto };

using Janela = JanelaControlesTeste;

// Returns a control owned by p_Pai through Qt parenting, so callers delete it only when the test
// is about destruction.
QWidget* criaControle(TipoControle p_Tipo, QWidget* p_Pai) {
    switch (p_Tipo) {
    case CheckBox:
        return new TTI_CheckBox(p_Pai);
    case Hora:
        return new TTI_HoraEdit(p_Pai);
    case Combo:
        return new TTI_ComboSelecao(p_Pai);
    // Breaks out to the final return instead of returning here, so each path through the function
    // yields a widget, while the switch still names each enumerator.
    case Texto:
        break;
    }
    return new TTI_TextEdit(p_Pai);
}

// Finds the concrete class by trial casts because TI_Label() is reached through each control type
// separately. The result may be null once the label has been destroyed, which
// labelDestruidoEhEsquecido() relies on.
TTI_Label* labelDe(QWidget* p_Controle) {
    if (auto* c = qobject_cast<TTI_CheckBox*>(p_Controle))
        return c->TI_Label();
    if (auto* c = qobject_cast<TTI_HoraEdit*>(p_Controle))
        return c->TI_Label();
    if (auto* c = qobject_cast<TTI_ComboSelecao*>(p_Controle))
        return c->TI_Label();
    // The last cast is dereferenced without a check, so p_Controle must be one of the four classes
    // built by criaControle().
    return qobject_cast<TTI_TextEdit*>(p_Controle)->TI_Label();
}

} // namespace

// QTest columns travel through the meta-type system, so the types used in addColumn and QFETCH
// need these declarations, made at global scope and ahead of their first use.
Q_DECLARE_METATYPE(TipoControle)
Q_DECLARE_METATYPE(TFormatoHora)
Q_DECLARE_METATYPE(TPosicaoLabel)

class TstControlesTI : public QObject {
    Q_OBJECT

    QTemporaryDir FPasta;

    QString arquivo(const char* p_Nome) const {
        return FPasta.filePath(QString::fromLatin1(p_Nome));
    }

private slots:
    // Qt Test calls this after each test function and each data row, also when a check has failed
    // and returned early. The shell hook must go because paginaDeAjuda() installs a lambda that
    // refers to its local list. Override cursors form a stack, so they are popped until none is
    // left; otherwise a leftover help cursor would change how the next row's click is handled.
    void cleanup() {
        SeamShell::remove();
        while (QGuiApplication::overrideCursor())
            QGuiApplication::restoreOverrideCursor();
    }

    // ---- sub-label -------------------------------------------------------------------------

    void labelAcompanhaControle_data() {
        QTest::addColumn<TipoControle>("tipo");
        QTest::addColumn<QString>("legenda");
        QTest::addColumn<QColor>("fundo");
        QTest::addColumn<QColor>("borda");
        // The legend column holds the text expected right after construction, before anything sets
        // it. The check box expects none, as its label lies under the whole control instead of
        // beside it.
        QTest::newRow("check box") << CheckBox << QString() << QColor(0xCDDDED) << QColor(0x98B4D1);
        QTest::newRow("hora") << Hora << QStringLiteral(" Hora") << QColor(0xE0E5EC)
                              << QColor(0x9EAFC7);
        QTest::newRow("combo") << Combo << QStringLiteral("Label") << QColor(0xCDDDED)
                               << QColor(0x98B4D1);
        QTest::newRow("texto") << Texto << QStringLiteral("Label") << QColor(0xCDDDED)
                               << QColor(0x98B4D1);
    }

    // Follows one label through the life of its control: creation, move and resize, stacking, hide
    // and show, change of parent, and deletion. The label is a sibling of the control and not its
    // child, so Qt propagates none of this by itself and the control has to pass each change on.
    void labelAcompanhaControle() {
        QFETCH(TipoControle, tipo);
        Janela janela;
        QWidget* controle = criaControle(tipo, &janela.widget);
        TTI_Label* label = labelDe(controle);
        QVERIFY(label);
        QCOMPARE(label->objectName(), QStringLiteral("SubLabel"));
        QCOMPARE(label->parentWidget(), &janela.widget);
        QTEST(label->text(), "legenda");
        janela.mostra();
        // The width is fixed before the control moves because the expected position depends on it.
        // The height is left alone, since the label is expected to take the control's height.
        label->resize(60, label->height());

        // For the check box the label covers exactly the control's rectangle. For the others it
        // ends two pixels inside the control's left edge: with the control at x 150 and a label 60
        // wide, the label starts at 150 - 60 + 2 = 92 and ends at 152. Geometry is read at each
        // call, so the same lambda serves after every move.
        auto esperado = [&] {
            const QRect c = controle->geometry();
            return tipo == CheckBox ? c : QRect(c.x() - 60 + 2, c.y(), 60, c.height());
        };
        controle->setGeometry(150, 40, 120, 25);
        QCOMPARE(label->geometry(), esperado());
        controle->move(170, 90);
        QCOMPARE(label->geometry(), esperado());
        QTEST(label->Cor(), "fundo");
        QTEST(label->CorBorda(), "borda");
        QVERIFY(label->ComBorda());
        QVERIFY(!label->Transparente());

        // Behind the control, so the control draws over the stretch they share.
        const QObjectList irmaos = janela.widget.children();
        // The children list of a widget follows stacking order, with later siblings painted on
        // top, so a lower index means the label is behind.
        QVERIFY(irmaos.indexOf(label) < irmaos.indexOf(controle));

        QVERIFY(label->isVisible());
        controle->hide();
        QVERIFY(!label->isVisible());
        controle->show();
        QVERIFY(label->isVisible());

        // Declared after janela, so the panel is destroyed first and detaches itself from the
        // window; the window never tries to delete this stack object.
        QWidget painel(&janela.widget);
        painel.setGeometry(0, 150, 400, 100);
        painel.show();
        // setParent() hides a widget even when the new parent is visible. The label must change
        // parent as well and stay hidden until the control is shown again.
        controle->setParent(&painel);
        QCOMPARE(label->parentWidget(), &painel);
        QVERIFY(!label->isVisible());
        controle->show();
        QVERIFY(label->isVisible());
        // Coordinates are now relative to the panel, so this shows that the label is placed in the
        // new parent's system: x becomes 100 - 58 = 42 for the controls with a side label.
        controle->move(100, 10);
        QCOMPARE(label->geometry(), esperado());

        // QPointer turns null when its object dies, which proves that deleting the control also
        // deletes the label, although the label belongs to the panel.
        QPointer<TTI_Label> vigia(label);
        delete controle;
        QVERIFY(!vigia);
    }

    void labelDestruidoEhEsquecido_data() {
        QTest::addColumn<TipoControle>("tipo");
        QTest::newRow("check box") << CheckBox;
        QTest::newRow("hora") << Hora;
        QTest::newRow("combo") << Combo;
        QTest::newRow("texto") << Texto;
    }

    // Deletes the label first and then triggers the same events that are normally forwarded to it.
    // A control that kept a stale pointer would touch freed memory here; the final checks demand
    // that it reports null and that no new label has appeared in the window.
    void labelDestruidoEhEsquecido() {
        QFETCH(TipoControle, tipo);
        Janela janela;
        // The control is held by unique_ptr because it ends the test without a parent, and then
        // nothing else would delete it.
        std::unique_ptr<QWidget> controle(criaControle(tipo, &janela.widget));
        janela.mostra();
        delete labelDe(controle.get());
        controle->setGeometry(100, 10, 90, 30);
        controle->hide();
        controle->setParent(nullptr);
        QVERIFY(!labelDe(controle.get()));
        QVERIFY(!janela.widget.findChild<TTI_Label*>());
    }

    // A widget with no parent becomes a window of its own when shown, so the label of an
    // unparented edit must exist but stay hidden.
    void controleSemPaiNaoMostraLabel() {
        TTI_TextEdit edit;
        edit.show();
        QVERIFY(edit.TI_Label());
        QVERIFY(!edit.TI_Label()->isVisible());
    }

    void posicaoLabelDoTexto_data() {
        QTest::addColumn<TPosicaoLabel>("posicao");
        QTest::addColumn<QRect>("geometria");
        QTest::addColumn<bool>("transparente");
        QTest::addColumn<Qt::Alignment>("alinhamento");
        // The edit at (200, 100) sized 300 x 22; the label 80 wide.
        QTest::newRow("esquerda") << poslLeft << QRect(122, 100, 80, 22) << false
                                  << Qt::Alignment(Qt::AlignLeft);
        // Both variants without outline keep the rectangle of the plain left position; only
        // transparency and text alignment change. The left x comes from 200 - 80 + 2 = 122. The
        // top position instead aligns x with the edit and sits 18 pixels higher, so a label 22
        // high overlaps the edit by 4.
        QTest::newRow("esquerda sem contorno, à esquerda")
            << poslLeftSemContornoAlEsq << QRect(122, 100, 80, 22) << true
            << Qt::Alignment(Qt::AlignLeft);
        QTest::newRow("esquerda sem contorno, à direita")
            << poslLeftSemContornoAlDir << QRect(122, 100, 80, 22) << true
            << Qt::Alignment(Qt::AlignRight);
        QTest::newRow("acima") << poslTop << QRect(200, 82, 80, 22) << true
                               << Qt::Alignment(Qt::AlignLeft);
    }

    void posicaoLabelDoTexto() {
        QFETCH(TPosicaoLabel, posicao);
        QFETCH(QRect, geometria);
        QFETCH(bool, transparente);
        Janela janela;
        auto* edit = new TTI_TextEdit(&janela.widget);
        janela.mostra();
        TTI_Label* label = edit->TI_Label();
        label->resize(80, label->height());
        edit->setGeometry(200, 100, 300, 22);
        const QRect antes = label->geometry();

        // Changing the position does not move the label at once; the new place takes effect the
        // next time the edit moves. The edit goes one pixel down and back because moving a widget
        // to where it already is produces no move event.
        edit->SetPosicaoLabel(posicao);
        QCOMPARE(label->geometry(), antes);
        edit->move(200, 101);
        edit->move(200, 100);
        QCOMPARE(label->geometry(), geometria);
        QCOMPARE(label->Transparente(), transparente);
        // Border and transparency are expected to be opposites in each position: a label either
        // has its outline and background or neither.
        QCOMPARE(label->ComBorda(), !transparente);
        // alignment() also carries vertical flags, so they are masked off before comparing.
        QTEST(label->alignment() & Qt::AlignHorizontal_Mask, "alinhamento");
    }

    // Pins the state of freshly built controls, which forms depend on when they set nothing. The
    // time edit starts as a blank mask, with spaces where digits go, not as an empty string.
    void criacaoDosControles() {
        TTI_CheckBox check;
        QCOMPARE(check.text(), QStringLiteral("CheckBox"));
        QVERIFY(!check.isChecked());
        QCOMPARE(check.size(), QSize(98, 19));
        TTI_HoraEdit hora;
        QCOMPARE(hora.geometry(), QRect(85, 0, 48, 21));
        QCOMPARE(hora.Text(), QStringLiteral("  :  "));
        QCOMPARE(hora.FormatoHora(), fhHoraMin);
        TTI_ComboSelecao combo;
        QCOMPARE(combo.size(), QSize(162, 22));
        QCOMPARE(combo.count(), 0);
        QCOMPARE(combo.maxVisibleItems(), 12);
        TTI_TextEdit texto;
        QCOMPARE(texto.geometry(), QRect(85, 0, 400, 22));
        QVERIFY(texto.text().isEmpty());
        QCOMPARE(texto.MaxLength(), 0);
        QCOMPARE(texto.SomenteLetras(), slNão);
        QCOMPARE(texto.Capitular(), capNão);
        QCOMPARE(texto.AutoCompletar(), acNão);
        QCOMPARE(texto.PosicaoLabel(), poslLeft);
        QVERIFY(texto.ArquivoLookUpItems().isEmpty());
        for (QWidget* w : {static_cast<QWidget*>(&check), static_cast<QWidget*>(&hora),
                           static_cast<QWidget*>(&combo), static_cast<QWidget*>(&texto)})
            QCOMPARE(w->font().family(), QStringLiteral("Verdana"));
        QVERIFY(!check.font().bold());
        QVERIFY(hora.font().bold() && combo.font().bold() && texto.font().bold());
    }

    // The whole widget reacts to the mouse. The first click lands at x 150, far from the box, and
    // checks it; the second, in the top left corner, unchecks it.
    void checkBoxMarcadoPelaLegenda() {
        Janela janela;
        auto* check = new TTI_CheckBox(&janela.widget);
        check->setGeometry(10, 10, 200, 19);
        janela.mostra();
        QTest::mouseClick(check, Qt::LeftButton, {}, QPoint(150, 9));
        QVERIFY(check->isChecked());
        QTest::mouseClick(check, Qt::LeftButton, {}, QPoint(1, 1));
        QVERIFY(!check->isChecked());
    }

    // ---- time edit -------------------------------------------------------------------------

    void horaNormalizada_data() {
        QTest::addColumn<QString>("texto");
        QTest::addColumn<TFormatoHora>("formato");
        QTest::addColumn<bool>("valida");
        QTest::addColumn<QString>("resultado");
        QTest::newRow("24:00") << "24:00" << fhHoraMin << false << QString();
        QTest::newRow("12:60") << "12:60" << fhHoraMin << false << QString();
        QTest::newRow("23:59") << "23:59" << fhHoraMin << true << "23:59";
        QTest::newRow("00:00") << "00:00" << fhHoraMin << true << "00:00";
        // A single digit may stand on either side of its two-character group and is padded with a
        // zero, so " 7: 5" gives 07:05 and "9 :5 " gives 09:05. Hours stop at 23, minutes and
        // seconds at 59. A fully blank mask counts as valid and comes back unchanged, whereas
        // blank hours or minutes beside filled groups are rejected; only blank seconds are
        // completed, as 00.
        QTest::newRow("dígitos soltos") << " 7: 5" << fhHoraMin << true << "07:05";
        QTest::newRow("dígitos à esquerda") << "9 :5 " << fhHoraMin << true << "09:05";
        QTest::newRow("máscara vazia") << "  :  " << fhHoraMin << true << "  :  ";
        QTest::newRow("sem horas") << "  :30" << fhHoraMin << false << QString();
        QTest::newRow("sem minutos") << "10:  " << fhHoraMin << false << QString();
        QTest::newRow("segundos em branco") << "10:30:  " << fhHrMinSeg << true << "10:30:00";
        QTest::newRow("segundos") << " 8: 1: 2" << fhHrMinSeg << true << "08:01:02";
        QTest::newRow("segundos 60") << "10:30:60" << fhHrMinSeg << false << QString();
        QTest::newRow("máscara vazia com segundos")
            << "  :  :  " << fhHrMinSeg << true << "  :  :  ";
        QTest::newRow("segundos sem minutos") << "10:  :30" << fhHrMinSeg << false << QString();
    }

    void horaNormalizada() {
        QFETCH(QString, texto);
        QFETCH(TFormatoHora, formato);
        QFETCH(bool, valida);
        QFETCH(QString, resultado);
        const std::optional<QString> hora = HoraNormalizada(texto, formato);
        QCOMPARE(hora.has_value(), valida);
        // The optional is dereferenced only on valid rows; for the others the result column is
        // just a placeholder.
        if (valida)
            QCOMPARE(*hora, resultado);
    }

    void horaDigitada_data() {
        QTest::addColumn<TFormatoHora>("formato");
        QTest::addColumn<QString>("digitado");
        QTest::addColumn<bool>("valida");
        QTest::addColumn<QString>("texto");
        // Only characters for the digit positions are typed, because the mask supplies the colons:
        // "2400" reads as 24:00. An invalid time is expected to leave the blank mask behind and
        // not the rejected text.
        QTest::newRow("24:00") << fhHoraMin << "2400" << false << "  :  ";
        QTest::newRow("12:60") << fhHoraMin << "1260" << false << "  :  ";
        QTest::newRow("brancos e dígitos") << fhHoraMin << " 7 5" << true << "07:05";
        QTest::newRow("vazio") << fhHoraMin << "" << true << "  :  ";
        QTest::newRow("segundos em branco") << fhHrMinSeg << "1030" << true << "10:30:00";
        QTest::newRow("segundos") << fhHrMinSeg << "235959" << true << "23:59:59";
    }

    // HoraValida() both judges the text and rewrites it, to the normalized time or to the blank
    // mask. With false as argument it must do so silently, which the empty message recorder
    // confirms.
    void horaDigitada() {
        QFETCH(TFormatoHora, formato);
        QFETCH(QString, digitado);
        QFETCH(bool, valida);
        GravadorMensagens gravador;
        TTI_HoraEdit edit;
        edit.SetFormatoHora(formato);
        // Typing fills the mask from the cursor onward, so it must start at the first position for
        // the digits to land in the right groups.
        edit.setCursorPosition(0);
        QTest::keyClicks(&edit, digitado);
        QCOMPARE(edit.HoraValida(false), valida);
        QTEST(edit.Text(), "texto");
        QVERIFY(gravador.mensagens().empty());
    }

    // With true, the same check also reports the error: exactly one system box with the error
    // icon, and the field is cleared just as in the silent case.
    void horaInvalidaComMensagem() {
        GravadorMensagens gravador;
        TTI_HoraEdit edit;
        edit.SetText(QStringLiteral("25:00"));
        QVERIFY(!edit.HoraValida(true));
        QCOMPARE(edit.Text(), QStringLiteral("  :  "));
        QCOMPARE(gravador.mensagens().size(), size_t(1));
        const MensagemExibida& m = gravador.mensagens().front();
        QCOMPARE(m.tipo, MensagemExibida::Tipo::CaixaSistema);
        QCOMPARE(m.icone, IconeSistema::Erro);
        QCOMPARE(m.texto, QStringLiteral("Hora inválida."));
    }

    // Setting the format already in use keeps the typed time, while a real change discards it in
    // both directions: 10:30 is not extended to 10:30:00, nor is 10:30:15 shortened.
    void formatoHora() {
        TTI_HoraEdit edit;
        edit.SetText(QStringLiteral("10:30"));
        edit.SetFormatoHora(fhHoraMin);
        QCOMPARE(edit.Text(), QStringLiteral("10:30"));
        edit.SetFormatoHora(fhHrMinSeg);
        QCOMPARE(edit.Text(), QStringLiteral("  :  :  "));
        edit.SetText(QStringLiteral("10:30:15"));
        edit.SetFormatoHora(fhHrMinSeg);
        QCOMPARE(edit.Text(), QStringLiteral("10:30:15"));
        edit.SetFormatoHora(fhHoraMin);
        QCOMPARE(edit.Text(), QStringLiteral("  :  "));
    }

    void saidaDaHora_data() {
        QTest::addColumn<QString>("digitado");
        QTest::addColumn<bool>("ficaNoCampo");
        QTest::addColumn<QString>("texto");
        QTest::newRow("hora errada") << "2500" << true << "  :  ";
        QTest::newRow("hora certa") << " 7 5" << false << "07:05";
        QTest::newRow("vazia") << "" << false << "  :  ";
    }

    // Leaving by Tab validates the field. A wrong time clears it and keeps the focus; a correct or
    // blank one lets the focus move on, with the text normalized. No message is shown on this
    // path, so the only feedback is the field that stays focused and empty.
    void saidaDaHora() {
        QFETCH(QString, digitado);
        QFETCH(bool, ficaNoCampo);
        GravadorMensagens gravador;
        Janela janela;
        auto* edit = new TTI_HoraEdit(&janela.widget);
        janela.mostra();
        edit->setFocus();
        QVERIFY(edit->hasFocus());
        edit->setCursorPosition(0);
        QTest::keyClicks(edit, digitado);
        QTest::keyClick(edit, Qt::Key_Tab);
        QCOMPARE(edit->hasFocus(), ficaNoCampo);
        QCOMPARE(janela.outro->hasFocus(), !ficaNoCampo);
        QTEST(edit->Text(), "texto");
        QVERIFY(gravador.mensagens().empty());
    }

    // Focus is taken away by code here and not by a key, so the validation has to hang on the loss
    // of focus itself. The checks follow at once, without running the event loop, so the focus
    // must be back before setFocus() returns.
    void saidaPeloMouseOuPeloPrograma() {
        Janela janela;
        auto* edit = new TTI_HoraEdit(&janela.widget);
        janela.mostra();
        edit->setFocus();
        edit->SetText(QStringLiteral("12:60"));
        janela.outro->setFocus();
        QVERIFY(edit->hasFocus());
        QCOMPARE(edit->Text(), QStringLiteral("  :  "));
    }

    // Switching to another window also takes the focus away but must not validate, or a half-typed
    // time would be lost on each switch. The check is only postponed: the invalid text survives
    // the round trip and is cleared by the Tab that follows.
    void trocaDeJanelaNaoEhSaida() {
        Janela janela;
        auto* edit = new TTI_HoraEdit(&janela.widget);
        janela.mostra();
        edit->setFocus();
        edit->SetText(QStringLiteral("12:60"));
        QWidget outraJanela;
        outraJanela.show();
        QApplication::setActiveWindow(&outraJanela);
        QVERIFY(!edit->hasFocus());
        QCOMPARE(edit->Text(), QStringLiteral("12:60"));
        QApplication::setActiveWindow(&janela.widget);
        QVERIFY(edit->hasFocus());
        QTest::keyClick(edit, Qt::Key_Tab);
        QCOMPARE(edit->Text(), QStringLiteral("  :  "));
    }

    void manipuladorProprioDaSaida() {
        Janela janela;
        auto* edit = new TTI_HoraEdit(&janela.widget);
        int chamadas = 0;
        // A custom exit handler takes over from the default one and can delegate to
        // ValidadorHoraExit(). The count of 1 further down also shows that giving the focus back
        // to the field does not run the handler again.
        edit->SetOnExit([&](QObject* p_Sender) {
            ++chamadas;
            edit->ValidadorHoraExit(p_Sender);
        });
        janela.mostra();
        edit->setFocus();
        edit->SetText(QStringLiteral("24:00"));
        janela.outro->setFocus();
        QCOMPARE(chamadas, 1);
        QVERIFY(edit->hasFocus());
        QCOMPARE(edit->Text(), QStringLiteral("  :  "));

        // A handler that does not call the kit's routine replaces it.
        edit->SetOnExit([&](QObject*) { ++chamadas; });
        // This second half needs the edit to be focused still, which the validation above ensured.
        // With no validation in the handler, the invalid 24:00 stays and the focus leaves.
        edit->SetText(QStringLiteral("24:00"));
        janela.outro->setFocus();
        QCOMPARE(chamadas, 2);
        QVERIFY(janela.outro->hasFocus());
        QCOMPARE(edit->Text(), QStringLiteral("24:00"));
    }

    void cliqueNaMascaraVazia_data() {
        QTest::addColumn<TFormatoHora>("formato");
        QTest::addColumn<bool>("vaiAoInicio");
        QTest::newRow("horas e minutos") << fhHoraMin << true;
        // The trimmed empty text is "::", not ":".
        QTest::newRow("com segundos") << fhHrMinSeg << false;
    }

    void cliqueNaMascaraVazia() {
        QFETCH(TFormatoHora, formato);
        QFETCH(bool, vaiAoInicio);
        Janela janela;
        auto* edit = new TTI_HoraEdit(&janela.widget);
        edit->SetFormatoHora(formato);
        edit->resize(120, edit->height());
        janela.mostra();
        // Clicks close to the right edge, where a line edit would normally put the cursor after
        // the text, so a cursor at 0 can only come from the control moving it.
        QTest::mouseClick(edit, Qt::LeftButton, {}, QPoint(edit->width() - 4, edit->height() / 2));
        // Compares two booleans: in the row with seconds any position other than 0 passes, so the
        // test does not depend on font metrics.
        QCOMPARE(edit->cursorPosition() == 0, vaiAoInicio);
        QVERIFY(!edit->hasSelectedText());
    }

    // ---- code combo ------------------------------------------------------------------------

    void valoresDoCombo_data() {
        QTest::addColumn<QStringList>("values");
        QTest::addColumn<QStringList>("itens");
        QTest::addColumn<QStringList>("siglas");
        QTest::newRow("exemplo") << QStringList{"SEG | Segunda", "TER | Terça"}
                                 << QStringList{"Segunda", QStringLiteral("Terça")}
                                 << QStringList{"SEG", "TER"};
        // A line with no bar is dropped from both lists, so items and codes keep matching indexes
        // but may no longer match the line numbers in the source. An empty code or an empty
        // description does not drop the line as long as the bar is there.
        QTest::newRow("linha sem barra")
            << QStringList{"SEG | Segunda", "solta", "TER | Terça"}
            << QStringList{"Segunda", QStringLiteral("Terça")} << QStringList{"SEG", "TER"};
        QTest::newRow("código com descrição vazia")
            << QStringList{"X |", "Y|"} << QStringList{"", ""} << QStringList{"X", "Y"};
        // The line is split at the first bar and both halves are trimmed, so later bars stay in
        // the description: " A | b | c " gives the code A and the description "b | c".
        QTest::newRow("só a primeira barra conta")
            << QStringList{" A | b | c "} << QStringList{"b | c"} << QStringList{"A"};
        QTest::newRow("código vazio")
            << QStringList{"| Nada"} << QStringList{"Nada"} << QStringList{""};
        // Long descriptions are cut: 250 characters go in and 199 come out.
        QTest::newRow("descrição de 200 caracteres")
            << QStringList{"L | " + QString(250, u'x')} << QStringList{QString(199, u'x')}
            << QStringList{"L"};
    }

    void valoresDoCombo() {
        QFETCH(QStringList, values);
        QTEST(ItensDosValores(values), "itens");
        QTEST(SiglasDosValores(values), "siglas");
        TTI_ComboSelecao combo;
        // The combo must show the same items the free function computes, so the two cannot drift
        // apart.
        combo.SetValues(values);
        QStringList mostrados;
        for (int i = 0; i < combo.count(); ++i)
            mostrados << combo.itemText(i);
        QTEST(mostrados, "itens");
    }

    void setTexto_data() {
        QTest::addColumn<QString>("sigla");
        QTest::addColumn<int>("padrao");
        QTest::addColumn<int>("indice");
        QTest::addColumn<QString>("siglaLida");
        QTest::newRow("código existente") << "TER" << -1 << 1 << "TER";
        // Case is ignored when searching, but GetSigla() returns the code as stored in the list,
        // so "ter" selects the item and reads back as TER.
        QTest::newRow("sem distinção de caixa") << "ter" << -1 << 1 << "TER";
        QTest::newRow("acentuado sem distinção de caixa")
            << QStringLiteral("çã") << -1 << 3 << QStringLiteral("ÇÃ");
        QTest::newRow("descrição vazia") << "QUA" << -1 << 2 << "QUA";
        QTest::newRow("código desconhecido, padrão 0") << "XXX" << 0 << 0 << "SEG";
        QTest::newRow("código desconhecido, sem padrão") << "XXX" << -1 << -1 << "";
        QTest::newRow("linha sem barra não é código") << "solta" << -1 << -1 << "";
        // The default index is used only if it exists. The list has four items, so 9 leaves
        // nothing selected, just as -1 does.
        QTest::newRow("padrão além da lista") << "XXX" << 9 << -1 << "";
    }

    void setTexto() {
        QFETCH(QString, sigla);
        QFETCH(int, padrao);
        TTI_ComboSelecao combo;
        // The second line has no bar and takes no index, which gives SEG 0, TER 1, QUA 2 and ÇÃ 3;
        // TER is on the third line yet has index 1.
        combo.SetValues({"SEG | Segunda", "solta", QStringLiteral("TER | Terça"), "QUA |",
                         QStringLiteral("ÇÃ | Cedilha")});
        // Starts from a selected item so that rows expecting 0 or -1 pass only if SetTexto()
        // really replaces the earlier selection.
        combo.setCurrentIndex(1);
        combo.SetTexto(sigla, padrao);
        QTEST(combo.currentIndex(), "indice");
        QTEST(combo.GetSigla(), "siglaLida");
    }

    // Feeds the combo its own list, which must survive the rebuilding of the items. Refilling
    // through SetValuesCombo() must likewise leave the items as they were.
    void valuesDoProprioCombo() {
        TTI_ComboSelecao combo;
        combo.SetValues({"1 | Um", "2 | Dois"});
        combo.SetValues(combo.Values());
        QCOMPARE(combo.count(), 2);
        QCOMPARE(combo.Values().size(), 2);
        combo.SetValuesCombo();
        QCOMPARE(combo.itemText(1), QStringLiteral("Dois"));
    }

    // Read-only blocks both the keyboard and the popup, while the control can still take the
    // focus. Releasing it afterwards and pressing the same key proves that it was the flag, and
    // not the focus, that held the selection.
    void comboSomenteLeitura() {
        Janela janela;
        auto* combo = new TTI_ComboSelecao(&janela.widget);
        combo->SetValues({"1 | Um", "2 | Dois"});
        combo->SetTexto(QStringLiteral("1"), -1);
        combo->SetReadOnly(true);
        janela.mostra();
        combo->setFocus();
        QTest::keyClick(combo, Qt::Key_Down);
        QCOMPARE(combo->GetSigla(), QStringLiteral("1"));
        combo->showPopup();
        QVERIFY(!combo->view()->isVisible());
        combo->SetReadOnly(false);
        QTest::keyClick(combo, Qt::Key_Down);
        QCOMPARE(combo->GetSigla(), QStringLiteral("2"));
    }

    // ---- help page -------------------------------------------------------------------------

    void paginaDeAjuda_data() {
        QTest::addColumn<TipoControle>("tipo");
        QTest::addColumn<bool>("cursorAjuda");
        QTest::addColumn<int>("contexto");
        QTest::addColumn<QString>("site");
        QTest::addColumn<QString>("aberta");
        // Both controls get the same four cases: a page opens only with the help cursor active, a
        // nonzero context and a site address. The address joins site and context, so 42 ends in
        // variaveis/variavelc_42.htm.
        for (TipoControle tipo : {Combo, Texto}) {
            const QByteArray nome = tipo == Combo ? "combo" : "texto";
            QTest::newRow(nome + ": modo ajuda") << tipo << true << 42 << "https://ajuda.exemplo"
                                                 << "https://ajuda.exemplo/variaveis/"
                                                    "variavelc_42.htm";
            QTest::newRow(nome + ": fora do modo ajuda")
                << tipo << false << 42 << "https://ajuda.exemplo" << QString();
            QTest::newRow(nome + ": sem contexto")
                << tipo << true << 0 << "https://ajuda.exemplo" << QString();
            QTest::newRow(nome + ": sem site") << tipo << true << 42 << "" << QString();
        }
    }

    void paginaDeAjuda() {
        QFETCH(TipoControle, tipo);
        QFETCH(bool, cursorAjuda);
        QFETCH(int, contexto);
        QFETCH(QString, site);
        QFETCH(QString, aberta);
        TConfiguracaoImplantacao configuracao;
        configuracao.EnderecoSiteAjuda = site;
        // The configuration is shared by the whole process, so each row defines its own site
        // before the click.
        TConfiguracaoImplantacao::Define(configuracao);
        QStringList abertas;
        // Collects the addresses in a local list in place of opening a browser. The lambda holds a
        // reference to that list, hence the removal in cleanup().
        SeamShell::instala([&](const QUrl& u) { abertas << u.toString(); });

        Janela janela;
        QWidget* controle = criaControle(tipo, &janela.widget);
        if (auto* combo = qobject_cast<TTI_ComboSelecao*>(controle))
            combo->SetHelpContext(contexto);
        else
            static_cast<TTI_TextEdit*>(controle)->SetHelpContext(contexto);
        janela.mostra();
        if (cursorAjuda)
            QGuiApplication::setOverrideCursor(Qt::WhatsThisCursor);
        QTest::mouseClick(controle, Qt::LeftButton, {}, QPoint(5, 5));
        // Outside help mode the click is an ordinary one and may open the combo's list, which is
        // closed before the checks.
        if (auto* combo = qobject_cast<TTI_ComboSelecao*>(controle))
            combo->hidePopup();

        // The click must end help mode even when there is no page to open, as in the rows without
        // context or site; otherwise the user would be stuck with the help cursor.
        QVERIFY(!QGuiApplication::overrideCursor());
        QCOMPARE(abertas, aberta.isEmpty() ? QStringList() : QStringList{aberta});
    }
};

// Builds a QApplication, needed for widgets, and runs the slots. The .moc include that follows is
// required because the Q_OBJECT class is defined in a source file and not in a header.
QTEST_MAIN(TstControlesTI)
#include "tst_ControlesTI.moc"
