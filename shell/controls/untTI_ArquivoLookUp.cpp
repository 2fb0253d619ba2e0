/*
 * Reads and writes a list of text entries, one per line. Reading accepts two encodings and all
 * three line breaks, while writing produces a single form, so a file read and saved again comes
 * out in Windows-1252 with CR LF.
 */
#include "shell/controls/untTI_ArquivoLookUp.h"

#include "base/platform/Windows1252.h"

#include <QFile>
#include <QSaveFile>

namespace {
const QByteArray kBomUtf8("\xEF\xBB\xBF", 3);

// Every line break (CR LF, LF or CR) ends an entry; text after the last break is one more.
QStringList separaLinhas(const QString& p_Texto) {
    QStringList linhas;
    QString atual;
    for (qsizetype i = 0; i < p_Texto.size(); ++i) {
        const QChar c = p_Texto.at(i);
        if (c != u'\r' && c != u'\n') {
            atual += c;
            continue;
        }
        // Skips the LF of a CR LF pair, which would otherwise add an empty entry.
        if (c == u'\r' && i + 1 < p_Texto.size() && p_Texto.at(i + 1) == u'\n')
            ++i;
        // Empty lines are kept: "a", two breaks and "b" give "a", "" and "b".
        linhas << atual;
        atual.clear();
    }
    if (!atual.isEmpty())
        linhas << atual;
    return linhas;
}
} // namespace

std::optional<QStringList> LeItensLookUp(const QString& p_Arquivo) {
    QFile arquivo(p_Arquivo);
    if (!arquivo.open(QIODevice::ReadOnly))
        return std::nullopt;
    const QByteArray bytes = arquivo.readAll();
    const QString texto = bytes.startsWith(kBomUtf8) ? QString::fromUtf8(bytes.mid(kBomUtf8.size()))
                                                     : Windows1252::decodifica(bytes);
    return separaLinhas(texto);
}

bool GravaItensLookUp(const QString& p_Arquivo, const QStringList& p_Itens) {
    QString texto;
    for (const QString& item : p_Itens)
        texto += item + QStringLiteral("\r\n");
    // QSaveFile writes to a temporary file and replaces the target only at commit, so a failed
    // open or write leaves the old list whole.
    QSaveFile arquivo(p_Arquivo);
    return arquivo.open(QIODevice::WriteOnly) && arquivo.write(Windows1252::codifica(texto)) >= 0 &&
           arquivo.commit();
}
