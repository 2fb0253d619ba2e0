/*
 * Turns the signals of a restore into one rising percentage. Verbose lines, copied or written
 * bytes and counted tables each give a fraction, which informa() places in a band: loading up to
 * 80, indexes up to 92, counting up to 99. The rows seen while loading are kept by table and later
 * weigh the indexes and the count, so fechaTabela() must store a table before the next one begins.
 */
#include "engines/restore/untAndamentoRestauracao.h"

#include <QRegularExpression>
#include <algorithm>

namespace {
// The shares of the gauge, as a restore of a database of one large table spends its time:
// loading the rows, building the indexes, counting the rows again. 100 belongs to the end.
constexpr int kFimCarga = 80;
// Of the load's share, where a chain's files are copied first.
constexpr int kFimCopias = 40;
constexpr int kFimIndices = 92;
constexpr int kFimContagem = 99;

const QRegularExpression
    kIndiceEmCriacao(QStringLiteral("^activating and creating deferred index (\\S+)$"));
const QRegularExpression kIndice(QStringLiteral("^restoring index (\\S+)$"));
const QRegularExpression kTabela(QStringLiteral("^restoring data for table (.+)$"));
const QRegularExpression kRegistros(QStringLiteral("^(\\d+) records restored$"));
} // namespace

TAndamentoRestauracao::TAndamentoRestauracao(TRelatorRestauracao& p_Relator,
                                             std::optional<qint64> p_Registros,
                                             std::optional<int> p_Tabelas)
    : FRelator(p_Relator), FRegistros(p_Registros), FTabelas(p_Tabelas) {}

void TAndamentoRestauracao::Inicia() {
    if (fracaoCarga()) {
        informa(0, kFimCarga, 0);
        return;
    }
    // Set directly, as informa() cannot go below the start of a band. Any later percentage from 0
    // up is above -1 and gets through.
    FPercentual = -1;
    FRelator.Progresso(-1);
}

void TAndamentoRestauracao::Linha(const QString& p_Linha) {
    QString texto = p_Linha.trimmed();
    if (texto.startsWith(QLatin1String("gbak:")))
        texto = texto.mid(5).trimmed();
    QRegularExpressionMatch partes;
    if ((partes = kIndiceEmCriacao.match(texto)).hasMatch()) {
        terminaCarga();
        // A new build means the previous one ended. For the first, the name is empty and adds 0.
        // With indexes on tables of 99 and 299 rows, the second starts at 100/400, which gives 83.
        FPesoIndicesFeitos += peso(FIndiceEmCriacao);
        FIndiceEmCriacao = partes.captured(1);
        if (!FIndices.contains(FIndiceEmCriacao))
            FIndices.insert(FIndiceEmCriacao, QString());
        qint64 total = 0;
        for (auto it = FIndices.cbegin(); it != FIndices.cend(); ++it)
            total += peso(it.key());
        informa(kFimCarga, kFimIndices, total > 0 ? double(FPesoIndicesFeitos) / double(total) : 0);
    } else if (FFase == TFase::Indices && !FIndiceEmCriacao.isEmpty()) {
        // The first other line after the index builds: the last one has ended.
        FFase = TFase::Depois;
        informa(kFimCarga, kFimIndices, 1);
    } else if ((partes = kIndice.match(texto)).hasMatch()) {
        // The table is not known yet, so the name waits here until the next table line claims it.
        FIndicesSemTabela << partes.captured(1);
        FIndices.insert(partes.captured(1), QString());
    } else if ((partes = kTabela.match(texto)).hasMatch()) {
        fechaTabela();
        FTabela = partes.captured(1).trimmed();
        ++FTabelasIniciadas;
        // gbak declares a table's indexes just before loading its rows.
        for (const QString& indice : std::as_const(FIndicesSemTabela))
            FIndices.insert(indice, FTabela);
        FIndicesSemTabela.clear();
        if (const std::optional<double> fracao = fracaoCarga())
            informa(0, kFimCarga, *fracao);
    } else if ((partes = kRegistros.match(texto)).hasMatch()) {
        // Assigned, not added: the figure is taken as the table's running total.
        FLinhasTabela = partes.captured(1).toLongLong();
        if (const std::optional<double> fracao = fracaoCarga())
            informa(0, kFimCarga, *fracao);
    } else if (texto == QLatin1String("creating indexes")) {
        terminaCarga();
    }
}

void TAndamentoRestauracao::Copia(qint64 p_Copiados, qint64 p_Total) {
    // Set even when the total is zero, so that Escrita() starts from 40: half the bytes then give
    // 60, against 40 without copies.
    FCopiou = true;
    if (p_Total > 0)
        informa(0, kFimCopias, double(p_Copiados) / double(p_Total));
}

void TAndamentoRestauracao::Escrita(qint64 p_Escritos, qint64 p_Total) {
    if (p_Total > 0)
        informa(FCopiou ? kFimCopias : 0, kFimCarga, double(p_Escritos) / double(p_Total));
}

void TAndamentoRestauracao::Contagem(const QStringList& p_Tabelas, qsizetype p_Contadas) {
    qint64 total = 0;
    qint64 contado = 0;
    for (qsizetype i = 0; i < p_Tabelas.size(); ++i) {
        // The extra 1 lets empty tables move the gauge.
        const qint64 peso = FLinhas.value(p_Tabelas[i]) + 1;
        total += peso;
        if (i < p_Contadas)
            contado += peso;
    }
    informa(kFimIndices, kFimContagem, total > 0 ? double(contado) / double(total) : 1);
}

// Does nothing when no table is open, so a second call cannot count the same rows twice.
void TAndamentoRestauracao::fechaTabela() {
    if (FTabela.isEmpty())
        return;
    FLinhas.insert(FTabela, FLinhasTabela);
    FLinhasCarregadas += FLinhasTabela;
    FLinhasTabela = 0;
    FTabela.clear();
}

void TAndamentoRestauracao::terminaCarga() {
    // Two different lines can end the load; the first one to come does it.
    if (FFase != TFase::Carga)
        return;
    fechaTabela();
    FFase = TFase::Indices;
    informa(0, kFimCarga, 1);
}

void TAndamentoRestauracao::informa(int p_Inicio, int p_Fim, double p_Fracao) {
    // The cast truncates, so a band's end is reached at fraction 1 and not before: 0.999 of 80
    // gives 79.
    const int percentual =
        p_Inicio + static_cast<int>((p_Fim - p_Inicio) * std::clamp(p_Fracao, 0.0, 1.0));
    if (percentual <= FPercentual)
        return;
    FPercentual = percentual;
    FRelator.Progresso(percentual);
}

std::optional<double> TAndamentoRestauracao::fracaoCarga() const {
    // Rows are preferred to tables. The result may pass 1 if more rows arrive than were counted,
    // and informa() clamps it.
    if (FRegistros && *FRegistros > 0)
        return double(FLinhasCarregadas + FLinhasTabela) / double(*FRegistros);
    // The table last begun is not done: the third of 10 gives 2/10.
    if (FTabelas && *FTabelas > 0)
        return double(std::max(0, FTabelasIniciadas - 1)) / double(*FTabelas);
    return std::nullopt;
}

qint64 TAndamentoRestauracao::peso(const QString& p_Indice) const {
    if (p_Indice.isEmpty())
        return 0;
    // An index whose table is unknown weighs 1.
    return FLinhas.value(FIndices.value(p_Indice)) + 1;
}
