/*
 * Edits the schedule of the database indexing and starts an indexing on demand. The frequency
 * governs the page: its handler refills the list of days and enables or empties the other fields,
 * so code that sets the frequency calls it before choosing a day. TIndexar holds the settings and
 * translates between them and the fields, while the tab moves values in and out. Inicia has to run
 * before the settings are loaded or saved, as it gives TIndexar the program's folder.
 */
#include "shell/app/untAbaIndexar.h"

#include "base/app/untLib_Funcoes.h"
#include "base/app/untLib_Mensagem.h"
#include "base/database/untDMLocal_Server.h"
#include "shell/app/untControlesConfiguracoes.h"
#include "shell/controls/untRadioGroup.h"
#include "shell/controls/untTI_CheckBox.h"
#include "shell/controls/untTI_ComboSelecao.h"
#include "shell/controls/untTI_HoraEdit.h"

#include <QApplication>
#include <QPushButton>
#include <QScopeGuard>

TAbaIndexar::TAbaIndexar(QList<QPointer<QWidget>> p_Bloqueados, QWidget* p_Pai)
    : QWidget(p_Pai), FBloqueados(std::move(p_Bloqueados)) {
    setObjectName(QStringLiteral("cxTabSheetIndexar"));
    setAttribute(Qt::WA_StyledBackground);
    FrdgrpFrequenciaIndexar = new TRadioGroup(
        QStringLiteral("Frequência"),
        {QStringLiteral("Semanal"), QStringLiteral("Mensal"), QStringLiteral("Nenhuma")}, 2, this);
    FrdgrpFrequenciaIndexar->setObjectName(QStringLiteral("rdgrpFrequenciaIndexar"));
    FrdgrpFrequenciaIndexar->setGeometry(16, 10, 240, 62);
    // TIndexar's frequency constants serve as radio indexes, so the captions above must keep the
    // same order as the constants.
    FrdgrpFrequenciaIndexar->SetItemIndex(TIndexar::Nenhuma);
    connect(FrdgrpFrequenciaIndexar, &TRadioGroup::Clique, this,
            &TAbaIndexar::rdgrpFrequenciaIndexarClick);
    FDiaIndexar = new TTI_ComboSelecao(this);
    FDiaIndexar->setObjectName(QStringLiteral("TI_ComboSelecao_DiaIndexar"));
    ControlesConfiguracoes::Rotula(FDiaIndexar->TI_Label(), QStringLiteral(" Dia"), 60);
    FDiaIndexar->setGeometry(74, 84, 162, 22);
    FHoraIndexar = new TTI_HoraEdit(this);
    FHoraIndexar->setObjectName(QStringLiteral("TI_HoraEdit_HoraIndexar"));
    ControlesConfiguracoes::Rotula(FHoraIndexar->TI_Label(), QStringLiteral(" Hora"), 60);
    FHoraIndexar->setGeometry(74, 112, 48, 22);
    FDesligarIndexar = ControlesConfiguracoes::Caixa(
        QStringLiteral("TI_CheckBox_DesligarIndexar"),
        QStringLiteral("Desligar computador ao finalizar"), {16, 142, 260, 19}, this);
    FBtnIndexarAgora = new QPushButton(QStringLiteral("Indexar agora"), this);
    FBtnIndexarAgora->setObjectName(QStringLiteral("BtnIndexarAgora"));
    FBtnIndexarAgora->setCursor(Qt::PointingHandCursor);
    FBtnIndexarAgora->setAutoDefault(false);
    FBtnIndexarAgora->setGeometry(16, 176, 140, 28);
    connect(FBtnIndexarAgora, &QPushButton::clicked, this, &TAbaIndexar::BtnIndexarAgoraClick);
    // The button blocks itself along with the others, so a second indexing cannot be started from
    // it while one runs.
    FBloqueados << FBtnIndexarAgora;
    rdgrpFrequenciaIndexarClick();
}

// For controls that were not in the list given to the constructor. The list holds QPointers, which
// turn null when a widget is destroyed, so an entry never dangles.
void TAbaIndexar::BloqueiaTambem(QWidget* p_Controle) {
    FBloqueados << p_Controle;
}

void TAbaIndexar::Inicia() {
    FIndexar = TIndexar(PastaAplicacao());
    Carrega();
}

void TAbaIndexar::Carrega() {
    FIndexar.CarregaConfigIndexar();
    const TConfigIndexar& config = FIndexar.Config;
    FHoraIndexar->SetText(config.Hora);
    FDesligarIndexar->setChecked(config.Desligar);
    const TTelaIndexar tela = TIndexar::TelaDaConfig(config, FrdgrpFrequenciaIndexar->ItemIndex());
    FrdgrpFrequenciaIndexar->SetItemIndex(tela.Frequencia);
    // The handler must run between the two settings around it: it needs the new frequency to fill
    // the list, and it selects the first day, which would overwrite a day chosen earlier. With no
    // schedule it also empties the hour and the shutdown box filled above.
    rdgrpFrequenciaIndexarClick();
    FDiaIndexar->setCurrentIndex(TIndexar::IndiceDia(tela.Frequencia, tela.CodigoDia));
}

void TAbaIndexar::rdgrpFrequenciaIndexarClick() {
    const int frequencia = FrdgrpFrequenciaIndexar->ItemIndex();
    // No selection (-1) counts as no schedule, just like Nenhuma.
    const bool agenda = frequencia == TIndexar::Semanal || frequencia == TIndexar::Mensal;
    FDiaIndexar->SetValues(TIndexar::ItensDia(frequencia));
    if (agenda) {
        FDiaIndexar->setCurrentIndex(0);
    } else {
        // Emptied and not merely disabled, because Grava reads these fields whatever their state;
        // an old hour would otherwise be passed on with a frequency of none.
        FHoraIndexar->SetText(QString());
        FDesligarIndexar->setChecked(false);
        FDiaIndexar->setCurrentIndex(-1);
    }
    for (QWidget* controle :
         std::initializer_list<QWidget*>{FDiaIndexar, FHoraIndexar, FDesligarIndexar})
        controle->setEnabled(agenda);
}

void TAbaIndexar::BtnIndexarAgoraClick() {
    ControlesConfiguracoes::Habilita(FBloqueados, false);
    DescartaMensagensMouse();
    // The guard also runs when IndexarAgora raises, so the page does not stay locked. Within it
    // the mouse messages are dealt with while the controls are still disabled; enabling first
    // would let clicks made during the work reach them.
    const auto libera = qScopeGuard([this] {
        DescartaMensagensMouse();
        ControlesConfiguracoes::Habilita(FBloqueados, true);
    });
    // Needs the data module to exist already, as Instancia() is dereferenced without a test. Qt
    // stacks override cursors, so each call with true has to be matched by one with false or the
    // wait cursor stays.
    TIndexar::IndexarAgora(TDMLocal_Server::Instancia()->SQLCon_Local_Server, [](bool p_Espera) {
        if (p_Espera)
            QApplication::setOverrideCursor(Qt::WaitCursor);
        else
            QApplication::restoreOverrideCursor();
    });
}

bool TAbaIndexar::Valida(bool p_Visivel) {
    // Settled before the visibility test, so that Grava finds a real frequency even when the tab
    // is hidden.
    if (FrdgrpFrequenciaIndexar->ItemIndex() < 0) {
        FrdgrpFrequenciaIndexar->SetItemIndex(TIndexar::Nenhuma);
        rdgrpFrequenciaIndexarClick();
    }
    // The hidden tab of another terminal keeps what it loaded and is nothing to check.
    if (!p_Visivel ||
        !TIndexar::FaltaHora(FrdgrpFrequenciaIndexar->ItemIndex(), FHoraIndexar->Text()))
        return true;
    MostraMensagem(0, QStringLiteral("Não foi informada a hora de indexação"), 48);
    return false;
}

void TAbaIndexar::Grava() {
    // The settings are rebuilt whole from the fields, so anything ConfigDaTela does not take from
    // these four values is not carried over from the loaded ones. They must be in Config before
    // GravaConfigIndexar, which is given no arguments.
    FIndexar.Config =
        TIndexar::ConfigDaTela(FrdgrpFrequenciaIndexar->ItemIndex(), FDiaIndexar->GetSigla(),
                               FHoraIndexar->Text(), FDesligarIndexar->isChecked());
    FIndexar.GravaConfigIndexar();
}
