#pragma once

#include <QObject>
#include <QPointer>
#include <QTimer>
#include <functional>

class QLabel;
class QPushButton;
class QTableView;
class QWidget;
class TColunasGrade;
class TConsultaGrade;
class TExclusaoBackups;
class TSQLConnection;

// What the connection pages need of the main window.
struct TLigacoesConexoes {
    // The window's HabilitaBotoesMenu.
    std::function<void(bool)> HabilitaBotoesMenu;
    // Shows one of the window's pages.
    std::function<void(QWidget*)> MostraPagina;
    // Whether this terminal has started its lost-session monitor.
    std::function<bool()> MonitorandoConexaoPerdida;
    // The update timer, paused while a clean-up or the ending of an attachment runs.
    QPointer<QTimer> TimerUpdate;
};

// The pages "Usuários Conectados" (the computers that use the system, the users logged in on
// one of them, the manual clean-up of lost sessions) and "Conexões BD" (the database's
// attachments, one of which may be ended), with the window's two query chains behind their
// grids. Database errors are shown in the standard error box.
class TPaginasConexoes : public QObject {
    Q_OBJECT
public:
    // No attachment is ended while a backup of p_Exclusao's runs.
    TPaginasConexoes(TLigacoesConexoes p_Ligacoes, const TExclusaoBackups& p_Exclusao,
                     QWidget* p_TbShtUsuariosConectados, QWidget* p_TbShtConexoesBD);

    // Fills and shows the computers page; the window has entered its sub-page state.
    void MostraComputadoresConectados();
    void BtnDetalhamentoComputadoresConectadosClick();
    void BtnLimparConexoesPerdidasClick();
    void ConexesnoBancodeDados1Click();
    void BtnExcluirConexaoBDClick();
    // Both chains closed: the grids empty.
    void FechaConsultas();

    TConsultaGrade* ConsultaLocal() const { return FConsultaLocal; }
    TConsultaGrade* ConsultaLocalAux() const { return FConsultaLocalAux; }

private:
    void criaPaginaComputadores();
    void criaPaginaConexoesBD();
    void mostraComputadores(TSQLConnection& p_Conexao, bool p_MostraPagina);
    QString computadorSelecionado() const;

    TLigacoesConexoes FLigacoes;
    const TExclusaoBackups& FExclusao;
    QWidget* FTbShtUsuariosConectados;
    QWidget* FTbShtConexoesBD;
    TConsultaGrade* FConsultaLocal;
    TConsultaGrade* FConsultaLocalAux;
    TColunasGrade* FColunasConexoesBD;
    QLabel* FLblComputadores = nullptr;
    QTableView* FDBGrdComputadoresConectados = nullptr;
    QTableView* FDBGridDetalheComputadorLogado = nullptr;
    QTableView* FDBGrdConexoesBD = nullptr;
};
