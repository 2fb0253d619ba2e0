#pragma once

#include <QString>

struct zip;

// A zip archive opened for reading. Entries are unpacked without their stored folders, so
// names such as "pasta/X.EXE" or "../X.EXE" land only in the chosen folder; each file is
// written whole or not at all, replacing what is there.
class TArquivoZip {
public:
    // Raises std::runtime_error when the file cannot be opened as an archive.
    explicit TArquivoZip(const QString& p_Arquivo);
    ~TArquivoZip();
    TArquivoZip(const TArquivoZip&) = delete;
    TArquivoZip& operator=(const TArquivoZip&) = delete;

    // Unpacks into p_Pasta every file entry whose name, folders dropped, matches the wildcard
    // p_Mascara: under p_NomeDestino when one is given, else under that name. Answers how many
    // entries it wrote; raises std::runtime_error at the first entry that cannot be unpacked.
    int Extrai(const QString& p_Mascara, const QString& p_Pasta,
               const QString& p_NomeDestino = QString());

private:
    void extraiEntrada(quint64 p_Indice, const QString& p_Destino);
    unsigned modoDaEntrada(quint64 p_Indice);

    QString FArquivo;
    zip* FZip = nullptr;
};
