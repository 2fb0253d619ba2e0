/*
 * Sends a report by e-mail from the support account of the deployment settings, with a footer that
 * identifies the sending computer. EnviaEmailDiduvu fills a TEnviaEmail, sends it and turns an
 * ErroEnviaEmail into a log line and a warning box, so a failed report does not interrupt the
 * caller. It returns nothing either way, so the caller cannot tell whether the message went out.
 */
#include "engines/backup/untDiduvuEmail.h"

#include "base/app/untConfiguracaoImplantacao.h"
#include "base/app/untLib_Funcoes.h"
#include "base/app/untLib_Mensagem.h"
#include "base/app/untLib_Rede.h"
#include "engines/backup/untEnviaEmail.h"

namespace {
constexpr int kTamanhoNomeNoEmail = 20;
constexpr int kMensagemAviso = 48;
// A scheduled backup runs unattended and stays running while the warning is open: it closes by
// itself, and the log keeps the failure.
constexpr int kEsperaAvisoMs = 60000;

// The report is lost, not the backup: its outcome stands, and the user learns where the
// report should have gone and why it did not.
void avisaFalhaDoEnvio(const ErroEnviaEmail& p_Erro, const QString& p_Destinatario,
                       const QString& p_Assunto) {
    const QString motivo = QString::fromStdString(p_Erro.what());
    QString linhaLog = QStringLiteral("ERRO AO ENVIAR EMAIL PARA ") + p_Destinatario +
                       QStringLiteral(": ") + motivo;
    // The detail goes only into the log; the box shows the reason alone.
    if (!p_Erro.Detalhe().isEmpty())
        linhaLog += QStringLiteral(" (") + p_Erro.Detalhe() + QStringLiteral(")");
    // Logged before the box opens, so the entry is there even while nobody has answered the
    // warning.
    GravaLog(linhaLog);
    MostraMensagem(0,
                   QStringLiteral("Não foi possível enviar o e-mail \"") + p_Assunto +
                       QStringLiteral("\" para ") + p_Destinatario + QStringLiteral(".\r\n") +
                       motivo,
                   kMensagemAviso, QString(), QString(), kEsperaAvisoMs);
}
} // namespace

QString MontaCorpoEmailDiduvu(const QString& p_Mensagem, const QString& p_IP,
                              const QString& p_MacAddress, const QString& p_NomeComputador) {
    // Two line breaks leave an empty line between the message and the footer. The computer's data
    // comes in as parameters, so the text depends on nothing else but the naming function.
    return p_Mensagem + QStringLiteral("\r\n\r\nEmail enviado pelo computador: IP: ") + p_IP +
           QStringLiteral("   ") +
           MontaNomeComputadorComMacAddress(p_MacAddress, p_NomeComputador, kTamanhoNomeNoEmail);
}

void EnviaEmailDiduvu(const QString& p_Destinatario, const QString& p_Assunto,
                      const QString& p_Mensagem) {
    // A recipient of blanks alone means no report is wanted: nothing is sent, logged or shown.
    // Otherwise the address is used as given, untrimmed.
    if (p_Destinatario.trimmed().isEmpty())
        return;
    const TConfiguracaoImplantacao& conta = TConfiguracaoImplantacao::Atual();
    try {
        // Declared inside the try, so errors from its construction are handled as well, and the
        // object is already destroyed when the warning opens.
        TEnviaEmail email;
        // The arguments go by position and the address fills three of them, so a change in their
        // order is easy to miss.
        email.DefineContaEmail(conta.EmailSuporteSMTP, conta.EmailSuporteEndereco,
                               conta.EmailSuporteEndereco, conta.EmailSuporteSenha,
                               conta.EmailSuporteEndereco, conta.EmailSuportePorta,
                               conta.EmailSuporteAutenticacao);
        email.InicializaEmail();
        email.setEmailDestinatario(p_Destinatario);
        // No separate name is known here, so the address serves as the name too.
        email.setNomeDestinatario(p_Destinatario);
        email.setAssunto(p_Assunto);
        email.setCorpo(MontaCorpoEmailDiduvu(p_Mensagem, RetornaIP(), RetornaMacAddress(),
                                             RetornaNomeComputador()));
        email.EnviarEmail(false);
    } catch (const ErroEnviaEmail& e) {
        // Only ErroEnviaEmail ends here; an exception of an unrelated type still reaches the
        // caller.
        avisaFalhaDoEnvio(e, p_Destinatario, p_Assunto);
    }
}
