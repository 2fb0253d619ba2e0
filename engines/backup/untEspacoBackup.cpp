/*
 * Compares the free room of each file system with what a backup is expected to write there, and
 * words the shortage for the user. VerificaEspacoLivre first groups the folders by device and then
 * tests each group with its margin; FaltaEspacoAntesDoBackup turns the result into a message.
 * TamanhoMaisRecente measures the newest matching file.
 */
#include "engines/backup/untEspacoBackup.h"

#include "base/platform/untArquivoSistema.h"

#include <QDir>
#include <QFileInfo>
#include <QLocale>
#include <algorithm>
#include <sys/stat.h>
#include <sys/statvfs.h>

namespace {
constexpr qint64 kMiB = qint64(1) << 20;
constexpr qint64 kMargemFixa = 64 * kMiB;

struct TSistemaArquivos {
    dev_t Dispositivo = 0;
    qint64 Livre = 0;
    QString Pasta; // the first folder found on it, named in the message
    // Sum of what all folders on this device will receive, still without the margin.
    qint64 Bytes = 0;
};

// The room an ordinary user may still fill, as the server's and this program's users are.
std::optional<TSistemaArquivos> sistemaDe(const QString& p_Local) {
    const QByteArray nativo = ArquivoSistema::Nativo(p_Local);
    struct stat info;
    struct statvfs espaco;
    if (p_Local.isEmpty() || ::stat(nativo.constData(), &info) != 0 ||
        ::statvfs(nativo.constData(), &espaco) != 0)
        return std::nullopt;
    TSistemaArquivos sistema;
    sistema.Dispositivo = info.st_dev;
    // f_bavail counts blocks of f_frsize bytes; both are widened first so the product is computed
    // in 64 bits.
    sistema.Livre = static_cast<qint64>(espaco.f_bavail) * static_cast<qint64>(espaco.f_frsize);
    return sistema;
}
} // namespace

// 1000 MiB become 1000 + 100 + 64 = 1164 MiB; 0 bytes still ask for 64 MiB.
qint64 EspacoComMargem(qint64 p_Bytes) {
    return p_Bytes + p_Bytes / 10 + kMargemFixa;
}

std::optional<TFaltaEspaco> VerificaEspacoLivre(const std::vector<TEspacoExigido>& p_Pastas) {
    std::vector<TSistemaArquivos> sistemas;
    for (const TEspacoExigido& exigido : p_Pastas) {
        std::optional<TSistemaArquivos> sistema = sistemaDe(exigido.Local);
        if (!sistema)
            continue;
        auto mesmo = std::find_if(sistemas.begin(), sistemas.end(), [&](const auto& s) {
            return s.Dispositivo == sistema->Dispositivo;
        });
        // insert may move the vector's elements, so mesmo is taken from its result.
        if (mesmo == sistemas.end()) {
            sistema->Pasta = exigido.Pasta;
            mesmo = sistemas.insert(sistemas.end(), *sistema);
        }
        mesmo->Bytes += exigido.Bytes;
    }
    // Runs only after all bytes are added up, so the fixed margin counts once per file system:
    // folders of 300 and 200 MiB on one disk need 500 + 50 + 64 = 614 MiB.
    for (const TSistemaArquivos& sistema : sistemas) {
        const qint64 necessario = EspacoComMargem(sistema.Bytes);
        if (sistema.Livre < necessario)
            return TFaltaEspaco{sistema.Pasta, sistema.Livre, necessario};
    }
    return std::nullopt;
}

QString MensagemFaltaEspaco(const TFaltaEspaco& p_Falta) {
    return QStringLiteral("Espaço insuficiente em %1 para o backup: livres %2, necessários %3.")
        .arg(p_Falta.Pasta, TamanhoLegivel(p_Falta.Livre), TamanhoLegivel(p_Falta.Necessario));
}

std::optional<QString> FaltaEspacoAntesDoBackup(const std::vector<TEspacoExigido>& p_Pastas) {
    const std::optional<TFaltaEspaco> falta = VerificaEspacoLivre(p_Pastas);
    if (!falta)
        return std::nullopt;
    return MensagemFaltaEspaco(*falta);
}

qint64 TamanhoMaisRecente(const QStringList& p_Pastas, const QStringList& p_Filtros) {
    QFileInfo maisRecente;
    for (const QString& pasta : p_Pastas) {
        if (pasta.isEmpty())
            continue;
        // QDir::Time sorts newest first, so the first entry is the folder's candidate.
        const QFileInfoList achados = QDir(pasta).entryInfoList(p_Filtros, QDir::Files, QDir::Time);
        // A default QFileInfo does not exist, so the first file found is taken; on equal times the
        // earlier folder wins.
        if (!achados.isEmpty() &&
            (!maisRecente.exists() || achados.first().lastModified() > maisRecente.lastModified()))
            maisRecente = achados.first();
    }
    return maisRecente.exists() ? maisRecente.size() : 0;
}

// The Brazilian locale is fixed so the decimal comma does not depend on the system's settings.
QString TamanhoLegivel(qint64 p_Bytes) {
    const QLocale brasil(QLocale::Portuguese, QLocale::Brazil);
    if (p_Bytes < 1024)
        return QString::number(p_Bytes) + QStringLiteral(" bytes");
    const double bytes = static_cast<double>(p_Bytes);
    if (p_Bytes < kMiB)
        return brasil.toString(bytes / 1024.0, 'f', 1) + QStringLiteral(" KiB");
    if (p_Bytes < 1024 * kMiB)
        return brasil.toString(bytes / double(kMiB), 'f', 1) + QStringLiteral(" MiB");
    return brasil.toString(bytes / double(1024 * kMiB), 'f', 2) + QStringLiteral(" GiB");
}
