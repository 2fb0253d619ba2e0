/*
 * Shows the program's message boxes, or hands them to a replaceable responder. Each message
 * function fills a MensagemExibida, asks SeamMensagens::ativo() and then either passes the record
 * to the responder or opens a modal box. The responder is one shared slot for the whole program,
 * so installing or removing it affects every later message.
 */
#include "app/untLib_Mensagem.h"

#include <QApplication>
#include <QMessageBox>

namespace {
// A function-local static is built on first use, so the slot is ready even for a call made during
// static initialisation.
SeamMensagens::Respondedor& respondedor() {
    static SeamMensagens::Respondedor r;
    return r;
}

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
    // Informacao leaves the switch to arrive here, as would a value outside the enumeration.
    return QMessageBox::Information;
}

void caixa(const QString& titulo, const QString& texto, QMessageBox::Icon icone) {
    QMessageBox caixa(icone, titulo, texto, QMessageBox::Ok);
    caixa.setWindowFlag(Qt::WindowStaysOnTopHint);
    // Blocks until the box is closed; the button pressed is not reported, since Ok is the only
    // one.
    caixa.exec();
}
} // namespace

namespace SeamMensagens {
// Replaces an earlier responder; an empty function has the same effect as remove().
void instala(Respondedor r) {
    respondedor() = std::move(r);
}
void remove() {
    respondedor() = nullptr;
}
bool ativo() {
    return static_cast<bool>(respondedor());
}
// Call only when ativo() is true: invoking an empty std::function throws std::bad_function_call.
int responde(const MensagemExibida& mensagem) {
    return respondedor()(mensagem);
}
} // namespace SeamMensagens

void MensagemSistema(const QString& p_Texto, IconeSistema p_Icone, const QString& p_Titulo) {
    MensagemExibida m;
    m.tipo = MensagemExibida::Tipo::CaixaSistema;
    m.texto = p_Texto;
    m.icone = p_Icone;
    m.titulo = p_Titulo;
    if (SeamMensagens::ativo()) {
        // The reply is dropped, because a box with a single button has no answer to give.
        SeamMensagens::responde(m);
        return;
    }
    caixa(p_Titulo, p_Texto, iconeQt(p_Icone));
}

void MensagemSimples(const QString& p_Texto) {
    MensagemExibida m;
    m.tipo = MensagemExibida::Tipo::AvisoSimples;
    m.texto = p_Texto;
    if (SeamMensagens::ativo()) {
        SeamMensagens::responde(m);
        return;
    }
    caixa(QApplication::applicationName(), p_Texto, QMessageBox::NoIcon);
}

void MensagemErroPadrao(const QString& p_Texto) {
    MensagemExibida m;
    m.tipo = MensagemExibida::Tipo::ErroPadrao;
    m.texto = p_Texto;
    if (SeamMensagens::ativo()) {
        SeamMensagens::responde(m);
        return;
    }
    caixa(QApplication::applicationName(), p_Texto, QMessageBox::Critical);
}
