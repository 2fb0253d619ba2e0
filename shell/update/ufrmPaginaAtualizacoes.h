#pragma once

#include "engines/update/untListaLogAtualizacao.h"
#include "engines/update/untMIRAXUpdate.h"

#include <QLabel>
#include <QWidget>

class QListWidget;
class QPlainTextEdit;
class QProgressBar;
class QPushButton;
class QStackedWidget;
class TRotuloClicavel;

// A picture control of the page: shows one picture of an image list, and repaints at once so
// that a step is seen while the work that follows it blocks.
class TImagemPasso : public QLabel, public TImagemAtualizacao {
public:
    TImagemPasso(const QString& p_Nome, const QString& p_Lista, QWidget* p_Pai = nullptr);

    void MostraImagem(const QString& p_ListaImagens, int p_Indice) override;
    // The picture shown: its list and number (-1 none).
    QString Lista() const { return FLista; }
    int Indice() const { return FIndice; }

private:
    QString FLista;
    int FIndice = -1;
};

// The stages of an update, as the four step pictures of the header show them.
enum class TEtapaAtualizacao {
    Reiniciada,
    Encontrou,
    NadaEncontrado,
    Iniciada,
    ModulosEmAndamento,
    Concluida,
};

// Content of the page "Atualizações" (TbShtAtualizacoes): the header with the four steps, the
// sub-pages of the search, the list of updates, the backup notice and the log, and the
// transfer's gauge and status at the bottom. What its buttons do is the workflow's.
class TPaginaAtualizacoes : public QWidget {
    Q_OBJECT
public:
    explicit TPaginaAtualizacoes(QWidget* p_Pai = nullptr);

    // The visible part of the page reset: the search sub-page with its status panel hidden,
    // the pictures at their start, the log empty, the three buttons enabled.
    void Reinicia();
    void MostraEtapa(TEtapaAtualizacao p_Etapa);
    void MostraSubPagina(QWidget* p_SubPagina);
    // The updates found, one line each.
    void MostraAtualizacoes(const QStringList& p_Linhas);
    // One step picture by its number in the picture's own list.
    void MostraImagemPasso(TImagemPasso* p_Passo, int p_Indice);
    // The log sub-page shows the update steps' lines, the selected one in view.
    void MostraLog(const TListaLogAtualizacao& p_Log);
    // The notice above the sub-pages of why the legacy modules were not examined; hidden when
    // p_Aviso is empty.
    void MostraAvisoModulosLegados(const QString& p_Aviso);

    TImagemPasso* ImgAtualizacaoInicio;
    TImagemPasso* imgImgAtualizacaoBancoDados;
    TImagemPasso* imgImgAtualizacaoModulos;
    TImagemPasso* ImgAtualizacaoFinal;
    QStackedWidget* pgcPgCntrlAtualizacao;
    QWidget* TbShtAtualizacao_Procurar;
    QWidget* TbShtAtualizacoes_Atualizacoes;
    QWidget* TbShtAtualizacoes_InfoBackup;
    QWidget* TbShtAtualizacoes_Log;
    QLabel* LblAvisoModulosLegados;
    QLabel* LblVersaoBanco;
    QPushButton* btnBtnProcurarNovasAtualizacoes;
    QWidget* PnlStatusConexaoAtualizacao;
    TImagemPasso* ImgConectandoServidor;
    TImagemPasso* ImgVerificandoAtualizacoes;
    QPlainTextEdit* MmAtualizacoes;
    TRotuloClicavel* LblHistoricoAtualizacoes;
    QPushButton* BtnIniciarAtualizacao;
    QPushButton* BtnAtualizacoes_ContinuarInfoBackup;
    QListWidget* ImgLstBxLog;
    QProgressBar* GgAtualizacao;
    QLabel* STxtKBPS;

private:
    QWidget* criaCabecalho();
    QWidget* criaProcurar();
    QWidget* criaAtualizacoes();
    QWidget* criaInfoBackup();
    QWidget* criaLog();
    QWidget* criaRodape();
};
