#include "app/untJanelasMensagem.h"

#include "app/ufrmAlerta.h"
#include "app/ufrmMensagem.h"
#include "app/ufrmProcessando.h"
#include "app/untLib_Mensagem.h"
#include "app/untMensagensLog.h"

#include <QApplication>
#include <QDialog>
#include <QLabel>
#include <QMessageBox>
#include <QPointer>
#include <QProgressBar>

namespace {
bool gEncerrando = false;

QMessageBox::Icon iconeQt(IconeSistema icone) {
    switch (icone) {
    case IconeSistema::Erro:
        return QMessageBox::Critical;
    case IconeSistema::Aviso:
        return QMessageBox::Warning;
    case IconeSistema::Pergunta:
        return QMessageBox::Question;
    case IconeSistema::Informacao:
        break;
    }
    return QMessageBox::Information;
}

void caixa(const QString& titulo, const QString& texto, QMessageBox::Icon icone) {
    QMessageBox caixa(icone, titulo, texto, QMessageBox::Ok);
    caixa.setWindowFlag(Qt::WindowStaysOnTopHint);
    caixa.exec();
}

// The progress window while its work holds this; its owner may have deleted it meanwhile.
class TProgressoJanela : public TProgressoExibido {
public:
    explicit TProgressoJanela(TfrmProcessando* p_Janela) : FJanela(p_Janela) {}
    ~TProgressoJanela() override { delete FJanela.data(); }
    TProgressoJanela(const TProgressoJanela&) = delete;
    TProgressoJanela& operator=(const TProgressoJanela&) = delete;

    void DefineTexto(const QString& p_Texto) override {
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

class TJanelasMensagem : public TExibidorMensagens {
public:
    int Exibe(const MensagemExibida& p_Mensagem) override {
        if (gEncerrando)
            return TMensagensLog().Exibe(p_Mensagem);
        switch (p_Mensagem.tipo) {
        case MensagemExibida::Tipo::Dialogo:
            return ExibeDialogoMensagem(p_Mensagem);
        case MensagemExibida::Tipo::CaixaSistema:
            caixa(p_Mensagem.titulo, p_Mensagem.texto, iconeQt(p_Mensagem.icone));
            break;
        case MensagemExibida::Tipo::AvisoSimples:
            caixa(QApplication::applicationName(), p_Mensagem.texto, QMessageBox::NoIcon);
            break;
        case MensagemExibida::Tipo::ErroPadrao:
            caixa(QApplication::applicationName(), p_Mensagem.texto, QMessageBox::Critical);
            break;
        case MensagemExibida::Tipo::Alerta:
            ExibeAlerta(p_Mensagem);
            break;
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
        if (!janela)
            return nullptr;
        return std::make_unique<TProgressoJanela>(janela);
    }
};
} // namespace

void InstalaJanelasMensagem() {
    gEncerrando = false;
    DefineExibidorMensagens(std::make_unique<TJanelasMensagem>());
}

void EncerraJanelasMensagem() {
    gEncerrando = true;
    // Closing one may delete another.
    QList<QPointer<QDialog>> abertos;
    for (QWidget* janela : QApplication::topLevelWidgets())
        if (auto* dialogo = qobject_cast<QDialog*>(janela);
            dialogo && dialogo->isVisible() && dialogo->isModal())
            abertos << dialogo;
    for (const QPointer<QDialog>& dialogo : abertos) {
        if (!dialogo)
            continue;
        if (auto* mensagem = qobject_cast<TFrmMensagem*>(dialogo.data()))
            mensagem->RespondePadrao();
        else
            dialogo->reject();
    }
}
