#pragma once

#include "base/database/untDMLocal_Server.h"
#include "engines/update/untClienteFtp.h"
#include "engines/update/untListaLogAtualizacao.h"
#include "engines/update/untMIRAXUpdate.h"
#include "tests/support/untPastaSuiteTeste.h"
#include "tests/support/untServidorFtpTeste.h"

#include <QStringList>
#include <memory>

// A suite folder of one product line as the start-up leaves it for the updates: both data
// modules configured, the deployment settings pointing at the test FTP server's account (its
// certificate trusted, or plain FTP allowed for a server without TLS), the
// update object created and its parameters loaded, and the main window's FTP client configured.
class AmbienteAtualizacaoTeste {
public:
    AmbienteAtualizacaoTeste(const ServidorFtpTeste& p_Servidor,
                             const QString& p_Linha = QStringLiteral("NORVEL"),
                             bool p_ComBancoUsuario = true);
    ~AmbienteAtualizacaoTeste();
    AmbienteAtualizacaoTeste(const AmbienteAtualizacaoTeste&) = delete;
    AmbienteAtualizacaoTeste& operator=(const AmbienteAtualizacaoTeste&) = delete;

    const PastaSuiteTeste& suite() const { return FSuite; }
    TMIRAXUpdate& update() { return *FUpdate; }
    TClienteFtp& ftp() { return FFtp; }
    // Points the client at another server (a restarted one listens on another port).
    void usaServidor(const ServidorFtpTeste& p_Servidor);
    // A test's start: p_Servidor started again when a test stopped it, and the client pointed at
    // it, disconnected, without a progress handler.
    void retoma(ServidorFtpTeste& p_Servidor);

    // Today's general log, or with p_Servidor the update server's log; empty when missing.
    QString log(bool p_Servidor = false) const;
    void limpaLogs() const;

private:
    PastaSuiteTeste FSuite;
    TDMLocal_Server FServidor;
    TDMLocal_Server_Usuario FUsuario;
    std::unique_ptr<TMIRAXUpdate> FUpdate;
    TClienteFtp FFtp;
};

// The update log's lines as "<picture> <text>", for comparing with a list.
QStringList LinhasLog(const TListaLogAtualizacao& p_Log);
