/*
 * Puts the UTF-8 mark at the head of an INI file that needs it to be read correctly. The bytes are
 * read whole and examined, and the file is rewritten only when the mark has to be added.
 */
#include "engines/update/untArquivoIniServidor.h"

#include "base/platform/untArquivoSistema.h"

#include <QFile>
#include <QStringDecoder>
#include <algorithm>
#include <stdexcept>
#include <sys/stat.h>

namespace {
const QByteArray kMarcaUtf8("\xEF\xBB\xBF", 3);
const QByteArray kMarcaUtf16("\xFF\xFE", 2);

// Plain ASCII answers false because its bytes are the same in both encodings.
bool ehUtf8ComAcentos(const QByteArray& p_Bytes) {
    if (std::all_of(p_Bytes.begin(), p_Bytes.end(),
                    [](char c) { return static_cast<unsigned char>(c) < 0x80; }))
        return false;
    QStringDecoder utf8(QStringDecoder::Utf8);
    // Decoded only to set the error flag; the text itself is not used.
    [[maybe_unused]] const QString texto = utf8.decode(p_Bytes);
    return !utf8.hasError();
}

[[noreturn]] void falha(const QString& p_Arquivo) {
    throw std::runtime_error(
        QStringLiteral("Não foi possível ler o arquivo %1.").arg(p_Arquivo).toStdString());
}
} // namespace

void PreparaIniServidor(const QString& p_Arquivo) {
    QFile arquivo(p_Arquivo);
    if (!arquivo.open(QIODevice::ReadOnly))
        falha(p_Arquivo);
    const QByteArray bytes = arquivo.readAll();
    if (arquivo.error() != QFileDevice::NoError)
        falha(p_Arquivo);
    arquivo.close();
    // An "é" stored as C3 A9 is valid UTF-8 and gets the mark; stored as a lone E9 before a plain
    // letter it is not, and the file stays as it was.
    if (bytes.startsWith(kMarcaUtf8) || bytes.startsWith(kMarcaUtf16) || !ehUtf8ComAcentos(bytes))
        return;
    const QByteArray marcado = kMarcaUtf8 + bytes;
    TGravacaoAtomica novo(p_Arquivo);
    if (!novo.Aberta() || !novo.Escreve(marcado.constData(), marcado.size()) ||
        !novo.Conclui(0644, timespec{0, UTIME_NOW}, true))
        throw std::runtime_error(
            QStringLiteral("Não foi possível gravar o arquivo %1.").arg(p_Arquivo).toStdString());
}
