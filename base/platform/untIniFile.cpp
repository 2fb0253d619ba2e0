#include "platform/untIniFile.h"

#include "platform/Windows1252.h"

#include <QFile>
#include <QSaveFile>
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
    if (nome)
        *nome = t.mid(1, fecha - 1).trimmed();
    return true;
}

bool ehChave(const QString& linha, QString* chave, QString* valor) {
    const QString t = linha.trimmed();
    if (t.isEmpty() || t.startsWith(u';') || t.startsWith(u'['))
        return false;
    const qsizetype igual = t.indexOf(u'=');
    if (igual <= 0)
        return false;
    if (chave)
        *chave = t.left(igual).trimmed();
    if (valor) {
        QString v = t.mid(igual + 1).trimmed();
        // The profile API drops one pair of enclosing quotes.
        if (v.size() >= 2 && (v.front() == u'"' || v.front() == u'\'') && v.back() == v.front())
            v = v.mid(1, v.size() - 2);
        *valor = v;
    }
    return true;
}
} // namespace

TIniFile::TIniFile(QString caminho) : FCaminho(std::move(caminho)) {
    carrega();
}

void TIniFile::carrega() {
    QFile arquivo(FCaminho);
    FExiste = arquivo.exists();
    if (!FExiste || !arquivo.open(QIODevice::ReadOnly))
        return;
    QByteArray bytes = arquivo.readAll();
    QString texto;
    if (bytes.startsWith(kBomUtf8)) {
        FCodificacao = Codificacao::Utf8;
        texto = QStringDecoder(QStringDecoder::Utf8).decode(bytes.mid(3));
    } else if (bytes.startsWith(kBomUtf16)) {
        FCodificacao = Codificacao::Utf16;
        texto = QStringDecoder(QStringDecoder::Utf16LE).decode(bytes.mid(2));
    } else {
        texto = Windows1252::decodifica(bytes);
    }
    qsizetype inicio = 0;
    while (inicio < texto.size()) {
        qsizetype fim = inicio;
        while (fim < texto.size() && texto[fim] != u'\r' && texto[fim] != u'\n')
            ++fim;
        qsizetype proximo = fim;
        if (proximo < texto.size() && texto[proximo] == u'\r')
            ++proximo;
        if (proximo < texto.size() && texto[proximo] == u'\n')
            ++proximo;
        FLinhas.push_back({texto.mid(inicio, fim - inicio), texto.mid(fim, proximo - fim)});
        inicio = proximo;
    }
}

void TIniFile::grava() const {
    QString texto;
    for (const Linha& l : FLinhas)
        texto += l.texto + l.fim;
    QByteArray bytes;
    switch (FCodificacao) {
    case Codificacao::Ansi:
        bytes = Windows1252::codifica(texto);
        break;
    case Codificacao::Utf8:
        bytes = kBomUtf8 + QStringEncoder(QStringEncoder::Utf8).encode(texto);
        break;
    case Codificacao::Utf16:
        bytes = kBomUtf16 + QStringEncoder(QStringEncoder::Utf16LE).encode(texto);
        break;
    }
    // A complete new file or the old one: never half a settings file.
    QSaveFile arquivo(FCaminho);
    if (!arquivo.open(QIODevice::WriteOnly) || arquivo.write(bytes) != bytes.size() ||
        !arquivo.commit())
        throw std::runtime_error(
            QStringLiteral("Não foi possível gravar o arquivo %1.").arg(FCaminho).toStdString());
}

QString TIniFile::fimPadrao() const {
    for (const Linha& l : FLinhas)
        if (!l.fim.isEmpty())
            return l.fim;
    return QStringLiteral("\r\n");
}

int TIniFile::linhaSecao(const QString& secao) const {
    QString nome;
    for (std::size_t i = 0; i < FLinhas.size(); ++i)
        if (ehSecao(FLinhas[i].texto, &nome) && mesmoNome(nome, secao))
            return static_cast<int>(i);
    return -1;
}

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
    const int valor = texto.startsWith(QLatin1String("0x"), Qt::CaseInsensitive)
                          ? texto.mid(2).toInt(&ok, 16)
                          : texto.toInt(&ok);
    return ok ? valor : padrao;
}

QStringList TIniFile::ReadSection(const QString& secao) const {
    QStringList chaves;
    const int s = linhaSecao(secao);
    if (s < 0)
        return chaves;
    const int fim = fimSecao(s);
    QString nome;
    for (int i = s + 1; i < fim; ++i)
        if (ehChave(FLinhas[static_cast<std::size_t>(i)].texto, &nome, nullptr))
            chaves << nome;
    return chaves;
}

void TIniFile::WriteString(const QString& secao, const QString& chave, const QString& valor) {
    const int existente = linhaChave(secao, chave);
    if (existente >= 0) {
        QString atual;
        ehChave(FLinhas[static_cast<std::size_t>(existente)].texto, nullptr, &atual);
        if (atual == valor)
            return;
        FLinhas[static_cast<std::size_t>(existente)].texto = chave + u'=' + valor;
    } else {
        const QString fim = fimPadrao();
        int s = linhaSecao(secao);
        if (s < 0) {
            if (!FLinhas.empty() && FLinhas.back().fim.isEmpty())
                FLinhas.back().fim = fim;
            FLinhas.push_back({u'[' + secao + u']', fim});
            s = static_cast<int>(FLinhas.size()) - 1;
        }
        // After the section's last non-blank line, so blank lines between sections stay put.
        int pos = fimSecao(s);
        while (pos - 1 > s && FLinhas[static_cast<std::size_t>(pos - 1)].texto.trimmed().isEmpty())
            --pos;
        if (FLinhas[static_cast<std::size_t>(pos - 1)].fim.isEmpty())
            FLinhas[static_cast<std::size_t>(pos - 1)].fim = fim;
        FLinhas.insert(FLinhas.begin() + pos, {chave + u'=' + valor, fim});
    }
    grava();
    FExiste = true;
}

void TIniFile::WriteInteger(const QString& secao, const QString& chave, int valor) {
    WriteString(secao, chave, QString::number(valor));
}
