#include "backup/untDiduvuEmail.h"

#include "app/untConfiguracaoImplantacao.h"
#include "app/untLib_Rede.h"
#include "backup/untEnviaEmail.h"

namespace {
constexpr int kTamanhoNomeNoEmail = 20;
}

QString MontaCorpoEmailDiduvu(const QString& p_Mensagem, const QString& p_IP,
                              const QString& p_MacAddress, const QString& p_NomeComputador) {
    return p_Mensagem + QStringLiteral("\r\n\r\nEmail enviado pelo computador: IP: ") + p_IP +
           QStringLiteral("   ") +
           MontaNomeComputadorComMacAddress(p_MacAddress, p_NomeComputador, kTamanhoNomeNoEmail);
}

void EnviaEmailDiduvu(const QString& p_Destinatario, const QString& p_Assunto,
                      const QString& p_Mensagem) {
    if (p_Destinatario.trimmed().isEmpty())
        return;
    const TConfiguracaoImplantacao& conta = TConfiguracaoImplantacao::Atual();
    TEnviaEmail email;
    email.DefineContaEmail(conta.EmailSuporteSMTP, conta.EmailSuporteEndereco,
                           conta.EmailSuporteEndereco, conta.EmailSuporteSenha,
                           conta.EmailSuporteEndereco, conta.EmailSuportePorta,
                           conta.EmailSuporteAutenticacao);
    email.InicializaEmail();
    email.setEmailDestinatario(p_Destinatario);
    email.setNomeDestinatario(p_Destinatario);
    email.setAssunto(p_Assunto);
    email.setCorpo(MontaCorpoEmailDiduvu(p_Mensagem, RetornaIP(), RetornaMacAddress(),
                                         RetornaNomeComputador()));
    email.EnviarEmail(false);
}
