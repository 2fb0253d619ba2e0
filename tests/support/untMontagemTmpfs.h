#pragma once

#include <QString>

// A small file system of its own (tmpfs of p_Tamanho, as mount takes it: "1m", "70m"), mounted on
// p_Pasta and unmounted at the end. Mounting needs root; montada() tells whether it worked.
class MontagemTmpfs {
public:
    MontagemTmpfs(const QString& p_Pasta, const QString& p_Tamanho);
    ~MontagemTmpfs();
    MontagemTmpfs(const MontagemTmpfs&) = delete;
    MontagemTmpfs& operator=(const MontagemTmpfs&) = delete;

    bool montada() const { return FMontada; }
    bool somenteLeitura();

private:
    QString FPasta;
    bool FMontada = false;
};
