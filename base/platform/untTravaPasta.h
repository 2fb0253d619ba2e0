#pragma once

#include <QString>
#include <memory>

class TArquivoTrava;

// One copy of the program per suite folder and terminal, with its window or without, whichever
// user runs it: both would run the same terminal's backup slots. (The sessions of a terminal
// server are terminals of their own, named after their clients.) The first copy holds a flock on
// a hidden file of the folder named after the terminal, until it ends however it ends. Only the
// users who may write the folder can create or open that file, so no one else can hold it; each
// terminal has a file of its own, so terminals on other computers that reach the folder over the
// network never share a lock.
class TTravaPasta {
public:
    // p_Terminal: the terminal's identity (MAC address " : " computer name).
    TTravaPasta(const QString& p_Pasta, const QString& p_Terminal);
    // Removes the file of a lock it holds.
    ~TTravaPasta();
    TTravaPasta(const TTravaPasta&) = delete;
    TTravaPasta& operator=(const TTravaPasta&) = delete;

    // Tries to become the folder's copy. False when another copy holds it (OutraCopia) or when
    // the lock file cannot be trusted or used: no copy starts unguarded.
    bool Registra();
    // Whether the refusal met another copy, not an unusable lock file.
    bool OutraCopia() const { return FMotivo.isEmpty(); }
    // The refusal: the folder and the copy that holds it, or the lock file and what is wrong.
    QString MensagemRecusa() const;
    // The lock file of a folder and terminal.
    static QString ArquivoTrava(const QString& p_Pasta, const QString& p_Terminal);

private:
    bool recusa(const QString& p_Motivo);
    void identificaDono(int p_Trava);

    QString FPasta;
    QString FArquivo;
    std::unique_ptr<TArquivoTrava> FTrava;
    // Why the lock file cannot be used; empty when none was found wrong.
    QString FMotivo;
    // The holder met by a refused Registra when it is a copy of this program: its process (0
    // when unknown) and whether it runs without windows.
    qint64 FDono = 0;
    bool FDonoSemJanela = false;
};
