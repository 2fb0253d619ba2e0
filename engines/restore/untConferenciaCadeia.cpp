/*
 * Detects whether files changed while something else was reading them, by recording a stat mark of
 * each at construction and comparing it with a fresh one in Alterados.
 */
#include "engines/restore/untConferenciaCadeia.h"

#include "base/platform/untArquivoSistema.h"

namespace {
bool mesmoInstante(const timespec& p_A, const timespec& p_B) {
    return p_A.tv_sec == p_B.tv_sec && p_A.tv_nsec == p_B.tv_nsec;
}
} // namespace

// The change time is compared too, since a program can set the modification time back after a
// write but not the change time.
bool TConferenciaCadeia::TMarca::operator==(const TMarca& p_Outra) const {
    return Existe == p_Outra.Existe && Dispositivo == p_Outra.Dispositivo &&
           Inode == p_Outra.Inode && Tamanho == p_Outra.Tamanho &&
           mesmoInstante(Modificacao, p_Outra.Modificacao) &&
           mesmoInstante(Mudanca, p_Outra.Mudanca);
}

TConferenciaCadeia::TMarca TConferenciaCadeia::marca(const QString& p_Arquivo) {
    struct stat estado {};
    if (::stat(ArquivoSistema::Nativo(p_Arquivo).constData(), &estado) != 0)
        return {};
    return {true, estado.st_dev, estado.st_ino, estado.st_size, estado.st_mtim, estado.st_ctim};
}

TConferenciaCadeia::TConferenciaCadeia(const QStringList& p_Arquivos) : FArquivos(p_Arquivos) {
    for (const QString& arquivo : FArquivos)
        FMarcas.push_back(marca(arquivo));
}

QStringList TConferenciaCadeia::Alterados() const {
    QStringList alterados;
    for (qsizetype i = 0; i < FArquivos.size(); ++i) {
        const TMarca& antes = FMarcas[std::size_t(i)];
        // A file missing from the start is reported explicitly, because two marks of a missing
        // file would compare equal.
        if (!antes.Existe || !(marca(FArquivos[i]) == antes))
            alterados << FArquivos[i];
    }
    return alterados;
}
