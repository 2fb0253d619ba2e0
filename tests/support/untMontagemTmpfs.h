#pragma once

#include <QString>

// A small file system of its own (tmpfs) mounted on a folder for a test, unmounted at the end.
// Mounting needs the right to mount; montada() tells whether it worked.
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
