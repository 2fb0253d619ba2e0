#pragma once

#include <QApplication>

// The application object: an error that reaches the event loop uncaught is shown in the
// standard error box and the program runs on.
class TAplicacao : public QApplication {
public:
    TAplicacao(int& argc, char** argv);
    bool notify(QObject* p_Receptor, QEvent* p_Evento) override;
};
