#include "engines/restore/untConferenciaCadeia.h"

#include "base/platform/untArquivoSistema.h"
#include "engines/backup/untConferenciaCopia.h"

#include <sys/stat.h>

bool TConferenciaCadeia::TMarca::operator==(const TMarca& p_Outra) const {
    return Existe == p_Outra.Existe && Dispositivo == p_Outra.Dispositivo &&
           Inode == p_Outra.Inode && Tamanho == p_Outra.Tamanho &&
           Modificacao.tv_sec == p_Outra.Modificacao.tv_sec &&
           Modificacao.tv_nsec == p_Outra.Modificacao.tv_nsec;
}

TConferenciaCadeia::TMarca TConferenciaCadeia::marca(const QString& p_Arquivo) {
    struct stat estado {};
    if (::stat(ArquivoSistema::Nativo(p_Arquivo).constData(), &estado) != 0)
        return {};
    return {true, estado.st_dev, estado.st_ino, estado.st_size, estado.st_mtim};
}

TConferenciaCadeia::TConferenciaCadeia(const QStringList& p_Arquivos)
    : FArquivos(p_Arquivos), FResumos(std::size_t(p_Arquivos.size())) {
    for (const QString& arquivo : FArquivos)
        FMarcas.push_back(marca(arquivo));
    FResumidor = std::thread([this] {
        for (qsizetype i = 0; i < FArquivos.size(); ++i)
            FResumos[std::size_t(i)] = Sha256Arquivo(FArquivos[i], false);
    });
}

TConferenciaCadeia::~TConferenciaCadeia() {
    if (FResumidor.joinable())
        FResumidor.join();
}

QStringList TConferenciaCadeia::Alterados() {
    if (FResumidor.joinable())
        FResumidor.join();
    QStringList alterados;
    for (qsizetype i = 0; i < FArquivos.size(); ++i) {
        const std::size_t n = std::size_t(i);
        if (!FMarcas[n].Existe || !(marca(FArquivos[i]) == FMarcas[n]) || FResumos[n].isEmpty())
            alterados << FArquivos[i];
    }
    return alterados;
}
