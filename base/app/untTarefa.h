#pragma once

#include <QObject>
#include <exception>
#include <functional>
#include <future>
#include <memory>
#include <optional>
#include <thread>
#include <type_traits>
#include <utility>

// Long work runs on a worker thread and comes back on the caller's thread. The thread of the
// windows never blocks on it: while it waits, it serves its events (the tray menu, the window,
// the other timers, the stop signal); any other thread simply blocks. Work on a worker reaches
// the windows only through NaJanela.
namespace Tarefa {

// Whether this is the thread of the windows (the application's thread); false without an
// application.
bool NaThreadPrincipal();

// How a worker's end reaches the thread of the windows. Used there only.
struct TFim {
    bool Terminado = false;
    std::function<void()> AoTerminar;
};

// Called by the worker once its result is set: the end is told on p_Avisado's thread (the
// application's when null), where it ends the wait and calls AoTerminar.
void AvisaFim(QObject* p_Avisado, const std::shared_ptr<TFim>& p_Fim);
// Until p_Fim is told; on the thread of the windows, serving its events.
void EsperaFim(const TFim& p_Fim);

// Work started on a worker thread when made. Its result is taken once with Resultado(); the
// destruction waits for the worker (serving events on the thread of the windows).
template <typename T> class TEmAndamento {
public:
    // p_AoTerminar, when given, is called on p_Avisado's thread once the work has ended, unless
    // this was destroyed first.
    template <typename F>
    explicit TEmAndamento(F&& p_Trabalho, QObject* p_Avisado = nullptr,
                          std::function<void()> p_AoTerminar = {})
        : FFim(std::make_shared<TFim>()) {
        FFim->AoTerminar = std::move(p_AoTerminar);
        std::packaged_task<T()> tarefa(std::forward<F>(p_Trabalho));
        FFuturo = tarefa.get_future();
        const bool avisa = NaThreadPrincipal() || p_Avisado;
        FThread = std::thread([tarefa = std::move(tarefa), p_Avisado, fim = FFim, avisa]() mutable {
            tarefa();
            if (avisa)
                AvisaFim(p_Avisado, fim);
        });
        FAvisa = avisa;
    }
    ~TEmAndamento() {
        FFim->AoTerminar = nullptr;
        termina();
    }
    TEmAndamento(const TEmAndamento&) = delete;
    TEmAndamento& operator=(const TEmAndamento&) = delete;

    // The work's result, or its exception raised here.
    T Resultado() {
        termina();
        return FFuturo.get();
    }

private:
    void termina() {
        if (!FThread.joinable())
            return;
        if (FAvisa && NaThreadPrincipal())
            EsperaFim(*FFim);
        FThread.join();
    }

    std::shared_ptr<TFim> FFim;
    std::future<T> FFuturo;
    std::thread FThread;
    bool FAvisa = false;
};

// Runs p_Trabalho on a worker and answers its result (or raises its exception) here.
template <typename F> auto Aguarda(F&& p_Trabalho) {
    using T = std::invoke_result_t<F>;
    TEmAndamento<T> tarefa(std::forward<F>(p_Trabalho));
    return tarefa.Resultado();
}

// p_Milissegundos without holding the thread of the windows.
void Pausa(int p_Milissegundos);

namespace detalhe {
void ExecutaNaJanela(const std::function<void()>& p_Trabalho);
}

// Runs p_Trabalho on the thread of the windows and answers its result, waiting for it (at once
// when already there, or without an application). Its exception is raised here.
template <typename F> auto NaJanela(F&& p_Trabalho) {
    using T = std::invoke_result_t<F>;
    std::exception_ptr erro;
    if constexpr (std::is_void_v<T>) {
        detalhe::ExecutaNaJanela([&] {
            try {
                p_Trabalho();
            } catch (...) {
                erro = std::current_exception();
            }
        });
        if (erro)
            std::rethrow_exception(erro);
    } else {
        std::optional<T> resultado;
        detalhe::ExecutaNaJanela([&] {
            try {
                resultado.emplace(p_Trabalho());
            } catch (...) {
                erro = std::current_exception();
            }
        });
        if (erro)
            std::rethrow_exception(erro);
        return std::move(*resultado);
    }
}

// Hands p_Trabalho to the thread of the windows without waiting for it (at once when already
// there or without an application).
void NaJanelaDepois(std::function<void()> p_Trabalho);
} // namespace Tarefa
