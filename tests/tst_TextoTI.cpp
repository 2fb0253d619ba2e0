/*
 * Drives TTI_TextEdit with key, mouse, clipboard and focus events and checks the resulting text,
 * the messages caught by GravadorMensagens and the file of remembered entries. Each function
 * ending in _data supplies the rows that its namesake runs through, one at a time. Tests that
 * depend on focus put the edit in a window beside janela.outro: moving the focus there makes the
 * edit validate its value and save it to the file. The others send keys straight to an edit that
 * is never shown. The free functions TextoPreenchimento, TeclaCapitula and EhCtrlCV are also
 * tested on their own.
 */
#include "base/app/untConfiguracaoImplantacao.h"
#include "shell/controls/untTI_TextEdit.h"
#include "tests/support/untArquivoTeste.h"
#include "tests/support/untGravadorMensagens.h"
#include "tests/support/untJanelaControlesTeste.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QClipboard>
#include <QFile>
#include <QLineEdit>
#include <QTemporaryDir>
#include <QTest>
#include <memory>

namespace {

using Janela = JanelaControlesTeste;

// Types each character as one key, accented ones included.
void digita(QWidget* p_Widget, const QString& p_Texto) {
    for (QChar c : p_Texto) {
        // Qt's key codes for letters equal their upper-case ASCII codes, so "a" is sent as 0x41,
        // Qt::Key_A. "ã" becomes 0xC3, outside the range, and goes as Key_unknown; the edit then
        // has only the event's text to tell it which character was typed.
        const QChar maiuscula = c.toUpper();
        const bool ascii = maiuscula.unicode() >= 0x20 && maiuscula.unicode() < 0x7F;
        QTest::sendKeyEvent(QTest::Click, p_Widget,
                            ascii ? Qt::Key(maiuscula.unicode()) : Qt::Key_unknown, QString(c),
                            Qt::NoModifier);
    }
}

// Sends one key press and release with a chosen Caps Lock state. Qt::KeyboardModifiers has no flag
// for that lock, and QTest's key helpers take no native modifiers, so the events are built by hand
// and carry the state in their native modifiers.
void teclaComTrava(QWidget* p_Widget, int p_Tecla, const QString& p_Texto, bool p_CapsLock,
                   Qt::KeyboardModifiers p_Modificadores = Qt::NoModifier) {
    const quint32 nativos = p_CapsLock ? 0x2 : 0;
    QKeyEvent pressiona(QEvent::KeyPress, p_Tecla, p_Modificadores, 0, 0, nativos, p_Texto);
    QApplication::sendEvent(p_Widget, &pressiona);
    QKeyEvent solta(QEvent::KeyRelease, p_Tecla, p_Modificadores, 0, 0, nativos, p_Texto);
    QApplication::sendEvent(p_Widget, &solta);
}

// Start of each expected refusal message. The tests append what was refused: a single character
// while typing ("1"), or the whole value when validation refuses it ("Maria 3").
const QString kMensagemCaracteres = QStringLiteral("O texto contém caracteres não permitidos:\r\n");

// An edit that remembers its entries in p_Arquivo, in p_Caixa, on a window shown, with the
// focus.
struct EditComLookUp {
    explicit EditComLookUp(const QString& p_Arquivo, TEditCharCase p_Caixa = ecNormal)
        : edit(new TTI_TextEdit(&janela.widget)) {
        // The case is set before the file because SetArquivoLookUpItems loads the entries at once
        // and applies the case in force. Taking the focus afterwards loads them again, this time
        // as the file has them.
        edit->SetCharCase(p_Caixa);
        edit->SetArquivoLookUpItems(p_Arquivo);
        janela.mostra();
        edit->setFocus();
    }

    // Must stay ahead of edit: members are built in declaration order, and edit's initialiser
    // takes janela.widget as its parent. That parent also deletes the edit. Tests that unpack the
    // struct with [janela, edit] rely on the same order.
    Janela janela;
    TTI_TextEdit* edit;
};
} // namespace

Q_DECLARE_METATYPE(TEditCharCase)

class TstTextoTI : public QObject {
    Q_OBJECT

    QTemporaryDir FPasta;

    // The folder is shared by all tests of the run and is deleted with this object, so each test
    // uses a file name of its own to keep its entries apart from the others'.
    QString arquivo(const char* p_Nome) const {
        return FPasta.filePath(QString::fromLatin1(p_Nome));
    }

private slots:
    // ---- text edit -------------------------------------------------------------------------

    void textoPreenchimento_data() {
        QTest::addColumn<QString>("texto");
        QTest::addColumn<int>("maximo");
        // Says whether a value is returned at all. With limit 0 a lone "." or "*" still gives a
        // value, an empty string, while ".." and "a" give none.
        QTest::addColumn<bool>("padrao");
        QTest::addColumn<QString>("resultado");
        // The point alternates with a hyphen until the limit is reached, wherever that falls: 5
        // ends on a point, 4 on a hyphen.
        QTest::newRow("ponto, 5") << "." << 5 << true << ".-.-.";
        QTest::newRow("ponto, 4") << "." << 4 << true << ".-.-";
        QTest::newRow("ponto, 1") << "." << 1 << true << ".";
        QTest::newRow("asterisco, 5") << "*" << 5 << true << "*****";
        QTest::newRow("ponto, 0") << "." << 0 << true << "";
        QTest::newRow("asterisco, 0") << "*" << 0 << true << "";
        QTest::newRow("dois pontos") << ".." << 5 << false << QString();
        QTest::newRow("texto") << "a" << 5 << false << QString();
    }

    void textoPreenchimento() {
        QFETCH(QString, texto);
        QFETCH(int, maximo);
        QFETCH(bool, padrao);
        QFETCH(QString, resultado);
        const std::optional<QString> preenchido = TextoPreenchimento(texto, maximo);
        // On a mismatch QCOMPARE leaves the function, so the optional is known to hold a value
        // when it is dereferenced below.
        QCOMPARE(preenchido.has_value(), padrao);
        if (padrao)
            QCOMPARE(*preenchido, resultado);
    }

    void preenchimentoDigitado_data() {
        QTest::addColumn<int>("maximo");
        QTest::addColumn<QString>("digitado");
        QTest::addColumn<QString>("texto");
        QTest::newRow("ponto, 5") << 5 << "."
                                  << ".-.-.";
        QTest::newRow("asterisco, 5") << 5 << "*"
                                      << "*****";
        // Without a limit there is nothing to fill, and the typed character goes too: the field
        // ends up empty, though the focus still moves on.
        QTest::newRow("ponto, sem limite") << 0 << "."
                                           << "";
        QTest::newRow("asterisco, sem limite") << 0 << "*"
                                               << "";
    }

    void preenchimentoDigitado() {
        QFETCH(int, maximo);
        QFETCH(QString, digitado);
        Janela janela;
        auto* edit = new TTI_TextEdit(&janela.widget);
        // Makes janela.outro the next stop after the edit, the place where the focus must be once
        // the single typed character has filled the field.
        QWidget::setTabOrder(edit, janela.outro);
        edit->SetMaxLength(maximo);
        edit->SetAutoCompletar(acSim);
        janela.mostra();
        edit->setFocus();
        QTest::keyClicks(edit, digitado);
        QTEST(edit->text(), "texto");
        QVERIFY(janela.outro->hasFocus());
    }

    void preenchimentoDesligado() {
        Janela janela;
        auto* edit = new TTI_TextEdit(&janela.widget);
        edit->SetMaxLength(5);
        edit->SetAutoCompletar(acSim);
        edit->SetAutoCompletar(acNão);
        // Switching the option off must also leave no OnChange handler behind; the typed point
        // then stays a single point and the focus stays put.
        QVERIFY(!edit->OnChange());
        janela.mostra();
        edit->setFocus();
        QTest::keyClicks(edit, QStringLiteral("."));
        QCOMPARE(edit->text(), QStringLiteral("."));
        QVERIFY(edit->hasFocus());
    }

    void somenteLetrasDigitadas_data() {
        QTest::addColumn<QString>("digitado");
        QTest::addColumn<QString>("texto");
        QTest::addColumn<QStringList>("mensagens");
        QTest::newRow("dígito recusado") << "Ana1"
                                         << "Ana" << QStringList{kMensagemCaracteres + "1"};
        QTest::newRow("acentos, hífen e apóstrofo")
            << QStringLiteral("çã-d'Ó ñ") << QStringLiteral("çã-d'Ó ñ") << QStringList();
        // The message shows the character upper-cased, as it was checked.
        QTest::newRow("fora do conjunto") << QStringLiteral("aý") << "a"
                                          << QStringList{kMensagemCaracteres + QStringLiteral("Ý")};
        // Each refused character brings its own message, in typing order, and the accepted letters
        // around it stay.
        QTest::newRow("vários recusados")
            << "a.b@"
            << "ab" << QStringList{kMensagemCaracteres + ".", kMensagemCaracteres + "@"};
    }

    void somenteLetrasDigitadas() {
        QFETCH(QString, digitado);
        GravadorMensagens gravador;
        TTI_TextEdit edit;
        edit.SetSomenteLetras(slSim);
        digita(&edit, digitado);
        QTEST(edit.text(), "texto");
        QTEST(gravador.textos(), "mensagens");
    }

    void teclasDeControleNoSomenteLetras() {
        GravadorMensagens gravador;
        TTI_TextEdit edit;
        edit.SetSomenteLetras(slSim);
        // Backspace leaves "Ana", Return and Escape change nothing, and Ctrl+A with Ctrl+X empties
        // the field. None of them may be taken for a refused character and raise a message.
        QTest::keyClicks(&edit, QStringLiteral("Anas"));
        QTest::keyClick(&edit, Qt::Key_Backspace);
        QTest::keyClick(&edit, Qt::Key_Return);
        QTest::keyClick(&edit, Qt::Key_Escape);
        QTest::keyClick(&edit, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClick(&edit, Qt::Key_X, Qt::ControlModifier);
        QVERIFY(edit.text().isEmpty());
        QVERIFY(gravador.mensagens().empty());
        // Undo brings back what the cut removed, "Ana", and not the "s" deleted before it.
        QTest::keyClick(&edit, Qt::Key_Z, Qt::ControlModifier);
        QCOMPARE(edit.text(), QStringLiteral("Ana"));
    }

    void manipuladorProprioDaTecla() {
        TTI_TextEdit edit;
        // The handler gets the key's text by reference: emptying it swallows the key, and changing
        // it changes what is inserted. So "a" goes in as "A", "x" vanishes and "b" goes in as "B".
        edit.SetOnKeyPress([](QObject*, QString& p_Key) {
            p_Key = p_Key == QStringLiteral("x") ? QString() : p_Key.toUpper();
        });
        QTest::keyClicks(&edit, QStringLiteral("axb"));
        QCOMPARE(edit.text(), QStringLiteral("AB"));
    }

    void somenteLetrasDesligado() {
        GravadorMensagens gravador;
        TTI_TextEdit edit;
        edit.SetSomenteLetras(slSim);
        edit.SetSomenteLetras(slNão);
        // Both handlers must be gone, or the "1" typed below would still be refused.
        QVERIFY(!edit.OnKeyDown());
        QVERIFY(!edit.OnKeyPress());
        QTest::keyClicks(&edit, QStringLiteral("Ana1"));
        QCOMPARE(edit.text(), QStringLiteral("Ana1"));
        QVERIFY(gravador.mensagens().empty());
    }

    void colarComCtrlV() {
        GravadorMensagens gravador;
        Janela janela;
        auto* edit = new TTI_TextEdit(&janela.widget);
        edit->SetSomenteLetras(slSim);
        janela.mostra();
        edit->setFocus();
        // Pasted text does not go through the check made on each typed character, so the "3" gets
        // in without a message. It is caught only when the focus leaves.
        QGuiApplication::clipboard()->setText(QStringLiteral("Maria 3"));
        QTest::keyClick(edit, Qt::Key_V, Qt::ControlModifier);
        QCOMPARE(edit->text(), QStringLiteral("Maria 3"));
        QVERIFY(gravador.mensagens().empty());

        // Leaving validates the whole value: one message shows it as pasted, the "3" is dropped,
        // the space before it stays, and the focus returns to the edit.
        janela.outro->setFocus();
        QCOMPARE(gravador.textos(), QStringList{kMensagemCaracteres + "Maria 3"});
        QCOMPARE(edit->text(), QStringLiteral("Maria "));
        QVERIFY(edit->hasFocus());
        // The corrected value was accepted: leaving again asks nothing.
        janela.outro->setFocus();
        QVERIFY(janela.outro->hasFocus());
        QCOMPARE(gravador.mensagens().size(), size_t(1));
    }

    void validadoVazioDispensaTesteAteCtrlCV_data() {
        QTest::addColumn<int>("tecla");
        QTest::newRow("Ctrl+C") << int(Qt::Key_C);
        QTest::newRow("Ctrl+V") << int(Qt::Key_V);
    }

    void validadoVazioDispensaTesteAteCtrlCV() {
        QFETCH(int, tecla);
        GravadorMensagens gravador;
        Janela janela;
        auto* edit = new TTI_TextEdit(&janela.widget);
        edit->SetSomenteLetras(slSim);
        janela.mostra();
        edit->setFocus();
        // Typing a letter and deleting it leaves an edited but empty field. Leaving it then
        // validates the empty text, which is what switches off the later tests of the value.
        QTest::keyClick(edit, Qt::Key_A);
        QTest::keyClick(edit, Qt::Key_Backspace);
        janela.outro->setFocus();
        QVERIFY(janela.outro->hasFocus());

        // Typed keys are still filtered...
        QTest::keyClicks(edit, QStringLiteral("Ana1"));
        QCOMPARE(gravador.mensagens().size(), size_t(1));
        gravador.limpa();
        // ...but a value is not tested again at validation.
        QString valor = QStringLiteral("Ana 1");
        // Called directly, so the value can hold a digit that typing would have refused.
        edit->ValidaTexto(edit, valor);
        QCOMPARE(valor, QStringLiteral("Ana 1"));
        QVERIFY(gravador.mensagens().empty());

        // With an empty clipboard Ctrl+V inserts nothing, and Ctrl+C has no selection to copy. The
        // key press alone must switch the test back on, so the same "Ana 1" is now cut to "Ana ".
        QGuiApplication::clipboard()->clear();
        QTest::keyClick(edit, Qt::Key(tecla), Qt::ControlModifier);
        edit->ValidaTexto(edit, valor);
        QCOMPARE(valor, QStringLiteral("Ana "));
        QCOMPARE(gravador.textos(), QStringList{kMensagemCaracteres + "Ana 1"});
    }

    void manipuladorProprioDaValidacao() {
        GravadorMensagens gravador;
        Janela janela;
        auto* edit = new TTI_TextEdit(&janela.widget);
        edit->SetSomenteLetras(slSim);
        QStringList vistos;
        // An own handler takes the place of the standard validation, so it has to call ValidaTexto
        // itself to keep the letters-only check. It sees the value before the correction: "Rui 7"
        // is noted, then "Rui " is left in the edit.
        edit->SetOnValidate([&](QObject* p_Sender, QString& p_Valor) {
            vistos << p_Valor;
            edit->ValidaTexto(p_Sender, p_Valor);
        });
        janela.mostra();
        edit->setFocus();
        QGuiApplication::clipboard()->setText(QStringLiteral("Rui 7"));
        QTest::keyClick(edit, Qt::Key_V, Qt::ControlModifier);
        janela.outro->setFocus();
        QCOMPARE(vistos, QStringList{"Rui 7"});
        QCOMPARE(edit->text(), QStringLiteral("Rui "));
    }

    void capitalizacao_data() {
        QTest::addColumn<TCapitular>("capitular");
        QTest::addColumn<TEditCharCase>("caixa");
        // Position for the cursor before "x" is typed; -1 leaves it at the end, where setText puts
        // it.
        QTest::addColumn<int>("cursor");
        QTest::addColumn<bool>("capsLock");
        QTest::addColumn<QString>("texto");
        QTest::newRow("no fim") << capSim << ecNormal << -1 << false << "Ana da Silvax";
        // Capitalising is held back while the cursor is inside the text: "x" goes in after "ana"
        // and the other words stay in lower case.
        QTest::newRow("cursor no meio") << capSim << ecNormal << 3 << false << "anax da silva";
        QTest::newRow("caps lock") << capSim << ecNormal << -1 << true << "ana da silvax";
        // The upper-case setting wins over capitalising, so even "da" is raised.
        QTest::newRow("caixa alta") << capSim << ecUpperCase << -1 << false << "ANA DA SILVAX";
        QTest::newRow("desligada") << capNão << ecNormal << -1 << false << "ana da silvax";
    }

    void capitalizacao() {
        QFETCH(TCapitular, capitular);
        QFETCH(TEditCharCase, caixa);
        QFETCH(int, cursor);
        QFETCH(bool, capsLock);
        Janela janela;
        auto* edit = new TTI_TextEdit(&janela.widget);
        edit->SetCapitular(capitular);
        edit->SetCharCase(caixa);
        janela.mostra();
        edit->setFocus();
        edit->setText(QStringLiteral("ana da silva"));
        if (cursor >= 0)
            edit->setCursorPosition(cursor);
        teclaComTrava(edit, Qt::Key_X, QStringLiteral("x"), capsLock);
        QTEST(edit->text(), "texto");
    }

    void capitalizaAoDigitar() {
        Janela janela;
        auto* edit = new TTI_TextEdit(&janela.widget);
        edit->SetCapitular(capSim);
        janela.mostra();
        edit->setFocus();
        // The two spaces after "joão" shrink to one, "da" stays in lower case, and "sp" after the
        // hyphen becomes "SP".
        digita(edit, QStringLiteral("joão  da silva-sp"));
        QCOMPARE(edit->text(), QStringLiteral("João da Silva-SP"));
        // Capitalising needs the cursor at the end, so it must still be there after each rewrite
        // of the text, or the letters typed next would be missed.
        QCOMPARE(edit->cursorPosition(), edit->text().size());
    }

    void semEdicaoDesdeOFocoNaoCapitaliza() {
        Janela janela;
        auto* edit = new TTI_TextEdit(&janela.widget);
        edit->SetCapitular(capSim);
        edit->setText(QStringLiteral("ana silva"));
        janela.mostra();
        edit->setFocus();
        // None of these keys edits the text, so even Home, which TeclaCapitula accepts, must leave
        // "ana silva" as it was set before the focus came.
        QTest::keyClick(edit, Qt::Key_Home);
        QTest::keyClick(edit, Qt::Key_End);
        QTest::keyClick(edit, Qt::Key_Down);
        QCOMPARE(edit->text(), QStringLiteral("ana silva"));
    }

    void teclaCapitula_data() {
        QTest::addColumn<int>("tecla");
        QTest::addColumn<Qt::KeyboardModifiers>("estado");
        QTest::addColumn<bool>("capitula");
        const Qt::KeyboardModifiers nenhum;
        QTest::newRow("letra") << int(Qt::Key_A) << nenhum << true;
        QTest::newRow("Shift") << int(Qt::Key_A) << Qt::KeyboardModifiers(Qt::ShiftModifier)
                               << false;
        QTest::newRow("Ctrl") << int(Qt::Key_A) << Qt::KeyboardModifiers(Qt::ControlModifier)
                              << false;
        QTest::newRow("Alt") << int(Qt::Key_A) << Qt::KeyboardModifiers(Qt::AltModifier) << false;
        // Shift, Ctrl or Alt alone refuses, but Ctrl and Shift together are accepted. The keypad
        // flag does not count as a second modifier, so Shift on the keypad is refused like plain
        // Shift.
        QTest::newRow("Ctrl+Shift")
            << int(Qt::Key_A) << (Qt::ShiftModifier | Qt::ControlModifier) << true;
        QTest::newRow("Shift no teclado numérico")
            << int(Qt::Key_1) << (Qt::ShiftModifier | Qt::KeypadModifier) << false;
        // The first entry spells out std::pair so that the list's element type can be deduced; the
        // other braces are converted to it.
        for (auto [nome, tecla] : {std::pair{"Tab", Qt::Key_Tab},
                                   {"Enter", Qt::Key_Return},
                                   {"Enter numérico", Qt::Key_Enter},
                                   {"Page Up", Qt::Key_PageUp},
                                   {"End", Qt::Key_End},
                                   {"esquerda", Qt::Key_Left},
                                   {"direita", Qt::Key_Right}})
            QTest::newRow(nome) << int(tecla) << nenhum << false;
        // Home is accepted although End and the side arrows are not.
        QTest::newRow("Home") << int(Qt::Key_Home) << nenhum << true;
        QTest::newRow("Backspace") << int(Qt::Key_Backspace) << nenhum << true;
    }

    void teclaCapitula() {
        QFETCH(int, tecla);
        QFETCH(Qt::KeyboardModifiers, estado);
        QTEST(TeclaCapitula(tecla, estado), "capitula");
    }

    void ehCtrlCV_data() {
        QTest::addColumn<int>("tecla");
        QTest::addColumn<Qt::KeyboardModifiers>("estado");
        QTest::addColumn<bool>("ctrlCV");
        QTest::newRow("Ctrl+C") << int(Qt::Key_C) << Qt::KeyboardModifiers(Qt::ControlModifier)
                                << true;
        QTest::newRow("Ctrl+V") << int(Qt::Key_V) << Qt::KeyboardModifiers(Qt::ControlModifier)
                                << true;
        // Ctrl has to be the only modifier: with Shift added, the same key no longer counts.
        QTest::newRow("Ctrl+Shift+V")
            << int(Qt::Key_V) << (Qt::ControlModifier | Qt::ShiftModifier) << false;
        QTest::newRow("V") << int(Qt::Key_V) << Qt::KeyboardModifiers() << false;
        QTest::newRow("Ctrl+X") << int(Qt::Key_X) << Qt::KeyboardModifiers(Qt::ControlModifier)
                                << false;
    }

    void ehCtrlCV() {
        QFETCH(int, tecla);
        QFETCH(Qt::KeyboardModifiers, estado);
        QTEST(EhCtrlCV(tecla, estado), "ctrlCV");
    }

    void cliqueNoTextoVazio() {
        Janela janela;
        auto* edit = new TTI_TextEdit(&janela.widget);
        edit->setText(QStringLiteral("   "));
        janela.mostra();
        // A click near the right edge would normally put the cursor after the third space; in a
        // text of blanks it must go to the start.
        QTest::mouseClick(edit, Qt::LeftButton, {}, QPoint(edit->width() - 5, 10));
        QCOMPARE(edit->cursorPosition(), 0);
    }

    // ---- remembered entries ----------------------------------------------------------------

    void lookUpCarregadoAoDefinirEAoEntrar() {
        const QString caminho = arquivo("lookup_carga.txt");
        // Mixes both line endings, leaves the last line open and writes "ã" as the single byte E3,
        // so the entries have to be read as Latin-1 and not as UTF-8.
        escreve(caminho, "ana\r\nJo\xE3o\nBruno");
        Janela janela;
        auto* edit = new TTI_TextEdit(&janela.widget);
        edit->SetCharCase(ecUpperCase);
        edit->SetArquivoLookUpItems(caminho);
        // Setting the file applies the edit's upper case to the entries. The load on focus below
        // replaces them with the file's own spelling.
        QCOMPARE(edit->LookUpItems(), (QStringList{"ANA", QStringLiteral("JOÃO"), "BRUNO"}));
        janela.mostra();
        edit->setFocus();
        QCOMPARE(edit->LookUpItems(), (QStringList{"ana", QStringLiteral("João"), "Bruno"}));
    }

    void lookUpCompletaODigitado() {
        const QString caminho = arquivo("lookup_completa.txt");
        escreve(caminho, "Ana\r\nBruno\r\n");
        EditComLookUp lookUp(caminho);
        auto& [janela, edit] = lookUp;
        QTest::keyClicks(edit, QStringLiteral("br"));
        // The entry completes what was typed without changing its case: "br" gains "uno" from
        // "Bruno". The added part is left selected, so the next key replaces it.
        QCOMPARE(edit->text(), QStringLiteral("bruno"));
        QCOMPARE(edit->selectedText(), QStringLiteral("uno"));
    }

    void lookUpArquivoAusente() {
        TTI_TextEdit edit;
        edit.SetArquivoLookUpItems(arquivo("nao_existe.txt"));
        // A missing file counts as an empty list, and merely setting it must not create the file.
        QVERIFY(edit.LookUpItems().isEmpty());
        QVERIFY(!QFile::exists(arquivo("nao_existe.txt")));
    }

    void lookUpValidacao_data() {
        QTest::addColumn<TEditCharCase>("caixa");
        QTest::addColumn<QString>("digitado");
        QTest::addColumn<QByteArray>("arquivo");
        QTest::newRow("novo valor")
            << ecNormal << QStringLiteral("Júlia") << QByteArray("Ana\r\nBruno\r\nJ\xFAlia\r\n");
        // The comparison ignores case, so "BRUNO" matches "Bruno" and the file keeps its two
        // lines.
        QTest::newRow("já lembrado, outra caixa")
            << ecNormal << "BRUNO" << QByteArray("Ana\r\nBruno\r\n");
        // The new entry is saved in the edit's lower case, but "Ana" and "Bruno" keep their
        // capitals, because the load on focus took them as the file has them.
        QTest::newRow("caixa baixa")
            << ecLowerCase << "Carla" << QByteArray("Ana\r\nBruno\r\ncarla\r\n");
    }

    void lookUpValidacao() {
        QFETCH(TEditCharCase, caixa);
        QFETCH(QString, digitado);
        const QString caminho = arquivo("lookup_validacao.txt");
        escreve(caminho, "Ana\r\nBruno\r\n");
        EditComLookUp lookUp(caminho, caixa);
        auto& [janela, edit] = lookUp;
        digita(edit, digitado);
        // Leaving the edit is what writes the file; until then the typed value is only in the
        // field.
        janela.outro->setFocus();
        QTEST(conteudo(caminho), "arquivo");
    }

    void lookUpValorEmBrancoUmaVez() {
        const QString caminho = arquivo("lookup_branco.txt");
        escreve(caminho, "Ana\r\n");
        EditComLookUp lookUp(caminho);
        auto& [janela, edit] = lookUp;
        // The first round adds one blank entry, seen as an extra line ending. The second finds it
        // already remembered and must leave the file the same. "z" begins no entry, so nothing is
        // completed and the Backspace empties the field.
        for (int vez = 0; vez < 2; ++vez) {
            edit->setFocus();
            QTest::keyClick(edit, Qt::Key_Z);
            QTest::keyClick(edit, Qt::Key_Backspace);
            janela.outro->setFocus();
            QCOMPARE(conteudo(caminho), QByteArray("Ana\r\n\r\n"));
        }
        QCOMPARE(edit->LookUpItems(), (QStringList{"Ana", ""}));
    }

    void lookUpFalhaAoGravarEhIgnorada() {
        // The folder does not exist, so the file cannot be written. Leaving must still succeed,
        // with "Rui" remembered in memory only.
        const QString caminho = arquivo("pasta_que_nao_existe/lookup.txt");
        EditComLookUp lookUp(caminho);
        auto& [janela, edit] = lookUp;
        QTest::keyClicks(edit, QStringLiteral("Rui"));
        janela.outro->setFocus();
        QVERIFY(janela.outro->hasFocus());
        QCOMPARE(edit->LookUpItems(), QStringList{"Rui"});
        QVERIFY(!QFile::exists(caminho));
    }
};

// Creates the application object, which the widgets, focus and clipboard need, before running the
// tests.
QTEST_MAIN(TstTextoTI)
#include "tst_TextoTI.moc"
