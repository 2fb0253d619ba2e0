/*
 * Copies a backup file and accepts the copy only when size and SHA-256 equal the origin's.
 * CopiaConferida digests the origin in a second thread while the copy is written, then reads the
 * copy back and compares; PoeNoLugar afterwards gives an accepted copy its final name by renaming,
 * so the final name never shows a half-written file.
 */
#include "backup/untConferenciaCopia.h"

#include "platform/untArquivoSistema.h"
#include "platform/untDescritor.h"

#include <QFile>
#include <QFileInfo>
#include <cerrno>
#include <fcntl.h>
#include <future>
#include <memory>
#include <openssl/evp.h>
#include <unistd.h>
#include <vector>

QByteArray Sha256Arquivo(const QString& p_Caminho, bool p_DoDisco) {
    const TDescritor arquivo(
        ::open(ArquivoSistema::Nativo(p_Caminho).constData(), O_RDONLY | O_CLOEXEC));
    if (arquivo.fd() < 0)
        return {};
    // The kernel drops only clean pages on this advice, so the file must have been flushed before
    // for the read to reach the device.
    if (p_DoDisco)
        ::posix_fadvise(arquivo.fd(), 0, 0, POSIX_FADV_DONTNEED);
    ::posix_fadvise(arquivo.fd(), 0, 0, POSIX_FADV_SEQUENTIAL);
    const std::unique_ptr<EVP_MD_CTX, decltype(&EVP_MD_CTX_free)> resumo(EVP_MD_CTX_new(),
                                                                         EVP_MD_CTX_free);
    if (!resumo || EVP_DigestInit_ex(resumo.get(), EVP_sha256(), nullptr) != 1)
        return {};
    // Read in pieces of 1 MiB, so memory use does not grow with the file.
    std::vector<char> bloco(1 << 20);
    for (;;) {
        const ssize_t lido = ::read(arquivo.fd(), bloco.data(), bloco.size());
        if (lido == 0)
            break;
        // A read interrupted by a signal delivered nothing; it is repeated.
        if (lido < 0 && errno == EINTR)
            continue;
        if (lido < 0 || EVP_DigestUpdate(resumo.get(), bloco.data(), std::size_t(lido)) != 1)
            return {};
    }
    unsigned char valor[EVP_MAX_MD_SIZE];
    unsigned int tamanho = 0;
    if (EVP_DigestFinal_ex(resumo.get(), valor, &tamanho) != 1)
        return {};
    return QByteArray(reinterpret_cast<const char*>(valor), int(tamanho)).toHex();
}

TCopiaConferida CopiaConferida(const QString& p_Origem, const QString& p_Copia,
                               const std::function<void(const QString&)>& p_AposCopia) {
    TCopiaConferida c;
    // The references stay valid even when p_AposCopia raises, because the destructor of a future
    // from std::async waits for its thread.
    std::future<QByteArray> resumoOrigem =
        std::async(std::launch::async, [&] { return Sha256Arquivo(p_Origem, false); });
    const bool copiou = ArquivoSistema::CopiaArquivo(p_Origem, p_Copia, true);
    // The copy is read back while the origin's digest may still be running.
    if (copiou) {
        // Runs before the read-back, so a change it makes to the copy shows in the comparison.
        if (p_AposCopia)
            p_AposCopia(p_Copia);
        c.sha256Copia = Sha256Arquivo(p_Copia, true);
    }
    c.sha256Origem = resumoOrigem.get();
    // Must come before the comparison: two empty digests would be equal. The result keeps its
    // initial Falhou and the sizes stay -1.
    if (!copiou || c.sha256Origem.isEmpty() || c.sha256Copia.isEmpty()) {
        QFile::remove(p_Copia);
        return c;
    }
    c.tamanhoOrigem = QFileInfo(p_Origem).size();
    c.tamanhoCopia = QFileInfo(p_Copia).size();
    const bool confere = c.tamanhoCopia == c.tamanhoOrigem && c.sha256Copia == c.sha256Origem;
    c.resultado =
        confere ? TCopiaConferida::Resultado::Copiada : TCopiaConferida::Resultado::Difere;
    if (!confere)
        QFile::remove(p_Copia);
    return c;
}

bool PoeNoLugar(const QString& p_Temporario, const QString& p_Destino) {
    if (!ArquivoSistema::Renomeia(p_Temporario, p_Destino, true))
        return false;
    const TDescritor pasta(
        ::open(ArquivoSistema::Nativo(QFileInfo(p_Destino).absolutePath()).constData(),
               O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    // The rename has already succeeded, so a folder that cannot be opened does not change the
    // answer; only the flush is left out.
    if (pasta.fd() >= 0)
        ::fsync(pasta.fd());
    return true;
}
