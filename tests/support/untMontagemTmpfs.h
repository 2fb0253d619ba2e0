#pragma once

#include <QString>
#include <QTest>
#include <memory>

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

// Mounts into p_Montagem (a std::unique_ptr<MontagemTmpfs>) a tmpfs of p_Tamanho on p_Pasta, or
// skips the test where mounting is not allowed.
#define MONTA_TMPFS_OU_PULA(p_Montagem, p_Pasta, p_Tamanho)                                        \
    do {                                                                                           \
        (p_Montagem) = std::make_unique<MontagemTmpfs>(p_Pasta, p_Tamanho);                        \
        if (!(p_Montagem)->montada())                                                              \
            QSKIP("mount não é permitido aqui");                                                   \
    } while (false)
