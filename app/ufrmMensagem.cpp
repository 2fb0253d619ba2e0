// Placeholder until the full dialog lands: passes through the seam, else a plain box.
#include "app/untLib_Mensagem.h"

#include <QMessageBox>

// All arguments are copied into the message first, so an installed responder sees the whole
// request, and its reply becomes the answer without a window opening.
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
    if (SeamMensagens::ativo())
        return SeamMensagens::responde(m);
    // Modal: the call returns once the user has closed the box.
    QMessageBox::information(nullptr, QStringLiteral("MIRAX"), p_Texto);
    // 1 is the answer MontaBotoes gives to the Ok button.
    return 1;
}
