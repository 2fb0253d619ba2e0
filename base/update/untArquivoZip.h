#pragma once

#include <QString>

struct zip;

// A zip archive opened for reading. Entries are unpacked without their stored folders, so
// names such as "pasta/X.EXE" or "../X.EXE" land only in the chosen folder; each file is
// written whole or not at all, replacing what is there. Files come out with mode 0644, or 0755
// when the archive marks them executable, less the umask; symbolic links and other special
// entries are refused, and so is unpacking, all entries together, more than a hundred times the
// archive's size (at least 16 MiB, at most 4 GiB).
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

    // Reads every entry to its end, so each is checked against its CRC; raises
    // std::runtime_error naming the first entry that does not read back whole.
    void Verifica();

private:
    void extraiEntrada(quint64 p_Indice, const QString& p_Destino);
    unsigned modoDaEntrada(quint64 p_Indice, const QString& p_Destino);

    QString FArquivo;
    zip* FZip = nullptr;
    quint64 FLimite = 0;
    quint64 FDescompactados = 0;
};
