#include "engines/backup/untConferenciaCopia.h"

#include "base/platform/untArquivoSistema.h"
#include "base/platform/untDescritor.h"
#include "engines/update/untResumoSha256.h"

#include <QFile>
#include <QFileInfo>
#include <array>
#include <cerrno>
#include <condition_variable>
#include <fcntl.h>
#include <memory>
#include <mutex>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace {
// Reads until p_Tamanho bytes or the end of the file; -1 on an error.
ssize_t leBloco(int p_Fd, char* p_Destino, std::size_t p_Tamanho, off_t p_Posicao) {
    std::size_t lido = 0;
    while (lido < p_Tamanho) {
        const ssize_t n =
            ::pread(p_Fd, p_Destino + lido, p_Tamanho - lido, p_Posicao + off_t(lido));
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            return -1;
        if (n == 0)
            break;
        lido += std::size_t(n);
    }
    return ssize_t(lido);
}

bool escreveBloco(int p_Fd, const char* p_Dados, std::size_t p_Tamanho, off_t p_Posicao) {
    while (p_Tamanho > 0) {
        const ssize_t n = ::pwrite(p_Fd, p_Dados, p_Tamanho, p_Posicao);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        p_Dados += n;
        p_Tamanho -= std::size_t(n);
        p_Posicao += n;
    }
    return true;
}

// Waits until the range is on the device, so that its pages read back are what the disk holds.
// File systems without ranged write-back flush the whole file instead.
bool gravaNoDispositivo(int p_Fd, off_t p_Posicao, off_t p_Tamanho) {
    constexpr unsigned kEspera =
        SYNC_FILE_RANGE_WAIT_BEFORE | SYNC_FILE_RANGE_WRITE | SYNC_FILE_RANGE_WAIT_AFTER;
    return ::sync_file_range(p_Fd, p_Posicao, p_Tamanho, kEspera) == 0 || ::fdatasync(p_Fd) == 0;
}

// The copy in blocks: each block read once from the origin, its digest taken on one thread while
// it is written, and the destination's digest taken on another from the block read back once it
// has reached the device, while the next blocks are copied. The origin is read in the copier's
// thread; the two digests never wait on each other.
class TCopiaEmBlocos {
public:
    static constexpr std::size_t kBloco = std::size_t(1) << 20;
    static constexpr std::size_t kBlocos = 16; // blocks in flight before the origin's digest

    TCopiaEmBlocos(int p_Origem, int p_Copia, const std::function<void()>& p_AposBloco)
        : FOrigem(p_Origem), FCopia(p_Copia), FAposBloco(p_AposBloco) {
        for (auto& bloco : FBlocos)
            bloco.resize(kBloco);
    }

    // False when reading, writing or reading back failed.
    bool Copia(QByteArray& p_Sha256Origem, QByteArray& p_Sha256Copia, qint64& p_Copiados) {
        std::thread resumoOrigem([&] { p_Sha256Origem = resumeOrigem(); });
        std::thread resumoCopia([&] { p_Sha256Copia = resumeCopia(); });
        const bool copiou = copiaBlocos();
        {
            const std::lock_guard trava(FTrava);
            FFim = true;
            FFalhou = FFalhou || !copiou;
        }
        FAviso.notify_all();
        resumoOrigem.join();
        resumoCopia.join();
        p_Copiados = FEscritos;
        return !FFalhou && !p_Sha256Origem.isEmpty() && !p_Sha256Copia.isEmpty();
    }

private:
    bool copiaBlocos() {
        for (std::size_t n = 0;; ++n) {
            std::vector<char>& bloco = FBlocos[n % kBlocos];
            {
                std::unique_lock trava(FTrava);
                FAviso.wait(trava, [&] { return FFalhou || FResumidos + kBlocos > n; });
                if (FFalhou)
                    return false;
            }
            const off_t posicao = off_t(n * kBloco);
            const ssize_t lido = leBloco(FOrigem, bloco.data(), kBloco, posicao);
            if (lido <= 0)
                return lido == 0;
            publica(FLidos, FTamanhos[n % kBlocos] = std::size_t(lido));
            if (!escreveBloco(FCopia, bloco.data(), std::size_t(lido), posicao))
                return false;
            // Write-back starts now; the reader of the copy waits for it to end.
            ::sync_file_range(FCopia, posicao, lido, SYNC_FILE_RANGE_WRITE);
            if (FAposBloco)
                FAposBloco();
            publica(FEscritos, lido);
            if (std::size_t(lido) < kBloco)
                return true;
        }
    }

    void publica(qint64& p_Contador, std::size_t p_Bytes) {
        {
            const std::lock_guard trava(FTrava);
            p_Contador += qint64(p_Bytes);
        }
        FAviso.notify_all();
    }

    // Waits until p_Contador passes p_Posicao; false once the copy ended before it.
    bool aguarda(const qint64& p_Contador, qint64 p_Posicao, qint64& p_Disponivel) {
        std::unique_lock trava(FTrava);
        FAviso.wait(trava, [&] { return FFalhou || FFim || p_Contador > p_Posicao; });
        p_Disponivel = p_Contador;
        return !FFalhou && p_Contador > p_Posicao;
    }

    void falha() {
        {
            const std::lock_guard trava(FTrava);
            FFalhou = true;
        }
        FAviso.notify_all();
    }

    QByteArray resumeOrigem() {
        TResumoSha256 resumo;
        qint64 disponivel = 0;
        for (std::size_t n = 0; aguarda(FLidos, qint64(n * kBloco), disponivel); ++n) {
            resumo.Adiciona(FBlocos[n % kBlocos].data(), FTamanhos[n % kBlocos]);
            publica(FResumidos, 1);
        }
        return resumo.Valor().toHex();
    }

    QByteArray resumeCopia() {
        TResumoSha256 resumo;
        std::vector<char> bloco(kBloco);
        qint64 escritos = 0;
        for (qint64 posicao = 0; aguarda(FEscritos, posicao, escritos); posicao += qint64(kBloco)) {
            const qint64 tamanho = std::min(qint64(kBloco), escritos - posicao);
            if (!gravaNoDispositivo(FCopia, off_t(posicao), off_t(tamanho)) ||
                leBloco(FCopia, bloco.data(), std::size_t(tamanho), off_t(posicao)) != tamanho) {
                falha();
                return {};
            }
            resumo.Adiciona(bloco.data(), std::size_t(tamanho));
        }
        return resumo.Valor().toHex();
    }

    const int FOrigem;
    const int FCopia;
    const std::function<void()>& FAposBloco;
    std::array<std::vector<char>, kBlocos> FBlocos;
    std::array<std::size_t, kBlocos> FTamanhos{};
    std::mutex FTrava;
    std::condition_variable FAviso;
    qint64 FLidos = 0;     // bytes of the origin in the blocks
    qint64 FEscritos = 0;  // bytes written into the copy
    qint64 FResumidos = 0; // blocks the origin's digest has taken
    bool FFim = false;
    bool FFalhou = false;
};
} // namespace

QByteArray Sha256Arquivo(const QString& p_Caminho, bool p_DoDisco) {
    const TDescritor arquivo(
        ::open(ArquivoSistema::Nativo(p_Caminho).constData(), O_RDONLY | O_CLOEXEC));
    if (arquivo.fd() < 0)
        return {};
    if (p_DoDisco)
        ::posix_fadvise(arquivo.fd(), 0, 0, POSIX_FADV_DONTNEED);
    ::posix_fadvise(arquivo.fd(), 0, 0, POSIX_FADV_SEQUENTIAL);
    TResumoSha256 resumo;
    std::vector<char> bloco(1 << 20);
    for (;;) {
        const ssize_t lido = ::read(arquivo.fd(), bloco.data(), bloco.size());
        if (lido == 0)
            break;
        if (lido < 0 && errno == EINTR)
            continue;
        if (lido < 0)
            return {};
        resumo.Adiciona(bloco.data(), std::size_t(lido));
    }
    return resumo.Valor().toHex();
}

TCopiaConferida CopiaConferida(const QString& p_Origem, const QString& p_Copia,
                               const std::function<void(const QString&)>& p_AposBloco) {
    TCopiaConferida c;
    const auto descarta = [&] {
        QFile::remove(p_Copia);
        return c;
    };
    // O_NONBLOCK keeps a FIFO from stalling the open; it is refused right after.
    const TDescritor origem(
        ::open(ArquivoSistema::Nativo(p_Origem).constData(), O_RDONLY | O_CLOEXEC | O_NONBLOCK));
    struct stat info;
    if (origem.fd() < 0 || ::fstat(origem.fd(), &info) != 0 || !S_ISREG(info.st_mode))
        return c;
    ::posix_fadvise(origem.fd(), 0, 0, POSIX_FADV_SEQUENTIAL);
    const TDescritor copia(::open(ArquivoSistema::Nativo(p_Copia).constData(),
                                  O_RDWR | O_CREAT | O_TRUNC | O_CLOEXEC, info.st_mode & 0777));
    if (copia.fd() < 0)
        return descarta();
    const std::function<void()> aposBloco = [&] {
        if (p_AposBloco)
            p_AposBloco(p_Copia);
    };
    qint64 copiados = 0;
    const bool copiou = TCopiaEmBlocos(origem.fd(), copia.fd(), aposBloco)
                            .Copia(c.sha256Origem, c.sha256Copia, copiados);
    const timespec tempos[2] = {{0, UTIME_NOW}, info.st_mtim};
    struct stat gravada;
    if (!copiou || ::fchmod(copia.fd(), info.st_mode & 0777) != 0 ||
        ::futimens(copia.fd(), tempos) != 0 || ::fsync(copia.fd()) != 0 ||
        ::fstat(copia.fd(), &gravada) != 0 || ::fstat(origem.fd(), &info) != 0)
        return descarta();
    c.tamanhoOrigem = info.st_size;
    c.tamanhoCopia = gravada.st_size;
    const bool confere = copiados == c.tamanhoOrigem && c.tamanhoCopia == c.tamanhoOrigem &&
                         c.sha256Copia == c.sha256Origem;
    c.resultado =
        confere ? TCopiaConferida::Resultado::Copiada : TCopiaConferida::Resultado::Difere;
    return confere ? c : descarta();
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
