#pragma once

#include "shell/backup/untMemoRelatorio.h"

#include <QList>
#include <QPointer>
#include <QVariantMap>
#include <QWidget>
#include <array>
#include <functional>

class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QTableView;
class QToolButton;
class TBackUp;
class TDirEdit;
class TExclusaoBackups;
class TModeloBackups;

// What the Backup page needs of the main window.
struct TLigacoesPaginaBackup {
    // The window's BackupEmExecucao: true when navigation may go on (it alerts otherwise).
    std::function<bool()> BackupEmExecucao;
    // The incremental backup check box of the settings page.
    std::function<bool()> IncrementalMarcado;
    // "Voltar" and "Minimizar", held off while a run works.
    QList<QPointer<QWidget>> ControlesJanela;
    // The full backup engine whose slots the page runs; none before the start-up made it.
    std::function<TBackUp*()> Motor;
};

// Content of the page "Backup" (TbShtBackup): runs a slot of this terminal at once, or an
// ad-hoc backup into a folder of the user's choice, and shows the engine's report live.
class TPaginaBackup : public QWidget {
    Q_OBJECT
public:
    // p_Exclusao: the program's; a run of the page waits for the incremental backup's.
    TPaginaBackup(TLigacoesPaginaBackup p_Ligacoes, TExclusaoBackups& p_Exclusao,
                  QWidget* p_Pai = nullptr);

    // Before the page is shown: each slot's folder and time, and a run button only for a slot
    // with a folder.
    void Prepara();

    // The four run buttons' handler; they are told apart by their "Tag" property (1 to 3 the
    // slots, 4 the ad-hoc run).
    void SpdBtnExecutaBackupUmClick(QObject* p_Sender);

private:
    void executa(int p_Tag);
    void habilitaControles(bool p_Habilitar);

    TLigacoesPaginaBackup FLigacoes;
    TExclusaoBackups& FExclusao;
    std::array<QLabel*, 3> FLblHorarios;
    std::array<QLabel*, 3> FLblPastas;
    std::array<QLabel*, 3> FLblSemPasta;
    std::array<QToolButton*, 4> FBotoes;
    TDirEdit* FDirBackupAvulso;
    QPlainTextEdit* FMmRelatorioBackup;
    TMemoRelatorio FRelatorio;
};

// Content of the page "Backup Comp." (TbSht_GerenciarBackups): the backup settings and last
// runs of every terminal of the site, and the latest backup among them.
class TPaginaGerenciarBackups : public QWidget {
    Q_OBJECT
public:
    explicit TPaginaGerenciarBackups(QWidget* p_Pai = nullptr);

    // Before the page is shown: reads UC_BACKUP on the main connection into the grid, with each
    // terminal's newest run from the backup history, and finds the latest backup. Query errors
    // reach the caller.
    void Abre();
    // The rows in the grid and the latest backup among them.
    void MostraLinhas(QList<QVariantMap> p_Linhas);
    // Lets the rows go, as the window does when it leaves its pages.
    void Fecha();

    TModeloBackups* CDS_Backup() const { return FCDS_Backup; }

private:
    void mostraResultadoAoLado();
    void ajustaColunas();

    TModeloBackups* FCDS_Backup;
    QTableView* FDBGrdBackup;
    QLineEdit* FDataUltBkp;
    QLineEdit* FUltDestinoBkp;
    QLabel* FLblFalhaPosterior;
};
