#include "shell/maintenance/ufrmTrilhaAuditoria.h"

#include "base/app/untLib_Mensagem.h"
#include "base/database/untDMLocal_Server.h"
#include "engines/maintenance/untTrilhaAuditoriaBD.h"
#include "shell/controls/untTI_TextEdit.h"
#include "shell/maintenance/untPausaTimer.h"

#include <QButtonGroup>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QScopeGuard>
#include <QSignalBlocker>
#include <QTabBar>
#include <QTabWidget>
#include <QVBoxLayout>
#include <algorithm>
#include <list>
#include <utility>

namespace {
// The # selectors match the object names set in the constructor, so a renamed control loses its
// style without any error.
const char* const kEstilo = R"(
#PaginaTrilhaAuditoria { background: white; }
#RdGrpTrilhaAuditoria { color: #1E2A33; font-weight: bold; border: 1px solid #C9D6DE;
    border-radius: 4px; margin-top: 10px; padding: 10px 8px 6px 8px; background: #F7FAFB; }
#RdGrpTrilhaAuditoria::title { subcontrol-origin: margin; left: 10px; padding: 0 4px;
    color: #006C80; }
#RdGrpTrilhaAuditoria QRadioButton { font-weight: normal; background: transparent;
    spacing: 6px; }
#RdGrpTrilhaAuditoria QRadioButton::indicator { width: 12px; height: 12px; border-radius: 7px;
    border: 1px solid #8A99A6; background: white; }
#RdGrpTrilhaAuditoria QRadioButton::indicator:hover { border-color: #008299; }
#RdGrpTrilhaAuditoria QRadioButton::indicator:checked { border-color: #006C80;
    background: qradialgradient(cx: 0.5, cy: 0.5, radius: 0.5, fx: 0.5, fy: 0.5,
        stop: 0 #008299, stop: 0.45 #008299, stop: 0.55 white, stop: 1 white); }
#RdGrpTrilhaAuditoria QRadioButton::indicator:disabled { border-color: #C9D6DE; }
#RdGrpTrilhaAuditoria QRadioButton::indicator:checked:disabled { border-color: #C9D6DE;
    background: qradialgradient(cx: 0.5, cy: 0.5, radius: 0.5, fx: 0.5, fy: 0.5,
        stop: 0 #9FC4CC, stop: 0.45 #9FC4CC, stop: 0.55 white, stop: 1 white); }
#LblIntroducao { color: #5A6B78; }
#LblSituacaoTrilha { color: #3A4A57; }
#LblAuditoria { color: #006C80; font-weight: bold; }
#BtnAplicarTrilhaAuditoria { background: #008299; color: white; border: 1px solid #006C80;
    border-radius: 3px; padding: 3px 14px; font-weight: bold; }
#BtnAplicarTrilhaAuditoria:hover { background: #0094AD; }
#BtnAplicarTrilhaAuditoria:pressed { background: #006C80; }
#BtnAplicarTrilhaAuditoria:disabled { background: #9FC4CC; border-color: #8AB3BC;
    color: #EEF5F7; }
#PgrBrAuditoria { border: 1px solid #B7C7D6; border-radius: 3px; background: #EEF4F9;
    height: 16px; text-align: center; }
#PgrBrAuditoria::chunk { background: #008299; }
)";

// Used as the ids in the button group and as the p_Item of defineItem and aplica. They must not be
// negative, because -1 stands for no choice.
constexpr int kItemAtivada = 0;
constexpr int kItemDesativada = 1;
// Width of the password caption, and the base of the indent that leaves room for it in the
// password row.
constexpr int kLarguraLegendaSenha = 60;

// The steps' label and bar.
class TPainelPagina : public TPainelTrilha {
public:
    TPainelPagina(QLabel& p_Label, QProgressBar& p_Barra) : FLabel(p_Label), FBarra(p_Barra) {}
    void Texto(const QString& p_Texto) override { FLabel.setText(p_Texto); }
    // A bar without a maximum would run as a busy indicator.
    void Maximo(int p_Maximo) override { FBarra.setMaximum(std::max(p_Maximo, 1)); }
    void Posicao(int p_Posicao) override { FBarra.setValue(p_Posicao); }
    void Visivel(bool p_Visivel) override {
        FLabel.setVisible(p_Visivel);
        FBarra.setVisible(p_Visivel);
    }

private:
    QLabel& FLabel;
    QProgressBar& FBarra;
};

// The settings page control the page sits in, and the tab that holds it.
std::pair<QTabWidget*, QWidget*> abaDe(QWidget* p_Pagina) {
    // Climbs from the page and asks the nearest QTabWidget above each widget whether that widget
    // is one of its tabs. For a page laid out in tab T, the page itself gives index -1 and the
    // inner loop stops; the next step tries T, which is found, and the pair is the tab widget and
    // T. Outside a tab widget both pointers are null, so callers test the first one.
    for (QWidget* aba = p_Pagina; aba; aba = aba->parentWidget())
        for (QWidget* acima = aba->parentWidget(); acima; acima = acima->parentWidget())
            if (auto* abas = qobject_cast<QTabWidget*>(acima)) {
                if (abas->indexOf(aba) >= 0)
                    return {abas, aba};
                break;
            }
    return {nullptr, nullptr};
}

// A hidden control keeps its place in the layout, so the page does not jump when the password
// field or the progress bar comes and goes.
void retemEspaco(QWidget* p_Controle) {
    QSizePolicy politica = p_Controle->sizePolicy();
    politica.setRetainSizeWhenHidden(true);
    p_Controle->setSizePolicy(politica);
}
} // namespace

TPaginaTrilhaAuditoria::TPaginaTrilhaAuditoria(TLigacoesTrilhaAuditoria p_Ligacoes, QWidget* p_Pai)
    : QWidget(p_Pai), FLigacoes(std::move(p_Ligacoes)),
      FRdGrpTrilhaAuditoria(new QButtonGroup(this)) {
    setObjectName(QStringLiteral("PaginaTrilhaAuditoria"));
    setAttribute(Qt::WA_StyledBackground);
    setStyleSheet(QString::fromLatin1(kEstilo));

    auto* introducao = new QLabel(QStringLiteral("Com a trilha ativada, cada alteração feita nas "
                                                 "tabelas do sistema fica registrada no próprio "
                                                 "banco de dados."),
                                  this);
    introducao->setObjectName(QStringLiteral("LblIntroducao"));
    introducao->setWordWrap(true);
    auto* grupo = new QGroupBox(QStringLiteral("Trilhas de Auditoria - Banco de Dados"), this);
    grupo->setObjectName(QStringLiteral("RdGrpTrilhaAuditoria"));
    FGrupo = grupo;
    auto* itens = new QVBoxLayout(grupo);
    for (const auto& [item, legenda] : {std::pair{kItemAtivada, QStringLiteral("Ativada")},
                                        std::pair{kItemDesativada, QStringLiteral("Desativada")}}) {
        auto* radio = new QRadioButton(legenda, grupo);
        radio->setObjectName(QStringLiteral("RdBtnTrilha") + legenda);
        FRdGrpTrilhaAuditoria->addButton(radio, item);
        itens->addWidget(radio);
    }
    // A change of choice emits the signal for the button going off and for the one going on; only
    // the second is handled, so the rule runs once per change.
    connect(FRdGrpTrilhaAuditoria, &QButtonGroup::idToggled, this, [this](int, bool p_Marcado) {
        if (p_Marcado)
            RdGrpTrilhaAuditoriaPropertiesChange();
    });

    FLblSituacaoTrilha = new QLabel(this);
    FLblSituacaoTrilha->setObjectName(QStringLiteral("LblSituacaoTrilha"));
    FLblSituacaoTrilha->setWordWrap(true);

    FLblEdtSenhaTrilha = new TTI_TextEdit(this);
    FLblEdtSenhaTrilha->setObjectName(QStringLiteral("LblEdtSenhaTrilha"));
    FLblEdtSenhaTrilha->TI_Label()->setText(QStringLiteral(" Senha"));
    // The caption is not added to any layout here, so it gets its size by hand.
    FLblEdtSenhaTrilha->TI_Label()->resize(kLarguraLegendaSenha, FLblEdtSenhaTrilha->height());
    FLblEdtSenhaTrilha->SetCharCase(ecUpperCase);
    FLblEdtSenhaTrilha->setEchoMode(QLineEdit::Password);
    // Added to the control's existing sheet, which a plain setStyleSheet would replace. Character
    // 42 is the asterisk.
    FLblEdtSenhaTrilha->setStyleSheet(
        FLblEdtSenhaTrilha->styleSheet() +
        QStringLiteral("TTI_TextEdit { lineedit-password-character: 42; }"));
    // A password is never remembered: no list of entries to complete from or to add to.
    FLblEdtSenhaTrilha->setCompleter(nullptr);
    FLblEdtSenhaTrilha->SetOnEnter({});
    FLblEdtSenhaTrilha->SetOnValidate({});
    FLblEdtSenhaTrilha->setFixedWidth(160);
    retemEspaco(FLblEdtSenhaTrilha);

    FBtnAplicarTrilhaAuditoria = new QPushButton(QStringLiteral(" Aplicar"), this);
    FBtnAplicarTrilhaAuditoria->setObjectName(QStringLiteral("BtnAplicarTrilhaAuditoria"));
    FBtnAplicarTrilhaAuditoria->setCursor(Qt::PointingHandCursor);
    FBtnAplicarTrilhaAuditoria->setAutoDefault(false);
    connect(FBtnAplicarTrilhaAuditoria, &QPushButton::clicked, this,
            &TPaginaTrilhaAuditoria::BtnAplicarTrilhaAuditoriaClick);
    // click does nothing on a disabled button, so Enter in the field obeys the same rule as the
    // mouse.
    connect(FLblEdtSenhaTrilha, &QLineEdit::returnPressed, FBtnAplicarTrilhaAuditoria,
            &QPushButton::click);

    FLblAuditoria = new QLabel(QStringLiteral("Auditoria"), this);
    FLblAuditoria->setObjectName(QStringLiteral("LblAuditoria"));
    FPgrBrAuditoria = new QProgressBar(this);
    FPgrBrAuditoria->setObjectName(QStringLiteral("PgrBrAuditoria"));
    for (QWidget* w :
         {static_cast<QWidget*>(FLblAuditoria), static_cast<QWidget*>(FPgrBrAuditoria)}) {
        retemEspaco(w);
        w->hide();
    }

    auto* senha = new QHBoxLayout;
    senha->setContentsMargins(0, 0, 0, 0);
    // Leaves 60 - 2 = 58 pixels free on the left for the caption, which the layout knows nothing
    // about.
    senha->addSpacing(kLarguraLegendaSenha - 2);
    senha->addWidget(FLblEdtSenhaTrilha);
    senha->addSpacing(10);
    senha->addWidget(FBtnAplicarTrilhaAuditoria);
    senha->addStretch(1);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(16, 12, 16, 12);
    layout->setSpacing(10);
    layout->addWidget(introducao);
    layout->addWidget(grupo);
    layout->addWidget(FLblSituacaoTrilha);
    layout->addLayout(senha);
    layout->addSpacing(6);
    layout->addWidget(FLblAuditoria);
    layout->addWidget(FPgrBrAuditoria);
    layout->addStretch(1);

    // Nothing can be applied until MostraEstado has set the real state and the user has made
    // another choice.
    FBtnAplicarTrilhaAuditoria->setEnabled(false);
    FLblEdtSenhaTrilha->hide();
}

// addWidget makes p_Aba the parent of the page, which abaDe relies on to find the tab. p_Aba must
// not have a layout already.
void TPaginaTrilhaAuditoria::Embute(QWidget* p_Aba) {
    auto* layout = new QVBoxLayout(p_Aba);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(this);
}

// Brings the tab to the front first, then reads the state afresh on each call. An exception while
// reading is left to the caller.
void TPaginaTrilhaAuditoria::Abre() {
    if (const auto [abas, aba] = abaDe(this); abas)
        abas->setCurrentWidget(aba);
    const TTrilhaAuditoriaBD trilha;
    MostraEstado(trilha.TrilhaAtiva(), trilha.Situacao());
}

// Three states come out of two values: off selects "Desativada", on and complete selects
// "Ativada", and on but incomplete selects neither. The window's own flag, if there is one,
// receives p_Ativa, so an incomplete trail counts as active there.
void TPaginaTrilhaAuditoria::MostraEstado(bool p_Ativa, const TSituacaoTrilha& p_Situacao) {
    FTrilhaAtiva = p_Ativa;
    FTrilhaCompleta = p_Ativa && p_Situacao.completa();
    if (FLigacoes.TrilhaAuditoriaAtiva)
        *FLigacoes.TrilhaAuditoriaAtiva = p_Ativa;
    // A trail half made is neither on nor off: either choice may be applied.
    defineItem(FTrilhaCompleta ? kItemAtivada : p_Ativa ? -1 : kItemDesativada);
    mostraSituacao(p_Ativa, p_Situacao);
    // Reset by hand, because defineItem blocks the group's signals and the change handler has not
    // run.
    FBtnAplicarTrilhaAuditoria->setEnabled(false);
    FLblEdtSenhaTrilha->clear();
    FLblEdtSenhaTrilha->hide();
}

// -1 when no button is checked, as after MostraEstado with an incomplete trail.
int TPaginaTrilhaAuditoria::ItemIndex() const {
    return FRdGrpTrilhaAuditoria->checkedId();
}

// Sets the choice without running RdGrpTrilhaAuditoriaPropertiesChange. Blocking the group's
// signals does not stop it from unchecking the other button.
void TPaginaTrilhaAuditoria::defineItem(int p_Item) {
    const QSignalBlocker bloqueio(FRdGrpTrilhaAuditoria);
    if (p_Item >= 0) {
        FRdGrpTrilhaAuditoria->button(p_Item)->setChecked(true);
        return;
    }
    // An exclusive group does not let its checked button be unchecked, so the rule is lifted while
    // both are cleared and then put back.
    FRdGrpTrilhaAuditoria->setExclusive(false);
    for (QAbstractButton* item : FRdGrpTrilhaAuditoria->buttons())
        item->setChecked(false);
    FRdGrpTrilhaAuditoria->setExclusive(true);
}

void TPaginaTrilhaAuditoria::mostraSituacao(bool p_Ativa, const TSituacaoTrilha& p_Situacao) {
    if (!p_Ativa) {
        FLblSituacaoTrilha->setText(QStringLiteral("A trilha de auditoria está desativada."));
        return;
    }
    // The total is the tables that have triggers plus the pending ones: 12 with triggers and 3
    // pending read "12 de 15".
    QString texto = QStringLiteral("Tabelas com trilha de auditoria: %1 de %2.")
                        .arg(p_Situacao.tabelasComTriggers)
                        .arg(p_Situacao.tabelasComTriggers + p_Situacao.tabelasPendentes.size());
    if (!p_Situacao.completa())
        texto += QStringLiteral("\nA trilha está incompleta: escolha \"Ativada\" e aplique para "
                                "completá-la.");
    FLblSituacaoTrilha->setText(texto);
}

// Decides whether the current choice would change the trail. With the trail off only "Ativada"
// does, with it complete only "Desativada", with it incomplete either one; no choice at all never
// does. habilitaControles calls this too when it unlocks the page.
void TPaginaTrilhaAuditoria::RdGrpTrilhaAuditoriaPropertiesChange() {
    const int item = ItemIndex();
    const bool muda =
        (item == kItemAtivada && !FTrilhaCompleta) || (item == kItemDesativada && FTrilhaAtiva);
    FBtnAplicarTrilhaAuditoria->setEnabled(muda);
    FLblEdtSenhaTrilha->setVisible(muda);
}

void TPaginaTrilhaAuditoria::BtnAplicarTrilhaAuditoriaClick() {
    const QString senha = FLblEdtSenhaTrilha->text();
    // Cleared before the check, so the password does not stay in the field during a message or the
    // work that follows.
    FLblEdtSenhaTrilha->clear();
    switch (ConfereSenhaTrilha(senha)) {
    case ConferenciaSenhaTrilha::Vazia:
        MostraMensagem(0, QStringLiteral("Informe a senha."), 64);
        // The choice stays as it was, so the user only has to type the password again.
        focaSenha();
        return;
    case ConferenciaSenhaTrilha::Incorreta:
        MostraMensagem(0, QStringLiteral("Senha incorreta"), 16);
        focaSenha();
        return;
    case ConferenciaSenhaTrilha::Correta:
        break;
    }
    aplica(ItemIndex());
}

void TPaginaTrilhaAuditoria::aplica(int p_Item) {
    std::list<TPausaTimer> pausas;
    for (const QPointer<QTimer>& timer : FLigacoes.Timers)
        pausas.emplace_back(timer);
    const QSignalBlocker bandeja(FLigacoes.Bandeja.data());
    habilitaControles(false);
    const auto fim = qScopeGuard([this] {
        habilitaControles(true);
        FLigacoes.Voltar();
    });
    TPainelPagina painel(*FLblAuditoria, *FPgrBrAuditoria);
    const bool ativar = p_Item != kItemDesativada;
    const TResultadoTrilha resultado = AplicaTrilhaAuditoria(
        ativar, TDMLocal_Server::Instancia()->SQLCon_Local_Server.Params, painel);
    if (resultado.erro)
        MensagemErroPadrao(*resultado.erro);
    if (resultado.sucesso) {
        MostraMensagem(0,
                       ativar ? QStringLiteral("Trilha de Auditoria ativada com sucesso!")
                              : QStringLiteral("Trilha de Auditoria desativada com sucesso!"),
                       64);
        return;
    }
    if (ativar && resultado.ativa) {
        const TSituacaoTrilha& situacao = resultado.situacao;
        MostraMensagem(0,
                       QStringLiteral("A Trilha de Auditoria ficou incompleta: %1 de %2 tabelas "
                                      "com triggers.\r\nAplique \"Ativada\" novamente para "
                                      "completá-la.")
                           .arg(situacao.tabelasComTriggers)
                           .arg(situacao.tabelasComTriggers + situacao.tabelasPendentes.size()),
                       48);
    }
}

// Locks or unlocks the page, the tab bar and the window's listed controls as one.
void TPaginaTrilhaAuditoria::habilitaControles(bool p_Habilitar) {
    FGrupo->setEnabled(p_Habilitar);
    FLblEdtSenhaTrilha->setEnabled(p_Habilitar);
    // Unlocking does not simply enable the button: its state is worked out again from the current
    // choice.
    if (p_Habilitar)
        RdGrpTrilhaAuditoriaPropertiesChange();
    else
        FBtnAplicarTrilhaAuditoria->setEnabled(false);
    // Only the bar of tabs is disabled, which stops a change of tab while the page with its
    // progress bar stays enabled.
    if (const auto [abas, aba] = abaDe(this); abas)
        abas->tabBar()->setEnabled(p_Habilitar);
    // A control destroyed in the meantime reads as null in its QPointer and is skipped.
    for (const QPointer<QWidget>& controle : FLigacoes.ControlesJanela)
        if (controle)
            controle->setEnabled(p_Habilitar);
}

void TPaginaTrilhaAuditoria::focaSenha() {
    // isVisible is also false when a parent is hidden, so the focus is not asked for on a page
    // that is not on show.
    if (FLblEdtSenhaTrilha->isVisible() && FLblEdtSenhaTrilha->isEnabled())
        FLblEdtSenhaTrilha->setFocus(Qt::OtherFocusReason);
}
