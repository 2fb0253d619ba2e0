#pragma once

#include <QList>
#include <QPointer>
#include <QWidget>

class QPushButton;
class QTabWidget;
class TAbaAtualizacoes;
class TAbaBackup;
class TAbaGerais;
class TAbaIndexar;
class TBackUp;
class TNucleoDiduvu;
class TSQLConnection;

// Content of the page "Configurações" (TbSthConfiguracoes): its tabs, each a class of its own
// that edits one part of the settings (general options, the full and incremental backups, the
// update terminal, the index rebuild schedule, the audit trail), and " Gravar" below them,
// which checks every tab before anything is stored and then stores them in a set order.
// Settings live in the local MIRAX_DIDUVU.INI, in PARAMETRO_SISTEMA (the terminals that hold
// the update and the incremental backup roles) and in the engines that keep their own.
class TPaginaConfiguracoes : public QWidget {
    Q_OBJECT
public:
    // p_Identidade: this terminal as the suite's database names it. p_ControlesJanela: the
    // window's "Voltar" and "Minimizar", held off while "Indexar agora" runs.
    TPaginaConfiguracoes(const QString& p_Identidade, QList<QPointer<QWidget>> p_ControlesJanela,
                         QWidget* p_Pai = nullptr);
    ~TPaginaConfiguracoes() override;

    // Opening the page: its first tab, the general settings and the update terminal.
    void Abre();

    void CarregaConfigGerais();
    // Also starts the update timer when this terminal is the update terminal.
    void CarregaTerminalAtualizacoes();
    // Start-up: this terminal's full backup settings into the registered engine and the backup
    // tab, then the engine's server. False when the database server never appeared.
    bool CarregaConfiguracoesBackup();
    // Waits, serving the window's events, until the database server process runs; false after
    // as many checks as the start-up makes.
    bool AguardaServidorFirebird();
    // Start-up: whether this terminal makes incremental backups and, when it does, the
    // incremental backup started by p_Nucleo and its stored settings on the page.
    void IniciaBackupIncremental(TNucleoDiduvu& p_Nucleo);
    // Start-up: the index rebuild schedule on the "Indexar" tab.
    void IniciaIndexar();

    // "Definir este terminal como atualizador do sistema" is ticked.
    bool TerminalAtualizador() const;
    // "Habilitar Backup incremental" is ticked.
    bool IncrementalMarcado() const;
    // The hidden "Trilha Auditoria" tab, which the audit trail page fills.
    QWidget* AbaTrilhaAuditoria() const { return FTbShtTrilhaAuditoria; }

    // Handlers.
    void PgCntrlConfigPageChanging(int p_NovaAba);
    void BtBtnGravarConfiguracoesClick();

    // The pause between two checks for the database server; tests shorten it.
    int PausaEsperaServidorMs = 2000;

signals:
    // "Backup Comp." (SpBtnUltimosBackup): the page of every terminal's backups.
    void UltimosBackup();
    // The save is over, however it ended: the window goes back to "Inicial" as "Voltar" does.
    void RetornaInicial();
    // The update timer runs exactly when this terminal is the update terminal.
    void TimerUpdateLigado(bool p_Ligado);
    // The FTP connection of the updates uses passive mode.
    void ModoFTPPassivo(bool p_Passivo);

private:
    // The full backup engine the host registered: the backup tab edits its settings.
    static TBackUp& motorBackup();
    TSQLConnection& conexao() const;
    bool abaIndexarVisivel() const;
    // Phase 1 of the save: a refusal is shown and the page stays.
    bool valida();
    // Phase 2 of the save; errors are raised.
    void grava();

    QString FIdentidade;
    bool FEhTerminalAtualizacoes = false;

    QTabWidget* FPgCntrlConfig;
    TAbaGerais* FAbaGerais;
    TAbaBackup* FAbaBackup;
    TAbaAtualizacoes* FAbaAtualizacoes;
    TAbaIndexar* FAbaIndexar;
    QWidget* FTbShtTrilhaAuditoria;
    QPushButton* FBtBtnGravarConfiguracoes;
};
