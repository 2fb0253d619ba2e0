/*
 * Passes event delivery through EntregaMostrandoErro, and keeps the event loop running with no
 * window open until something quits it.
 */
#include "shell/app/untAplicacao.h"

#include "base/app/untErroNaoTratado.h"

TAplicacao::TAplicacao(int& argc, char** argv) : QApplication(argc, argv) {
    setApplicationName(QStringLiteral("MIRAX_DIDUVU"));
    setQuitOnLastWindowClosed(false);
}

bool TAplicacao::notify(QObject* p_Receptor, QEvent* p_Evento) {
    return EntregaMostrandoErro([&] { return QApplication::notify(p_Receptor, p_Evento); });
}
