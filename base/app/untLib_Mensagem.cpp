/*
 * Gathers the details of a message into one MensagemExibida and passes it to exibe, which moves to
 * the windows' thread when needed and then picks who answers: the installed responder, else the
 * exhibitor, else standard error. Responder and exhibitor live in two program-wide slots without a
 * lock, so install them before workers start showing messages. A progress window has its own
 * branch because its caller needs an object to move, not a number.
 */
#include "base/app/untLib_Mensagem.h"

#include "base/app/untTarefa.h"

#include <QCoreApplication>
#include <QTextStream>

namespace {
// Built on first use, so installing from another file's static initialiser works whatever the
// order of initialisation.
SeamMensagens::Respondedor& respondedor() {
    static SeamMensagens::Respondedor r;
    return r;
}

std::unique_ptr<TExibidorMensagens>& exibidor() {
    static std::unique_ptr<TExibidorMensagens> e;
    return e;
}

// A progress window nobody sees: tests and a program without windows.
class TProgressoInvisivel : public TProgressoExibido {
public:
    void DefineTexto(const QString&) override {}
    void DefinePosicao(int) override {}
};

int exibe(const MensagemExibida& p_Mensagem) {
    // Windows live on the user-interface thread: work on another thread hands its messages over
    // and waits for the answer.
    if (!Tarefa::NaThreadPrincipal() && QCoreApplication::instance())
        return Tarefa::NaJanela([&] { return exibe(p_Mensagem); });
    // The responder is asked before the exhibitor, so a test can answer messages even when the
    // shell's windows are installed.
    if (SeamMensagens::ativo())
        return SeamMensagens::responde(p_Mensagem);
    if (exibidor())
        return exibidor()->Exibe(p_Mensagem);
    // Qt::endl also flushes, so the text is out even if the program ends right after.
    QTextStream(stderr) << p_Mensagem.texto << Qt::endl;
    return 0;
}
} // namespace

namespace SeamMensagens {
void instala(Respondedor r) {
    respondedor() = std::move(r);
}
void remove() {
    // An empty std::function converts to false, which is how ativo() learns that no responder is
    // left.
    respondedor() = nullptr;
}
bool ativo() {
    return static_cast<bool>(respondedor());
}
int responde(const MensagemExibida& mensagem) {
    // Calling an empty std::function throws std::bad_function_call, so ativo() must be true first;
    // exibe tests it.
    return respondedor()(mensagem);
}
} // namespace SeamMensagens

void DefineExibidorMensagens(std::unique_ptr<TExibidorMensagens> p_Exibidor) {
    // The slot owns the exhibitor: the one it held before is destroyed here.
    exibidor() = std::move(p_Exibidor);
}

int MostraMensagem(int p_Numero, const QString& p_Texto, int p_Tipo,
                   const QString& p_TextoConfirmacao, const QString& p_CaminhoArquivo,
                   int p_TempoEspera, const QStringList& p_Legendas, int p_BotaoPadrao,
                   bool p_ManterCursorSeta, const QString& p_SQL) {
    MensagemExibida m;
    m.tipo = MensagemExibida::Tipo::Dialogo;
    m.numero = p_Numero;
    m.texto = p_Texto;
    m.tipoMensagem = p_Tipo;
    m.confirmacao = p_TextoConfirmacao;
    m.arquivo = p_CaminhoArquivo;
    m.tempoEspera = p_TempoEspera;
    m.legendas = p_Legendas;
    m.botaoPadrao = p_BotaoPadrao;
    m.manterCursorSeta = p_ManterCursorSeta;
    m.sql = p_SQL;
    return exibe(m);
}

void MensagemSistema(const QString& p_Texto, IconeSistema p_Icone, const QString& p_Titulo) {
    MensagemExibida m;
    m.tipo = MensagemExibida::Tipo::CaixaSistema;
    m.texto = p_Texto;
    m.icone = p_Icone;
    m.titulo = p_Titulo;
    exibe(m);
}

void MensagemSimples(const QString& p_Texto) {
    MensagemExibida m;
    m.tipo = MensagemExibida::Tipo::AvisoSimples;
    m.texto = p_Texto;
    exibe(m);
}

void MensagemErroPadrao(const QString& p_Texto) {
    MensagemExibida m;
    m.tipo = MensagemExibida::Tipo::ErroPadrao;
    m.texto = p_Texto;
    exibe(m);
}

void MostraAlerta(const QString& p_Texto, int p_TempoExibicao) {
    MensagemExibida m;
    m.tipo = MensagemExibida::Tipo::Alerta;
    m.texto = p_Texto;
    m.tempoExibicao = p_TempoExibicao;
    exibe(m);
}

std::unique_ptr<TProgressoExibido> MostraProcessando(const QString& p_Texto,
                                                     bool p_MostraPercentual, int p_Maximo) {
    MensagemExibida m;
    m.tipo = MensagemExibida::Tipo::Processando;
    m.texto = p_Texto;
    m.mostraPercentual = p_MostraPercentual;
    m.maximo = p_Maximo;
    // An exhibitor's nullptr goes straight to the caller, which must test for it.
    if (!SeamMensagens::ativo() && exibidor())
        return exibidor()->Processando(m);
    exibe(m);
    // The reply is dropped and the caller gets an object that ignores its calls, so here the
    // result is not null.
    return std::make_unique<TProgressoInvisivel>();
}
