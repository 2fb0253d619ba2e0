/*
 * Copies, moves and renames files on Linux without exposing a half-written destination.
 * TGravacaoAtomica writes to a temporary file in the destination's folder, and Conclui gives it
 * the final name once its data is on disk; if that does not happen, the destructor removes it.
 * CopiaArquivo drives that sequence, and MoveArquivo falls back on it when a rename cannot cross
 * file systems. Failures come back as false.
 */
#include "base/platform/untArquivoSistema.h"

#include "base/platform/untDescritor.h"

#include <QFile>
#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace {
// "/a/b" gives "/a", "/b" gives "/" and a bare "b" gives ".", the current folder.
QByteArray pastaDe(const QByteArray& caminho) {
    const qsizetype barra = caminho.lastIndexOf('/');
    if (barra < 0)
        return QByteArrayLiteral(".");
    return barra == 0 ? QByteArrayLiteral("/") : caminho.left(barra);
}

// A rename reaches the disk only with its folder's entry.
void sincronizaPasta(const QByteArray& caminho) {
    const TDescritor pasta(
        ::open(pastaDe(caminho).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    // A folder that cannot be opened is passed over: by now the rename has been done.
    if (pasta.fd() >= 0)
        ::fsync(pasta.fd());
}

// The kernel's no-replace rename where the file system has it, else a hard link, which also
// refuses an existing name. errno tells why it failed.
bool renomeiaSemSubstituir(const QByteArray& origem, const QByteArray& destino) {
    if (::renameat2(AT_FDCWD, origem.constData(), AT_FDCWD, destino.constData(),
                    RENAME_NOREPLACE) == 0)
        return true;
    // Only these two codes mean that the no-replace rename is unsupported. Anything else, such as
    // EEXIST, is the real answer and must not be retried with a link.
    if (errno != EINVAL && errno != ENOSYS)
        return false;
    if (::link(origem.constData(), destino.constData()) != 0)
        return false;
    ::unlink(origem.constData());
    return true;
}

bool existe(const QByteArray& caminho) {
    // lstat does not follow links, so a symbolic link with a missing target still counts as an
    // existing name.
    struct stat info;
    return ::lstat(caminho.constData(), &info) == 0;
}

bool copiaConteudo(int p_Fonte, TGravacaoAtomica& p_Copia) {
    // 128 KiB, as cp uses: a block that stays in the processor's cache copies a large file in
    // half the time a 1 MiB one takes.
    std::vector<char> bloco(1 << 17);
    for (;;) {
        const ssize_t lido = ::read(p_Fonte, bloco.data(), bloco.size());
        if (lido == 0)
            return true;
        if (lido < 0 && errno == EINTR)
            continue;
        if (lido < 0 || !p_Copia.Escreve(bloco.data(), lido))
            return false;
    }
}

// Glob with "*" and "?", backtracking to the last "*" on a mismatch.
bool casa(QStringView nome, QStringView mascara) {
    // estrela is the place of the last "*" and retomada the position in the name where its match
    // currently ends. For "aab" against "*ab", the "b" fails on the second "a"; the star then
    // takes one more character, matching resumes at position 1, and "ab" fits.
    qsizetype n = 0, m = 0, estrela = -1, retomada = 0;
    while (n < nome.size()) {
        if (m < mascara.size() && (mascara[m] == u'?' || mascara[m] == nome[n])) {
            ++n;
            ++m;
        } else if (m < mascara.size() && mascara[m] == u'*') {
            estrela = m++;
            retomada = n;
        } else if (estrela >= 0) {
            m = estrela + 1;
            n = ++retomada;
        } else {
            return false;
        }
    }
    // The name is used up, and stars left over can match nothing at all.
    while (m < mascara.size() && mascara[m] == u'*')
        ++m;
    return m == mascara.size();
}
} // namespace

TGravacaoAtomica::TGravacaoAtomica(const QString& p_Destino)
    : FDestino(ArquivoSistema::Nativo(p_Destino)) {
    // The temporary file must share the destination's folder, because a rename works only within
    // one file system. mkostemp writes the chosen name over the X's, so modelo holds the real path
    // afterwards.
    QByteArray modelo = pastaDe(FDestino) + QByteArrayLiteral("/.mirax-XXXXXX");
    FDescritor = ::mkostemp(modelo.data(), O_CLOEXEC);
    if (FDescritor >= 0)
        FTemporario = modelo;
}

TGravacaoAtomica::~TGravacaoAtomica() {
    descarta();
}

// May run in any state: a closed descriptor is -1 and a file already renamed has an empty
// FTemporario, so neither is touched again.
void TGravacaoAtomica::descarta() {
    if (FDescritor >= 0)
        ::close(FDescritor);
    FDescritor = -1;
    if (!FTemporario.isEmpty())
        ::unlink(FTemporario.constData());
    FTemporario.clear();
}

bool TGravacaoAtomica::Escreve(const char* p_Dados, qint64 p_Tamanho) {
    while (p_Tamanho > 0) {
        const ssize_t escrito = ::write(FDescritor, p_Dados, static_cast<size_t>(p_Tamanho));
        if (escrito < 0 && errno == EINTR)
            continue;
        if (escrito < 0)
            return false;
        // write may accept fewer bytes than asked, so the loop goes on from where it stopped.
        p_Dados += escrito;
        p_Tamanho -= escrito;
    }
    return true;
}

bool TGravacaoAtomica::CopiaDe(int p_Fonte) {
    // The null offsets make the kernel advance both files' own positions, so each call continues
    // the last, up to 1 GiB at a time, until 0 marks the end. A 0 at the first call may be an
    // empty file or one whose size the kernel does not report, and the plain read loop handles
    // both.
    for (bool primeira = true;; primeira = false) {
        const ssize_t copiado =
            ::copy_file_range(p_Fonte, nullptr, FDescritor, nullptr, std::size_t(1) << 30, 0);
        if (copiado > 0)
            continue;
        if (copiado < 0 && errno == EINTR)
            continue;
        // Files the kernel cannot copy between (other file systems, some special files) say
        // so at the first call, before anything was written.
        const bool semSuporte = copiado == 0 || errno == EXDEV || errno == EINVAL ||
                                errno == ENOSYS || errno == EOPNOTSUPP || errno == EBADF;
        if (primeira && semSuporte)
            return copiaConteudo(p_Fonte, *this);
        return copiado == 0;
    }
}

bool TGravacaoAtomica::Conclui(mode_t p_Modo, const timespec& p_Modificacao, bool p_Substituir) {
    if (!Aberta())
        return false;
    // Access time becomes now and modification time is the one given.
    const timespec tempos[2] = {{0, UTIME_NOW}, p_Modificacao};
    // The mask drops the setuid, setgid and sticky bits. The fsync has to come before the rename,
    // or a power failure could leave the final name on incomplete data.
    const bool gravado = ::fchmod(FDescritor, p_Modo & 0777) == 0 &&
                         ::futimens(FDescritor, tempos) == 0 && ::fsync(FDescritor) == 0;
    // Closed even when a step above failed, and its own error counts as a failed write. On any
    // false return the temporary file stays for the destructor to remove.
    const bool fechado = ::close(FDescritor) == 0;
    FDescritor = -1;
    if (!gravado || !fechado)
        return false;
    const bool posto = p_Substituir ? ::rename(FTemporario.constData(), FDestino.constData()) == 0
                                    : renomeiaSemSubstituir(FTemporario, FDestino);
    if (!posto)
        return false;
    FTemporario.clear();
    sincronizaPasta(FDestino);
    return true;
}

namespace ArquivoSistema {
QByteArray Nativo(const QString& p_Caminho) {
    return QFile::encodeName(p_Caminho);
}

QString Junta(const QString& p_Pasta, const QString& p_Nome) {
    if (p_Pasta.isEmpty() || p_Pasta.endsWith(u'/'))
        return p_Pasta + p_Nome;
    return p_Pasta + u'/' + p_Nome;
}

bool CorrespondeMascara(const QString& p_Nome, const QString& p_Mascara) {
    const QString nome = p_Nome.toCaseFolded();
    const QString mascara = p_Mascara.toCaseFolded();
    if (casa(nome, mascara))
        return true;
    // As on Windows, a final ".*" also accepts a name without a dot: "*.*" matches "README",
    // because the mask is tried again as "*".
    return mascara.endsWith(QLatin1String(".*")) && !nome.contains(u'.') &&
           casa(nome, QStringView(mascara).chopped(2));
}

bool CopiaArquivo(const QString& p_Origem, const QString& p_Destino, bool p_Substituir) {
    // O_NONBLOCK keeps a FIFO from stalling the open; it is refused right after.
    const TDescritor fonte(::open(Nativo(p_Origem).constData(), O_RDONLY | O_CLOEXEC | O_NONBLOCK));
    struct stat info;
    if (fonte.fd() < 0 || ::fstat(fonte.fd(), &info) != 0 || !S_ISREG(info.st_mode))
        return false;
    // Saves copying for nothing. The check that decides is the no-replace rename in Conclui, since
    // the name may appear during the copy.
    if (!p_Substituir && existe(Nativo(p_Destino)))
        return false;
    TGravacaoAtomica copia(p_Destino);
    if (!copia.Aberta() || !copia.CopiaDe(fonte.fd()))
        return false;
    return copia.Conclui(info.st_mode, info.st_mtim, p_Substituir);
}

bool MoveArquivo(const QString& p_Origem, const QString& p_Destino) {
    const QByteArray origem = Nativo(p_Origem);
    if (renomeiaSemSubstituir(origem, Nativo(p_Destino)))
        return true;
    // errno still belongs to the failed rename here. Only EXDEV, two different file systems, leads
    // to a copy; an existing destination is refused.
    if (errno != EXDEV || !CopiaArquivo(p_Origem, p_Destino, false))
        return false;
    if (::unlink(origem.constData()) == 0)
        return true;
    // The source stays: leave no second copy behind.
    ::unlink(Nativo(p_Destino).constData());
    return false;
}

// Has no copy to fall back on: between file systems it answers false, where MoveArquivo would
// copy.
bool Renomeia(const QString& p_Origem, const QString& p_Destino, bool p_Substituir) {
    const QByteArray origem = Nativo(p_Origem);
    const QByteArray destino = Nativo(p_Destino);
    if (p_Substituir)
        return ::rename(origem.constData(), destino.constData()) == 0;
    return renomeiaSemSubstituir(origem, destino);
}
} // namespace ArquivoSistema
