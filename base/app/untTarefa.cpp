#include "base/app/untTarefa.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QThread>
#include <QTimer>

namespace Tarefa {
bool NaThreadPrincipal() {
    return QCoreApplication::instance() &&
           QThread::currentThread() == QCoreApplication::instance()->thread();
}

void AvisaFim(QObject* p_Avisado, const std::shared_ptr<TFim>& p_Fim) {
    QObject* alvo = p_Avisado ? p_Avisado : QCoreApplication::instance();
    if (!alvo)
        return;
    QMetaObject::invokeMethod(
        alvo,
        [p_Fim] {
            p_Fim->Terminado = true;
            // What it calls may destroy the work that holds it.
            const std::function<void()> aoTerminar = std::move(p_Fim->AoTerminar);
            if (aoTerminar)
                aoTerminar();
        },
        Qt::QueuedConnection);
}

// Events one at a time rather than a nested event loop: a loop stops for good once the program
// is told to end, and the worker it waits for may still need the windows' thread to finish.
void EsperaFim(const TFim& p_Fim) {
    while (!p_Fim.Terminado)
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
}

void Pausa(int p_Milissegundos) {
    if (p_Milissegundos <= 0)
        return;
    if (!NaThreadPrincipal()) {
        QThread::msleep(static_cast<unsigned long>(p_Milissegundos));
        return;
    }
    TFim fim;
    QTimer relogio;
    relogio.setSingleShot(true);
    QObject::connect(&relogio, &QTimer::timeout, [&fim] { fim.Terminado = true; });
    relogio.start(p_Milissegundos);
    EsperaFim(fim);
}

namespace detalhe {
void ExecutaNaJanela(const std::function<void()>& p_Trabalho) {
    if (!QCoreApplication::instance() || NaThreadPrincipal()) {
        p_Trabalho();
        return;
    }
    QMetaObject::invokeMethod(QCoreApplication::instance(), p_Trabalho,
                              Qt::BlockingQueuedConnection);
}
} // namespace detalhe

void NaJanelaDepois(std::function<void()> p_Trabalho) {
    if (!QCoreApplication::instance() || NaThreadPrincipal()) {
        p_Trabalho();
        return;
    }
    QMetaObject::invokeMethod(QCoreApplication::instance(), std::move(p_Trabalho),
                              Qt::QueuedConnection);
}
} // namespace Tarefa
