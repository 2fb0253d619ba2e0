#pragma once

#include <QString>
#include <QStringList>
#include <functional>
#include <memory>

// Every message the program shows passes through here, whichever layer shows it. The shell
// installs its windows at start-up (DefineExibidorMensagens); tests install a responder that
// reads and answers each one instead. With neither, a message goes to the standard error
// stream and is answered 0, as a dialog closed without a choice.

enum class IconeSistema { Informacao, Erro, Aviso, Pergunta };

struct MensagemExibida {
    enum class Tipo {
        Dialogo,      // MostraMensagem
        CaixaSistema, // plain system box, caption "MIRAX"
        AvisoSimples, // the framework's plain message (no icon)
        ErroPadrao,   // the standard error box for an error nobody caught
        Alerta,       // the fading desktop alert
        Processando,  // the small progress window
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
    // Processando
    bool mostraPercentual = false;
    int maximo = 0;
};

// The progress window as the work that moves it sees it; closed when destroyed.
class TProgressoExibido {
public:
    virtual ~TProgressoExibido() = default;
    virtual void DefineTexto(const QString& p_Texto) = 0;
    virtual void DefinePosicao(int p_Posicao) = 0;
};

// What shows messages to the user.
class TExibidorMensagens {
public:
    virtual ~TExibidorMensagens() = default;
    // Shows a dialog, box or alert; answers the dialog's reply (0 for the others).
    virtual int Exibe(const MensagemExibida& p_Mensagem) = 0;
    // Shows the progress window; nullptr when it could not be shown.
    virtual std::unique_ptr<TProgressoExibido> Processando(const MensagemExibida& p_Mensagem) = 0;
};

void DefineExibidorMensagens(std::unique_ptr<TExibidorMensagens> p_Exibidor);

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
// The progress window with p_Texto, its bar counting to p_Maximo when p_MostraPercentual;
// nullptr when nothing could be shown.
std::unique_ptr<TProgressoExibido> MostraProcessando(const QString& p_Texto,
                                                     bool p_MostraPercentual, int p_Maximo);
