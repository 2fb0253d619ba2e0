#pragma once

#include <QObject>
#include <csignal>

class QSocketNotifier;

// SIGTERM and SIGINT handed to the event loop: the handler only writes the signal's number into
// a pipe that a socket notifier reads, so whatever ends the program runs in the interface
// thread between two events.
//
// The Firebird client library puts handlers of its own for both signals in at the first
// attachment of the process (database or service manager, even one that fails) and never
// again. Alone, they leave the program running and shut its attachments down; a handler that
// was there before them is called too, but the attachments are shut down all the same. So ours
// goes in at creation, to be called in any case, and goes back in front with Reinstala() once
// the client has made its first attachment, so that the client's is never called. The signals
// are not blocked instead: a blocked mask would be inherited by every program this one starts.
//
// One at a time per process; the destructor puts back what was there before.
class TSinaisEncerramento : public QObject {
    Q_OBJECT
public:
    explicit TSinaisEncerramento(QObject* p_Pai = nullptr);
    ~TSinaisEncerramento() override;
    TSinaisEncerramento(const TSinaisEncerramento&) = delete;
    TSinaisEncerramento& operator=(const TSinaisEncerramento&) = delete;

    // Puts the handlers of the one in existence back in front of the client library's;
    // nothing while there is none.
    static void Reinstala();

signals:
    void Recebido(int p_Sinal);

private:
    void instala();
    void le();

    struct sigaction FAnteriores[2] = {};
    QSocketNotifier* FNotificador = nullptr;
};
