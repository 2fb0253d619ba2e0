#include "shell/app/ufrmConfiguracoes.h"

#include "base/app/untConfiguracaoImplantacao.h"
#include "base/app/untEsperaServidor.h"
#include "base/app/untLib_Funcoes.h"
#include "base/app/untLib_Mensagem.h"
#include "base/app/untLib_Rede.h"
#include "base/app/untTarefa.h"
#include "base/database/untDMLocal_Server.h"
#include "engines/app/untNucleoDiduvu.h"
#include "engines/backup/untBackUp.h"
#include "engines/backup/untBancoIncremental.h"
#include "engines/backup/untInicioBackup.h"
#include "engines/backup/untNBackupIncremental.h"
#include "engines/backup/untRegrasIncremental.h"
#include "engines/maintenance/untIndexar.h"
#include "shell/app/untIniDiduvu.h"
#include "shell/app/untRegrasConfiguracoes.h"
#include "shell/backup/untSelecaoPastaBackup.h"
#include "shell/controls/untRadioGroup.h"
#include "shell/controls/untTI_CheckBox.h"
#include "shell/controls/untTI_ComboSelecao.h"
#include "shell/controls/untTI_Estilo.h"
#include "shell/controls/untTI_HoraEdit.h"
#include "shell/controls/untTI_TextEdit.h"
#include "shell/platform/untInicioAutomatico.h"

#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QGroupBox>
#include <QLineEdit>
#include <QPushButton>
#include <QScopeGuard>
#include <QTabWidget>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>
#include <stdexcept>

namespace {
const QString kGeral = QStringLiteral("GERAL");
const QString kSemTerminal = QStringLiteral("< Nenhum Terminal de Atualizações definido >");
// The failed check from which the wait for the server tells why the program waits.
constexpr int kVerificacaoAviso = 31;
constexpr int kTempoMensagemGravada = 5000;
const std::array<QString, 3> kNomesHorario{QStringLiteral("Um"), QStringLiteral("Dois"),
                                           QStringLiteral("Tres")};

// The window's colours: the side panel's #008299 (10060288) marks the tabs and the save.
const char* const kEstilo = R"(
#PaginaConfiguracoes, #PaginaConfiguracoes QTabWidget > QWidget { background: white; }
QTabWidget::pane { border: 1px solid #C9D6DE; top: -1px; background: white; }
QTabBar::tab { background: #EEF4F9; color: #3A4A57; border: 1px solid #C9D6DE;
    border-bottom: none; padding: 5px 6px; margin-right: 2px; font-size: 8pt; }
QTabBar::tab:selected { background: white; color: #006C80; font-weight: bold;
    border-top: 2px solid #008299; }
QTabBar::tab:hover:!selected { background: #E1ECF3; }
QGroupBox { color: #006C80; font-weight: bold; border: 1px solid #C9D6DE; border-radius: 4px;
    margin-top: 8px; background: #F7FAFB; }
QGroupBox::title { subcontrol-origin: margin; left: 8px; padding: 0 3px; }
QGroupBox:disabled { color: #8A99A6; }
QRadioButton { color: #002B55; font-weight: normal; background: transparent; }
QRadioButton::indicator { width: 11px; height: 11px; border: 1px solid #5F8EDE;
    border-radius: 6px; background: white; }
QRadioButton::indicator:checked { background: qradialgradient(cx: 0.5, cy: 0.5, radius: 0.5,
    fx: 0.5, fy: 0.5, stop: 0 #002B55, stop: 0.45 #002B55, stop: 0.55 white, stop: 1 white); }
QRadioButton::indicator:disabled { border-color: #8D8D8D; background: #F4F4F4; }
QLineEdit[class="Texto"] { background: white; border: 1px solid #98B4D1; padding: 1px 4px;
    color: #1E2A33; }
QLineEdit[class="Texto"]:read-only { background: #F4F4F4; }
QLineEdit[class="Texto"]:focus { background: #FFFFD2; border-color: #FFB871; }
#BtnProcurar { background: #EEF4F9; border: 1px solid #98B4D1; border-left: none;
    padding: 2px 6px; }
#BtnProcurar:hover { background: #E1ECF3; }
#LblLegenda { color: #002B55; }
QPushButton#BtBtnGravarConfiguracoes, QPushButton#BtnIndexarAgora { background: #008299;
    color: white; border: 1px solid #006C80; border-radius: 3px; padding: 4px 14px;
    font-weight: bold; }
QPushButton#BtBtnGravarConfiguracoes:hover, QPushButton#BtnIndexarAgora:hover {
    background: #0094AD; }
QPushButton#BtBtnGravarConfiguracoes:pressed, QPushButton#BtnIndexarAgora:pressed {
    background: #006C80; }
QPushButton#BtBtnGravarConfiguracoes:disabled, QPushButton#BtnIndexarAgora:disabled {
    background: #9FC4CC; border-color: #8AB3BC; color: #EEF5F7; }
QToolButton#SpBtnUltimosBackup, QToolButton#SpdBtnConfigTempoBkpIncremental {
    background: #EEF4F9; color: #006C80; border: 1px solid #9FCFD6; border-radius: 3px;
    padding: 2px 8px; font-weight: bold; }
QToolButton#SpBtnUltimosBackup:hover, QToolButton#SpdBtnConfigTempoBkpIncremental:hover {
    background: #E1ECF3; border-color: #008299; }
)";

void rotula(TTI_Label* p_Label, const QString& p_Legenda, int p_Largura) {
    p_Label->setText(p_Legenda);
    p_Label->resize(p_Largura, p_Label->height());
}

TTI_CheckBox* caixa(const QString& p_Nome, const QString& p_Legenda, const QRect& p_Area,
                    QWidget* p_Pai) {
    auto* c = new TTI_CheckBox(p_Pai);
    c->setObjectName(p_Nome);
    c->setText(p_Legenda);
    c->setGeometry(p_Area);
    return c;
}

// A caption in the boxed look of the labelled controls, for a control without a label of its
// own: it ends 2 pixels inside the control at p_Controle.
TTI_Label* legendaAEsquerda(const QString& p_Texto, const QRect& p_Controle, int p_Largura,
                            QWidget* p_Pai) {
    auto* l = new TTI_Label(p_Pai);
    l->setText(p_Texto);
    l->AplicaCaixa(EstiloTI::FundoLabel, EstiloTI::BordaLabel);
    l->setGeometry(p_Controle.left() - p_Largura + 2, p_Controle.top(), p_Largura,
                   p_Controle.height());
    l->lower();
    return l;
}

QLineEdit* texto(const QString& p_Nome, const QRect& p_Area, bool p_SomenteLeitura,
                 QWidget* p_Pai) {
    auto* e = new QLineEdit(p_Pai);
    e->setObjectName(p_Nome);
    e->setProperty("class", QStringLiteral("Texto"));
    e->setGeometry(p_Area);
    e->setReadOnly(p_SomenteLeitura);
    return e;
}

TDirEdit* pasta(const QString& p_Nome, const QRect& p_Area, QWidget* p_Pai) {
    auto* d = new TDirEdit(p_Pai);
    d->setObjectName(p_Nome);
    d->Edit()->setProperty("class", QStringLiteral("Texto"));
    d->setGeometry(p_Area);
    return d;
}

QWidget* aba(QTabWidget* p_Abas, const QString& p_Nome, const QString& p_Legenda) {
    auto* a = new QWidget(p_Abas);
    a->setObjectName(p_Nome);
    p_Abas->addTab(a, p_Legenda);
    return a;
}

void habilita(const QList<QPointer<QWidget>>& p_Controles, bool p_Habilita) {
    for (const QPointer<QWidget>& c : p_Controles)
        if (c)
            c->setEnabled(p_Habilita);
}

// A time field's text as the engine keeps it: empty for the empty mask.
QString horario(const TTI_HoraEdit* p_Edit) {
    const QString t = p_Edit->Text();
    return QString(t).replace(u':', u' ').trimmed().isEmpty() ? QString() : t;
}
} // namespace

TPaginaConfiguracoes::TPaginaConfiguracoes(const QString& p_Identidade,
                                           QList<QPointer<QWidget>> p_ControlesJanela,
                                           QWidget* p_Pai)
    : QWidget(p_Pai), FIdentidade(p_Identidade), FControlesJanela(std::move(p_ControlesJanela)) {
    setObjectName(QStringLiteral("PaginaConfiguracoes"));
    setAttribute(Qt::WA_StyledBackground);
    setStyleSheet(QString::fromLatin1(kEstilo));

    FPgCntrlConfig = new QTabWidget(this);
    FPgCntrlConfig->setObjectName(QStringLiteral("PgCntrlConfig"));
    FPgCntrlConfig->setUsesScrollButtons(false);
    FPgCntrlConfig->setDocumentMode(false);
    FTbShtConfigGerais = criaAbaGerais();
    FTbShtConfigBackup = criaAbaBackup();
    FTbShtConfigAtualizacoes = criaAbaAtualizacoes();
    FcxTabSheetIndexar = criaAbaIndexar();
    FTbShtTrilhaAuditoria = aba(FPgCntrlConfig, QStringLiteral("TbShtTrilhaAuditoria"),
                                QStringLiteral("Trilha Auditoria"));
    FPgCntrlConfig->setTabVisible(FPgCntrlConfig->indexOf(FcxTabSheetIndexar), false);
    FPgCntrlConfig->setTabVisible(FPgCntrlConfig->indexOf(FTbShtTrilhaAuditoria), false);
    connect(FPgCntrlConfig, &QTabWidget::currentChanged, this,
            &TPaginaConfiguracoes::PgCntrlConfigPageChanging);

    FBtBtnGravarConfiguracoes = new QPushButton(QStringLiteral(" Gravar"), this);
    FBtBtnGravarConfiguracoes->setObjectName(QStringLiteral("BtBtnGravarConfiguracoes"));
    FBtBtnGravarConfiguracoes->setCursor(Qt::PointingHandCursor);
    FBtBtnGravarConfiguracoes->setAutoDefault(false);
    connect(FBtBtnGravarConfiguracoes, &QPushButton::clicked, this,
            &TPaginaConfiguracoes::BtBtnGravarConfiguracoesClick);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(8, 8, 8, 8);
    layout->setSpacing(6);
    layout->addWidget(FPgCntrlConfig, 1);
    layout->addWidget(FBtBtnGravarConfiguracoes, 0, Qt::AlignRight);
}

TPaginaConfiguracoes::~TPaginaConfiguracoes() {
    if (FNBackUpIncremental)
        TNBackUpIncremental::AoMudarEstado = {};
}

QWidget* TPaginaConfiguracoes::criaAbaGerais() {
    QWidget* a = aba(FPgCntrlConfig, QStringLiteral("TbShtConfigGerais"),
                     QStringLiteral("Configurações Gerais"));
    FChckbxIniciarComWindows = caixa(QStringLiteral("ChckbxIniciarComWindows"),
                                     QStringLiteral("Iniciar com o Windows"), {16, 16, 260, 19}, a);
    FChkBxFTPModoPassivo =
        caixa(QStringLiteral("ChkBxFTPModoPassivo"), QStringLiteral("Modo de conexão FTP Passivo"),
              {16, 44, 260, 19}, a);
    // The user's click only: loading the page never touches the autostart entry.
    connect(FChckbxIniciarComWindows, &QCheckBox::clicked, this,
            &TPaginaConfiguracoes::ChckbxIniciarComWindowsClick);
    return a;
}

QWidget* TPaginaConfiguracoes::criaAbaBackup() {
    QWidget* a = aba(FPgCntrlConfig, QStringLiteral("TbShtConfigBackup"),
                     QStringLiteral("Configurações Backup"));
    FHabilitarConfigBackup = caixa(
        QStringLiteral("TI_CheckBox_HabilitarConfigBackup"),
        QStringLiteral("Habilitar este terminal para fazer Backup completo"), {8, 8, 370, 19}, a);
    FSpBtnUltimosBackup = new QToolButton(a);
    FSpBtnUltimosBackup->setObjectName(QStringLiteral("SpBtnUltimosBackup"));
    FSpBtnUltimosBackup->setText(QStringLiteral("Backup Comp."));
    FSpBtnUltimosBackup->setToolTip(QStringLiteral("Ver mais detalhes de Backup"));
    FSpBtnUltimosBackup->setCursor(Qt::PointingHandCursor);
    FSpBtnUltimosBackup->setGeometry(399, 6, 120, 23);
    connect(FSpBtnUltimosBackup, &QToolButton::clicked, this, &TPaginaConfiguracoes::UltimosBackup);

    FRdGrpTipoServidor = new TRadioGroup(
        QStringLiteral("Servidor"), {QStringLiteral("Windows"), QStringLiteral("Linux")}, 2, a);
    FRdGrpTipoServidor->setObjectName(QStringLiteral("RdGrpTipoServidor"));
    FRdGrpTipoServidor->setGeometry(8, 30, 206, 44);
    FRdGrpTipoServidor->SetItemIndex(0);
    connect(FRdGrpTipoServidor, &TRadioGroup::Clique, this,
            &TPaginaConfiguracoes::RdGrpTipoServidorClick);
    FBarraLinux = new TTI_ComboSelecao(a);
    FBarraLinux->setObjectName(QStringLiteral("TI_ComboSelecao_BarraLinux"));
    rotula(FBarraLinux->TI_Label(), QStringLiteral(" Barra da pasta no Linux"), 170);
    FBarraLinux->SetValues({QStringLiteral("\\ | \\"), QStringLiteral("/ | /")});
    FBarraLinux->SetTexto(QStringLiteral("\\"), 0);
    FBarraLinux->setEnabled(false);
    FBarraLinux->setGeometry(469, 44, 50, 22);

    FCmbBxUnidadeServidor = new TTI_ComboSelecao(a);
    FCmbBxUnidadeServidor->setObjectName(QStringLiteral("CmbBxUnidadeServidor"));
    rotula(FCmbBxUnidadeServidor->TI_Label(),
           QStringLiteral(" Unidade de disco da pasta MIRAX no Servidor Windows"), 342);
    QStringList unidades;
    for (char letra = 'C'; letra <= 'Z'; ++letra)
        unidades << QStringLiteral("%1: | %1:").arg(QLatin1Char(letra));
    FCmbBxUnidadeServidor->SetValues(unidades);
    FCmbBxUnidadeServidor->setCurrentIndex(0);
    FCmbBxUnidadeServidor->setGeometry(348, 80, 64, 22);
    const QRect pastaLinux(348, 106, 171, 22);
    legendaAEsquerda(QStringLiteral(" Pasta raiz (quando houver) em Servidor Linux"), pastaLinux,
                     342, a);
    FEdtPastaLinux = texto(QStringLiteral("EdtPastaLinux"), pastaLinux, false, a);

    criaGrupoAgendamento(a, 132);
    criaGrupoIncremental(a, 230);

    FEmailBackup = new TTI_TextEdit(a);
    FEmailBackup->setObjectName(QStringLiteral("TI_TextEdit_EmailBackup"));
    rotula(FEmailBackup->TI_Label(), QStringLiteral(" E-mail do Backup"), 120);
    FEmailBackup->SetCharCase(ecLowerCase);
    FEmailBackup->setGeometry(126, 328, 393, 22);
    return a;
}

void TPaginaConfiguracoes::criaGrupoAgendamento(QWidget* p_Aba, int p_Topo) {
    auto* grupo =
        new QGroupBox(QStringLiteral("Agendamento do Backup - Completo (Neste Computador)"), p_Aba);
    grupo->setObjectName(QStringLiteral("GrpBxAgendamentoBackup"));
    grupo->setGeometry(8, p_Topo, 511, 94);
    const std::array<QString, 3> ativos{QStringLiteral("ChkBxHoraUm"),
                                        QStringLiteral("ChkBxHoraDois"),
                                        QStringLiteral("ChkBxHoraTres")};
    for (int i = 0; i < 3; ++i) {
        const int topo = 18 + i * 25;
        FHorarios[i] = new TTI_HoraEdit(grupo);
        FHorarios[i]->setObjectName(QStringLiteral("TI_HoraEdit_Backup%1").arg(i + 1));
        rotula(FHorarios[i]->TI_Label(), QStringLiteral(" Horário %1").arg(i + 1), 76);
        FHorarios[i]->setGeometry(82, topo, 48, 22);
        FAtivos[i] = caixa(ativos[i], QStringLiteral("Ativo"), {136, topo + 1, 62, 20}, grupo);
        FPastas[i] = pasta(QStringLiteral("DirEdtPastaDestinoHora") + kNomesHorario[i],
                           {204, topo, 297, 22}, grupo);
        FPastas[i]->Edit()->setPlaceholderText(QStringLiteral("Pasta de destino"));
    }
}

void TPaginaConfiguracoes::criaGrupoIncremental(QWidget* p_Aba, int p_Topo) {
    FBackupIncremental =
        caixa(QStringLiteral("TI_CheckBox_BackupIncremental"),
              QStringLiteral("Habilitar Backup incremental"), {8, p_Topo + 2, 230, 19}, p_Aba);
    FGrpBxBkpIncremental = new QGroupBox(QStringLiteral("Backup Incremental"), p_Aba);
    FGrpBxBkpIncremental->setObjectName(QStringLiteral("GrpBxBkpIncremental"));
    FGrpBxBkpIncremental->setGeometry(8, p_Topo + 22, 511, 72);
    FGrpBxBkpIncremental->setEnabled(false);
    // The group's settings are edited exactly while the box is ticked, on any terminal.
    connect(FBackupIncremental, &QCheckBox::toggled, FGrpBxBkpIncremental, &QWidget::setEnabled);

    const QRect terminal(82, 18, 419, 22);
    legendaAEsquerda(QStringLiteral(" Terminal"), terminal, 76, FGrpBxBkpIncremental);
    FEdtNomeTerminalBkpIncremental = texto(QStringLiteral("EdtNomeTerminalBkpIncremental"),
                                           terminal, true, FGrpBxBkpIncremental);
    const QRect destino(82, 43, 239, 22);
    legendaAEsquerda(QStringLiteral(" Pasta"), destino, 76, FGrpBxBkpIncremental);
    FDirEdtPastaDestinoBkpIncremental =
        pasta(QStringLiteral("DirEdtPastaDestinoBkpIncremental"), destino, FGrpBxBkpIncremental);
    FSpdBtnConfigTempoBkpIncremental = new QToolButton(FGrpBxBkpIncremental);
    FSpdBtnConfigTempoBkpIncremental->setObjectName(
        QStringLiteral("SpdBtnConfigTempoBkpIncremental"));
    FSpdBtnConfigTempoBkpIncremental->setText(QStringLiteral("Intervalo"));
    FSpdBtnConfigTempoBkpIncremental->setToolTip(
        QStringLiteral("Intervalo entre os Backups incrementais"));
    FSpdBtnConfigTempoBkpIncremental->setCursor(Qt::PointingHandCursor);
    FSpdBtnConfigTempoBkpIncremental->setGeometry(327, 43, 76, 22);
    connect(FSpdBtnConfigTempoBkpIncremental, &QToolButton::clicked, this,
            &TPaginaConfiguracoes::SpdBtnConfigTempoBkpIncrementalClick);
    FTempoBkpIncremental = new TTI_ComboSelecao(FGrpBxBkpIncremental);
    FTempoBkpIncremental->setObjectName(QStringLiteral("TI_ComboSelecao_TempoBkpIncremental"));
    // The speed button beside it names it.
    delete FTempoBkpIncremental->TI_Label();
    QStringList intervalos;
    for (const RegrasIncremental::TOpcaoIntervalo& opcao : RegrasIncremental::OpcoesIntervalo())
        intervalos << QString::number(opcao.Codigo) + QStringLiteral(" | ") + opcao.Texto;
    FTempoBkpIncremental->SetValues(intervalos);
    FTempoBkpIncremental->SetTexto(QStringLiteral("1800000"), 0);
    FTempoBkpIncremental->setGeometry(409, 43, 92, 22);
    FTempoBkpIncremental->hide();
}

QWidget* TPaginaConfiguracoes::criaAbaAtualizacoes() {
    QWidget* a = aba(FPgCntrlConfig, QStringLiteral("TbShtConfigAtualizacoes"),
                     QStringLiteral("Configurações Atualizações"));
    auto* legenda =
        new QLabel(QStringLiteral("Nome do Terminal de Atualizações (Mac Address : Nome)"), a);
    legenda->setObjectName(QStringLiteral("LblLegenda"));
    legenda->setGeometry(16, 14, 503, 18);
    FEdtNomeServidorAtualizacoes =
        texto(QStringLiteral("EdtNomeServidorAtualizacoes"), {16, 34, 503, 22}, true, a);
    legenda->setBuddy(FEdtNomeServidorAtualizacoes);
    FChkBxFazerAtualizacoes = caixa(
        QStringLiteral("ChkBxFazerAtualizacoes"),
        QStringLiteral("Definir este terminal como atualizador do sistema"), {16, 68, 370, 19}, a);
    return a;
}

QWidget* TPaginaConfiguracoes::criaAbaIndexar() {
    QWidget* a =
        aba(FPgCntrlConfig, QStringLiteral("cxTabSheetIndexar"), QStringLiteral("Indexar"));
    FrdgrpFrequenciaIndexar = new TRadioGroup(
        QStringLiteral("Frequência"),
        {QStringLiteral("Semanal"), QStringLiteral("Mensal"), QStringLiteral("Nenhuma")}, 2, a);
    FrdgrpFrequenciaIndexar->setObjectName(QStringLiteral("rdgrpFrequenciaIndexar"));
    FrdgrpFrequenciaIndexar->setGeometry(16, 10, 240, 62);
    FrdgrpFrequenciaIndexar->SetItemIndex(TIndexar::Nenhuma);
    connect(FrdgrpFrequenciaIndexar, &TRadioGroup::Clique, this,
            &TPaginaConfiguracoes::rdgrpFrequenciaIndexarClick);
    FDiaIndexar = new TTI_ComboSelecao(a);
    FDiaIndexar->setObjectName(QStringLiteral("TI_ComboSelecao_DiaIndexar"));
    rotula(FDiaIndexar->TI_Label(), QStringLiteral(" Dia"), 60);
    FDiaIndexar->setGeometry(74, 84, 162, 22);
    FHoraIndexar = new TTI_HoraEdit(a);
    FHoraIndexar->setObjectName(QStringLiteral("TI_HoraEdit_HoraIndexar"));
    rotula(FHoraIndexar->TI_Label(), QStringLiteral(" Hora"), 60);
    FHoraIndexar->setGeometry(74, 112, 48, 22);
    FDesligarIndexar =
        caixa(QStringLiteral("TI_CheckBox_DesligarIndexar"),
              QStringLiteral("Desligar computador ao finalizar"), {16, 142, 260, 19}, a);
    FBtnIndexarAgora = new QPushButton(QStringLiteral("Indexar agora"), a);
    FBtnIndexarAgora->setObjectName(QStringLiteral("BtnIndexarAgora"));
    FBtnIndexarAgora->setCursor(Qt::PointingHandCursor);
    FBtnIndexarAgora->setAutoDefault(false);
    FBtnIndexarAgora->setGeometry(16, 176, 140, 28);
    connect(FBtnIndexarAgora, &QPushButton::clicked, this,
            &TPaginaConfiguracoes::BtnIndexarAgoraClick);
    rdgrpFrequenciaIndexarClick();
    return a;
}

TBackUp& TPaginaConfiguracoes::motorBackup() {
    return TRegistroMotorBackup::Motor();
}

TSQLConnection& TPaginaConfiguracoes::conexao() const {
    return TDMLocal_Server::Instancia()->SQLCon_Local_Server;
}

bool TPaginaConfiguracoes::abaIndexarVisivel() const {
    return FPgCntrlConfig->isTabVisible(FPgCntrlConfig->indexOf(FcxTabSheetIndexar));
}

bool TPaginaConfiguracoes::TerminalAtualizador() const {
    return FChkBxFazerAtualizacoes->isChecked();
}

bool TPaginaConfiguracoes::IncrementalMarcado() const {
    return FBackupIncremental->isChecked();
}

// ---- Loading --------------------------------------------------------------------------------

void TPaginaConfiguracoes::Abre() {
    FPgCntrlConfig->setCurrentWidget(FTbShtConfigGerais);
    CarregaConfigGerais();
    CarregaTerminalAtualizacoes();
}

void TPaginaConfiguracoes::CarregaConfigGerais() {
    const bool passivo = LeBooleanoIniDiduvu(kGeral, QStringLiteral("MODO_FTP_PASSIVO"), true);
    FChkBxFTPModoPassivo->setChecked(passivo);
    emit ModoFTPPassivo(passivo);
    FChckbxIniciarComWindows->setChecked(
        LeBooleanoIniDiduvu(kGeral, QStringLiteral("INICIAR_COM_WINDOWS"), false));
}

void TPaginaConfiguracoes::CarregaTerminalAtualizacoes() {
    FChkBxFazerAtualizacoes->setChecked(false);
    FChkBxFazerAtualizacoes->setEnabled(true);
    FEhTerminalAtualizacoes = false;
    // The window is made before the data modules: until they exist there is nothing to read.
    if (TDMLocal_Server::Instancia()) {
        QString terminal;
        {
            const TAberturaConexao aberta(conexao());
            TSQLQuery consulta(conexao(), QStringLiteral("SELECT CAMPO_VAR FROM PARAMETRO_SISTEMA "
                                                         "WHERE ID_PARAMETRO = 6"));
            consulta.Open();
            if (!consulta.Eof())
                terminal = consulta.FieldByName(QStringLiteral("CAMPO_VAR")).toString();
            consulta.Close();
        }
        FEdtNomeServidorAtualizacoes->setText(terminal.isEmpty() ? kSemTerminal : terminal);
        FEhTerminalAtualizacoes = !terminal.isEmpty() && terminal == FIdentidade;
    }
    if (FEhTerminalAtualizacoes) {
        // Another terminal takes the role over by ticking its own box; this one cannot give it up.
        FChkBxFazerAtualizacoes->setChecked(true);
        FChkBxFazerAtualizacoes->setEnabled(false);
        emit TimerUpdateLigado(true);
    }
    FPgCntrlConfig->setTabVisible(FPgCntrlConfig->indexOf(FcxTabSheetIndexar),
                                  FChkBxFazerAtualizacoes->isChecked());
}

bool TPaginaConfiguracoes::CarregaConfiguracoesBackup() {
    motorBackup().CarregaConfigBackup(RetornaMacAddress(), RetornaNomeComputador());
    const TConfigBackup& config = motorBackup().Configuracao;
    FHabilitarConfigBackup->setChecked(config.Habilitado);
    if (config.TIPO_SERVIDOR == QLatin1String("L")) {
        FRdGrpTipoServidor->SetItemIndex(1);
        // A Linux server without a stored separator takes its own, "/".
        FBarraLinux->SetTexto(LeIniDiduvu(kGeral, QStringLiteral("BARRA_PASTA")), 1);
    } else {
        FRdGrpTipoServidor->SetItemIndex(0);
    }
    RdGrpTipoServidorClick();
    mostraHorarios();
    FCmbBxUnidadeServidor->setCurrentIndex(0);
    FEdtPastaLinux->clear();
    FEmailBackup->setText(config.EMAILBACKUP);
    mostraUnidadePastaLinux(config.UNID_PASTA_LINUX);
    if (!AguardaServidorFirebird())
        return false;
    DefineServidorBackup(motorBackup());
    return true;
}

void TPaginaConfiguracoes::mostraHorarios() {
    const TConfigBackup& config = motorBackup().Configuracao;
    for (int i = 0; i < 3; ++i) {
        const TConfigBackup::Horario& slot = config.Slot(i + 1);
        const bool definido = slot.HORARIO != QLatin1String("00:00");
        FHorarios[i]->SetText(definido ? slot.HORARIO : QString());
        FAtivos[i]->setChecked(definido && slot.ATIVO);
        FPastas[i]->SetText(definido ? slot.PASTA_BACKUP : QString());
    }
}

void TPaginaConfiguracoes::mostraUnidadePastaLinux(const QString& p_Valor) {
    if (p_Valor.isEmpty())
        return;
    if (!p_Valor.contains(u':')) {
        FEdtPastaLinux->setText(p_Valor);
        return;
    }
    const int unidade = FCmbBxUnidadeServidor->findText(p_Valor, Qt::MatchFixedString);
    if (unidade >= 0)
        FCmbBxUnidadeServidor->setCurrentIndex(unidade);
}

bool TPaginaConfiguracoes::AguardaServidorFirebird() {
    const QString processo = TConfiguracaoImplantacao::Atual().NomeProcessoFirebird;
    if (ProcessoAtivo(processo))
        return true;
    // The start-up's own wait, so both give up at the same check.
    TEsperaServidor espera([&processo] { return ProcessoAtivo(processo); });
    Tarefa::TFim fim;
    bool encontrado = false;
    connect(&espera, &TEsperaServidor::Encontrado, &espera, [&] {
        encontrado = true;
        fim.Terminado = true;
    });
    connect(&espera, &TEsperaServidor::Desistiu, &espera, [&fim] { fim.Terminado = true; });
    connect(&espera, &TEsperaServidor::Falhou, &espera, [&espera](int p_Falhas) {
        if (p_Falhas != kVerificacaoAviso)
            return;
        // Once, and from the wait's events: the checks go on behind the notice.
        QTimer::singleShot(0, &espera, [] {
            MostraMensagem(0,
                           QStringLiteral("O MIRAX DIDUVU não pode ser executado\rporque o "
                                          "FIREBIRD SERVER não está ativo."),
                           64);
        });
    });
    espera.Inicia(PausaEsperaServidorMs);
    Tarefa::EsperaFim(fim);
    if (!encontrado)
        MensagemSistema(MensagemSemServidorFirebird(), IconeSistema::Informacao);
    return encontrado;
}

void TPaginaConfiguracoes::IniciaBackupIncremental() {
    FBackupIncremental->setChecked(false);
    FBackupIncremental->setEnabled(true);
    // Row 12 is what every terminal sees: a stale local copy cannot make a second terminal
    // back up.
    if (!RegrasIncremental::TerminalDesignado(SuiteIncremental::TerminalIncremental(), FIdentidade))
        return;
    FEdtNomeTerminalBkpIncremental->setText(FIdentidade);
    FBackupIncremental->setChecked(true);
    FNBackUpIncremental = std::make_unique<TNBackUpIncremental>(
        true, motorBackup().Configuracao.TIPO_SERVIDOR, motorBackup().Configuracao.EMAILBACKUP);
    // A run that finds another terminal named in row 12 stops the engine: the box follows, so
    // that a later save does not take the role back.
    TNBackUpIncremental::AoMudarEstado = [this] {
        if (TNBackUpIncremental::IncrementalHabilitado || !FBackupIncremental->isChecked())
            return;
        FBackupIncremental->setChecked(false);
        FEdtNomeTerminalBkpIncremental->clear();
    };
    FDirEdtPastaDestinoBkpIncremental->SetText(TNBackUpIncremental::DESTINO_BACKUP);
    // An incomplete configuration shows unchecked.
    FBackupIncremental->setChecked(TNBackUpIncremental::IncrementalHabilitado);
    if (!TNBackUpIncremental::IncrementalHabilitado)
        FEdtNomeTerminalBkpIncremental->clear();
    FTempoBkpIncremental->SetTexto(QString::number(TNBackUpIncremental::INTERVALO), 0);
}

void TPaginaConfiguracoes::IniciaIndexar() {
    FIndexar = TIndexar(PastaAplicacao());
    CarregaTelaIndexar();
}

void TPaginaConfiguracoes::CarregaTelaIndexar() {
    FIndexar.CarregaConfigIndexar();
    const TConfigIndexar& config = FIndexar.Config;
    FHoraIndexar->SetText(config.Hora);
    FDesligarIndexar->setChecked(config.Desligar);
    const TTelaIndexar tela = TIndexar::TelaDaConfig(config, FrdgrpFrequenciaIndexar->ItemIndex());
    FrdgrpFrequenciaIndexar->SetItemIndex(tela.Frequencia);
    rdgrpFrequenciaIndexarClick();
    FDiaIndexar->setCurrentIndex(TIndexar::IndiceDia(tela.Frequencia, tela.CodigoDia));
}

// ---- Handlers -------------------------------------------------------------------------------

void TPaginaConfiguracoes::ChckbxIniciarComWindowsClick() {
    const bool marcado = FChckbxIniciarComWindows->isChecked();
    const bool feito = marcado ? InicioAutomatico::Grava(QCoreApplication::applicationFilePath())
                               : InicioAutomatico::Remove();
    if (!feito) {
        // The box tells what the desktop will do at the next login.
        FChckbxIniciarComWindows->setChecked(!marcado);
        MostraMensagem(0,
                       QStringLiteral("Suas credenciais do Windows não permitem configurar esta "
                                      "opção.\r\nVerifique se seu usuário do Windows é um "
                                      "Administrador\r\nou ainda, verifique o nível do Controle "
                                      "de Contas do Usuário."),
                       16);
        return;
    }
    try {
        GravaBooleanoIniDiduvu(kGeral, QStringLiteral("INICIAR_COM_WINDOWS"), marcado);
    } catch (const std::exception&) {
        // Only a refused entry is reported; the entry itself is in place.
    }
}

void TPaginaConfiguracoes::RdGrpTipoServidorClick() {
    if (FRdGrpTipoServidor->ItemIndex() == 1) {
        FBarraLinux->setEnabled(true);
        motorBackup().BarraPasta = FBarraLinux->GetSigla();
        return;
    }
    FBarraLinux->setCurrentIndex(0);
    FBarraLinux->setEnabled(false);
    motorBackup().BarraPasta = QStringLiteral("\\");
}

void TPaginaConfiguracoes::PgCntrlConfigPageChanging(int p_NovaAba) {
    FBtBtnGravarConfiguracoes->setVisible(FPgCntrlConfig->widget(p_NovaAba) !=
                                          FTbShtTrilhaAuditoria);
}

void TPaginaConfiguracoes::SpdBtnConfigTempoBkpIncrementalClick() {
    FTempoBkpIncremental->setVisible(!FTempoBkpIncremental->isVisible());
}

void TPaginaConfiguracoes::rdgrpFrequenciaIndexarClick() {
    const int frequencia = FrdgrpFrequenciaIndexar->ItemIndex();
    const bool agenda = frequencia == TIndexar::Semanal || frequencia == TIndexar::Mensal;
    FDiaIndexar->SetValues(TIndexar::ItensDia(frequencia));
    if (agenda) {
        FDiaIndexar->setCurrentIndex(0);
    } else {
        FHoraIndexar->SetText(QString());
        FDesligarIndexar->setChecked(false);
        FDiaIndexar->setCurrentIndex(-1);
    }
    for (QWidget* controle :
         std::initializer_list<QWidget*>{FDiaIndexar, FHoraIndexar, FDesligarIndexar})
        controle->setEnabled(agenda);
}

void TPaginaConfiguracoes::BtnIndexarAgoraClick() {
    const QList<QPointer<QWidget>> botoes =
        FControlesJanela + QList<QPointer<QWidget>>{FBtnIndexarAgora, FBtBtnGravarConfiguracoes};
    habilita(botoes, false);
    DescartaMensagensMouse();
    const auto libera = qScopeGuard([&] {
        DescartaMensagensMouse();
        habilita(botoes, true);
    });
    TIndexar::IndexarAgora(conexao(), [](bool p_Espera) {
        if (p_Espera)
            QApplication::setOverrideCursor(Qt::WaitCursor);
        else
            QApplication::restoreOverrideCursor();
    });
}

// ---- Saving ---------------------------------------------------------------------------------

bool TPaginaConfiguracoes::validaIndexar() {
    if (FrdgrpFrequenciaIndexar->ItemIndex() < 0) {
        FrdgrpFrequenciaIndexar->SetItemIndex(TIndexar::Nenhuma);
        rdgrpFrequenciaIndexarClick();
    }
    // The hidden tab of another terminal keeps what it loaded and is nothing to check.
    if (!abaIndexarVisivel() ||
        !TIndexar::FaltaHora(FrdgrpFrequenciaIndexar->ItemIndex(), FHoraIndexar->Text()))
        return true;
    MostraMensagem(0, QStringLiteral("Não foi informada a hora de indexação"), 48);
    FPgCntrlConfig->setCurrentWidget(FcxTabSheetIndexar);
    return false;
}

bool TPaginaConfiguracoes::validaIncremental() {
    if (!FBackupIncremental->isChecked())
        return true;
    if (FDirEdtPastaDestinoBkpIncremental->Text().isEmpty()) {
        MostraMensagem(0, QStringLiteral("Não foi informada a pasta de Backup Incremental."), 48);
        return false;
    }
    if (!QFileInfo::exists(TNBackUpIncremental::ArquivoFbsvcmgr())) {
        MostraMensagem(0, MensagemFbsvcmgrAusente(QDir::toNativeSeparators(PastaAplicacao())), 48);
        FBackupIncremental->setChecked(false);
        return false;
    }
    return true;
}

bool TPaginaConfiguracoes::validaBackupCompleto() {
    if (!FHabilitarConfigBackup->isChecked())
        return true;
    const std::optional<TRecusaHorarios> recusa =
        ValidaHorariosBackup(FHorarios[0]->Text(), FHorarios[1]->Text(), FHorarios[2]->Text());
    if (!recusa)
        return true;
    MostraMensagem(0, recusa->Mensagem, 48);
    FHorarios[recusa->Campo - 1]->setFocus();
    return false;
}

void TPaginaConfiguracoes::BtBtnGravarConfiguracoesClick() {
    if (!validaIndexar() || !validaIncremental() || !validaBackupCompleto())
        return;
    const auto volta = qScopeGuard([this] {
        emit TimerUpdateLigado(FEhTerminalAtualizacoes);
        emit RetornaInicial();
    });
    try {
        grava();
    } catch (const std::exception& e) {
        MensagemErroPadrao(QString::fromUtf8(e.what()));
    }
}

void TPaginaConfiguracoes::grava() {
    const bool tornaAtualizador =
        FChkBxFazerAtualizacoes->isChecked() && FChkBxFazerAtualizacoes->isEnabled();
    const bool incremental = FBackupIncremental->isChecked();
    const bool incrementalAntes = TNBackUpIncremental::IncrementalHabilitado;

    // Both roles change together or not at all, before anything local is written.
    GravaTerminais(conexao(), AlteracoesTerminais(tornaAtualizador, incremental, incrementalAntes,
                                                  FIdentidade));
    if (tornaAtualizador)
        FEhTerminalAtualizacoes = true;

    const bool passivo = FChkBxFTPModoPassivo->isChecked();
    emit ModoFTPPassivo(passivo);
    GravaBooleanoIniDiduvu(kGeral, QStringLiteral("MODO_FTP_PASSIVO"), passivo);
    GravaIniDiduvu(kGeral, QStringLiteral("BARRA_PASTA"), FBarraLinux->GetSigla());
    if (tornaAtualizador)
        GravaBooleanoIniDiduvu(kGeral, QStringLiteral("SERVIDOR_ATUALIZACOES"), true);
    GravaBooleanoIniDiduvu(kGeral, QStringLiteral("INCREMENTAL"), incremental);
    GravaIniDiduvu(QStringLiteral("BACKUP_INCREMENTAL"), QStringLiteral("INCREMENTAL_COMPUTADOR"),
                   incremental ? FIdentidade : QString());

    copiaBackupParaMotor();

    FIndexar.Config =
        TIndexar::ConfigDaTela(FrdgrpFrequenciaIndexar->ItemIndex(), FDiaIndexar->GetSigla(),
                               FHoraIndexar->Text(), FDesligarIndexar->isChecked());
    FIndexar.GravaConfigIndexar();

    const QString reinicio = incremental != incrementalAntes
                                 ? QStringLiteral("É necessário reiniciar o MIRAX DIDUVU.")
                                 : QString();
    TNBackUpIncremental::IncrementalHabilitado = incremental;
    TNBackUpIncremental::DESTINO_BACKUP = FDirEdtPastaDestinoBkpIncremental->Text();
    TNBackUpIncremental::UNID_PASTA = motorBackup().Configuracao.UNID_PASTA_LINUX;
    TNBackUpIncremental::INTERVALO =
        RegrasIncremental::IntervaloDoTexto(FTempoBkpIncremental->GetSigla());
    TNBackUpIncremental::GravaConfigNBackupIncremental();

    MostraMensagem(15, QStringLiteral("Dados gravados com sucesso.\r\n") + reinicio, 64, QString(),
                   QString(), kTempoMensagemGravada);
    FTempoBkpIncremental->hide();
    FHabilitarConfigBackup->setChecked(motorBackup().Configuracao.Habilitado);
    mostraHorarios();
    // Row 12 was written above. Switched off, the timer stops now rather than at its next
    // tick, where the engine would find itself no longer designated.
    TNBackUpIncremental::SetTimer(incremental);
    if (incremental) {
        FEdtNomeTerminalBkpIncremental->setText(FIdentidade);
    } else {
        FEdtNomeTerminalBkpIncremental->clear();
        FDirEdtPastaDestinoBkpIncremental->SetText(QString());
    }
}

void TPaginaConfiguracoes::copiaBackupParaMotor() {
    const TConfigBackup anterior = motorBackup().Configuracao;
    const QString barraAnterior = motorBackup().BarraPasta;
    TConfigBackup& config = motorBackup().Configuracao;
    config.Habilitado = FHabilitarConfigBackup->isChecked();
    for (int i = 0; i < 3; ++i) {
        TConfigBackup::Horario& slot = config.Slot(i + 1);
        slot.HORARIO = horario(FHorarios[i]);
        slot.ATIVO = FAtivos[i]->isChecked();
        slot.PASTA_BACKUP = FPastas[i]->Text();
    }
    config.TIPO_SERVIDOR =
        FRdGrpTipoServidor->ItemIndex() == 1 ? QStringLiteral("L") : QStringLiteral("W");
    motorBackup().BarraPasta = FBarraLinux->GetSigla();
    config.EMAILBACKUP = FEmailBackup->text().trimmed();
    config.UNID_PASTA_LINUX =
        UnidadePastaLinux(FEdtPastaLinux->text(), FCmbBxUnidadeServidor->currentText());
    if (motorBackup().GravaConfigBackup(RetornaMacAddress(), RetornaNomeComputador()))
        return;
    // The scheduler goes on with what is stored.
    motorBackup().Configuracao = anterior;
    motorBackup().BarraPasta = barraAnterior;
    throw std::runtime_error(
        "As configurações de Backup deste computador não foram gravadas no banco de dados "
        "(UC_BACKUP).\r\nO motivo está no log do MIRAX DIDUVU.");
}
