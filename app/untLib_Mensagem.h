#pragma once

#include <QString>
#include <QStringList>
#include <functional>

// Every message the program shows passes through here. Tests install a responder that reads
// and answers each one instead of the window; without it the real windows are shown.

enum class IconeSistema { Informacao, Erro, Aviso, Pergunta };

struct MensagemExibida {
    enum class Tipo {
        Dialogo,      // MostraMensagem
        CaixaSistema, // plain system box, caption "MIRAX"
        AvisoSimples, // the framework's plain message (no icon)
        ErroPadrao,   // the standard error box for an error nobody caught
        Alerta,       // the fading desktop alert
    };
    Tipo tipo = Tipo::Dialogo;
    QString texto;
    // MostraMensagem
    int numero = 0;
    int tipoMensagem = 0;
    QString confirmacao;
    QString arquivo;
    int tempoEspera = 0;
    QStringList legendas;
    int botaoPadrao = 0;
    bool manterCursorSeta = false;
    QString sql;
    // CaixaSistema
    IconeSistema icone = IconeSistema::Informacao;
    QString titulo;
    // Alerta
    int tempoExibicao = 0;
};

namespace SeamMensagens {
using Respondedor = std::function<int(const MensagemExibida&)>;
void instala(Respondedor respondedor);
void remove();
bool ativo();
// Hands the message to the installed responder; answers its reply.
int responde(const MensagemExibida& mensagem);
} // namespace SeamMensagens

int MostraMensagem(int p_Numero, const QString& p_Texto, int p_Tipo,
                   const QString& p_TextoConfirmacao = QString(),
                   const QString& p_CaminhoArquivo = QString(), int p_TempoEspera = 0,
                   const QStringList& p_Legendas = QStringList(), int p_BotaoPadrao = 0,
                   bool p_ManterCursorSeta = false, const QString& p_SQL = QString());

// The plain system message box of early or fatal messages; a few routines give it a caption
// of their own.
void MensagemSistema(const QString& p_Texto, IconeSistema p_Icone,
                     const QString& p_Titulo = QStringLiteral("MIRAX"));
// The framework's plain message box.
void MensagemSimples(const QString& p_Texto);
// The standard error box for an error that reached the event loop uncaught.
void MensagemErroPadrao(const QString& p_Texto);
// The fading desktop alert at the bottom right of the screen.
void MostraAlerta(const QString& p_Texto, int p_TempoExibicao);
