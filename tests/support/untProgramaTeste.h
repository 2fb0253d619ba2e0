#pragma once

#include "base/database/untDMLocal_Server.h"
#include "shell/app/ufrmPrincipal.h"

#include <QByteArray>
#include <QString>

// The program's start-up in this process: the main window and the data modules as the entry
// creates them.
struct ProgramaTeste {
    // Deployment settings of the test server; p_ProcessoServidor is the process the start-up
    // waits for.
    static void configura(const QString& p_ProcessoServidor);

    explicit ProgramaTeste(int p_PausaMs = 1);
    // Shows the window and waits until the start-up has run to its end, either way.
    bool iniciaAteOFim(int p_EsperaMs = 30000);
    QTimer* timerHide() const;
    QString painel(const char* p_Nome) const;

    TFrmPrincipal principal;
    TDMLocal_Server servidor;
    TDMLocal_Server_Usuario usuario;
};

// The contents of every file below p_Pasta, one after the other.
QByteArray TodosOsArquivos(const QString& p_Pasta);
