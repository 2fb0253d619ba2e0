/*
 * Reads an INI file into a list of lines, answers queries by scanning that list and rewrites the
 * whole file on a change. carrega takes the encoding from the byte order mark and stores each line
 * with its text, its ending and its original bytes. Lookups find the header with linhaSecao, stop
 * at fimSecao and parse the lines afresh with ehSecao and ehChave. WriteString edits the list and
 * calls grava, which writes the original bytes back for lines whose text did not change.
 */
#include "base/platform/untIniFile.h"

#include "base/platform/Windows1252.h"

#include <QSaveFile>
#include <QSet>
#include <QStringDecoder>
#include <QStringEncoder>
#include <stdexcept>

namespace {
const QByteArray kBomUtf8("\xEF\xBB\xBF", 3);
const QByteArray kBomUtf16("\xFF\xFE", 2);

bool mesmoNome(const QString& a, const QString& b) {
    return QString::compare(a, b, Qt::CaseInsensitive) == 0;
}

// "[name]" with anything after the closing bracket ignored, as the profile API does.
bool ehSecao(const QString& linha, QString* nome) {
    const QString t = linha.trimmed();
    if (!t.startsWith(u'['))
        return false;
    const qsizetype fecha = t.indexOf(u']');
    if (fecha < 0)
        return false;
    // "[ Geral ] x" gives "Geral".
    if (nome)
        *nome = t.mid(1, fecha - 1).trimmed();
    return true;
}

bool ehChave(const QString& linha, QString* chave, QString* valor) {
    const QString t = linha.trimmed();
    if (t.isEmpty() || t.startsWith(u';') || t.startsWith(u'['))
        return false;
    const qsizetype igual = t.indexOf(u'=');
    // Rejects a line without "=" (-1) and one with no name before it (0). Only the first "="
    // splits: "a=b=c" gives the key "a" and the value "b=c".
    if (igual <= 0)
        return false;
    if (chave)
        *chave = t.left(igual).trimmed();
    if (valor) {
        // Trimming comes before the quotes are removed, so spaces inside the quotes survive.
        QString v = t.mid(igual + 1).trimmed();
        // The profile API drops one pair of enclosing quotes.
        if (v.size() >= 2 && (v.front() == u'"' || v.front() == u'\'') && v.back() == v.front())
            v = v.mid(1, v.size() - 2);
        *valor = v;
    }
    return true;
}
} // namespace

bool BooleanoDoTextoIni(const QString& p_Texto, bool p_Padrao) {
    const QString texto = p_Texto.trimmed();
    bool numero = false;
    // Numbers are tried first: "00" is false and "-1" true, while an empty text fails the
    // conversion and falls through to p_Padrao.
    const qlonglong valor = texto.toLongLong(&numero);
    if (numero)
        return valor != 0;
    if (texto.compare(QLatin1String("True"), Qt::CaseInsensitive) == 0)
        return true;
    if (texto.compare(QLatin1String("False"), Qt::CaseInsensitive) == 0)
        return false;
    return p_Padrao;
}

// caminho is copied, not moved, into the first argument: the second one reads it too, and the
// order in which arguments are evaluated is not fixed.
TIniFile::TIniFile(QString caminho) : TIniFile(caminho, LeArquivoRegular(caminho)) {}

TIniFile::TIniFile(QString caminho, const TArquivoLido& lido)
    : FCaminho(std::move(caminho)), FExiste(lido.Existe), FErroLeitura(lido.Erro) {
    // With nothing loaded the list stays empty and the encoding Ansi, so a first write produces a
    // Windows-1252 file.
    if (lido.Lido())
        carrega(lido.Conteudo);
}

// Lines are cut on the bytes, one code unit at a time (two bytes in UTF-16), so that each
// line keeps the exact bytes it came from.
void TIniFile::carrega(const QByteArray& bytes) {
    qsizetype largura = 1;
    if (bytes.startsWith(kBomUtf8)) {
        FCodificacao = Codificacao::Utf8;
        FMarcaOrdem = kBomUtf8;
    } else if (bytes.startsWith(kBomUtf16)) {
        FCodificacao = Codificacao::Utf16;
        FMarcaOrdem = kBomUtf16;
        largura = 2;
    }
    const qsizetype inicioCorpo = FMarcaOrdem.size();
    // Rounds the body down to whole code units. A UTF-16 file of 9 bytes has a 2-byte mark and 7
    // bytes of body, so fimCorpo is 2 + 6 = 8 and the last byte goes to FSobra; with one-byte
    // units nothing is left over.
    const qsizetype fimCorpo = inicioCorpo + (bytes.size() - inicioCorpo) / largura * largura;
    FSobra = bytes.mid(fimCorpo);
    auto unidade = [&](qsizetype i) -> char16_t {
        // Unsigned, because a byte above 0x7F would otherwise be sign-extended and spoil the OR
        // that joins the two halves, low byte first.
        const auto byte = [&](qsizetype k) { return static_cast<unsigned char>(bytes[k]); };
        return largura == 1 ? byte(i) : static_cast<char16_t>(byte(i) | byte(i + 1) << 8);
    };
    qsizetype inicio = inicioCorpo;
    while (inicio < fimCorpo) {
        qsizetype fim = inicio;
        while (fim < fimCorpo && unidade(fim) != u'\r' && unidade(fim) != u'\n')
            fim += largura;
        QString final;
        qsizetype proximo = fim;
        // Takes at most one CR and then one LF: CRLF is a single ending, a lone CR or LF ends a
        // line too, and LF followed by CR counts as two endings. Only a last line without a break
        // gets an empty ending.
        for (const char16_t marca : {u'\r', u'\n'})
            if (proximo < fimCorpo && unidade(proximo) == marca) {
                final += QChar(marca);
                proximo += largura;
            }
        const QByteArray linha = bytes.mid(inicio, fim - inicio);
        FLinhas.push_back({decodifica(linha), final, linha});
        inicio = proximo;
    }
}

QString TIniFile::decodifica(const QByteArray& bytes) const {
    switch (FCodificacao) {
    case Codificacao::Utf8: {
        // Files marked UTF-8 by one editor often get Windows-1252 lines from another.
        QStringDecoder utf8(QStringDecoder::Utf8);
        // The decoder is new for each line, so one invalid line falls back to Windows-1252 without
        // affecting the others.
        const QString texto = utf8.decode(bytes);
        return utf8.hasError() ? Windows1252::decodifica(bytes) : texto;
    }
    case Codificacao::Utf16:
        return QStringDecoder(QStringDecoder::Utf16LE).decode(bytes);
    case Codificacao::Ansi:
        break;
    }
    return Windows1252::decodifica(bytes);
}

QByteArray TIniFile::codifica(const QString& texto) const {
    switch (FCodificacao) {
    case Codificacao::Utf8:
        return QStringEncoder(QStringEncoder::Utf8).encode(texto);
    case Codificacao::Utf16:
        return QStringEncoder(QStringEncoder::Utf16LE).encode(texto);
    case Codificacao::Ansi:
        break;
    }
    return Windows1252::codifica(texto);
}

void TIniFile::grava() const {
    QByteArray bytes = FMarcaOrdem;
    // lido covers the text alone; the ending is encoded separately, since in UTF-16 a CRLF takes
    // four bytes.
    for (const Linha& l : FLinhas)
        bytes += (l.lido ? *l.lido : codifica(l.texto)) + codifica(l.fim);
    bytes += FSobra;
    // A complete new file or the old one: never half a settings file.
    QSaveFile arquivo(FCaminho);
    // commit is reached only after a full write; otherwise QSaveFile drops its temporary file and
    // the old one stays.
    if (!arquivo.open(QIODevice::WriteOnly) || arquivo.write(bytes) != bytes.size() ||
        !arquivo.commit())
        throw std::runtime_error(
            QStringLiteral("Não foi possível gravar o arquivo %1.").arg(FCaminho).toStdString());
}

// New lines take the first ending found in the file, so they match its style; a file without one
// gets CRLF.
QString TIniFile::fimPadrao() const {
    for (const Linha& l : FLinhas)
        if (!l.fim.isEmpty())
            return l.fim;
    return QStringLiteral("\r\n");
}

// The first match wins: when a section appears twice, reads and writes both use the first.
int TIniFile::linhaSecao(const QString& secao) const {
    QString nome;
    for (std::size_t i = 0; i < FLinhas.size(); ++i)
        if (ehSecao(FLinhas[i].texto, &nome) && mesmoNome(nome, secao))
            return static_cast<int>(i);
    return -1;
}

// Gives the index just past the section: with its header at 2 and the next header at 6 it returns
// 6, and the keys lie in 3 to 5. The last section ends at the list's size.
int TIniFile::fimSecao(int linhaSecao) const {
    std::size_t i = static_cast<std::size_t>(linhaSecao) + 1;
    while (i < FLinhas.size() && !ehSecao(FLinhas[i].texto, nullptr))
        ++i;
    return static_cast<int>(i);
}

int TIniFile::linhaChave(const QString& secao, const QString& chave) const {
    const int s = linhaSecao(secao);
    if (s < 0)
        return -1;
    const int fim = fimSecao(s);
    QString nome;
    for (int i = s + 1; i < fim; ++i)
        if (ehChave(FLinhas[static_cast<std::size_t>(i)].texto, &nome, nullptr) &&
            mesmoNome(nome, chave))
            return i;
    return -1;
}

bool TIniFile::SectionExists(const QString& secao) const {
    return linhaSecao(secao) >= 0;
}

QString TIniFile::ReadString(const QString& secao, const QString& chave,
                             const QString& padrao) const {
    const int i = linhaChave(secao, chave);
    if (i < 0)
        return padrao;
    QString valor;
    ehChave(FLinhas[static_cast<std::size_t>(i)].texto, nullptr, &valor);
    return valor;
}

int TIniFile::ReadInteger(const QString& secao, const QString& chave, int padrao) const {
    const QString texto = ReadString(secao, chave, QString());
    bool ok = false;
    // "0x1F" gives 31. An empty, malformed or out-of-range number leaves ok false and gives
    // padrao.
    const int valor = texto.startsWith(QLatin1String("0x"), Qt::CaseInsensitive)
                          ? texto.mid(2).toInt(&ok, 16)
                          : texto.toInt(&ok);
    return ok ? valor : padrao;
}

bool TIniFile::ReadBool(const QString& secao, const QString& chave, bool padrao) const {
    // A missing key reads as an empty text, which yields padrao.
    return BooleanoDoTextoIni(ReadString(secao, chave, QString()), padrao);
}

QStringList TIniFile::ReadSection(const QString& secao) const {
    QStringList chaves;
    const int s = linhaSecao(secao);
    if (s < 0)
        return chaves;
    const int fim = fimSecao(s);
    QString nome;
    // Repeated keys are listed each time they occur, unlike in ReadSectionValues.
    for (int i = s + 1; i < fim; ++i)
        if (ehChave(FLinhas[static_cast<std::size_t>(i)].texto, &nome, nullptr))
            chaves << nome;
    return chaves;
}

std::vector<std::pair<QString, QString>> TIniFile::ReadSectionValues(const QString& secao) const {
    std::vector<std::pair<QString, QString>> valores;
    const int s = linhaSecao(secao);
    if (s < 0)
        return valores;
    const int fim = fimSecao(s);
    QSet<QString> vistas;
    for (int i = s + 1; i < fim; ++i) {
        QString nome;
        QString valor;
        if (!ehChave(FLinhas[static_cast<std::size_t>(i)].texto, &nome, &valor))
            continue;
        // Case folding makes "Nome" and "NOME" one entry in the set, in line with mesmoNome; the
        // result keeps the first spelling.
        const QString chave = nome.toCaseFolded();
        if (vistas.contains(chave))
            continue;
        vistas.insert(chave);
        valores.emplace_back(nome, valor);
    }
    return valores;
}

void TIniFile::WriteString(const QString& secao, const QString& chave, const QString& valor) {
    if (!FErroLeitura.isEmpty())
        throw std::runtime_error(QStringLiteral("Não foi possível ler o arquivo %1: %2.")
                                     .arg(FCaminho, FErroLeitura)
                                     .toStdString());
    const int existente = linhaChave(secao, chave);
    if (existente >= 0) {
        Linha& linha = FLinhas[static_cast<std::size_t>(existente)];
        QString atual;
        ehChave(linha.texto, nullptr, &atual);
        // Compares with the value as read, outer spaces and quotes removed: a line a="x" already
        // equals x and the file is not touched.
        if (atual == valor)
            return;
        // The caller's spelling of the key replaces the one in the file; the line keeps its own
        // ending.
        linha.texto = chave + u'=' + valor;
        // grava prefers lido, so without this reset the old bytes would be written again.
        linha.lido.reset();
    } else {
        const QString fim = fimPadrao();
        int s = linhaSecao(secao);
        if (s < 0) {
            // A last line without an ending would otherwise run into the new header.
            if (!FLinhas.empty() && FLinhas.back().fim.isEmpty())
                FLinhas.back().fim = fim;
            FLinhas.push_back({u'[' + secao + u']', fim, std::nullopt});
            s = static_cast<int>(FLinhas.size()) - 1;
        }
        // After the section's last non-blank line, so blank lines between sections stay put.
        int pos = fimSecao(s);
        // With the header at 0, keys at 1 and 2, a blank line at 3 and the next header at 4, pos
        // goes from 4 to 3 and the new key lands before the blank line. The bound on s keeps the
        // key below its header even when the section holds only blank lines.
        while (pos - 1 > s && FLinhas[static_cast<std::size_t>(pos - 1)].texto.trimmed().isEmpty())
            --pos;
        // The line before the new key may be the file's last and lack an ending; the two would
        // become one line.
        if (FLinhas[static_cast<std::size_t>(pos - 1)].fim.isEmpty())
            FLinhas[static_cast<std::size_t>(pos - 1)].fim = fim;
        FLinhas.insert(FLinhas.begin() + pos, {chave + u'=' + valor, fim, std::nullopt});
    }
    grava();
    // Reached only when grava did not raise.
    FExiste = true;
}

void TIniFile::WriteInteger(const QString& secao, const QString& chave, int valor) {
    // Values are compared as text, so a stored 0x1F is rewritten as 31 although ReadInteger reads
    // both alike.
    WriteString(secao, chave, QString::number(valor));
}
