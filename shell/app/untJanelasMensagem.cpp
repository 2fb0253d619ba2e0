/*
 * Shows the program's messages as windows, behind the exhibitor interface that the rest of the
 * program calls. InstalaJanelasMensagem registers the exhibitor; from then on Exibe picks a window
 * by message type and Processando hands out a handle on a progress window. EncerraJanelasMensagem
 * turns the same exhibitor over to the log and closes the modal dialogs still open, so that code
 * waiting on them can return.
 */
#include "shell/app/untJanelasMensagem.h"

#include "base/app/untLib_Mensagem.h"
#include "base/app/untMensagensLog.h"
#include "shell/app/ufrmAlerta.h"
#include "shell/app/ufrmMensagem.h"
#include "shell/app/ufrmProcessando.h"
#include "shell/app/untLib_Imagens.h"

#include <QApplication>
#include <QDialog>
#include <QIcon>
#include <QLabel>
#include <QMessageBox>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>

namespace {
// Shared by the exhibitor and the two functions at the end: once true, messages go to
// TMensagensLog and open no window.
bool gEncerrando = false;

TIconeMensagem iconeDoPrograma(IconeSistema p_Icone) {
    switch (p_Icone) {
    case IconeSistema::Erro:
        return TIconeMensagem::Erro;
    case IconeSistema::Aviso:
        return TIconeMensagem::Aviso;
    case IconeSistema::Pergunta:
        return TIconeMensagem::Pergunta;
    case IconeSistema::Informacao:
        // Leaves the switch for the final return, which also covers a value outside the
        // enumeration.
        break;
    }
    return TIconeMensagem::Informacao;
}

// The plain boxes look like the program's own dialog: its title, its window icon and its
// pictures, one "Ok" button without the style's decoration.
void caixa(const QString& p_Titulo, const QString& p_Texto, IconeSistema p_Icone) {
    QMessageBox caixa;
    // A title of blanks counts as none, which is how the callers that pass QString() get the
    // program's name.
    caixa.setWindowTitle(p_Titulo.trimmed().isEmpty() ? QStringLiteral("MIRAX DIDUVU") : p_Titulo);
    caixa.setWindowIcon(QIcon(ImagemRecurso(QStringLiteral("icone.svg"), QSize(64, 64))));
    caixa.setIconPixmap(ImagemRecurso(ImagemIcone(iconeDoPrograma(p_Icone)), QSize(48, 48)));
    caixa.setText(p_Texto);
    caixa.setStandardButtons(QMessageBox::Ok);
    QPushButton* ok = qobject_cast<QPushButton*>(caixa.button(QMessageBox::Ok));
    ok->setText(QStringLiteral("&Ok"));
    ok->setIcon(QIcon());
    caixa.setDefaultButton(ok);
    caixa.setWindowFlag(Qt::WindowStaysOnTopHint);
    // Blocks until the box is closed, while events go on being delivered, so other windows and
    // timers stay active.
    caixa.exec();
}

// The progress window while its work holds this; its owner may have deleted it meanwhile.
class TProgressoJanela : public TProgressoExibido {
public:
    explicit TProgressoJanela(TfrmProcessando* p_Janela) : FJanela(p_Janela) {}
    // Destroying the handle closes the window; if the owner deleted it first, the pointer is null
    // and the delete does nothing.
    ~TProgressoJanela() override { delete FJanela.data(); }
    // Not copyable, as the window belongs to one handle: a copy's end would take it from the
    // other.
    TProgressoJanela(const TProgressoJanela&) = delete;
    TProgressoJanela& operator=(const TProgressoJanela&) = delete;

    void DefineTexto(const QString& p_Texto) override {
        // A text or position that arrives after the window is gone is dropped.
        if (FJanela)
            FJanela->LblMensagem()->setText(p_Texto);
    }
    void DefinePosicao(int p_Posicao) override {
        if (FJanela)
            FJanela->GgProgressao()->setValue(p_Posicao);
    }

private:
    QPointer<TfrmProcessando> FJanela;
};

// Only Dialogo brings back an answer; the other types return 0 once shown, so a caller cannot read
// a choice from them.
class TJanelasMensagem : public TExibidorMensagens {
public:
    int Exibe(const MensagemExibida& p_Mensagem) override {
        if (gEncerrando)
            return TMensagensLog().Exibe(p_Mensagem);
        switch (p_Mensagem.tipo) {
        case MensagemExibida::Tipo::Dialogo:
            return ExibeDialogoMensagem(p_Mensagem);
        case MensagemExibida::Tipo::CaixaSistema:
            caixa(p_Mensagem.titulo, p_Mensagem.texto, p_Mensagem.icone);
            break;
        case MensagemExibida::Tipo::AvisoSimples:
            caixa(QString(), p_Mensagem.texto, IconeSistema::Informacao);
            break;
        case MensagemExibida::Tipo::ErroPadrao:
            caixa(QString(), p_Mensagem.texto, IconeSistema::Erro);
            break;
        case MensagemExibida::Tipo::Alerta:
            ExibeAlerta(p_Mensagem);
            break;
        // Progress has its own method, because it needs a handle that lives as long as the work;
        // sent through Exibe, this type shows nothing.
        case MensagemExibida::Tipo::Processando:
            break;
        }
        return 0;
    }

    std::unique_ptr<TProgressoExibido> Processando(const MensagemExibida& p_Mensagem) override {
        if (gEncerrando)
            return TMensagensLog().Processando(p_Mensagem);
        TfrmProcessando* janela = MostraProcessando(nullptr, p_Mensagem.texto,
                                                    p_Mensagem.mostraPercentual, p_Mensagem.maximo);
        // The caller must expect null: without a window there is no progress object to update.
        if (!janela)
            return nullptr;
        return std::make_unique<TProgressoJanela>(janela);
    }
};
} // namespace

void InstalaJanelasMensagem() {
    // Cleared so that an installation after a shutdown shows windows again.
    gEncerrando = false;
    DefineExibidorMensagens(std::make_unique<TJanelasMensagem>());
}

void EncerraJanelasMensagem() {
    // Set before anything closes: code resumed by a closing dialog may raise another message,
    // which must go to the log and not open a new box.
    gEncerrando = true;
    // Closing one may delete another.
    QList<QPointer<QDialog>> abertos;
    // Collected first, closed afterwards, since closing changes the set of windows. Hidden and
    // non-modal dialogs are left alone.
    for (QWidget* janela : QApplication::topLevelWidgets())
        if (auto* dialogo = qobject_cast<QDialog*>(janela);
            dialogo && dialogo->isVisible() && dialogo->isModal())
            abertos << dialogo;
    for (const QPointer<QDialog>& dialogo : abertos) {
        if (!dialogo)
            continue;
        // The program's own dialog is closed with its default answer, so its caller gets a regular
        // reply; others are rejected, as if cancelled.
        if (auto* mensagem = qobject_cast<TFrmMensagem*>(dialogo.data()))
            mensagem->RespondePadrao();
        else
            dialogo->reject();
    }
}
