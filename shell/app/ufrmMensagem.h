#pragma once

#include "base/app/untBotoesMensagem.h"
#include "base/app/untLib_Mensagem.h"

#include <QDialog>
#include <QFont>
#include <QPoint>
#include <array>
#include <optional>

class QCheckBox;
class QFrame;
class QLabel;
class QPlainTextEdit;
class QPushButton;
class QTimer;

// The resource picture of an icon.
QString ImagemIcone(TIconeMensagem p_Icone);

// Lines that p_Texto ("\n" between paragraphs) takes when wrapped at p_Largura pixels.
int LinhasExibidas(const QString& p_Texto, const QFont& p_Fonte, qreal p_Largura);
// The dialog's height for a text of p_Linhas lines: 16 more for each line beyond 4, at most
// 700; 22 less while the option band is hidden.
int AlturaDialogo(int p_Linhas, bool p_FaixaOpcoesVisivel);

// The help page of a message number, from MIRAX_CLIENTE.INI of the program's folder; nothing
// when that file does not exist.
std::optional<QString> EnderecoAjudaMensagem(const QString& p_Numero);
// Whether a help site is set (MIRAX_CLIENTE.INI's AJUDA or the deployment's help site): without
// one the help button would open a page that does not exist, so the dialog hides it.
bool TemSiteAjuda();

// The program's modal message dialog; MostraMensagem shows it.
class TFrmMensagem : public QDialog {
    Q_OBJECT

public:
    explicit TFrmMensagem(QWidget* p_Dono = nullptr);

    // Icon, buttons, text, number, confirmation box, link and SQL text of one message.
    void Prepara(const MensagemExibida& p_Mensagem);
    // The pressed button's answer (10 with the box ticked); -1 until one is pressed.
    int Resposta() const { return FResposta; }

    // Closing without an answer is refused.
    void done(int p_Resultado) override;
    // Closes with the answer of the default button, as a dialog nobody sees answers
    // (RespostaPadrao): the program is ending and no one will press one.
    void RespondePadrao();

protected:
    void showEvent(QShowEvent* p_Evento) override;
    void keyPressEvent(QKeyEvent* p_Evento) override;
    bool eventFilter(QObject* p_Objeto, QEvent* p_Evento) override;

private:
    QFrame* criaTitulo();
    QFrame* criaCorpo();
    QFrame* criaFaixaOpcoes();
    QFrame* criaFaixaBotoes();
    static QPushButton* criaBotaoFaixa(const QString& p_Nome, const QString& p_Imagem,
                                       const QString& p_Dica);

    void FormShow();
    void FocoInicial();
    void AjustaAltura();
    void LiberaBotoes();
    void BtnOpcaoClick(int p_Indice);
    void LblAbrirLocalArquivoClick();
    void BtnAjudaClick();
    void Copia(const QString& p_Texto, const QString& p_Aviso);

    MensagemExibida FMensagem;
    int FResposta = -1;
    std::array<int, 3> FRespostas{};
    std::array<QPushButton*, 3> FBtnOpcao{};
    QString FCaminhoArquivo;
    QPoint FArrasto;
    bool FArrastando = false;

    QLabel* FImgIcone = nullptr;
    QPlainTextEdit* FMmMensagem = nullptr;
    QPushButton* FBtnSQL = nullptr;
    QPushButton* FBtnAjuda = nullptr;
    QFrame* FPnlMensagemChkBx = nullptr;
    QCheckBox* FChkBxConfirmacao = nullptr;
    QLabel* FLblAbrirLocalArquivo = nullptr;
    QLabel* FLblNumero = nullptr;
    QTimer* FTmrTempoEspera = nullptr;
};

// The modal dialog of a message; answers its reply (0 when closed without one).
int ExibeDialogoMensagem(const MensagemExibida& p_Mensagem);
