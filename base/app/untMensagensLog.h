#pragma once

#include "base/app/untLib_Mensagem.h"

#include <QString>

// The messages of a program without windows: each one becomes a line of the day's log and of
// the standard error stream (the service manager's journal), and a dialog gets the answer of its
// default button (RespostaPadrao), which the line names.
class TMensagensLog : public TExibidorMensagens {
public:
    int Exibe(const MensagemExibida& p_Mensagem) override;
    std::unique_ptr<TProgressoExibido> Processando(const MensagemExibida& p_Mensagem) override;

    // The line of one message: its kind, its text on one line and, for a dialog with a choice,
    // the answer given.
    static QString Linha(const MensagemExibida& p_Mensagem, int p_Resposta);
    // Writes one line to the log and to the standard error stream; a log that cannot be written
    // leaves the stream only.
    static void Registra(const QString& p_Linha);
};

void InstalaMensagensLog();
