#pragma once

#include <QString>

// What the long work of a restore tells while it runs, and how it learns that it should stop.
// The work runs on a worker thread and never waits on the window: the page turns each call into
// a queued one to its own thread, the command line writes the lines to standard error.
class TRelatorRestauracao {
public:
    virtual ~TRelatorRestauracao() = default;
    virtual void Linha(const QString& p_Linha) = 0;
    // 0 to 100; -1 while the share done cannot be known.
    virtual void Progresso(int p_Percentual) = 0;
    // Asked between the steps and the lines of the work.
    virtual bool Cancelado() const = 0;
};
