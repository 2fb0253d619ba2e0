#include "engines/backup/untArquivosIncremental.h"

#include "base/platform/untArquivoSistema.h"

#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>
#include <QUuid>
#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {
using ArquivoSistema::Junta;
using ArquivoSistema::Nativo;

QString textoErro(int p_Erro) {
    return QString::fromLocal8Bit(std::strerror(p_Erro));
}

// Follows symbolic links, so the size and type are those of the file behind the name.
bool estado(const QString& p_Caminho, struct stat& p_Info) {
    return ::stat(Nativo(p_Caminho).constData(), &p_Info) == 0;
}

// Looks at the name itself, not at what it points to: a dangling link also occupies the name and
// must count as existing.
bool existe(const QString& p_Caminho) {
    struct stat info;
    return ::lstat(Nativo(p_Caminho).constData(), &info) == 0;
}

// Data, or a folder's entries, reach the disk.
bool sincroniza(const QString& p_Caminho) {
    // A read-only descriptor is enough for fsync and is the only kind a folder can be opened with.
    const int fd = ::open(Nativo(p_Caminho).constData(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return false;
    const bool ok = ::fsync(fd) == 0;
    ::close(fd);
    return ok;
}

QString pastaDe(const QString& p_Arquivo) {
    return QFileInfo(p_Arquivo).absolutePath();
}

// Placed in the destination's own folder so that the later rename stays within one file system.
// The random part avoids clashes, and without the ".nbk" ending a leftover is not taken for a
// backup file.
QString temporarioEm(const QString& p_Pasta) {
    return Junta(p_Pasta,
                 QStringLiteral(".mirax-") + QUuid::createUuid().toString(QUuid::WithoutBraces));
}

// A second name for the file, or a flushed copy where the file systems or the owner allow no
// link. The source's data reaches the disk either way.
bool ligaOuCopia(const QString& p_Origem, const QString& p_Destino) {
    if (::link(Nativo(p_Origem).constData(), Nativo(p_Destino).constData()) == 0) {
        // Both names share one file, so flushing the new one flushes the source's data.
        if (sincroniza(p_Destino))
            return true;
        // Kept because unlink may overwrite errno, and the caller builds its message from it.
        const int erro = errno;
        ::unlink(Nativo(p_Destino).constData());
        errno = erro;
        return false;
    }
    return ArquivoSistema::CopiaArquivo(p_Origem, p_Destino, false);
}

// The same file under two names, or a copy that kept its size and modification time.
bool mesmoArquivo(const QString& p_Um, const QString& p_Outro) {
    struct stat a, b;
    if (!estado(p_Um, a) || !estado(p_Outro, b) || !S_ISREG(a.st_mode) || !S_ISREG(b.st_mode))
        return false;
    // Same device and inode: two names made by link. A copy on another file system fails this test
    // and is judged by size and time, to the nanosecond.
    if (a.st_dev == b.st_dev && a.st_ino == b.st_ino)
        return true;
    return a.st_size == b.st_size && a.st_mtim.tv_sec == b.st_mtim.tv_sec &&
           a.st_mtim.tv_nsec == b.st_mtim.tv_nsec;
}

bool removeTudo(const QString& p_Caminho) {
    // A path that is not there counts as removed, so callers need not test first.
    return !existe(p_Caminho) || QDir(p_Caminho).removeRecursively();
}

bool renomeia(const QString& p_Origem, const QString& p_Destino) {
    return ArquivoSistema::Renomeia(p_Origem, p_Destino, false);
}

// What a rotation replaces in its target: a file (not a folder) named "*.nbk". Everything else
// there is the customer's and stays.
bool daCadeia(const QString& p_Pasta, const QString& p_Nome) {
    struct stat info;
    return ArquivoSistema::CorrespondeMascara(p_Nome, QStringLiteral("*.nbk")) &&
           ::lstat(Nativo(Junta(p_Pasta, p_Nome)).constData(), &info) == 0 &&
           !S_ISDIR(info.st_mode);
}

QStringList entradas(const QString& p_Pasta) {
    return QDir(p_Pasta).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden |
                                   QDir::System);
}

QStringList alheios(const QString& p_Pasta) {
    QStringList nomes;
    for (const QString& nome : entradas(p_Pasta))
        if (!daCadeia(p_Pasta, nome))
            nomes << nome;
    return nomes;
}

// The customer's entries of the folder set aside by an exchange go back into the target, one
// rename each, before that folder (then holding only the replaced chain) may be deleted.
QString devolveAlheios(const QString& p_Antigo, const QString& p_Alvo) {
    for (const QString& nome : alheios(p_Antigo))
        if (!renomeia(Junta(p_Antigo, nome), Junta(p_Alvo, nome)))
            return QStringLiteral("Não foi possível devolver %1 para a pasta %2: %3")
                .arg(Junta(p_Antigo, nome), p_Alvo, textoErro(errno));
    if (!sincroniza(p_Alvo) || !sincroniza(p_Antigo))
        return QStringLiteral("Não foi possível gravar a pasta %1: %2")
            .arg(p_Alvo, textoErro(errno));
    return QString();
}

// Every file of the list as a second name in p_Novo; why it could not, or nothing.
QString preenche(const QString& p_Pasta, const QStringList& p_Arquivos, const QString& p_Novo) {
    // Stops at the first failure and leaves p_Novo partly filled; ReuneEmPasta deletes it. The
    // sources are not touched here.
    if (!QDir().mkpath(p_Novo))
        return QStringLiteral("Não foi possível criar a pasta %1.").arg(p_Novo);
    for (const QString& nome : p_Arquivos) {
        const QString origem = Junta(p_Pasta, nome);
        struct stat info;
        if (!estado(origem, info) || !S_ISREG(info.st_mode))
            return QStringLiteral("%1 não é um arquivo.").arg(origem);
        if (!ligaOuCopia(origem, Junta(p_Novo, nome)))
            return QStringLiteral("Não foi possível copiar %1 para %2: %3")
                .arg(origem, p_Novo, textoErro(errno));
    }
    // The new names must be on disk before the exchange, or a power cut could leave the target's
    // name on a folder with missing entries.
    if (!sincroniza(p_Novo))
        return QStringLiteral("Não foi possível gravar a pasta %1: %2")
            .arg(p_Novo, textoErro(errno));
    return QString();
}

// The filled folder takes the target's name; the old one is kept under p_Antigo until then and
// put back when the exchange fails.
QString troca(const QString& p_Novo, const QString& p_Alvo, const QString& p_Antigo) {
    // A rename cannot replace a folder that has entries, so the old one steps aside first. Between
    // the two renames p_Alvo does not exist, which is the state ReuneEmPasta looks for at its
    // start.
    const bool haviaAlvo = existe(p_Alvo);
    if (haviaAlvo && !renomeia(p_Alvo, p_Antigo))
        return QStringLiteral("Não foi possível renomear %1: %2").arg(p_Alvo, textoErro(errno));
    if (!renomeia(p_Novo, p_Alvo)) {
        // The text is built before the old folder is put back, since that rename can change errno.
        const QString erro =
            QStringLiteral("Não foi possível renomear %1: %2").arg(p_Novo, textoErro(errno));
        if (haviaAlvo)
            renomeia(p_Antigo, p_Alvo);
        return erro;
    }
    sincroniza(pastaDe(p_Alvo));
    return QString();
}
} // namespace

namespace ArquivosIncremental {
QDateTime DataCriacaoArquivo(const QString& p_Arquivo) {
    const QFileInfo info(p_Arquivo);
    if (!info.exists())
        return QDateTime();
    const QDateTime nascimento = info.birthTime();
    return nascimento.isValid() ? nascimento : info.lastModified();
}

std::set<int> NiveisNaPasta(const QString& p_Pasta, const QString& p_NomeBase,
                            const QDate& p_Data) {
    const QRegularExpression nome(
        QStringLiteral("^") + QRegularExpression::escape(p_NomeBase) +
        QStringLiteral("_(0|[1-9]\\d*)_") +
        QRegularExpression::escape(p_Data.toString(QStringLiteral("yyyy_MM_dd"))) +
        QStringLiteral("\\.nbk$"));
    std::set<int> niveis;
    if (p_Pasta.isEmpty())
        return niveis;
    for (const QString& arquivo : QDir(p_Pasta).entryList(QDir::Files | QDir::Hidden)) {
        const QRegularExpressionMatch m = nome.match(arquivo);
        bool numero = false;
        const int nivel = m.hasMatch() ? m.captured(1).toInt(&numero) : -1;
        if (numero)
            niveis.insert(nivel);
    }
    return niveis;
}

QStringList ArquivosNbk(const QString& p_Pasta) {
    QStringList nomes;
    // Entries of other types are listed too, so a folder named "x.nbk" shows up here and is
    // refused later by preenche.
    const QStringList entradas = QDir(p_Pasta).entryList(
        QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System, QDir::Name);
    for (const QString& entrada : entradas)
        if (ArquivoSistema::CorrespondeMascara(entrada, QStringLiteral("*.nbk")))
            nomes << entrada;
    return nomes;
}

QString MoveParaDestino(const QString& p_Origem, const QString& p_Destino, QString& p_AvisoOrigem) {
    // Taken before the move, as the size to compare with once the file is in place.
    struct stat origem;
    if (!estado(p_Origem, origem) || !S_ISREG(origem.st_mode))
        return QStringLiteral("O arquivo %1 não foi encontrado no servidor.").arg(p_Origem);
    if (existe(p_Destino))
        return QStringLiteral("O arquivo %1 já existe no destino.").arg(p_Destino);
    const QString temporario = temporarioEm(pastaDe(p_Destino));
    if (!ligaOuCopia(p_Origem, temporario))
        return QStringLiteral("Não foi possível gravar o arquivo %1: %2")
            .arg(p_Destino, textoErro(errno));
    if (!renomeia(temporario, p_Destino)) {
        // Saved before unlink for the message, as in ligaOuCopia.
        const int erro = errno;
        ::unlink(Nativo(temporario).constData());
        return QStringLiteral("Não foi possível gravar o arquivo %1: %2")
            .arg(p_Destino, textoErro(erro));
    }
    sincroniza(pastaDe(p_Destino));
    struct stat destino;
    // The source still exists at this point, so dropping an incomplete destination loses nothing.
    if (!estado(p_Destino, destino) || destino.st_size != origem.st_size) {
        ::unlink(Nativo(p_Destino).constData());
        return QStringLiteral("O arquivo %1 não chegou completo ao destino.").arg(p_Destino);
    }
    // The move already counts as done, so a source that stays behind is a notice and not an error.
    if (::unlink(Nativo(p_Origem).constData()) != 0)
        p_AvisoOrigem = QStringLiteral("Não foi possível excluir o arquivo %1 do servidor: %2")
                            .arg(p_Origem, textoErro(errno));
    return QString();
}

QString ReuneEmPasta(const QString& p_Pasta, const QStringList& p_Arquivos, const QString& p_Alvo) {
    const QString novo = p_Alvo + QStringLiteral(".novo");
    const QString antigo = p_Alvo + QStringLiteral(".antigo");
    // Cut short between the two renames: the old folder is still whole under its other name.
    // Cut short after them: what was not a chain file there goes back first.
    if (existe(antigo)) {
        if (!existe(p_Alvo)) {
            if (!renomeia(antigo, p_Alvo))
                return QStringLiteral("Não foi possível recuperar a pasta %1: %2")
                    .arg(p_Alvo, textoErro(errno));
        } else if (const QString erro = devolveAlheios(antigo, p_Alvo); !erro.isEmpty()) {
            return erro;
        }
    }
    if (!removeTudo(novo) || !removeTudo(antigo))
        return QStringLiteral("Não foi possível excluir as pastas %1 e %2.").arg(novo, antigo);

    const bool jaReunidos =
        std::all_of(p_Arquivos.begin(), p_Arquivos.end(), [&](const QString& n) {
            return mesmoArquivo(Junta(p_Pasta, n), Junta(p_Alvo, n));
        });
    if (jaReunidos) {
        for (const QString& nome : p_Arquivos)
            ::unlink(Nativo(Junta(p_Pasta, nome)).constData());
        return QString();
    }

    // What stays in the target must find its name free there afterwards.
    for (const QString& nome : alheios(p_Alvo))
        if (p_Arquivos.contains(nome))
            return QStringLiteral("A pasta %1 já tem %2, que não é um arquivo.").arg(p_Alvo, nome);
    QString erro = preenche(p_Pasta, p_Arquivos, novo);
    if (erro.isEmpty())
        erro = troca(novo, p_Alvo, antigo);
    if (!erro.isEmpty()) {
        removeTudo(novo);
        return erro;
    }
    // Until they are back the old folder stays; the next call finishes the job.
    if (existe(antigo))
        if (const QString devolucao = devolveAlheios(antigo, p_Alvo); !devolucao.isEmpty())
            return devolucao;
    QStringList restantes;
    for (const QString& nome : p_Arquivos)
        if (::unlink(Nativo(Junta(p_Pasta, nome)).constData()) != 0)
            restantes << nome;
    removeTudo(antigo);
    if (!restantes.isEmpty())
        return QStringLiteral(
                   "Os arquivos foram para %1, mas não foi possível excluí-los de %2: %3")
            .arg(p_Alvo, p_Pasta, restantes.join(QStringLiteral(", ")));
    return QString();
}
} // namespace ArquivosIncremental
