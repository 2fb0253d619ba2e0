#include "backup/untConferenciaCopia.h"

#include "platform/untArquivoSistema.h"

#include <QCryptographicHash>
#include <QFile>
#include <QFileInfo>
#include <cerrno>
#include <fcntl.h>
#include <future>
#include <unistd.h>
#include <vector>

namespace {
class TDescritor {
public:
    explicit TDescritor(int p_Fd) : FFd(p_Fd) {}
    ~TDescritor() {
        if (FFd >= 0)
            ::close(FFd);
    }
    TDescritor(const TDescritor&) = delete;
    TDescritor& operator=(const TDescritor&) = delete;
    int fd() const { return FFd; }

private:
    int FFd;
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
    QCryptographicHash resumo(QCryptographicHash::Sha256);
    std::vector<char> bloco(1 << 20);
    for (;;) {
        const ssize_t lido = ::read(arquivo.fd(), bloco.data(), bloco.size());
        if (lido == 0)
            return resumo.result().toHex();
        if (lido < 0 && errno == EINTR)
            continue;
        if (lido < 0)
            return {};
        resumo.addData(QByteArrayView(bloco.data(), lido));
    }
}

TCopiaConferida CopiaConferida(const QString& p_Origem, const QString& p_Copia,
                               const std::function<void(const QString&)>& p_AposCopia) {
    TCopiaConferida c;
    std::future<QByteArray> resumoOrigem =
        std::async(std::launch::async, [&] { return Sha256Arquivo(p_Origem, false); });
    const bool copiou = ArquivoSistema::CopiaArquivo(p_Origem, p_Copia, true);
    c.sha256Origem = resumoOrigem.get();
    if (!copiou || c.sha256Origem.isEmpty()) {
        QFile::remove(p_Copia);
        return c;
    }
    if (p_AposCopia)
        p_AposCopia(p_Copia);
    c.tamanhoOrigem = QFileInfo(p_Origem).size();
    c.tamanhoCopia = QFileInfo(p_Copia).size();
    c.sha256Copia = Sha256Arquivo(p_Copia, true);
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
    if (pasta.fd() >= 0)
        ::fsync(pasta.fd());
    return true;
}
