/*
 * Moves, lists, deletes, copies and unpacks files for updates and backups, on top of
 * ArquivoSistema, TArquivoZip and direct POSIX calls. The routines that act on a whole folder take
 * a finished list of names from ListaArquivos and then handle them one at a time, so the folder is
 * no longer being read while its files change. Nothing is kept between calls. Failures come back
 * as false, as an exception or as a message shown, depending on the routine.
 */
#include "base/update/untLib_Arquivos.h"
#include "base/app/untMemoProgresso.h"

#include "base/app/untLib_Mensagem.h"
#include "base/platform/untArquivoSistema.h"
#include "base/update/untArquivoZip.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <dirent.h>
#include <fcntl.h>
#include <memory>
#include <optional>
#include <stdexcept>
#include <sys/stat.h>
#include <unistd.h>

namespace {
constexpr int MensagemInformacao = 64;
constexpr int MensagemErro = 16;
constexpr int MaximoLinhasMemo = 500;

struct FechaPasta {
    void operator()(DIR* p_Pasta) const { ::closedir(p_Pasta); }
};

QString comBarraFinal(const QString& p_Pasta) {
    return p_Pasta.endsWith(u'/') ? p_Pasta : p_Pasta + u'/';
}

bool pontoOuPontoPonto(const QString& p_Nome) {
    return p_Nome == QLatin1String(".") || p_Nome == QLatin1String("..");
}

// Follows symbolic links, so a link answers with the data of what it points to. Empty when stat
// fails, for a missing path as for a forbidden one.
std::optional<struct stat> estado(const QString& p_Caminho) {
    struct stat info;
    if (::stat(ArquivoSistema::Nativo(p_Caminho).constData(), &info) != 0)
        return std::nullopt;
    return info;
}

// Same text, or two names of one folder (a link, or a file system that ignores case).
bool mesmaPasta(const QString& p_Uma, const QString& p_Outra) {
    if (p_Uma == p_Outra)
        return true;
    // Device and inode together identify a folder; an inode number alone may repeat on another
    // file system. When either path cannot be examined, the two count as different.
    const std::optional<struct stat> uma = estado(p_Uma);
    const std::optional<struct stat> outra = estado(p_Outra);
    return uma && outra && uma->st_dev == outra->st_dev && uma->st_ino == outra->st_ino;
}

// A name with a folder in it would move a file from or to somewhere else.
const QString& nomeSimples(const QString& p_Nome) {
    if (p_Nome.isEmpty() || pontoOuPontoPonto(p_Nome) || p_Nome.contains(u'/') ||
        p_Nome.contains(QChar::Null))
        throw std::invalid_argument(
            QStringLiteral("Nome de arquivo inválido: %1").arg(p_Nome).toStdString());
    return p_Nome;
}

// The last modification of a file this process can read.
std::optional<timespec> modificacaoLegivel(const QString& p_Caminho) {
    // Opening the file, instead of only asking for its data, proves that it can be read.
    // O_NONBLOCK keeps open from waiting when the name is a pipe that nobody is writing to.
    const int fd =
        ::open(ArquivoSistema::Nativo(p_Caminho).constData(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0)
        return std::nullopt;
    struct stat info;
    const bool ok = ::fstat(fd, &info) == 0;
    ::close(fd);
    return ok ? std::optional<timespec>(info.st_mtim) : std::nullopt;
}

// Strictly later, with nanoseconds deciding inside the same second: 10 s 5 ns is later than 10 s 3
// ns, while equal times give false.
bool posterior(const timespec& p_Uma, const timespec& p_Outra) {
    return p_Uma.tv_sec != p_Outra.tv_sec ? p_Uma.tv_sec > p_Outra.tv_sec
                                          : p_Uma.tv_nsec > p_Outra.tv_nsec;
}

bool arquivoRegular(const QString& p_Caminho) {
    const std::optional<struct stat> info = estado(p_Caminho);
    return info && S_ISREG(info->st_mode);
}

// The name with its extension (from the last "." of the file name) replaced.
QString trocaExtensao(const QString& p_Caminho, const QString& p_Extensao) {
    // A dot before the last slash belongs to a folder: with ".Old", "/a.b/prog" becomes
    // "/a.b/prog.Old", and so does "/a.b/prog.exe".
    const qsizetype ponto = p_Caminho.lastIndexOf(u'.');
    if (ponto < 0 || ponto < p_Caminho.lastIndexOf(u'/'))
        return p_Caminho + p_Extensao;
    return p_Caminho.left(ponto) + p_Extensao;
}

bool extraiExecutavel(const QString& p_Arquivo, const QString& p_Pasta,
                      const QString& p_Executavel) {
    // The archive is opened outside the try, so one that cannot be opened raises to the caller,
    // while a std::runtime_error during extraction becomes false. No matching entry also gives
    // false, as Extrai then answers 0.
    TArquivoZip zip(p_Arquivo);
    try {
        return zip.Extrai(p_Executavel, p_Pasta, p_Executavel) > 0;
    } catch (const std::runtime_error&) {
        return false;
    }
}
} // namespace

bool MoveArquivo(const QString& p_Arquivo, const QString& p_Origem, const QString& p_Destino) {
    const QString origem = comBarraFinal(p_Origem.trimmed());
    const QString destino = comBarraFinal(p_Destino.trimmed());
    const QString pastas = QStringLiteral("Arquivo: ") + p_Arquivo + QStringLiteral("\r\n") +
                           QStringLiteral("Origem: ") + origem + QStringLiteral("\r\n") +
                           QStringLiteral("Destino: ") + destino;
    if (mesmaPasta(origem, destino)) {
        MostraMensagem(
            0, QStringLiteral("Não é possível mover o arquivo para a mesma pasta.\r\n") + pastas,
            MensagemInformacao);
        return false;
    }
    try {
        // The name is checked inside the try so that a bad one shows the same message as a failed
        // move before the exception carries on to the caller.
        const QString& nome = nomeSimples(p_Arquivo);
        return ArquivoSistema::MoveArquivo(origem + nome, destino + nome);
    } catch (const std::exception&) {
        MostraMensagem(0,
                       QStringLiteral("Não foi possível mover o arquivo.\r\n") + pastas +
                           QStringLiteral("\r\n") + QStringLiteral("\r\n") +
                           QStringLiteral("Verifique se os caminhos estão corretos e ") +
                           QStringLiteral("\r\n") +
                           QStringLiteral("se você possui permissões sobre a pasta destino"),
                       MensagemErro);
        throw;
    }
}

bool MoveArquivos(const QString& p_Origem, const QString& p_Mascara, const QString& p_Destino) {
    CriaPasta(p_Destino);
    // A move that answers false ends the loop, and so does one that raises; files moved before
    // that stay in the destination.
    for (const QString& nome : ListaArquivos(p_Origem, p_Mascara, false)) {
        if (!pontoOuPontoPonto(nome) && !MoveArquivo(nome, p_Origem, p_Destino))
            return false;
    }
    return true;
}

QStringList ListaArquivos(const QString& p_Pasta, const QString& p_Mascara, bool p_ComCaminho) {
    QStringList nomes;
    // The handle closes itself on every way out; unique_ptr does not call the deleter for the null
    // that opendir gives on failure.
    const std::unique_ptr<DIR, FechaPasta> pasta(
        ::opendir(ArquivoSistema::Nativo(p_Pasta).constData()));
    if (!pasta)
        return nomes;
    const QString prefixo = p_ComCaminho ? comBarraFinal(p_Pasta) : QString();
    while (const dirent* entrada = ::readdir(pasta.get())) {
        const QString nome = QFile::decodeName(entrada->d_name);
        if (ArquivoSistema::CorrespondeMascara(nome, p_Mascara))
            nomes << prefixo + nome;
    }
    return nomes;
}

void ExcluiArquivos(const QString& p_Pasta, const QString& p_Mascara) {
    for (const QString& nome : ListaArquivos(p_Pasta, p_Mascara, false)) {
        // QFile::remove does not delete folders, so a folder whose name matches stays.
        if (!pontoOuPontoPonto(nome))
            QFile::remove(ArquivoSistema::Junta(p_Pasta, nome));
    }
}

bool CriaPasta(const QString& p_Pasta) {
    // mkdir fails on a folder that is already there, hence the test first. An empty name is
    // refused before mkdir is tried.
    return QFileInfo(p_Pasta).isDir() || (!p_Pasta.isEmpty() && QDir().mkdir(p_Pasta));
}

bool DescompactaArquivo(const QString& p_Pasta, const QString& p_Executavel,
                        const QString& p_Arquivo) {
    const QString executavel = ArquivoSistema::Junta(p_Pasta, p_Executavel);
    const QString anterior = trocaExtensao(executavel, QStringLiteral(".Old"));
    // guardado is false when there was nothing to keep or the ".Old" name was taken.
    // devolveAnterior then does nothing, so a ".Old" left by an earlier update is not put back in
    // place of the executable.
    const bool guardado = ArquivoSistema::Renomeia(executavel, anterior, false);
    const auto devolveAnterior = [&] {
        if (guardado)
            ArquivoSistema::Renomeia(anterior, executavel, true);
    };
    const QString arquivo = ArquivoSistema::Junta(p_Pasta, p_Arquivo);
    const QString titulo = QStringLiteral("MIRAX Update");
    if (!QFileInfo(arquivo).isFile()) {
        devolveAnterior();
        MensagemSistema(QStringLiteral("Arquivo não localizado:\r") + arquivo, IconeSistema::Erro,
                        titulo);
        return false;
    }
    bool extraido = false;
    try {
        extraido = extraiExecutavel(arquivo, p_Pasta, p_Executavel);
    } catch (...) {
        devolveAnterior();
        throw;
    }
    if (extraido)
        return true;
    devolveAnterior();
    MensagemSistema(QStringLiteral("Falha na descompactação do arquivo em\r") + p_Pasta +
                        QStringLiteral("\r") +
                        QStringLiteral("Entre em contato com o Suporte Quorvante."),
                    IconeSistema::Erro, titulo);
    return false;
}

bool CopiaArquivoSeMaisNovo(const QString& p_Arquivo, const QString& p_Origem,
                            const QString& p_Destino) {
    const QString origem = ArquivoSistema::Junta(p_Origem, p_Arquivo);
    const QString destino = ArquivoSistema::Junta(p_Destino, p_Arquivo);
    const std::optional<timespec> daOrigem = modificacaoLegivel(origem);
    const std::optional<timespec> doDestino = modificacaoLegivel(destino);
    // Only two readable times can stop the copy. A missing or unreadable source therefore reaches
    // CopiaArquivo, whose answer or exception becomes the outcome.
    if (daOrigem && doDestino && !posterior(*daOrigem, *doDestino))
        return false;
    return ArquivoSistema::CopiaArquivo(origem, destino, true);
}

bool CopiaArquivos(const QString& p_Origem, const QString& p_Destino, bool p_SomenteMaisNovos,
                   TMemoProgresso* p_Memo) {
    bool ok = true;
    for (const QString& nome : ListaArquivos(p_Origem, QStringLiteral("*.*"), false)) {
        const QString origem = ArquivoSistema::Junta(p_Origem, nome);
        // Folders are not copied, nor sockets, pipes or devices.
        if (!arquivoRegular(origem))
            continue;
        // With p_SomenteMaisNovos, a file skipped because the destination is at least as new gives
        // false here, so it gets no line in the memo; the loop goes on either way.
        ok = p_SomenteMaisNovos ? CopiaArquivoSeMaisNovo(nome, p_Origem, p_Destino)
                                : ArquivoSistema::CopiaArquivo(
                                      origem, ArquivoSistema::Junta(p_Destino, nome), true);
        if (ok && p_Memo) {
            p_Memo->Adiciona(nome);
            if (p_Memo->QuantidadeLinhas() > MaximoLinhasMemo)
                p_Memo->Limpa();
        }
    }
    if (p_Memo)
        p_Memo->Adiciona(QStringLiteral("Arquivos copiados com sucesso."));
    return ok;
}

bool UnidadeDisponivel(QChar p_Unidade) {
    Q_UNUSED(p_Unidade);
    return false;
}
