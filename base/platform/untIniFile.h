#pragma once

#include "base/platform/untLeituraArquivo.h"

#include <QString>
#include <QStringList>
#include <optional>
#include <utility>
#include <vector>

// A Boolean as the program's INI files keep it: "0" is false and any other integer true; the
// words True and False (in any case) count too; anything else, an empty text included, gives
// p_Padrao.
bool BooleanoDoTextoIni(const QString& p_Texto, bool p_Padrao);

// An INI file with the Windows profile semantics that the suite's files rely on:
// section and key names compared without regard to case (accented letters too), values kept
// as written (backslashes, ";" and quotes inside them), Windows-1252 on disk unless the file
// starts with a UTF-8 or UTF-16 byte order mark. Every write goes to disk at once and keeps the
// rest of the file byte for byte, whatever its encoding; a write that changes nothing does not
// touch the file.
class TIniFile {
public:
    explicit TIniFile(QString caminho);
    // The file as the caller read and checked it; writes go to caminho.
    TIniFile(QString caminho, const TArquivoLido& lido);

    bool Existe() const { return FExiste; }
    // Why the file that is there could not be read; empty when it was read or is missing.
    const QString& ErroLeitura() const { return FErroLeitura; }

    bool SectionExists(const QString& secao) const;

    QString ReadString(const QString& secao, const QString& chave, const QString& padrao) const;
    int ReadInteger(const QString& secao, const QString& chave, int padrao) const;
    // By BooleanoDoTextoIni.
    bool ReadBool(const QString& secao, const QString& chave, bool padrao) const;
    QStringList ReadSection(const QString& secao) const;
    // Every key of the section with its value, in file order; a repeated key counts once, with
    // its first value, as ReadString reads it.
    std::vector<std::pair<QString, QString>> ReadSectionValues(const QString& secao) const;

    // Raise std::runtime_error when the file cannot be written, or is there but could not be
    // read (writing would lose the rest of it).
    void WriteString(const QString& secao, const QString& chave, const QString& valor);
    void WriteInteger(const QString& secao, const QString& chave, int valor);

private:
    enum class Codificacao { Ansi, Utf8, Utf16 };
    struct Linha {
        QString texto;
        QString fim; // the line's own ending, kept so an untouched file rewrites identically
        // The bytes texto was read from, written back while the line is unchanged: a line
        // that its encoding cannot carry through a decoding comes back as it was.
        std::optional<QByteArray> lido;
    };

    void carrega(const QByteArray& bytes);
    QString decodifica(const QByteArray& bytes) const;
    QByteArray codifica(const QString& texto) const;
    void grava() const;
    QString fimPadrao() const;
    int linhaSecao(const QString& secao) const;
    int fimSecao(int linhaSecao) const;
    int linhaChave(const QString& secao, const QString& chave) const;

    QString FCaminho;
    bool FExiste = false;
    QString FErroLeitura;
    Codificacao FCodificacao = Codificacao::Ansi;
    QByteArray FMarcaOrdem; // the byte order mark as read
    std::vector<Linha> FLinhas;
    QByteArray FSobra; // the odd last byte of a UTF-16 file, kept at its end
};
