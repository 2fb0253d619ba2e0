/*
 * Carries signals from an asynchronous handler to the event loop through a pipe. The constructor
 * makes the pipe and notifier, saves the previous handlers and then installs trata, which writes
 * one byte per signal; le later emits Recebido for each byte. The descriptors are globals because
 * a signal handler receives no object.
 */
#include "base/platform/untSinais.h"

#include <QSocketNotifier>
#include <cerrno>
#include <fcntl.h>
#include <stdexcept>
#include <system_error>
#include <unistd.h>

namespace {
constexpr int kSinais[] = {SIGTERM, SIGINT};
int gLeitura = -1;
int gEscrita = -1;
TSinaisEncerramento* gAtual = nullptr;

void trata(int p_Sinal) {
    // write may change errno, and the interrupted code may be about to read its own.
    const int erro = errno;
    const auto numero = static_cast<unsigned char>(p_Sinal);
    // A full pipe already holds signals the loop has yet to read: one more changes nothing.
    [[maybe_unused]] const ssize_t escrito = ::write(gEscrita, &numero, 1);
    errno = erro;
}
} // namespace

TSinaisEncerramento::TSinaisEncerramento(QObject* p_Pai) : QObject(p_Pai) {
    if (gAtual)
        throw std::logic_error("Os sinais de encerramento já são tratados.");
    int extremos[2];
    // Non-blocking at both ends: the handler cannot hang on a full pipe, and le stops once it is
    // empty.
    if (::pipe2(extremos, O_CLOEXEC | O_NONBLOCK) != 0)
        throw std::system_error(errno, std::generic_category(), "pipe2");
    gLeitura = extremos[0];
    gEscrita = extremos[1];
    FNotificador = new QSocketNotifier(gLeitura, QSocketNotifier::Read, this);
    connect(FNotificador, &QSocketNotifier::activated, this, &TSinaisEncerramento::le);
    // Saved before instala, or the destructor would put trata itself back.
    for (size_t i = 0; i < std::size(kSinais); ++i)
        ::sigaction(kSinais[i], nullptr, &FAnteriores[i]);
    gAtual = this;
    instala();
}

TSinaisEncerramento::~TSinaisEncerramento() {
    // The old handlers return before the pipe closes, so trata cannot write to a closed
    // descriptor.
    for (size_t i = 0; i < std::size(kSinais); ++i)
        ::sigaction(kSinais[i], &FAnteriores[i], nullptr);
    gAtual = nullptr;
    delete FNotificador;
    ::close(gLeitura);
    ::close(gEscrita);
    gLeitura = gEscrita = -1;
}

void TSinaisEncerramento::Reinstala() {
    if (gAtual)
        gAtual->instala();
}

void TSinaisEncerramento::instala() {
    struct sigaction acao = {};
    acao.sa_handler = trata;
    sigemptyset(&acao.sa_mask);
    acao.sa_flags = SA_RESTART;
    for (const int sinal : kSinais)
        ::sigaction(sinal, &acao, nullptr);
}

void TSinaisEncerramento::le() {
    unsigned char numero = 0;
    while (::read(gLeitura, &numero, 1) == 1)
        emit Recebido(numero);
}
