/*
 * Reads the version of an executable file and compares versions given as text. For a file, the
 * image is mapped into memory and tried first as a Windows module, then as an ELF program; a file
 * with neither version yields zeros. For a comparison, each text is cut at its dots into a key and
 * a last part, and the last parts matter only when the keys are equal.
 */
#include "base/update/untVersao.h"

#include "base/update/untVersaoExecutavel.h"

#include <QFile>
#include <QFileInfo>
#include <stdexcept>

namespace {
std::optional<NumerosVersao> versaoDoArquivo(const QString& p_Arquivo) {
    QFile arquivo(p_Arquivo);
    if (!QFileInfo(p_Arquivo).isFile() || !arquivo.open(QIODevice::ReadOnly) || arquivo.size() <= 0)
        return std::nullopt;
    // The mapping lasts as long as arquivo, so both readers must finish before this function
    // returns.
    const uchar* dados = arquivo.map(0, arquivo.size());
    if (!dados)
        return std::nullopt;
    const std::optional<NumerosVersao> pe = VersaoRecursoPE(dados, arquivo.size());
    return pe ? pe : VersaoSecaoELF(dados, arquivo.size());
}

struct ChaveVersao {
    QString chave;
    QString ultima;
};

// The text before the first "." and at most 50 characters after it; without a "." nothing and
// the text itself, up to 50 characters.
std::pair<QString, QString> cortaNoPonto(const QString& p_Texto) {
    const qsizetype ponto = p_Texto.indexOf(u'.');
    if (ponto < 0)
        return {QString(), p_Texto.left(50)};
    return {p_Texto.left(ponto), p_Texto.mid(ponto + 1, 50)};
}

QString doisCaracteres(const QString& p_Numero) {
    return p_Numero.left(2).rightJustified(2, u'0');
}

ChaveVersao chaveVersao(const QString& p_Versao) {
    const auto [primeira, resto] = cortaNoPonto(p_Versao);
    const auto [segunda, restoSegunda] = cortaNoPonto(resto);
    const auto [terceira, ultima] = cortaNoPonto(restoSegunda);
    return {primeira + doisCaracteres(segunda) + doisCaracteres(terceira), ultima};
}

// Empty text raises too, as toInt refuses it.
int inteiro(const QString& p_Texto) {
    bool ok = false;
    const int valor = p_Texto.toInt(&ok);
    if (!ok)
        throw std::invalid_argument(
            QStringLiteral("'%1' não é um valor inteiro válido").arg(p_Texto).toStdString());
    return valor;
}
} // namespace

QString VersaoArquivo(const QString& p_Arquivo, const QString& p_Tipo) {
    const NumerosVersao n = versaoDoArquivo(p_Arquivo).value_or(NumerosVersao{});
    QString versao = QStringLiteral("%1.%2.%3").arg(n[0]).arg(n[1]).arg(n[2]);
    if (p_Tipo.toUpper() == QLatin1String("BUILD"))
        versao += u'.' + QString::number(n[3]);
    return versao;
}

bool ComparaVersao(const QString& p_VersaoAtual, const QString& p_VersaoNova) {
    const ChaveVersao atual = chaveVersao(p_VersaoAtual);
    const ChaveVersao nova = chaveVersao(p_VersaoNova);
    if (nova.chave != atual.chave)
        return QString::compare(nova.chave, atual.chave, Qt::CaseSensitive) > 0;
    return inteiro(nova.ultima) > inteiro(atual.ultima);
}
