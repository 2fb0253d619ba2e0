#include "app/untAplicacao.h"

#include "app/untLib_Mensagem.h"

#include <exception>

TAplicacao::TAplicacao(int& argc, char** argv) : QApplication(argc, argv) {
    setApplicationName(QStringLiteral("MIRAX_DIDUVU"));
    setQuitOnLastWindowClosed(false);
}

bool TAplicacao::notify(QObject* p_Receptor, QEvent* p_Evento) {
    try {
        return QApplication::notify(p_Receptor, p_Evento);
    } catch (const std::exception& e) {
        MensagemErroPadrao(QString::fromStdString(e.what()));
    } catch (...) {
        MensagemErroPadrao(QStringLiteral("Erro desconhecido."));
    }
    return false;
}
