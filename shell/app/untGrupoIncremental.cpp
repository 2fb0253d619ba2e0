/*
 * Runs the incremental backup's group on the backup tab and keeps it in step with the engine.
 * Inicia decides from the suite's database whether this terminal has the role, and only then gets
 * an engine and follows its state changes. A save goes through Valida, then Grava, which stores
 * the settings and hands them to the engine, then MostraGravado, which switches the timer and
 * refreshes the controls. FNBackUpIncremental stays null on a terminal not designated at start-up,
 * so it is tested before use outside Inicia.
 */
#include "shell/app/untGrupoIncremental.h"

#include "base/app/untLib_Funcoes.h"
#include "base/app/untLib_Mensagem.h"
#include "engines/app/untNucleoDiduvu.h"
#include "engines/backup/untBancoIncremental.h"
#include "engines/backup/untConfigBackup.h"
#include "engines/backup/untConfigIncremental.h"
#include "engines/backup/untNBackupIncremental.h"
#include "engines/backup/untRegrasIncremental.h"
#include "shell/app/untControlesConfiguracoes.h"
#include "shell/app/untRegrasConfiguracoes.h"
#include "shell/backup/untSelecaoPastaBackup.h"
#include "shell/controls/untTI_CheckBox.h"
#include "shell/controls/untTI_ComboSelecao.h"

#include <QDir>
#include <QFileInfo>
#include <QGroupBox>
#include <QLineEdit>
#include <QToolButton>

TGrupoIncremental::TGrupoIncremental(const QString& p_Identidade, QWidget* p_Aba, int p_Topo)
    : QObject(p_Aba), FIdentidade(p_Identidade) {
    FBackupIncremental = ControlesConfiguracoes::Caixa(
        QStringLiteral("TI_CheckBox_BackupIncremental"),
        QStringLiteral("Habilitar Backup incremental"), {8, p_Topo + 2, 230, 19}, p_Aba);
    FGrpBxBkpIncremental = new QGroupBox(QStringLiteral("Backup Incremental"), p_Aba);
    FGrpBxBkpIncremental->setObjectName(QStringLiteral("GrpBxBkpIncremental"));
    FGrpBxBkpIncremental->setGeometry(8, p_Topo + 22, 511, 72);
    // Matches the box, which starts unticked: toggled fires only on a change, so the first state
    // must be set by hand.
    FGrpBxBkpIncremental->setEnabled(false);
    // The group's settings are edited exactly while the box is ticked, on any terminal.
    connect(FBackupIncremental, &QCheckBox::toggled, FGrpBxBkpIncremental, &QWidget::setEnabled);

    const QRect terminal(82, 18, 419, 22);
    ControlesConfiguracoes::LegendaAEsquerda(QStringLiteral(" Terminal"), terminal, 76,
                                             FGrpBxBkpIncremental);
    FEdtNomeTerminalBkpIncremental = ControlesConfiguracoes::Texto(
        QStringLiteral("EdtNomeTerminalBkpIncremental"), terminal, true, FGrpBxBkpIncremental);
    const QRect destino(82, 43, 239, 22);
    ControlesConfiguracoes::LegendaAEsquerda(QStringLiteral(" Pasta"), destino, 76,
                                             FGrpBxBkpIncremental);
    FDirEdtPastaDestinoBkpIncremental = ControlesConfiguracoes::Pasta(
        QStringLiteral("DirEdtPastaDestinoBkpIncremental"), destino, FGrpBxBkpIncremental);
    FSpdBtnConfigTempoBkpIncremental = new QToolButton(FGrpBxBkpIncremental);
    FSpdBtnConfigTempoBkpIncremental->setObjectName(
        QStringLiteral("SpdBtnConfigTempoBkpIncremental"));
    FSpdBtnConfigTempoBkpIncremental->setText(QStringLiteral("Intervalo"));
    FSpdBtnConfigTempoBkpIncremental->setToolTip(
        QStringLiteral("Intervalo entre os Backups incrementais"));
    FSpdBtnConfigTempoBkpIncremental->setCursor(Qt::PointingHandCursor);
    FSpdBtnConfigTempoBkpIncremental->setGeometry(327, 43, 76, 22);
    connect(FSpdBtnConfigTempoBkpIncremental, &QToolButton::clicked, this,
            &TGrupoIncremental::SpdBtnConfigTempoBkpIncrementalClick);
    FTempoBkpIncremental = new TTI_ComboSelecao(FGrpBxBkpIncremental);
    FTempoBkpIncremental->setObjectName(QStringLiteral("TI_ComboSelecao_TempoBkpIncremental"));
    // The speed button beside it names it.
    delete FTempoBkpIncremental->TI_Label();
    QStringList intervalos;
    // Entries read "code | text", and the code is the interval itself. Grava gets it back through
    // GetSigla and IntervaloDoTexto.
    for (const RegrasIncremental::TOpcaoIntervalo& opcao : RegrasIncremental::OpcoesIntervalo())
        intervalos << QString::number(opcao.Codigo) + QStringLiteral(" | ") + opcao.Texto;
    FTempoBkpIncremental->SetValues(intervalos);
    // The interval shown until Inicia loads a stored one; on a terminal without the role it stays
    // as the proposal.
    FTempoBkpIncremental->SetTexto(QStringLiteral("1800000"), 0);
    FTempoBkpIncremental->setGeometry(409, 43, 92, 22);
    // Appears only through the "Intervalo" button, and MostraGravado hides it again after a save.
    FTempoBkpIncremental->hide();
}

bool TGrupoIncremental::Marcado() const {
    return FBackupIncremental->isChecked();
}

// Meant to run once: a second call on the designated terminal would connect the state handler
// again.
void TGrupoIncremental::Inicia(TNucleoDiduvu& p_Nucleo, const TConfigBackup& p_Config) {
    FBackupIncremental->setChecked(false);
    FBackupIncremental->setEnabled(true);
    // Row 12 is what every terminal sees: a stale local copy cannot make a second terminal
    // back up.
    if (!RegrasIncremental::TerminalDesignado(SuiteIncremental::TerminalIncremental(), FIdentidade))
        return;
    FEdtNomeTerminalBkpIncremental->setText(FIdentidade);
    FBackupIncremental->setChecked(true);
    // Only a plain pointer to the host's engine is kept, so p_Nucleo has to outlive the use of
    // this group.
    FNBackUpIncremental = &p_Nucleo.IniciaIncremental(
        TConfigIncremental::Carrega(p_Config.TIPO_SERVIDOR, p_Config.EMAILBACKUP));
    // A run that finds another terminal named in row 12 stops the engine: the box follows, so
    // that a later save does not take the role back.
    connect(&p_Nucleo, &TNucleoDiduvu::IncrementalMudouEstado, this, [this] {
        // The flag follows the engine even when the box needs no change, so Habilitado() tells the
        // engine's state and not the user's unsaved tick.
        FIncrementalHabilitado = FNBackUpIncremental->Estado().Habilitado;
        if (FIncrementalHabilitado || !FBackupIncremental->isChecked())
            return;
        // Unticking also disables the group, through the toggled connection.
        FBackupIncremental->setChecked(false);
        FEdtNomeTerminalBkpIncremental->clear();
    });
    // Read directly as well, because the connection was made after the engine started and misses a
    // change signalled during the start.
    FIncrementalHabilitado = FNBackUpIncremental->Estado().Habilitado;
    FDirEdtPastaDestinoBkpIncremental->SetText(
        FNBackUpIncremental->Config().Ajustes.DESTINO_BACKUP);
    // An incomplete configuration shows unchecked.
    FBackupIncremental->setChecked(FIncrementalHabilitado);
    if (!FIncrementalHabilitado)
        FEdtNomeTerminalBkpIncremental->clear();
    // The second argument is the same 0 as in the constructor; only the code is given, as text.
    FTempoBkpIncremental->SetTexto(QString::number(FNBackUpIncremental->Config().Ajustes.INTERVALO),
                                   0);
}

void TGrupoIncremental::SpdBtnConfigTempoBkpIncrementalClick() {
    FTempoBkpIncremental->setVisible(!FTempoBkpIncremental->isVisible());
}

// An unticked box passes with nothing checked, so switching the backup off is possible even with
// an empty folder. The two refusals differ: a missing folder leaves the box ticked for the user to
// fill it in, while a missing fbsvcmgr unticks it, as nothing in the group can cure that.
bool TGrupoIncremental::Valida() {
    if (!FBackupIncremental->isChecked())
        return true;
    if (FDirEdtPastaDestinoBkpIncremental->Text().isEmpty()) {
        MostraMensagem(0, QStringLiteral("Não foi informada a pasta de Backup Incremental."), 48);
        return false;
    }
    if (!QFileInfo::exists(ArquivoFbsvcmgr())) {
        MostraMensagem(0, MensagemFbsvcmgrAusente(QDir::toNativeSeparators(PastaAplicacao())), 48);
        FBackupIncremental->setChecked(false);
        return false;
    }
    return true;
}

// Stores the settings whether or not the backup is on, and does not start or stop the timer, which
// is left to MostraGravado. It must run before that method, which empties the destination field
// read here when the backup is off.
void TGrupoIncremental::Grava(bool p_Incremental, const QString& p_UnidPasta) {
    FIncrementalHabilitado = p_Incremental;
    const TAjustesIncremental ajustes{
        FDirEdtPastaDestinoBkpIncremental->Text(), p_UnidPasta,
        RegrasIncremental::IntervaloDoTexto(FTempoBkpIncremental->GetSigla())};
    ajustes.Grava();
    if (FNBackUpIncremental) {
        // Works on a copy of the engine's configuration and replaces only Ajustes, so what Inicia
        // loaded with the server type and e-mail is kept.
        TConfigIncremental config = FNBackUpIncremental->Config();
        config.Ajustes = ajustes;
        FNBackUpIncremental->DefineConfig(std::move(config));
    }
}

void TGrupoIncremental::MostraGravado(bool p_Incremental) {
    FTempoBkpIncremental->hide();
    // Row 12 was written by the save. Switched off, the timer stops now rather than at its next
    // tick, where the engine would find itself no longer designated.
    if (FNBackUpIncremental)
        FNBackUpIncremental->Liga(p_Incremental);
    if (p_Incremental) {
        FEdtNomeTerminalBkpIncremental->setText(FIdentidade);
    } else {
        FEdtNomeTerminalBkpIncremental->clear();
        // Clears only the field: the stored destination is the one Grava wrote. A further Grava
        // without a new folder would store an empty one.
        FDirEdtPastaDestinoBkpIncremental->SetText(QString());
    }
}
