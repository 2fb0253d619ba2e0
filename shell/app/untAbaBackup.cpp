/*
 * Puts the full backup engine's settings on a page and takes them back from it. The engine is
 * asked for through FMotor whenever it is needed, so the tab holds no copy besides what its fields
 * show. Loading fills the fields, validation looks at the times only, and saving changes the live
 * engine first and then has it store the result, with a way back if that is refused. The folder
 * separator is kept in the engine beside Configuracao, not in it, and so is carried separately at
 * each step. The incremental group sits on this tab, but loading, checking and saving here leave
 * it alone.
 */
#include "shell/app/untAbaBackup.h"

#include "base/app/untLib_Mensagem.h"
#include "base/app/untLib_Rede.h"
#include "engines/backup/untBackUp.h"
#include "shell/app/untControlesConfiguracoes.h"
#include "shell/app/untGrupoIncremental.h"
#include "shell/app/untIniDiduvu.h"
#include "shell/app/untRegrasConfiguracoes.h"
#include "shell/backup/untSelecaoPastaBackup.h"
#include "shell/controls/untRadioGroup.h"
#include "shell/controls/untTI_CheckBox.h"
#include "shell/controls/untTI_ComboSelecao.h"
#include "shell/controls/untTI_HoraEdit.h"
#include "shell/controls/untTI_TextEdit.h"

#include <QGroupBox>
#include <QLineEdit>
#include <QToolButton>
#include <stdexcept>

using namespace ControlesConfiguracoes;

namespace {
// Endings of the folder fields' object names in slot order: index 0 gives
// DirEdtPastaDestinoHoraUm.
const std::array<QString, 3> kNomesHorario{QStringLiteral("Um"), QStringLiteral("Dois"),
                                           QStringLiteral("Tres")};
} // namespace

TAbaBackup::TAbaBackup(const QString& p_Identidade, std::function<TBackUp&()> p_Motor,
                       QWidget* p_Pai)
    : QWidget(p_Pai), FMotor(std::move(p_Motor)) {
    setObjectName(QStringLiteral("TbShtConfigBackup"));
    setAttribute(Qt::WA_StyledBackground);
    FHabilitarConfigBackup =
        Caixa(QStringLiteral("TI_CheckBox_HabilitarConfigBackup"),
              QStringLiteral("Habilitar este terminal para fazer Backup completo"), {8, 8, 370, 19},
              this);
    FSpBtnUltimosBackup = new QToolButton(this);
    FSpBtnUltimosBackup->setObjectName(QStringLiteral("SpBtnUltimosBackup"));
    FSpBtnUltimosBackup->setText(QStringLiteral("Backup Comp."));
    FSpBtnUltimosBackup->setToolTip(QStringLiteral("Ver mais detalhes de Backup"));
    FSpBtnUltimosBackup->setCursor(Qt::PointingHandCursor);
    FSpBtnUltimosBackup->setGeometry(399, 6, 120, 23);
    connect(FSpBtnUltimosBackup, &QToolButton::clicked, this, &TAbaBackup::UltimosBackup);

    // The order of the captions is a rule: Carrega, Grava and the click handler all take index 1
    // as Linux.
    FRdGrpTipoServidor = new TRadioGroup(
        QStringLiteral("Servidor"), {QStringLiteral("Windows"), QStringLiteral("Linux")}, 2, this);
    FRdGrpTipoServidor->setObjectName(QStringLiteral("RdGrpTipoServidor"));
    FRdGrpTipoServidor->setGeometry(8, 30, 206, 44);
    FRdGrpTipoServidor->SetItemIndex(0);
    // Connected only after the first index is set, because the handler uses FBarraLinux, which is
    // made further down, and also calls for the engine.
    connect(FRdGrpTipoServidor, &TRadioGroup::Clique, this, &TAbaBackup::RdGrpTipoServidorClick);
    FBarraLinux = new TTI_ComboSelecao(this);
    FBarraLinux->setObjectName(QStringLiteral("TI_ComboSelecao_BarraLinux"));
    Rotula(FBarraLinux->TI_Label(), QStringLiteral(" Barra da pasta no Linux"), 170);
    // The backslash has to stay at index 0, which RdGrpTipoServidorClick selects for a Windows
    // server.
    FBarraLinux->SetValues({QStringLiteral("\\ | \\"), QStringLiteral("/ | /")});
    FBarraLinux->SetTexto(QStringLiteral("\\"), 0);
    FBarraLinux->setEnabled(false);
    FBarraLinux->setGeometry(469, 44, 50, 22);

    FCmbBxUnidadeServidor = new TTI_ComboSelecao(this);
    FCmbBxUnidadeServidor->setObjectName(QStringLiteral("CmbBxUnidadeServidor"));
    Rotula(FCmbBxUnidadeServidor->TI_Label(),
           QStringLiteral(" Unidade de disco da pasta MIRAX no Servidor Windows"), 342);
    QStringList unidades;
    // Gives 24 drives, C: to Z:. Index 0 is therefore C:, the choice Carrega starts from.
    for (char letra = 'C'; letra <= 'Z'; ++letra)
        unidades << QStringLiteral("%1: | %1:").arg(QLatin1Char(letra));
    FCmbBxUnidadeServidor->SetValues(unidades);
    FCmbBxUnidadeServidor->setCurrentIndex(0);
    FCmbBxUnidadeServidor->setGeometry(348, 80, 64, 22);
    const QRect pastaLinux(348, 106, 171, 22);
    LegendaAEsquerda(QStringLiteral(" Pasta raiz (quando houver) em Servidor Linux"), pastaLinux,
                     342, this);
    FEdtPastaLinux = Texto(QStringLiteral("EdtPastaLinux"), pastaLinux, false, this);

    // The schedule group starts at 132 and is 94 high, so it ends at 226, just above the 230
    // passed to the incremental group. A taller group here means moving what follows.
    criaGrupoAgendamento(132);
    FIncremental = new TGrupoIncremental(p_Identidade, this, 230);

    FEmailBackup = new TTI_TextEdit(this);
    FEmailBackup->setObjectName(QStringLiteral("TI_TextEdit_EmailBackup"));
    Rotula(FEmailBackup->TI_Label(), QStringLiteral(" E-mail do Backup"), 120);
    FEmailBackup->SetCharCase(ecLowerCase);
    FEmailBackup->setGeometry(126, 328, 393, 22);
}

// Makes three rows of time, active box and folder. The same index in the three arrays belongs to
// one schedule, and index i is the engine's slot i + 1; mostraHorarios and Grava both depend on
// this.
void TAbaBackup::criaGrupoAgendamento(int p_Topo) {
    auto* grupo =
        new QGroupBox(QStringLiteral("Agendamento do Backup - Completo (Neste Computador)"), this);
    grupo->setObjectName(QStringLiteral("GrpBxAgendamentoBackup"));
    grupo->setGeometry(8, p_Topo, 511, 94);
    const std::array<QString, 3> ativos{QStringLiteral("ChkBxHoraUm"),
                                        QStringLiteral("ChkBxHoraDois"),
                                        QStringLiteral("ChkBxHoraTres")};
    for (int i = 0; i < 3; ++i) {
        // The rows start at 18, 43 and 68; the last field ends at 90, inside the group's height of
        // 94.
        const int topo = 18 + i * 25;
        FHorarios[i] = new TTI_HoraEdit(grupo);
        FHorarios[i]->setObjectName(QStringLiteral("TI_HoraEdit_Backup%1").arg(i + 1));
        Rotula(FHorarios[i]->TI_Label(), QStringLiteral(" Horário %1").arg(i + 1), 76);
        FHorarios[i]->setGeometry(82, topo, 48, 22);
        FAtivos[i] = Caixa(ativos[i], QStringLiteral("Ativo"), {136, topo + 1, 62, 20}, grupo);
        FPastas[i] = Pasta(QStringLiteral("DirEdtPastaDestinoHora") + kNomesHorario[i],
                           {204, topo, 297, 22}, grupo);
        FPastas[i]->Edit()->setPlaceholderText(QStringLiteral("Pasta de destino"));
    }
}

void TAbaBackup::Carrega() {
    const TConfigBackup& config = FMotor().Configuracao;
    FHabilitarConfigBackup->setChecked(config.Habilitado);
    // Only "L" means Linux. An empty or unknown type is shown as Windows, and the next Grava then
    // stores it as "W".
    if (config.TIPO_SERVIDOR == QLatin1String("L")) {
        FRdGrpTipoServidor->SetItemIndex(1);
        // A Linux server without a stored separator takes its own, "/".
        FBarraLinux->SetTexto(LeIniDiduvu(QStringLiteral("GERAL"), QStringLiteral("BARRA_PASTA")),
                              1);
    } else {
        FRdGrpTipoServidor->SetItemIndex(0);
    }
    // Called by hand so that the separator field and the engine follow the loaded type. It must
    // come after the separator is set above, because for Linux the handler reads it from the
    // field.
    RdGrpTipoServidorClick();
    mostraHorarios();
    // Both fields are cleared before the stored value is shown: mostraUnidadePastaLinux fills one
    // of them at most, and the other would keep what an earlier load or the user left.
    FCmbBxUnidadeServidor->setCurrentIndex(0);
    FEdtPastaLinux->clear();
    FEmailBackup->setText(config.EMAILBACKUP);
    mostraUnidadePastaLinux(config.UNID_PASTA_LINUX);
}

void TAbaBackup::mostraHorarios() {
    const TConfigBackup& config = FMotor().Configuracao;
    for (int i = 0; i < 3; ++i) {
        const TConfigBackup::Horario& slot = config.Slot(i + 1);
        // "00:00" marks a slot without a schedule. Its time and folder show blank and its box
        // unticked, even if the stored slot has a folder or is marked active.
        const bool definido = slot.HORARIO != QLatin1String("00:00");
        FHorarios[i]->SetText(definido ? slot.HORARIO : QString());
        FAtivos[i]->setChecked(definido && slot.ATIVO);
        FPastas[i]->SetText(definido ? slot.PASTA_BACKUP : QString());
    }
}

void TAbaBackup::mostraUnidadePastaLinux(const QString& p_Valor) {
    if (p_Valor.isEmpty())
        return;
    // One stored value serves both server types, and the colon tells them apart: "D:" is a drive
    // to select, while "/dados" goes to the Linux folder field.
    if (!p_Valor.contains(u':')) {
        FEdtPastaLinux->setText(p_Valor);
        return;
    }
    // The match ignores case, so "d:" and "D:" are the same. A drive that is not in the list
    // leaves the first one, set by Carrega, selected.
    const int unidade = FCmbBxUnidadeServidor->findText(p_Valor, Qt::MatchFixedString);
    if (unidade >= 0)
        FCmbBxUnidadeServidor->setCurrentIndex(unidade);
}

QString TAbaBackup::BarraPasta() const {
    return FBarraLinux->GetSigla();
}

// Linux frees the separator field and uses its choice; any other index forces the backslash and
// locks the field.
void TAbaBackup::RdGrpTipoServidorClick() {
    QString barra = QStringLiteral("\\");
    if (FRdGrpTipoServidor->ItemIndex() == 1) {
        FBarraLinux->setEnabled(true);
        barra = FBarraLinux->GetSigla();
    } else {
        FBarraLinux->setCurrentIndex(0);
        FBarraLinux->setEnabled(false);
    }
    // The engine gets the separator at the click itself, before any Grava.
    FMotor().BarraPasta = barra;
}

bool TAbaBackup::Valida() {
    // A terminal that makes no full backup may have any times in the fields; they are not checked,
    // though Grava still copies them to the engine.
    if (!FHabilitarConfigBackup->isChecked())
        return true;
    const std::optional<TRecusaHorarios> recusa =
        ValidaHorariosBackup(FHorarios[0]->Text(), FHorarios[1]->Text(), FHorarios[2]->Text());
    if (!recusa)
        return true;
    MostraMensagem(0, recusa->Mensagem, 48);
    // Campo counts from 1 and the array from 0: a refusal of field 2 puts the focus on
    // FHorarios[1].
    FHorarios[recusa->Campo - 1]->setFocus();
    return false;
}

void TAbaBackup::Grava() {
    TBackUp& motor = FMotor();
    // A copy on purpose, while config below is a reference to the live settings. With a reference
    // here there would be nothing left to go back to after a refusal.
    const TConfigBackup anterior = motor.Configuracao;
    const QString barraAnterior = motor.BarraPasta;
    TConfigBackup& config = motor.Configuracao;
    config.Habilitado = FHabilitarConfigBackup->isChecked();
    for (int i = 0; i < 3; ++i) {
        TConfigBackup::Horario& slot = config.Slot(i + 1);
        slot.HORARIO = Horario(FHorarios[i]);
        slot.ATIVO = FAtivos[i]->isChecked();
        slot.PASTA_BACKUP = FPastas[i]->Text();
    }
    config.TIPO_SERVIDOR =
        FRdGrpTipoServidor->ItemIndex() == 1 ? QStringLiteral("L") : QStringLiteral("W");
    motor.BarraPasta = FBarraLinux->GetSigla();
    config.EMAILBACKUP = FEmailBackup->text().trimmed();
    // The folder and the drive become a single value here, which mostraUnidadePastaLinux sorts out
    // again on the next load.
    config.UNID_PASTA_LINUX =
        UnidadePastaLinux(FEdtPastaLinux->text(), FCmbBxUnidadeServidor->currentText());
    if (motor.GravaConfigBackup(RetornaMacAddress(), RetornaNomeComputador()))
        return;
    // The scheduler goes on with what is stored.
    motor.Configuracao = anterior;
    motor.BarraPasta = barraAnterior;
    // Raised only after the engine has its old settings back. The fields still hold what the user
    // entered, so the save can be tried again without typing it anew.
    throw std::runtime_error(
        "As configurações de Backup deste computador não foram gravadas no banco de dados "
        "(UC_BACKUP).\r\nO motivo está no log do MIRAX DIDUVU.");
}

// Rereads the enabling box and the schedule only; the server, separator, drive, folder and e-mail
// fields stay as they are on the page.
void TAbaBackup::MostraGravado() {
    FHabilitarConfigBackup->setChecked(FMotor().Configuracao.Habilitado);
    mostraHorarios();
}
