/*
 * Translates share and drive paths into local ones by prefix. Both the path and the roots in the
 * setting go through comBarras first, so comparisons meet one separator; the longest root that
 * contains the path wins, and its folder replaces that prefix.
 */
#include "base/platform/untMapeamentoCaminhos.h"

#include "base/app/untConfiguracaoImplantacao.h"

#include <QStringList>

namespace {
QString comBarras(QString p_Caminho) {
    return p_Caminho.replace(u'\\', u'/');
}

bool ehUnidade(const QString& p_Caminho) {
    return p_Caminho.size() >= 2 && p_Caminho[1] == u':' && p_Caminho[0].isLetter();
}

// Whether p_Caminho is p_Raiz itself or lies below it; both with "/" separators.
bool estaEm(const QString& p_Caminho, const QString& p_Raiz) {
    // The character after the root must be a separator: "//SRV/MIRAX2/a" starts with "//SRV/MIRAX"
    // but does not lie in it.
    return p_Caminho.startsWith(p_Raiz, Qt::CaseInsensitive) &&
           (p_Caminho.size() == p_Raiz.size() || p_Caminho[p_Raiz.size()] == u'/');
}
} // namespace

namespace MapeamentoCaminhos {
QString NomeConfiguracao() {
    return QStringLiteral("MapeamentoCaminhos");
}

bool EhCaminhoWindows(const QString& p_Caminho) {
    return comBarras(p_Caminho).startsWith(QLatin1String("//")) || ehUnidade(p_Caminho);
}

QString Converte(const QString& p_Caminho, const QString& p_Mapeamento) {
    if (!EhCaminhoWindows(p_Caminho))
        return p_Caminho;
    const QString caminho = comBarras(p_Caminho);
    QString raizEscolhida;
    QString pastaEscolhida;
    for (const QString& entrada : p_Mapeamento.split(u';', Qt::SkipEmptyParts)) {
        const qsizetype igual = entrada.indexOf(u'=');
        if (igual < 0)
            continue;
        QString raiz = comBarras(entrada.left(igual).trimmed());
        // "D:/" becomes "D:", since estaEm looks for the separator after the root. Stopping at two
        // characters keeps "//" from being worn away.
        while (raiz.endsWith(u'/') && raiz.size() > 2)
            raiz.chop(1);
        // Being strictly longer makes the first of two equal roots win and keeps an empty root
        // from being chosen.
        if (raiz.size() > raizEscolhida.size() && estaEm(caminho, raiz)) {
            raizEscolhida = raiz;
            pastaEscolhida = entrada.mid(igual + 1).trimmed();
        }
    }
    if (raizEscolhida.isEmpty() || pastaEscolhida.isEmpty())
        return QString();
    // With "\\SRV\MIRAX=/mnt/mirax", "\\srv\mirax\a\b.txt" leaves "/a/b.txt" and gives
    // "/mnt/mirax/a/b.txt". A folder written with a final slash would double it, so one is
    // dropped.
    const QString resto = caminho.mid(raizEscolhida.size());
    if (pastaEscolhida.endsWith(u'/') && resto.startsWith(u'/'))
        return pastaEscolhida + resto.mid(1);
    return pastaEscolhida + resto;
}

QString CaminhoLocal(const QString& p_Caminho) {
    return Converte(p_Caminho, TConfiguracaoImplantacao::Atual().MapeamentoCaminhos);
}

QString MensagemNaoMapeado(const QString& p_Caminho) {
    return QStringLiteral(
               "O caminho %1 não tem pasta correspondente neste computador.\r\n"
               "Inclua-o na configuração %2 (por exemplo \\\\SERVIDOR\\MIRAX=/mnt/mirax).")
        .arg(p_Caminho, NomeConfiguracao());
}
} // namespace MapeamentoCaminhos
