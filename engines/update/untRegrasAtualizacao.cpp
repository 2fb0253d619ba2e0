#include "engines/update/untRegrasAtualizacao.h"

#include "base/update/untVersao.h"

#include <QRegularExpression>
#include <stdexcept>

namespace {
QString trocaLetras(QString p_Texto, char16_t p_De, char16_t p_Ate, int p_Deslocamento) {
    for (QChar& c : p_Texto)
        if (c.unicode() >= p_De && c.unicode() <= p_Ate)
            c = QChar(static_cast<char16_t>(c.unicode() + p_Deslocamento));
    return p_Texto;
}

// The order of the versions' numbers, one by one, a missing one as 0.
TOrdemVersao ordemDosNumeros(const QString& p_Atual, const QString& p_Outra) {
    const QStringList atual = p_Atual.split(u'.');
    const QStringList outra = p_Outra.split(u'.');
    for (qsizetype i = 0; i < qMax(atual.size(), outra.size()); ++i) {
        const qint64 a = i < atual.size() ? atual[i].toLongLong() : 0;
        const qint64 o = i < outra.size() ? outra[i].toLongLong() : 0;
        if (a != o)
            return o > a ? TOrdemVersao::Posterior : TOrdemVersao::Anterior;
    }
    return TOrdemVersao::Igual;
}

TOrdemVersao ordemDaRegra(const QString& p_Atual, const QString& p_Outra) {
    if (ComparaVersao(p_Atual, p_Outra))
        return TOrdemVersao::Posterior;
    return ComparaVersao(p_Outra, p_Atual) ? TOrdemVersao::Anterior : TOrdemVersao::Igual;
}
} // namespace

bool EhNomeArquivoSimples(const QString& p_Nome) {
    static const QString kProibidos = QStringLiteral("/\\:*?\"<>|[]");
    if (p_Nome.isEmpty() || p_Nome.size() > 255 || p_Nome != p_Nome.trimmed() ||
        p_Nome == QLatin1String(".") || p_Nome == QLatin1String(".."))
        return false;
    for (const QChar c : p_Nome)
        if (c.unicode() < 0x20 || c.unicode() == 0x7F || kProibidos.contains(c))
            return false;
    return true;
}

bool EhVersaoValida(const QString& p_Versao) {
    // Nine digits per part keep each number within 32 bits: 999,999,999 is below 2,147,483,647.
    static const QRegularExpression versao(QStringLiteral("^[0-9]{1,9}(\\.[0-9]{1,9}){0,3}$"));
    return versao.match(p_Versao).hasMatch();
}

TOrdemVersao OrdemVersao(const QString& p_Atual, const QString& p_Outra) {
    if (!EhVersaoValida(p_Atual) || !EhVersaoValida(p_Outra))
        throw std::invalid_argument(QStringLiteral("Versões que não se comparam: \"%1\" e \"%2\".")
                                        .arg(p_Atual, p_Outra)
                                        .toStdString());
    const TOrdemVersao regra = ordemDaRegra(p_Atual, p_Outra);
    return regra == ordemDosNumeros(p_Atual, p_Outra) ? regra : TOrdemVersao::SemOrdem;
}

QString TrocaExtensao(const QString& p_Nome, const QString& p_Extensao) {
    const qsizetype ponto = p_Nome.lastIndexOf(u'.');
    // A dot inside a folder name is not an extension: "a.b/c" has its last slash after the dot, so
    // ".zip" is appended.
    const qsizetype barra = qMax(p_Nome.lastIndexOf(u'/'), p_Nome.lastIndexOf(u'\\'));
    return (ponto > barra ? p_Nome.left(ponto) : p_Nome) + p_Extensao;
}

QString NomeArquivoZip(const QString& p_Executavel) {
    return trocaLetras(TrocaExtensao(p_Executavel, QStringLiteral(".zip")), u'A', u'Z', 32);
}

QString SecaoVersaoCliente(const QString& p_Item) {
    const qsizetype ponto = p_Item.indexOf(u'.');
    return trocaLetras(ponto < 0 ? p_Item : p_Item.left(ponto), u'a', u'z', -32);
}
