// Developer tool for scripts/screenshots: shows one scene of the program's own windows over a
// plain desktop, then prints "AREA x y largura altura" (the part worth cropping) and waits to be
// ended.
#include "base/app/untConfiguracaoImplantacao.h"
#include "base/app/untLib_Funcoes.h"
#include "base/app/untLib_Mensagem.h"
#include "engines/app/untNucleoDiduvu.h"
#include "engines/backup/untBackUp.h"
#include "engines/backup/untExclusaoBackups.h"
#include "engines/maintenance/untTrilhaAuditoriaBD.h"
#include "shell/app/ufrmAlerta.h"
#include "shell/app/ufrmConfiguracoes.h"
#include "shell/app/ufrmMensagem.h"
#include "shell/app/ufrmPrincipal.h"
#include "shell/app/ufrmProcessando.h"
#include "shell/app/untAbaBackup.h"
#include "shell/app/untAbaIndexar.h"
#include "shell/app/untGrupoIncremental.h"
#include "shell/backup/ufrmPaginasBackup.h"
#include "shell/backup/untSelecaoPastaBackup.h"
#include "shell/controls/untRadioGroup.h"
#include "shell/controls/untTI_CheckBox.h"
#include "shell/controls/untTI_ComboSelecao.h"
#include "shell/controls/untTI_HoraEdit.h"
#include "shell/controls/untTI_TextEdit.h"
#include "shell/maintenance/ufrmComputadoresConectados.h"
#include "shell/maintenance/ufrmTrilhaAuditoria.h"
#include "shell/maintenance/untConsultaGrade.h"
#include "shell/update/ufrmPaginaAtualizacoes.h"

#include <QApplication>
#include <QLineEdit>
#include <QLinearGradient>
#include <QListWidget>
#include <QPainter>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QRadioButton>
#include <QScreen>
#include <QStackedWidget>
#include <QTabWidget>
#include <QTableView>
#include <QTimer>
#include <QVBoxLayout>
#include <cstdio>
#include <functional>
#include <map>

namespace {
// The first argument names an entry of cenas(), and main runs that entry's function 200 ms after
// start. The function builds the program's real windows, fills them with fixed sample values and
// returns the ones whose frames make up the printed area. Single pages go through pagina(), which
// puts them in a frame at a fixed place, while scenes of the whole program start from principal()
// and the message scenes from dialogo(). Values are written straight into the widgets and models,
// and callbacks the pages ask for are stubs. The gradient desktop is shown before the scene is
// built, and the area is measured once the windows have settled.
class AreaDeTrabalho : public QWidget {
public:
    AreaDeTrabalho() {
        setWindowFlags(Qt::FramelessWindowHint);
        setGeometry(QGuiApplication::primaryScreen()->geometry());
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        QLinearGradient fundo(0, 0, 0, height());
        fundo.setColorAt(0, QColor(0x5F, 0x77, 0x8A));
        fundo.setColorAt(1, QColor(0x2E, 0x3E, 0x4C));
        p.fillRect(rect(), fundo);
    }
};

QString linhas(int quantidade) {
    QStringList l;
    for (int i = 1; i <= quantidade; ++i)
        l << QStringLiteral("%1/12/2024 03:%2:00  Backup do banco MIRAX copiado para a pasta de "
                            "destino.")
                 .arg((i - 1) % 28 + 1, 2, 10, QLatin1Char('0'))
                 .arg(i % 60, 2, 10, QLatin1Char('0'));
    return l.join(QStringLiteral("\r\n"));
}

// Uses show(), which returns at once. A modal call would hold the scene function here, main's list
// would still be empty when the area is measured, and the printed area would be 0 0 0 0.
QWidget* dialogo(const MensagemExibida& m) {
    auto* d = new TFrmMensagem;
    d->Prepara(m);
    d->show();
    return d;
}

// Fields not set here keep the defaults of MensagemExibida; a scene that needs another one, such
// as confirmacao, sets it on the returned value before passing it to dialogo().
MensagemExibida mensagem(int numero, int tipo, const QString& texto) {
    MensagemExibida m;
    m.numero = numero;
    m.tipoMensagem = tipo;
    m.texto = texto;
    return m;
}

// The main window as a terminal of the suite shows it once its start-up is over.
TFrmPrincipal* principal() {
    // The deployment settings and the application folder are process-wide, so they are set before
    // the window is constructed and anything its constructor reads from them already has these
    // values.
    TConfiguracaoImplantacao implantacao;
    implantacao.TelefoneSuporte = QStringLiteral("(11) 4002-8922");
    TConfiguracaoImplantacao::Define(implantacao);
    DefinePastaAplicacao(QStringLiteral("/srv/MIRAX/NORVEL/"));
    auto* janela = new TFrmPrincipal;
    // Set before show(), so that whatever the window does on being shown finds the start-up
    // already over.
    janela->gv_SistemaJaIniciado = true;
    janela->findChild<QLabel*>(QStringLiteral("PainelBancoDados"))
        ->setText(QStringLiteral("Banco de Dados: servidor:/srv/MIRAX/NORVEL/DADOS/MIRAX.FDB"));
    janela->show();
    return janela;
}

// A page of the main window in a frame of the window's page area.
QWidget* pagina(QWidget* p_Conteudo) {
    // The frame has no parent, so it is a window of its own, and without a title bar its frame
    // geometry equals its 553 x 440 contents. Placed as asked below, a page is therefore reported
    // as "AREA 200 150 553 440".
    auto* quadro = new QWidget;
    quadro->setWindowFlags(Qt::FramelessWindowHint);
    quadro->setFixedSize(553, 440);
    // A page outside the main window does not inherit that window's font, so the frame supplies
    // one. Children without a font of their own take it, and DejaVu Sans stands in where Verdana
    // is not installed.
    QFont fonte;
    fonte.setFamilies({QStringLiteral("Verdana"), QStringLiteral("DejaVu Sans")});
    fonte.setPointSize(9);
    quadro->setFont(fonte);
    auto* layout = new QVBoxLayout(quadro);
    layout->setContentsMargins(0, 0, 0, 0);
    // From here the frame owns the page, which stops being a window and appears together with the
    // frame. Callers must use the returned frame for measuring, not the page they passed in.
    p_Conteudo->setParent(quadro);
    layout->addWidget(p_Conteudo);
    quadro->move(200, 150);
    quadro->show();
    return quadro;
}

QWidget* paginaBackup() {
    // The page shows the slots of the engine the program registers; this one lives as long as
    // the program.
    static TExclusaoBackups exclusao;
    // Declared after exclusao, which it is built on, so that at exit it is destroyed first. It
    // also has to exist before the calls to Motor() below, which work on the registered engine.
    static const TMotorBackupRegistrado motor(exclusao);
    TRegistroMotorBackup::Motor().Configuracao.Slot(1).HORARIO = QStringLiteral("08:00");
    TRegistroMotorBackup::Motor().Configuracao.Slot(1).PASTA_BACKUP =
        QStringLiteral("/mnt/backup/MIRAX");
    TRegistroMotorBackup::Motor().Configuracao.Slot(2).HORARIO = QStringLiteral("12:30");
    TRegistroMotorBackup::Motor().Configuracao.Slot(2).PASTA_BACKUP =
        QStringLiteral("/media/suporte/PENDRIVE/BACKUP_MIRAX");
    TRegistroMotorBackup::Motor().Configuracao.Slot(3).HORARIO = QStringLiteral("00:00");
    TRegistroMotorBackup::Motor().Configuracao.Slot(3).PASTA_BACKUP.clear();
    // Fixed answers take the place of the program's state: true from the first callback, false
    // from the second and nothing in the third. The slots are filled before Prepara(), which gets
    // the page ready from them; the folder and the report are written after it, so that it cannot
    // replace them.
    auto* p = new TPaginaBackup({[] { return true; }, [] { return false; }, {}}, exclusao);
    p->Prepara();
    p->findChild<TDirEdit*>(QStringLiteral("DirBackupAvulso"))
        ->SetText(QStringLiteral("/home/suporte/Backups avulsos"));
    auto* memo = p->findChild<QPlainTextEdit*>(QStringLiteral("MmRelatorioBackup"));
    // Each list element becomes one paragraph of the report. Two literals with no comma between
    // them are a single line, as with "committing, " and "and finishing."; a comma there would
    // split it. The text goes through fromUtf8 because some lines have accents.
    for (const char* linha :
         {"gbak:readied database /dados/MIRAX/MIRAX.FDB for backup",
          "gbak:creating file /dados/MIRAX/MIRAX_SEG.FBK",
          "gbak:starting transaction",
          "gbak:database /dados/MIRAX/MIRAX.FDB has a page size of 16384 bytes.",
          "gbak:writing domains",
          "gbak:writing tables",
          "gbak:writing table UC_BACKUP",
          "gbak:   18 records written",
          "gbak:writing indexes",
          "gbak:closing file, committing, "
          "and finishing. 1126400 bytes written",
          "Arquivo a ser criado: /srv/MIRAX/MIRAX_SEG.FBK",
          "Copiando: ",
          "De: /srv/MIRAX/MIRAX_SEG.FBK",
          "Para: /mnt/backup/MIRAX/MIRAX_SEG.FBK",
          "Aguarde...",
          "Restaurando o backup em um banco temporário para verificá-lo...",
          "Cópia conferida: 1,1 MiB, SHA-256 "
          "5f2b9c0e7a41d3c86e0b4f9a2d17c35e8b6a0f4d2c91e7b3a58d06f1c42e9b7a",
          "Backup verificado: 11 tabelas, 3.009 registros (MIRAX_SEG.FBK)",
          " ",
          "Backup finalizado com sucesso!"})
        memo->appendPlainText(QString::fromUtf8(linha));
    return pagina(p);
}

// Makes one grid row, keyed by column name, so the order of the entries does not matter. Only the
// first slot varies with the arguments; the second and third are the same in every row and marked
// "N". The hour must be 0 to 23, or QTime is invalid and the cell has no time.
QVariantMap linhaBackup(const QString& computador, const QString& mac, int hora,
                        const QString& pasta, const QDateTime& ultimo) {
    return {{QStringLiteral("COMPUTADOR"), computador},
            {QStringLiteral("MACADRESS"), mac},
            {QStringLiteral("HORARIO_1"), QTime(hora, 0)},
            {QStringLiteral("ATIVO_1"), QStringLiteral("S")},
            {QStringLiteral("PASTA_BACKUP_1"), pasta},
            {QStringLiteral("ULTIMO_BACKUP_1"), ultimo},
            {QStringLiteral("HORARIO_2"), QTime(12, 30)},
            {QStringLiteral("ATIVO_2"), QStringLiteral("N")},
            {QStringLiteral("PASTA_BACKUP_2"), QString()},
            {QStringLiteral("HORARIO_3"), QTime(0, 0)},
            {QStringLiteral("ATIVO_3"), QStringLiteral("N")},
            {QStringLiteral("PASTA_BACKUP_3"), QString()},
            {QStringLiteral("UNID_PASTA_LINUX"), QStringLiteral("/dados")}};
}

// The newest run of the terminal as the history gives it.
QVariantMap comUltimaExecucao(QVariantMap linha, bool sucesso, bool verificado,
                              const QString& texto) {
    // linha was passed by value, so the caller's row is untouched and the extended copy is
    // returned. A row that never passes through here has none of these four columns, which is how
    // RECEPCAO is shown without a last run.
    linha.insert(QStringLiteral("ULTIMO_RESULTADO"),
                 sucesso ? QStringLiteral("Sucesso") : QStringLiteral("Falha"));
    linha.insert(QStringLiteral("ULTIMO_VERIFICADO"),
                 verificado ? QStringLiteral("S") : QStringLiteral("N"));
    // The same column carries the verification summary of a good run and the error text of a
    // failed one.
    linha.insert(QStringLiteral("ULTIMA_VERIFICACAO"), texto);
    // A failure comes the day after the terminal's last good backup.
    const QDateTime bom = linha.value(QStringLiteral("ULTIMO_BACKUP_1")).toDateTime();
    // SERVIDOR succeeded, so its run is its last good backup, 16/12/2024 08:00:41. CAIXA01 failed,
    // so its last good backup of 16/12/2024 12:01:07 gives a run on 17/12/2024 12:01:07.
    // ULTIMO_BACKUP_1 has to be in the row already, or the date would be invalid.
    linha.insert(QStringLiteral("ULTIMA_EXECUCAO"), sucesso ? bom : bom.addDays(1));
    return linha;
}

// The three rows cover three outcomes: a verified success, a failure with its reason and a
// terminal with no recorded result. They are handed to the page directly, so no database is
// needed.
QWidget* paginaBackupsCompletos() {
    auto* p = new TPaginaGerenciarBackups;
    // A fixed date instead of the current one keeps the picture the same on every run.
    const QDate d(2024, 12, 16);
    p->MostraLinhas({
        comUltimaExecucao(
            linhaBackup(QStringLiteral("SERVIDOR"), QStringLiteral("00-1A-2B-3C-4D-5E"), 8,
                        QStringLiteral("/mnt/backup/MIRAX"), QDateTime(d, QTime(8, 0, 41))),
            true, true,
            QStringLiteral("Backup verificado: 11 tabelas, 3.009 registros (MIRAX_SEG.FBK)")),
        comUltimaExecucao(
            linhaBackup(QStringLiteral("CAIXA01"), QStringLiteral("00-1A-2B-3C-4D-61"), 12,
                        QStringLiteral("/media/usb/BACKUP"), QDateTime(d, QTime(12, 1, 7))),
            false, false,
            QStringLiteral("Espaço insuficiente em /media/usb/BACKUP para o backup: livres "
                           "212,4 MiB, necessários 1,16 GiB.")),
        linhaBackup(QStringLiteral("RECEPCAO"), QStringLiteral("00-1A-2B-3C-4D-77"), 18,
                    QStringLiteral("/home/suporte/backup"),
                    QDateTime(d.addDays(-1), QTime(18, 0, 3))),
    });
    return pagina(p);
}

// Searches all descendants for an object that has this name and is a T or derived from it, and
// gives null when there is none. The callers use the result without testing it, so a control
// renamed in the program must be renamed here too. A base class is enough for T, as when a tab
// page is fetched as a plain QWidget.
template <typename T> T* filho(const QWidget* p_Pai, const char* p_Nome) {
    return p_Pai->findChild<T*>(QString::fromLatin1(p_Nome));
}

// The main window on one tab of its settings page, as the update terminal of a Linux server
// shows it with two daily backups and the incremental backup on.
TFrmPrincipal* configuracoes(const char* p_Aba) {
    TFrmPrincipal* janela = principal();
    // The page is looked up only after this call, the same handler that the button of the main
    // window uses to open it.
    janela->BtBtnConfiguracoesClick();
    auto* p = janela->findChild<TPaginaConfiguracoes*>();
    const QString terminal = QStringLiteral("00-1A-2B-3C-4D-5E : SERVIDOR");
    filho<QLineEdit>(p, "EdtNomeServidorAtualizacoes")->setText(terminal);
    auto* atualizador = filho<TTI_CheckBox>(p, "ChkBxFazerAtualizacoes");
    atualizador->setChecked(true);
    atualizador->setEnabled(false);

    filho<TTI_CheckBox>(p, "TI_CheckBox_HabilitarConfigBackup")->setChecked(true);
    // The handler is called by hand after the index is set, so the tab adapts to the chosen server
    // type without depending on a real click. The Linux fields are filled afterwards, so that
    // nothing the handler changes can undo them.
    filho<TRadioGroup>(p, "RdGrpTipoServidor")->SetItemIndex(1);
    filho<TAbaBackup>(p, "TbShtConfigBackup")->RdGrpTipoServidorClick();
    filho<TTI_ComboSelecao>(p, "TI_ComboSelecao_BarraLinux")->SetTexto(QStringLiteral("/"), 0);
    filho<QLineEdit>(p, "EdtPastaLinux")->setText(QStringLiteral("/srv"));
    const std::array<std::pair<const char*, const char*>, 2> horarios{
        {{"08:00", "/mnt/backup/MIRAX"}, {"12:30", "/media/usb/BACKUP_MIRAX"}}};
    // The time fields are numbered but the check boxes and folders use words, so the loop needs
    // both forms. With i = 1 it fills TI_HoraEdit_Backup2, ChkBxHoraDois and
    // DirEdtPastaDestinoHoraDois with 12:30 and its folder. It stops after two slots, so the third
    // keeps what the page gave it.
    const std::array<const char*, 3> nomes{"Um", "Dois", "Tres"};
    for (int i = 0; i < 2; ++i) {
        const QByteArray n = QByteArray::number(i + 1);
        // The joined name is a temporary that lives until the end of the whole statement, so the
        // pointer from constData() is still valid while filho() searches. Keeping that pointer in
        // a variable for later use would leave it dangling.
        filho<TTI_HoraEdit>(p, ("TI_HoraEdit_Backup" + n).constData())
            ->SetText(QString::fromLatin1(horarios[i].first));
        filho<TTI_CheckBox>(p, (QByteArray("ChkBxHora") + nomes[i]).constData())->setChecked(true);
        filho<TDirEdit>(p, (QByteArray("DirEdtPastaDestinoHora") + nomes[i]).constData())
            ->SetText(QString::fromLatin1(horarios[i].second));
    }
    filho<TTI_CheckBox>(p, "TI_CheckBox_BackupIncremental")->setChecked(true);
    filho<QLineEdit>(p, "EdtNomeTerminalBkpIncremental")->setText(terminal);
    filho<TDirEdit>(p, "DirEdtPastaDestinoBkpIncremental")
        ->SetText(QStringLiteral("/mnt/backup/incremental"));
    auto* intervalo = filho<TTI_ComboSelecao>(p, "TI_ComboSelecao_TempoBkpIncremental");
    // The combo is set by the stored value, not by the text shown for it. It comes before the
    // handler on the next line, so that the handler finds the interval already chosen.
    intervalo->SetTexto(QStringLiteral("3600000"), 0);
    filho<TAbaBackup>(p, "TbShtConfigBackup")->Incremental().SpdBtnConfigTempoBkpIncrementalClick();
    filho<TTI_TextEdit>(p, "TI_TextEdit_EmailBackup")
        ->setText(QStringLiteral("backup@empresa.com.br"));

    // Same order as for the server type: choose the option, let the tab react, and only then fill
    // in the day and the time.
    filho<TRadioGroup>(p, "rdgrpFrequenciaIndexar")->SetItemIndex(0);
    filho<TAbaIndexar>(p, "cxTabSheetIndexar")->rdgrpFrequenciaIndexarClick();
    filho<TTI_ComboSelecao>(p, "TI_ComboSelecao_DiaIndexar")->SetTexto(QStringLiteral("QUA"), 0);
    filho<TTI_HoraEdit>(p, "TI_HoraEdit_HoraIndexar")->SetText(QStringLiteral("22:00"));

    auto* abas = filho<QTabWidget>(p, "PgCntrlConfig");
    QWidget* indexar = filho<QWidget>(p, "cxTabSheetIndexar");
    // The indexing tab is made visible whichever tab was asked for, so the tab bar looks the same
    // in each settings picture. This comes before the current tab is chosen, since that may be
    // this very one.
    abas->setTabVisible(abas->indexOf(indexar), true);
    // p_Aba is the object name of the tab page, not its caption, and must name a page of this tab
    // widget. Filling everything first and choosing the tab last lets the four settings scenes
    // share one set of values.
    abas->setCurrentWidget(filho<QWidget>(p, p_Aba));
    return janela;
}

// The Updates page at one of its sub-pages, as each step of an update leaves it.
QWidget* paginaAtualizacoes(const QString& p_SubPagina) {
    auto* p = new TPaginaAtualizacoes;
    p->LblVersaoBanco->setText(QStringLiteral("Versão Banco de Dados: 1.4.27"));
    // The page has no parent yet, so window() is the page itself and not the frame that pagina()
    // makes later.
    p->window()->setWindowTitle(QStringLiteral("MIRAX Diduvu"));
    // The search comes before any update is found, so this scene leaves early, without the list
    // the others share. The gauge and the speed are written straight into their widgets, so no
    // transfer has to run.
    if (p_SubPagina == QLatin1String("procurar")) {
        p->PnlStatusConexaoAtualizacao->show();
        p->btnBtnProcurarNovasAtualizacoes->setEnabled(false);
        p->ImgConectandoServidor->MostraImagem(TMIRAXUpdate::kImagensConexao, 1);
        p->ImgVerificandoAtualizacoes->MostraImagem(TMIRAXUpdate::kImagensConexao, 0);
        p->GgAtualizacao->setValue(62);
        p->STxtKBPS->setText(QStringLiteral("184,37 KB/s"));
        return pagina(p);
    }
    // Each remaining scene starts from the found updates and then goes as far as its name says:
    // "lista" stops here, "info_backup" moves on to the started stage and the two log scenes to
    // the log. A name that matches none of them also gives the list.
    p->MostraEtapa(TEtapaAtualizacao::Encontrou);
    p->MostraAtualizacoes(
        {QStringLiteral("Existem atualizações de Banco de Dados - NORVEL:"),
         QStringLiteral("Atualizar da versão: 1.4.27 para: 1.5.1"), QStringLiteral(" "),
         QStringLiteral("MÓDULO DIDUVU - Atualizar para versão: 1.0.0.2"), QStringLiteral(" "),
         QStringLiteral("MÓDULO FINANCEIRO - Atualizar para versão: 2.0.0.1"), QStringLiteral(" "),
         QStringLiteral("MÓDULO ESCRITURA - Atualizar para versão: 2.1.0.8")});
    p->MostraSubPagina(p->TbShtAtualizacoes_Atualizacoes);
    if (p_SubPagina == QLatin1String("info_backup")) {
        p->MostraEtapa(TEtapaAtualizacao::Iniciada);
        // Disabled after the stage is shown, so that the stage change cannot enable it again.
        p->BtnIniciarAtualizacao->setEnabled(false);
        p->MostraSubPagina(p->TbShtAtualizacoes_InfoBackup);
    } else if (p_SubPagina.startsWith(QLatin1String("log"))) {
        // Both log names reach this branch through their common prefix, and only the exact name
        // counts as finished. "log" gives seven finished entries and an eighth still running;
        // "log_concluido" gives nine, all finished.
        const bool concluido = p_SubPagina == QLatin1String("log_concluido");
        TListaLogAtualizacao log;
        for (const char* linha : {"Backup do banco de dados: MIRAX_ANTES_ATUALIZACAO_1_4_27.FBK",
                                  "Baixando atualização 1.4.99", "Atualizando para a versão 1.4.99",
                                  "Baixando atualização 1.5.00", "Atualizando para a versão 1.5.00",
                                  "Baixando atualização 1.5.1", "Atualizando para a versão 1.5.1"})
            log.Adiciona(QString::fromUtf8(linha), TImagemLog::Concluido);
        log.Adiciona(QStringLiteral("Baixando financeiro.zip"),
                     concluido ? TImagemLog::Concluido : TImagemLog::Executando);
        if (concluido)
            log.Adiciona(QStringLiteral("Enviando versões do cliente"), TImagemLog::Concluido);
        p->MostraLog(log);
        p->MostraSubPagina(p->TbShtAtualizacoes_Log);
        p->MostraEtapa(concluido ? TEtapaAtualizacao::Concluida
                                 : TEtapaAtualizacao::ModulosEmAndamento);
        // Written after MostraEtapa(), so that whatever the stage does to the gauge or the status
        // text does not show in the picture.
        p->GgAtualizacao->setValue(concluido ? 100 : 45);
        p->STxtKBPS->setText(concluido ? QStringLiteral("Transferência concluída")
                                       : QStringLiteral("1.024,50 KB/s"));
    }
    return pagina(p);
}

// The audit tab as a support technician finds it: the trail off and "Ativada" chosen with the
// password typed, or the trail half made, or the triggers being made.
QWidget* paginaTrilha(const QString& p_Estado) {
    // The page receives the address of this flag and outlives this function, so the flag must be
    // static; a local one would leave the page with a dangling pointer.
    static bool ativa = false;
    auto* p = new TPaginaTrilhaAuditoria({&ativa, [] {}, {}, {}, {}});
    TSituacaoTrilha situacao;
    if (p_Estado == QLatin1String("desativada")) {
        situacao.tabelasPendentes = {QStringLiteral("CLIENTE"), QStringLiteral("ESCRITURA")};
        p->MostraEstado(false, situacao);
        // click() also emits the clicked signal, which setChecked() would not, so the page reacts
        // as it does to a technician's choice. The state is shown first, because the choice is
        // made on top of it.
        p->findChild<QRadioButton*>(QStringLiteral("RdBtnTrilhaAtivada"))->click();
        p->findChild<TTI_TextEdit*>(QStringLiteral("LblEdtSenhaTrilha"))
            ->setText(QStringLiteral("07ABCDEFGH70"));
        return pagina(p);
    }
    // Common ground of the other two scenes: 37 tables have their triggers and two are pending.
    // "incompleta" ends with this state, and "ativando" goes on from it.
    situacao.tabelasComTriggers = 37;
    situacao.tabelasPendentes = {QStringLiteral("TD_REGISTRO"), QStringLiteral("UC_PERMISSOES")};
    p->MostraEstado(true, situacao);
    if (p_Estado == QLatin1String("ativando")) {
        p->findChild<QRadioButton*>(QStringLiteral("RdBtnTrilhaAtivada"))->click();
        // Disables only radio buttons, push buttons and line edits, with the classes derived from
        // them, so the label and the bar keep their normal colours. It has to follow the click
        // above, since click() does nothing on a disabled button.
        for (QWidget* w : p->findChildren<QWidget*>())
            if (qobject_cast<QRadioButton*>(w) || qobject_cast<QPushButton*>(w) ||
                qobject_cast<QLineEdit*>(w))
                w->setEnabled(false);
        auto* rotulo = p->findChild<QLabel*>(QStringLiteral("LblAuditoria"));
        rotulo->setText(QStringLiteral("Criando Triggers"));
        rotulo->show();
        auto* barra = p->findChild<QProgressBar*>(QStringLiteral("PgrBrAuditoria"));
        // The range is set before the value, because QProgressBar ignores a value outside its
        // range. 29 of 46 shows as 63%.
        barra->setMaximum(46);
        barra->setValue(29);
        barra->show();
    }
    return pagina(p);
}

// Each row must hold its values in the order of the field names and in the same number. Both
// arguments are taken by value and moved on, so the temporaries of the callers are not copied
// again.
TResultadoConsulta resultado(QStringList p_Campos, std::vector<QVariantList> p_Linhas) {
    return {std::move(p_Campos), std::move(p_Linhas)};
}

// The two connection pages with the rows a site with three terminals in use shows.
QWidget* paginaConexoes(bool p_ConexoesBD) {
    // The stack and its two empty pages are made first because TPaginasConexoes is given the pages
    // when it is constructed. The first page added is the current one, so only the database scene
    // has to switch.
    auto* paginas = new QStackedWidget;
    auto* computadores = new QWidget(paginas);
    auto* conexoes = new QWidget(paginas);
    paginas->addWidget(computadores);
    paginas->addWidget(conexoes);
    static const TExclusaoBackups exclusao;
    auto* p = new TPaginasConexoes({[](bool) {}, [](QWidget*) {}, [] { return false; }, nullptr},
                                   exclusao, computadores, conexoes);
    // Every time in both scenes is an offset from this fixed moment, 18/12/2024 08:02:11:
    // addSecs(-3600) gives 07:02:11 and addSecs(920) gives 08:17:31.
    const QDateTime hoje(QDate(2024, 12, 18), QTime(8, 2, 11));
    if (p_ConexoesBD) {
        // The first two attachments have null values for address and process, so the picture also
        // shows how the grid draws rows without them.
        p->ConsultaLocal()->Mostra(
            resultado({QStringLiteral("MON$REMOTE_ADDRESS"), QStringLiteral("MON$TIMESTAMP"),
                       QStringLiteral("MON$REMOTE_PROCESS"), QStringLiteral("MON$ATTACHMENT_ID")},
                      {{QVariant(), hoje.addSecs(-3600), QVariant(), 1},
                       {QVariant(), hoje.addSecs(-3600), QVariant(), 2},
                       {QStringLiteral("192.168.0.12"), hoje,
                        QStringLiteral("C:\\MIRAX\\NORVEL\\MIRAX_ESCRITURA.EXE"), 41},
                       {QStringLiteral("192.168.0.15"), hoje.addSecs(920),
                        QStringLiteral("C:\\MIRAX\\NORVEL\\MIRAX_FIRMA.EXE"), 57},
                       {QStringLiteral("127.0.0.1"), hoje.addSecs(1500),
                        QStringLiteral("/srv/MIRAX/NORVEL/MIRAX_DIDUVU"), 63}}));
        paginas->setCurrentWidget(conexoes);
        // Rows count from 0, so index 3 is the fourth one, attachment 57. The row is selected only
        // after Mostra(), because before that the model does not have it.
        conexoes->findChild<QTableView*>(QStringLiteral("DBGrdConexoesBD"))
            ->setCurrentIndex(p->ConsultaLocal()->index(3, 0));
    } else {
        p->ConsultaLocal()->Mostra(
            resultado({QStringLiteral("COMPUTADOR")}, {{QStringLiteral("CAIXA01")},
                                                       {QStringLiteral("RECEPCAO")},
                                                       {QStringLiteral("SERVIDOR")}}));
        // The number is typed in, not counted, so it has to be changed together with the rows
        // above.
        computadores->findChild<QLabel*>(QStringLiteral("LblComputadores"))
            ->setText(QStringLiteral("Computadores conectados: 3"));
        computadores->findChild<QTableView*>(QStringLiteral("DBGrdComputadoresConectados"))
            ->setCurrentIndex(p->ConsultaLocal()->index(1, 0));
        // Filled after RECEPCAO is selected in the other grid, so that nothing the selection sets
        // off can replace these rows.
        p->ConsultaLocalAux()->Mostra(
            resultado({QStringLiteral("USUARIO"), QStringLiteral("LOGIN"),
                       QStringLiteral("DATA_ATUALIZADA"), QStringLiteral("MODULO"),
                       QStringLiteral("UCSERVIDOR_APLICACAO"), QStringLiteral("UCUSERNAME")},
                      {{QStringLiteral("ANA"), hoje, hoje.addSecs(1260),
                        QStringLiteral("ESCRITURA"), QVariant(), QStringLiteral("Ana Lima")},
                       {QStringLiteral("BETO"), hoje.addSecs(600), hoje.addSecs(1320),
                        QStringLiteral("FIRMA"), QVariant(), QStringLiteral("Beto Souza")}}));
    }
    return pagina(paginas);
}

using Cena = std::function<QList<QWidget*>()>;

// The table is built on the first call and then kept, so main can compare an iterator from one
// call with end() from another. Building it creates no window: each function runs only when its
// scene is chosen. A new scene needs only an entry here, and the usage text picks up its name by
// itself.
const std::map<QString, Cena>& cenas() {
    static const std::map<QString, Cena> c{
        {QStringLiteral("pergunta"),
         [] {
             return QList<QWidget*>{
                 dialogo(mensagem(0, 36,
                                  QStringLiteral("Existem computadores conectados no sistema.\r\n"
                                                 "Atualizar o Banco de Dados assim mesmo?")))};
         }},
        {QStringLiteral("quarenta_linhas"),
         [] { return QList<QWidget*>{dialogo(mensagem(2, 16, linhas(40)))}; }},
        {QStringLiteral("informacao_confirmacao"),
         [] {
             MensagemExibida m =
                 mensagem(15, 64, QStringLiteral("Dados gravados com sucesso.\r\n"));
             m.confirmacao = QStringLiteral("Não mostrar esta mensagem novamente.");
             return QList<QWidget*>{dialogo(m)};
         }},
        {QStringLiteral("processando"),
         [] {
             TfrmProcessando* p =
                 MostraProcessando(nullptr, QStringLiteral("Processando"), true, 200);
             p->GgProgressao()->setValue(90);
             return QList<QWidget*>{p};
         }},
        {QStringLiteral("processando_aguarde"),
         [] {
             return QList<QWidget*>{
                 MostraProcessando(nullptr, QStringLiteral("Processando"), false, 0)};
         }},
        {QStringLiteral("principal"), [] { return QList<QWidget*>{principal()}; }},
        {QStringLiteral("principal_pagina"),
         [] {
             TFrmPrincipal* janela = principal();
             janela->BtBtnConfiguracoesClick();
             return QList<QWidget*>{janela};
         }},
        {QStringLiteral("configuracoes_gerais"),
         [] { return QList<QWidget*>{configuracoes("TbShtConfigGerais")}; }},
        {QStringLiteral("configuracoes_backup"),
         [] { return QList<QWidget*>{configuracoes("TbShtConfigBackup")}; }},
        {QStringLiteral("configuracoes_atualizacoes"),
         [] { return QList<QWidget*>{configuracoes("TbShtConfigAtualizacoes")}; }},
        {QStringLiteral("configuracoes_indexar"),
         [] { return QList<QWidget*>{configuracoes("cxTabSheetIndexar")}; }},
        {QStringLiteral("pagina_backup"), [] { return QList<QWidget*>{paginaBackup()}; }},
        {QStringLiteral("pagina_backups_completos"),
         [] { return QList<QWidget*>{paginaBackupsCompletos()}; }},
        // The same grid scrolled to its last columns: each terminal's last outcome.
        {QStringLiteral("pagina_backups_completos_resultado"),
         [] {
             QWidget* p = paginaBackupsCompletos();
             auto* grade = p->findChild<QTableView*>(QStringLiteral("DBGrdBackup"));
             // Brings the third column from the end into view: with 15 columns that is index 12.
             // PositionAtTop concerns only the vertical placement. The page is already shown in
             // its frame, so the scrolling works with the size the grid has in the picture.
             grade->scrollTo(grade->model()->index(0, grade->model()->columnCount() - 3),
                             QAbstractItemView::PositionAtTop);
             return QList<QWidget*>{p};
         }},
        {QStringLiteral("principal_atualizacoes"),
         [] {
             TFrmPrincipal* janela = principal();
             janela->HabilitaBotoesMenu(false);
             // Pagina() finds the page by name and the stack is switched directly, without going
             // through a menu button.
             janela->findChild<QStackedWidget*>(QStringLiteral("PgCntrlPrincipal"))
                 ->setCurrentWidget(janela->Pagina(QStringLiteral("TbShtAtualizacoes")));
             janela->findChild<QLabel*>(QStringLiteral("LblVersaoBanco"))
                 ->setText(QStringLiteral("Versão Banco de Dados: 1.4.27"));
             return QList<QWidget*>{janela};
         }},
        {QStringLiteral("atualizacoes_procurar"),
         [] { return QList<QWidget*>{paginaAtualizacoes(QStringLiteral("procurar"))}; }},
        {QStringLiteral("atualizacoes_lista"),
         [] { return QList<QWidget*>{paginaAtualizacoes(QStringLiteral("lista"))}; }},
        {QStringLiteral("atualizacoes_info_backup"),
         [] { return QList<QWidget*>{paginaAtualizacoes(QStringLiteral("info_backup"))}; }},
        {QStringLiteral("atualizacoes_log"),
         [] { return QList<QWidget*>{paginaAtualizacoes(QStringLiteral("log"))}; }},
        {QStringLiteral("atualizacoes_log_concluido"),
         [] { return QList<QWidget*>{paginaAtualizacoes(QStringLiteral("log_concluido"))}; }},
        {QStringLiteral("trilha_auditoria"),
         [] { return QList<QWidget*>{paginaTrilha(QStringLiteral("desativada"))}; }},
        {QStringLiteral("trilha_auditoria_incompleta"),
         [] { return QList<QWidget*>{paginaTrilha(QStringLiteral("incompleta"))}; }},
        {QStringLiteral("trilha_auditoria_ativando"),
         [] { return QList<QWidget*>{paginaTrilha(QStringLiteral("ativando"))}; }},
        {QStringLiteral("computadores_conectados"),
         [] { return QList<QWidget*>{paginaConexoes(false)}; }},
        {QStringLiteral("conexoes_bd"), [] { return QList<QWidget*>{paginaConexoes(true)}; }},
        {QStringLiteral("alerta"),
         [] {
             MostraAlerta(QStringLiteral("Backup Completo está em execução. Aguarde..."), 600000);
             MostraAlerta(QStringLiteral("O BACKUP das 12:00 começará em breve.\r\n"
                                         "Não desligue o computador."),
                          600000);
             MostraAlerta(QStringLiteral("Existem atualizações disponíveis."), 600000);
             QList<QWidget*> alertas;
             // The alerts are collected from all top-level windows of the process, and the cast
             // leaves out the desktop and everything else that is not an alert. Their order does
             // not matter, since main only unites their frames.
             for (QWidget* janela : QApplication::topLevelWidgets())
                 if (qobject_cast<TFrmAlerta*>(janela))
                     alertas << janela;
             return alertas;
         }},
    };
    return c;
}
} // namespace

int main(int argc, char* argv[]) {
    QApplication aplicacao(argc, argv);
    // Without an argument the name stays null, no scene matches and the usage text is printed.
    const QString nome = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QString();
    const auto cena = cenas().find(nome);
    if (cena == cenas().end()) {
        // This leaves before any window is created. The names go to stderr in the map's
        // alphabetical order, so stdout carries nothing but the AREA line.
        QStringList nomes;
        for (const auto& [n, c] : cenas())
            nomes << n;
        std::fprintf(stderr, "uso: mirax_capturas <%s>\n", qPrintable(nomes.join(u'|')));
        return 2;
    }
    AreaDeTrabalho fundo;
    fundo.show();
    QList<QWidget*> janelas;
    // The scene is built inside the running event loop, once the desktop has had time to appear.
    // The lambdas hold references to locals of main, which stay valid because exec() does not
    // return before the program ends.
    QTimer::singleShot(200, [&] { janelas = cena->second(); });
    // After the alerts' fading in.
    QTimer::singleShot(900, [&] {
        // An empty rectangle united with a frame gives that frame, so the first window sets the
        // area and the others widen it. frameGeometry() includes the title bar and borders where a
        // window has them.
        QRect area;
        for (const QWidget* j : janelas)
            area |= j->frameGeometry();
        std::printf("AREA %d %d %d %d\n", area.x(), area.y(), area.width(), area.height());
        // Output to a pipe is buffered and the program keeps running after this line, so without
        // the flush a script waiting for the area would not receive it.
        std::fflush(stdout);
    });
    return aplicacao.exec();
}
