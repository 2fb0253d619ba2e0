#pragma once

#include <QString>

// One copy of the program per suite folder and terminal on this computer, with its window or
// without, whichever user runs it: both would run the same terminal's backup slots. (The
// sessions of a terminal server are terminals of their own, named after their clients.) The
// first copy holds a lock on a file of the machine's lock folder named after the folder's real
// path and the terminal, until it ends however it ends; the folder itself is not used, since
// terminals on other computers reach it over the network.
class TTravaPasta {
public:
    // p_Terminal: the terminal's identity (MAC address " : " computer name).
    TTravaPasta(const QString& p_Pasta, const QString& p_Terminal);
    ~TTravaPasta();
    TTravaPasta(const TTravaPasta&) = delete;
    TTravaPasta& operator=(const TTravaPasta&) = delete;

    // Tries to become the folder's copy. False when another copy holds it. When the lock cannot
    // be set up the program runs without the guard.
    bool Registra();
    // The refusal of a second copy, naming the folder and the copy that holds it.
    QString MensagemRecusa() const;
    // The lock file of a folder and terminal.
    static QString ArquivoTrava(const QString& p_Pasta, const QString& p_Terminal);

private:
    QString FPasta;
    QString FTerminal;
    int FTrava = -1;
    // The holder met by a refused Registra: its process (0 when unknown) and whether it runs
    // without windows.
    qint64 FDono = 0;
    bool FDonoSemJanela = false;
};
