/*
 * Stands in for the windows when there are none: once installed, it receives messages through
 * Exibe, settles the reply, turns both into one line and writes that line out. The reply is
 * settled first because the line names it. Progress takes the same route, with one line at the
 * opening and one for each change of text, while positions leave no trace.
 */
#include "base/app/untMensagensLog.h"

#include "base/app/untBotoesMensagem.h"
#include "base/app/untLib_Funcoes.h"

#include <QRegularExpression>
#include <QTextStream>
#include <exception>

namespace {
QString numaLinha(const QString& p_Texto) {
    // A run of line breaks and the blanks around it become one space, so "Falha\r\n  ao gravar" is
    // logged as "Falha ao gravar"; blanks inside a line stay.
    static const QRegularExpression quebras(QStringLiteral("\\s*[\\r\\n]+\\s*"));
    return QString(p_Texto).replace(quebras, QStringLiteral(" ")).trimmed();
}

QString rotulo(const MensagemExibida& p_Mensagem) {
    switch (p_Mensagem.tipo) {
    case MensagemExibida::Tipo::Dialogo:
        return p_Mensagem.numero == 0 ? QStringLiteral("MENSAGEM")
                                      : QStringLiteral("MENSAGEM %1").arg(p_Mensagem.numero);
    case MensagemExibida::Tipo::CaixaSistema:
        return p_Mensagem.titulo == QLatin1String("MIRAX")
                   ? QStringLiteral("MENSAGEM")
                   : QStringLiteral("MENSAGEM (%1)").arg(p_Mensagem.titulo);
    case MensagemExibida::Tipo::AvisoSimples:
        return QStringLiteral("MENSAGEM");
    case MensagemExibida::Tipo::ErroPadrao:
        return QStringLiteral("ERRO");
    case MensagemExibida::Tipo::Alerta:
        return QStringLiteral("ALERTA");
    case MensagemExibida::Tipo::Processando:
        break;
    }
    return QStringLiteral("PROCESSANDO");
}

// The caption of the button that answered, when the dialog offered more than one.
QString escolha(const MensagemExibida& p_Mensagem, int p_Resposta) {
    // The buttons are rebuilt from the message's own type, captions and default, so the reply is
    // matched against what the dialog would have offered.
    const TBotoesMensagem b = MontaBotoes(DecompoeTipo(p_Mensagem.tipoMensagem).codigoBotoes,
                                          p_Mensagem.legendas, p_Mensagem.botaoPadrao);
    int visiveis = 0;
    QString legenda;
    for (const TBotaoOpcao& botao : b.botoes) {
        visiveis += botao.visivel ? 1 : 0;
        // The "&" only marks the shortcut key in a caption: "&Sim" is logged as "Sim".
        if (botao.visivel && botao.resposta == p_Resposta)
            legenda = QString(botao.legenda).remove(u'&');
    }
    // A single button is no choice; the empty result makes Linha leave out the answer.
    if (visiveis < 2)
        return QString();
    // "nenhuma" tells that the reply belongs to none of the visible buttons.
    return legenda.isEmpty() ? QStringLiteral("nenhuma") : legenda;
}

class TProgressoLog : public TProgressoExibido {
public:
    // Keeps the opening text, which Processando has already logged, so setting it again adds no
    // line.
    explicit TProgressoLog(const QString& p_Texto) : FTexto(p_Texto) {}
    void DefineTexto(const QString& p_Texto) override {
        if (p_Texto == FTexto)
            return;
        FTexto = p_Texto;
        MensagemExibida m;
        m.tipo = MensagemExibida::Tipo::Processando;
        m.texto = p_Texto;
        TMensagensLog::Registra(TMensagensLog::Linha(m, 0));
    }
    void DefinePosicao(int) override {}

private:
    QString FTexto;
};
} // namespace

QString TMensagensLog::Linha(const MensagemExibida& p_Mensagem, int p_Resposta) {
    QString linha = rotulo(p_Mensagem) + QStringLiteral(": ") + numaLinha(p_Mensagem.texto);
    if (p_Mensagem.tipo == MensagemExibida::Tipo::Dialogo)
        if (const QString resposta = escolha(p_Mensagem, p_Resposta); !resposta.isEmpty())
            linha += QStringLiteral(" - Resposta: ") + resposta;
    return linha;
}

void TMensagensLog::Registra(const QString& p_Linha) {
    // The stream comes first, so the message is out before the log is tried; a log failure is
    // reported there and does not reach whoever showed the message.
    QTextStream(stderr) << p_Linha << Qt::endl;
    try {
        GravaLog(p_Linha);
    } catch (const std::exception& e) {
        QTextStream(stderr) << QString::fromUtf8(e.what()) << Qt::endl;
    }
}

int TMensagensLog::Exibe(const MensagemExibida& p_Mensagem) {
    // The other kinds have no buttons to choose from and are answered 0.
    const int resposta =
        p_Mensagem.tipo == MensagemExibida::Tipo::Dialogo ? RespostaPadrao(p_Mensagem) : 0;
    Registra(Linha(p_Mensagem, resposta));
    return resposta;
}

std::unique_ptr<TProgressoExibido> TMensagensLog::Processando(const MensagemExibida& p_Mensagem) {
    Registra(Linha(p_Mensagem, 0));
    return std::make_unique<TProgressoLog>(p_Mensagem.texto);
}

void InstalaMensagensLog() {
    DefineExibidorMensagens(std::make_unique<TMensagensLog>());
}
