#pragma once

#include <functional>
#include <utility>

// A part of the main window made the first time it is asked for, so a program that lives in
// the tray builds none of the pages it never shows. The maker gives the part a Qt parent, which
// owns it.
template <class T> class TSobDemanda {
public:
    explicit TSobDemanda(std::function<T*()> p_Cria) : FCria(std::move(p_Cria)) {}

    T& operator*() {
        if (!FFeito)
            FFeito = FCria();
        return *FFeito;
    }
    T* operator->() { return &**this; }
    // Null until first asked for: what leaves the pages has nothing to close in one never made.
    T* Feito() const { return FFeito; }

private:
    std::function<T*()> FCria;
    T* FFeito = nullptr;
};
