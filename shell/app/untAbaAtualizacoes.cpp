/*
 * Shows which terminal holds the update role and lets this one ask for it. Carrega compares the
 * stored name with this terminal's identity and leaves the answer in the box: ticked and disabled
 * means the role is already here, ticked and enabled means the user has just asked for it. The two
 * queries read that state back, and the tab itself saves nothing.
 */
#include "shell/app/untAbaAtualizacoes.h"

#include "base/database/untDMLocal_Server.h"
#include "engines/update/untTerminalAtualizacao.h"
#include "shell/app/untControlesConfiguracoes.h"
#include "shell/controls/untTI_CheckBox.h"

#include <QLabel>
#include <QLineEdit>

namespace {
const QString kSemTerminal = QStringLiteral("< Nenhum Terminal de Atualizações definido >");

// The terminal row 6 names; empty when none is.
QString terminalGravado() {
    TSQLConnection& conexao = TDMLocal_Server::Instancia()->SQLCon_Local_Server;
    const TAberturaConexao aberta(conexao);
    // A missing value and a stored empty text both come out empty, so Carrega has a single case
    // for no terminal.
    return TerminalAtualizacao(conexao).value_or(QString());
}
} // namespace

TAbaAtualizacoes::TAbaAtualizacoes(const QString& p_Identidade, QWidget* p_Pai)
    : QWidget(p_Pai), FIdentidade(p_Identidade) {
    setObjectName(QStringLiteral("TbShtConfigAtualizacoes"));
    setAttribute(Qt::WA_StyledBackground);
    auto* legenda =
        new QLabel(QStringLiteral("Nome do Terminal de Atualizações (Mac Address : Nome)"), this);
    legenda->setObjectName(QStringLiteral("LblLegenda"));
    legenda->setGeometry(16, 14, 503, 18);
    FEdtNomeServidorAtualizacoes = ControlesConfiguracoes::Texto(
        QStringLiteral("EdtNomeServidorAtualizacoes"), {16, 34, 503, 22}, true, this);
    legenda->setBuddy(FEdtNomeServidorAtualizacoes);
    FChkBxFazerAtualizacoes = ControlesConfiguracoes::Caixa(
        QStringLiteral("ChkBxFazerAtualizacoes"),
        QStringLiteral("Definir este terminal como atualizador do sistema"), {16, 68, 370, 19},
        this);
}

bool TAbaAtualizacoes::Carrega() {
    // Reset first, so that a reload after the role went to another terminal does not keep the old
    // tick or the disabled box.
    FChkBxFazerAtualizacoes->setChecked(false);
    FChkBxFazerAtualizacoes->setEnabled(true);
    // The window is made before the data modules: until they exist there is nothing to read.
    if (!TDMLocal_Server::Instancia())
        return false;
    const QString terminal = terminalGravado();
    FEdtNomeServidorAtualizacoes->setText(terminal.isEmpty() ? kSemTerminal : terminal);
    // The comparison is exact, case included. The test for empty keeps an empty identity from
    // matching when no terminal is stored.
    const bool esteTerminal = !terminal.isEmpty() && terminal == FIdentidade;
    if (esteTerminal) {
        // Another terminal takes the role over by ticking its own box; this one cannot give it up.
        FChkBxFazerAtualizacoes->setChecked(true);
        FChkBxFazerAtualizacoes->setEnabled(false);
    }
    return esteTerminal;
}

bool TAbaAtualizacoes::Marcado() const {
    return FChkBxFazerAtualizacoes->isChecked();
}

// The enabled state tells a new request from the stored role: after Carrega finds this terminal,
// Marcado answers true and this false; after a user's tick both answer true.
bool TAbaAtualizacoes::TomaOPapel() const {
    return FChkBxFazerAtualizacoes->isChecked() && FChkBxFazerAtualizacoes->isEnabled();
}
