// A small form with every labelled control, for looking at their look. The argument names
// the control that takes the focus ("nenhum", "check", "hora", "combo", "texto"); "quente"
// leaves the focus alone and puts the mouse over the combo. Prints "pronto" once drawn.
#include "shell/controls/untTI_CheckBox.h"
#include "shell/controls/untTI_ComboSelecao.h"
#include "shell/controls/untTI_HoraEdit.h"
#include "shell/controls/untTI_TextEdit.h"

#include <QApplication>
#include <QCursor>
#include <QTimer>
#include <cstdio>

namespace {
// The form puts the controls side by side in the states that change their look: checked, disabled,
// read-only, and with the label in different places. Everything is a child of one window at fixed
// coordinates, and rotula() gives each label its width while keeping its height. After the window
// is shown, one timer applies the focus and mouse position the argument asks for, and a second one
// reports when that has had time to be painted.
void rotula(TTI_Label* p_Label, const QString& p_Legenda, int p_Largura) {
    p_Label->setText(p_Legenda);
    p_Label->resize(p_Largura, p_Label->height());
}
} // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    // A word that is not known acts like "nenhum", because the choice of focus below falls through
    // to outro.
    const QString estado = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QStringLiteral("nenhum");

    QWidget janela;
    janela.setWindowTitle(QStringLiteral("Controles"));
    janela.setGeometry(0, 0, 640, 300);

    auto* check = new TTI_CheckBox(&janela);
    check->setText(QStringLiteral("Habilitar este terminal para fazer Backup completo"));
    check->setGeometry(12, 12, 370, 19);
    auto* checkMarcado = new TTI_CheckBox(&janela);
    checkMarcado->setText(QStringLiteral("Desligar computador ao finalizar"));
    checkMarcado->setChecked(true);
    checkMarcado->setGeometry(400, 12, 228, 19);

    auto* hora = new TTI_HoraEdit(&janela);
    // The fields of the left column start at x = 97, so a label 87 wide fits beside them with 10
    // pixels to spare.
    rotula(hora->TI_Label(), QStringLiteral(" Hora"), 87);
    hora->move(97, 48);
    hora->SetText(QStringLiteral("08:30"));
    auto* horaSegundos = new TTI_HoraEdit(&janela);
    // The format comes before the width, so that a change of format cannot undo the 70 pixels.
    horaSegundos->SetFormatoHora(fhHrMinSeg);
    horaSegundos->resize(70, horaSegundos->height());
    rotula(horaSegundos->TI_Label(), QStringLiteral(" Hora"), 50);
    horaSegundos->move(260, 48);

    auto* combo = new TTI_ComboSelecao(&janela);
    rotula(combo->TI_Label(), QStringLiteral(" Dia"), 87);
    // Each entry is a value and its description separated by a bar. SetTexto() is given the value,
    // so "TER" stands for Terça, and the list has to be there first.
    combo->SetValues({QStringLiteral("SEG | Segunda"), QStringLiteral("TER | Terça"),
                      QStringLiteral("QUA | Quarta")});
    combo->SetTexto(QStringLiteral("TER"), 0);
    combo->move(97, 84);
    auto* comboDesabilitado = new TTI_ComboSelecao(&janela);
    rotula(comboDesabilitado->TI_Label(), QStringLiteral(" Barra"), 60);
    comboDesabilitado->SetValues({QStringLiteral("\\ | \\"), QStringLiteral("/ | /")});
    comboDesabilitado->SetTexto(QStringLiteral("\\"), 0);
    comboDesabilitado->setEnabled(false);
    comboDesabilitado->resize(60, comboDesabilitado->height());
    comboDesabilitado->move(330, 84);
    auto* comboLeitura = new TTI_ComboSelecao(&janela);
    rotula(comboLeitura->TI_Label(), QStringLiteral(" Intervalo"), 80);
    comboLeitura->SetValues({QStringLiteral("3600000 | 1 Hora")});
    comboLeitura->SetTexto(QStringLiteral("3600000"), 0);
    comboLeitura->SetReadOnly(true);
    comboLeitura->resize(110, comboLeitura->height());
    comboLeitura->move(518, 84);

    auto* email = new TTI_TextEdit(&janela);
    rotula(email->TI_Label(), QStringLiteral(" E-mail"), 87);
    email->SetCharCase(ecLowerCase);
    email->setText(QStringLiteral("backup@empresa.com.br"));
    email->setGeometry(97, 120, 531, 22);
    auto* nome = new TTI_TextEdit(&janela);
    nome->SetPosicaoLabel(poslLeftSemContornoAlDir);
    rotula(nome->TI_Label(), QStringLiteral("Nome "), 87);
    nome->SetCapitular(capSim);
    nome->setText(QStringLiteral("João da Silva"));
    nome->setGeometry(97, 156, 531, 22);
    auto* pasta = new TTI_TextEdit(&janela);
    pasta->SetPosicaoLabel(poslTop);
    rotula(pasta->TI_Label(), QStringLiteral("Pasta raiz (quando houver) em Servidor Linux"), 400);
    // The label sits above this field, so the row needs more room: the field before ends at 156 +
    // 22 = 178, which leaves 36 pixels.
    pasta->setGeometry(97, 214, 531, 22);
    auto* terminal = new TTI_TextEdit(&janela);
    rotula(terminal->TI_Label(), QStringLiteral(" Terminal"), 87);
    terminal->setReadOnly(true);
    terminal->setText(QStringLiteral("00:1A:2B:3C:4D:5E : SERVIDOR"));
    terminal->setGeometry(97, 256, 531, 22);

    // A one-pixel widget that can take the focus, so that in the neutral states none of the
    // visible controls has it.
    auto* outro = new QWidget(&janela);
    outro->setFocusPolicy(Qt::StrongFocus);
    outro->setGeometry(0, 0, 1, 1);

    janela.show();
    QApplication::setActiveWindow(&janela);
    // Waits until the window is on screen, since focus and global positions depend on that.
    QTimer::singleShot(300, [&] {
        QWidget* foco = estado == QLatin1String("check")   ? static_cast<QWidget*>(check)
                        : estado == QLatin1String("hora")  ? hora
                        : estado == QLatin1String("combo") ? combo
                        : estado == QLatin1String("texto") ? email
                                                           : outro;
        foco->setFocus();
        // The hover point is 8 pixels inside the combo's right edge, at half its height. In the
        // other states the mouse goes to (635, 5), right of and above the controls, so that none
        // of them looks hovered.
        if (estado == QLatin1String("quente"))
            QCursor::setPos(combo->mapToGlobal(QPoint(combo->width() - 8, combo->height() / 2)));
        else
            QCursor::setPos(janela.mapToGlobal(QPoint(635, 5)));
        // Leaves time for the focus and hover changes to be painted before the caller is told that
        // it can look.
        QTimer::singleShot(500, [] {
            std::puts("pronto");
            std::fflush(stdout);
        });
    });
    return app.exec();
}
