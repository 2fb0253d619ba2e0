#pragma once

#include <QString>
#include <QStringList>
#include <vector>

// An INI file with the Windows profile semantics that the suite's files rely on:
// section and key names compared without regard to case (accented letters too), values kept
// as written (backslashes, ";" and quotes inside them), Windows-1252 on disk unless the file
// starts with a UTF-8 or UTF-16 byte order mark. Every write goes to disk at once and keeps the
// rest of the file byte for byte; a write that changes nothing does not touch the file.
class TIniFile {
public:
    explicit TIniFile(QString caminho);

    bool Existe() const { return FExiste; }

    QString ReadString(const QString& secao, const QString& chave, const QString& padrao) const;
    int ReadInteger(const QString& secao, const QString& chave, int padrao) const;
    QStringList ReadSection(const QString& secao) const;

    // Raise std::runtime_error when the file cannot be written.
    void WriteString(const QString& secao, const QString& chave, const QString& valor);
    void WriteInteger(const QString& secao, const QString& chave, int valor);

private:
    enum class Codificacao { Ansi, Utf8, Utf16 };
    struct Linha {
        QString texto;
        QString fim; // the line's own ending, kept so an untouched file rewrites identically
    };

    void carrega();
    void grava() const;
    QString fimPadrao() const;
    int linhaSecao(const QString& secao) const;
    int fimSecao(int linhaSecao) const;
    int linhaChave(const QString& secao, const QString& chave) const;

    QString FCaminho;
    bool FExiste = false;
    Codificacao FCodificacao = Codificacao::Ansi;
    std::vector<Linha> FLinhas;
};
