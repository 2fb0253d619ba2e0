#pragma once

#include <QString>

// p_Mensagem, an empty line and the line that names the sending computer: its IP address, MAC
// address and the first 20 characters of its name.
QString MontaCorpoEmailDiduvu(const QString& p_Mensagem, const QString& p_IP,
                              const QString& p_MacAddress, const QString& p_NomeComputador);

// Sends a report through the support account, with this computer's identity below the text
// (the remote client's address and name inside a remote session). Does nothing when
// p_Destinatario is blank; otherwise it is used as given. A report that cannot be sent is
// logged and shown as a warning naming the recipient, the SMTP server and why; the caller goes
// on as if it had been sent.
void EnviaEmailDiduvu(const QString& p_Destinatario, const QString& p_Assunto,
                      const QString& p_Mensagem);
