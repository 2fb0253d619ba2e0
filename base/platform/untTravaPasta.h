#pragma once

#include <QString>

// One copy of the program per suite folder on this computer, with its window or without,
// whichever user runs it: both would run the same terminal's backup slots. The first copy holds
// a lock on a file of the machine's lock folder named after the folder's real path, until it
// ends however it ends; the folder itself is not used, since terminals reach it over the network.
class TTravaPasta {
public:
    explicit TTravaPasta(const QString& p_Pasta);
    ~TTravaPasta();
    TTravaPasta(const TTravaPasta&) = delete;
    TTravaPasta& operator=(const TTravaPasta&) = delete;

    // Tries to become the folder's copy. False when another copy holds it. When the lock cannot
    // be set up the program runs without the guard.
    bool Registra();
    // The refusal of a second copy, naming the folder and the copy that holds it.
    QString MensagemRecusa() const;
    // The lock file of a folder.
    static QString ArquivoTrava(const QString& p_Pasta);

private:
    QString FPasta;
    int FTrava = -1;
    // The holder met by a refused Registra: its process (0 when unknown) and whether it runs
    // without windows.
    qint64 FDono = 0;
    bool FDonoSemJanela = false;
};
