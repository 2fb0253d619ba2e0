#pragma once

#include <QLabel>
#include <QMenu>
#include <QStackedWidget>
#include <QStatusBar>
#include <QSystemTrayIcon>
#include <QTimer>
#include <QWidget>

class TFrmPrincipal : public QWidget {
    Q_OBJECT
public:
    explicit TFrmPrincipal(QWidget* p_Pai = nullptr);
    ~TFrmPrincipal() override;

    // The window the program created; null before it.
    static TFrmPrincipal* Instancia();
    // The program's file name, upper-cased, as the suite's module table records it.
    static QString NomeArquivoPrograma();

    // Whether navigation may go on; alerts and answers false while a backup runs.
    bool BackupEmExecucao();

    // Tray menu actions.
    bool ConfigurarExecutar1Click();
    void Sair1Click();
    void BtBtnVoltarClick();
    void TimerHideTimer();

    // Start-up state.
    bool gv_SistemaJaIniciado = false;
    bool gv_TemBancoUsuario = true;
    QString gv_NomeComputadorComMacAddres;
    bool gv_IniciaLiberacaoSupervisor = false;
    bool gv_TrilhaAuditoriaAtiva = false;
    bool gv_AtualizacaoLocal = false;
    bool gv_NotificouAtualizacaoSistema = false;
    bool gv_MonitorandoConexaoPerdida = false;
    int gv_TentativasUpdateBancoDados = 0;

    QStackedWidget* PgCntrlPrincipal;
    QWidget* TbShtInicial;
    QStatusBar* StstBrDiduvu;
    QLabel* PainelExecutandoEm;
    QLabel* PainelBancoDados;
    QSystemTrayIcon* IconeBandeja;
    QMenu* PpMnBandeja;
    QTimer* TimerHide;
    QTimer* TimerBackup;
    QTimer* TimerUpdate;

    // The pause between two checks for the database server; tests shorten it.
    int PausaEsperaServidorMs = 2000;

protected:
    void showEvent(QShowEvent* p_Evento) override;
    void closeEvent(QCloseEvent* p_Evento) override;

private:
    void FormCreate();
    void FormShow();
    bool EsperaServidorFirebird();
    // Whether the suite's database records a newer version of this program than the running one.
    bool ExisteVersaoMaisNova();
    static QString RetornaVersaoModulo(const QString& p_Executavel);
    void EncerraNaInicializacao();
    void criaBandeja();
    QWidget* criaPagina(const QString& p_Nome, const QString& p_Legenda);

    bool FEncerrando = false;
};
