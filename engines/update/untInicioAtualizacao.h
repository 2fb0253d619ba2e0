#pragma once

#include <memory>

class TClienteFtp;
class TMIRAXUpdate;

// Start-up of the updates: creates the update object when there is none and loads its
// parameters (the customer's client version file). Database errors pass on.
void IniciaAtualizacoes(std::unique_ptr<TMIRAXUpdate>& p_MiraxUpdate);

// The update server's account from the deployment settings: HostServidorAtualizacao (a host
// name or IPv4 address, optionally followed by ":port"), UsuarioServidorAtualizacao and
// SenhaServidorAtualizacao, and how it is reached: TLS unless ServidorAtualizacaoSemTls is "S",
// the certificate's authorities of ArquivoCAServidorAtualizacao, the slow-transfer bound of
// TempoLimiteServidorAtualizacao. Passive mode is the settings page's (MODO_FTP_PASSIVO).
void ConfiguraClienteFtp(TClienteFtp& p_IdFTPMIRAX);

// ServidorAtualizacaoSemTls is "S".
bool ServidorAtualizacaoSemTls();
