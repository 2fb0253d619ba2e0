/*
 * Hashes data while it streams between files and BLOBs. On reading, le feeds each segment to the
 * hash and counts it, and Sha256 compares that count with the file's size; on writing, the
 * function from Destino hashes what it has written, and Conclui then puts the file in place.
 */
#include "base/update/untArquivoResumido.h"

#include <stdexcept>
#include <sys/stat.h>

namespace {
[[noreturn]] void falhaLeitura(const QString& p_Arquivo) {
    throw std::runtime_error(
        QStringLiteral("Não foi possível ler o arquivo %1.").arg(p_Arquivo).toStdString());
}
} // namespace

TLeituraResumida::TLeituraResumida(const QString& p_Arquivo) : FArquivo(p_Arquivo) {
    if (!FArquivo.open(QIODevice::ReadOnly))
        falhaLeitura(p_Arquivo);
    FTamanho = FArquivo.size();
}

fb::FonteBlob TLeituraResumida::Fonte() {
    return {[this](char* p_Buffer, qint64 p_Maximo) { return le(p_Buffer, p_Maximo); }};
}

qint64 TLeituraResumida::le(char* p_Buffer, qint64 p_Maximo) {
    const qint64 lidos = FArquivo.read(p_Buffer, p_Maximo);
    if (lidos < 0)
        falhaLeitura(FArquivo.fileName());
    // Hashes the bytes actually read, which may be fewer than p_Maximo; at the end of the file
    // that is zero.
    FResumo.addData(QByteArrayView(p_Buffer, lidos));
    FLidos += lidos;
    return lidos;
}

QString TLeituraResumida::Sha256() const {
    // Two checks: the count catches a source not drained to the end, the second size a file that
    // changed. If 1000 bytes were read but the file has grown to 1200, this raises.
    if (FLidos != FTamanho || FArquivo.size() != FTamanho)
        falhaLeitura(FArquivo.fileName());
    return QString::fromLatin1(FResumo.result().toHex());
}

TGravacaoResumida::TGravacaoResumida(const QString& p_Destino)
    : FDestino(p_Destino), FGravacao(p_Destino) {}

fb::DestinoBlob TGravacaoResumida::Destino() {
    return [this](const char* p_Dados, qint64 p_Tamanho) {
        if (!FGravacao.Escreve(p_Dados, p_Tamanho))
            throw std::runtime_error(
                QStringLiteral("O arquivo %1 não pôde ser gravado.").arg(FDestino).toStdString());
        // Reached after a successful write, so a refused segment never enters the hash.
        FResumo.addData(QByteArrayView(p_Dados, p_Tamanho));
    };
}

bool TGravacaoResumida::Conclui() {
    return FGravacao.Conclui(0644, timespec{0, UTIME_NOW}, true);
}

QString TGravacaoResumida::Sha256() const {
    return QString::fromLatin1(FResumo.result().toHex());
}
