/*
 * Builds the list of backups a database can be restored from by scanning folders and reading file
 * names, sizes and times. CatalogaPontos gathers the full backups, the pre-update ones and the
 * incremental chains into one vector and sorts it by time. Full and pre-update files are matched
 * to the backup history, which supplies their verification and counts; chain points get theirs
 * from the file names alone. The Texto methods turn a point into words for display, and
 * PontoDoArquivo finds a point again by its path.
 */
#include "engines/restore/untPontosRestauracao.h"

#include "base/platform/untArquivoSistema.h"
#include "engines/backup/untArquivosIncremental.h"
#include "engines/backup/untCaminhosBackup.h"
#include "engines/backup/untRegrasIncremental.h"

#include <QDir>
#include <QFileInfo>
#include <QLocale>
#include <QRegularExpression>
#include <algorithm>

namespace {
// A copy or a rename keeps the file's time within its run; the clocks of the terminal and of
// the file server may differ by a little.
constexpr qint64 kFolgaSegundos = 120;

// Only 1 takes the singular, so 0 gives "0 tabelas"; thousands are grouped the Brazilian way, as
// in "3.000 registros".
QString contagem(qint64 p_Quantidade, const QString& p_Singular, const QString& p_Plural) {
    return QLocale(QLocale::Portuguese, QLocale::Brazil).toString(p_Quantidade) + u' ' +
           (p_Quantidade == 1 ? p_Singular : p_Plural);
}

// Size and time must both agree. With 120 seconds of slack, a run from 10:00:00 to 10:05:00
// accepts a file last changed from 09:58:00 to 10:07:00.
bool correspondeAoHistorico(const QFileInfo& p_Arquivo, const TExecucaoBackup& p_Execucao) {
    const QDateTime alteracao = p_Arquivo.lastModified();
    return p_Execucao.Tamanho == p_Arquivo.size() &&
           alteracao >= p_Execucao.Inicio.addSecs(-kFolgaSegundos) &&
           alteracao <= p_Execucao.Fim.addSecs(kFolgaSegundos);
}

// The first matching run in the history's order wins. Without a match the point keeps the file's
// own time and stays marked as outside the history.
TPontoRestauracao pontoDeArquivo(TTipoPonto p_Tipo, TLocalPonto p_Local, const QFileInfo& p_Arquivo,
                                 const std::vector<TExecucaoBackup>& p_Historico) {
    TPontoRestauracao ponto;
    ponto.Tipo = p_Tipo;
    ponto.Local = p_Local;
    ponto.Arquivo = p_Arquivo.absoluteFilePath();
    ponto.Arquivos = {ponto.Arquivo};
    ponto.Tamanho = p_Arquivo.size();
    ponto.Momento = p_Arquivo.lastModified();
    const auto execucao =
        std::find_if(p_Historico.begin(), p_Historico.end(), [&](const TExecucaoBackup& e) {
            return correspondeAoHistorico(p_Arquivo, e);
        });
    if (execucao == p_Historico.end())
        return ponto;
    ponto.NoHistorico = true;
    // The run's end replaces the file's time, so copies of one run in different folders get the
    // same moment and sort together.
    ponto.Momento = execucao->Fim;
    ponto.Verificado = execucao->Verificado;
    ponto.Tabelas = execucao->Tabelas;
    ponto.Registros = execucao->Registros;
    return ponto;
}

QStringList nomesDiaSemana(const QString& p_NomeBase) {
    QStringList nomes;
    // Seven consecutive days give each weekday once.
    for (int dia = 0; dia < 7; ++dia)
        nomes << p_NomeBase + SufixoDiaSemana(QDate(2024, 1, 1).addDays(dia));
    return nomes;
}

QFileInfoList arquivos(const QString& p_Pasta, const QStringList& p_Filtros) {
    // QDir takes an empty path as the current directory, so a folder not configured must be
    // stopped here or unrelated files would be listed.
    if (p_Pasta.isEmpty())
        return {};
    return QDir(p_Pasta).entryInfoList(p_Filtros, QDir::Files);
}

// A folder that is both a destination and the server's is listed once, as the destination.
void adicionaCompletos(const TOrigemPontos& p_Origem,
                       const std::vector<TExecucaoBackup>& p_Historico,
                       std::vector<TPontoRestauracao>& p_Pontos) {
    std::vector<std::pair<QString, TLocalPonto>> pastas;
    for (const QString& pasta : p_Origem.PastasDestino)
        pastas.emplace_back(pasta, TLocalPonto::Destino);
    pastas.emplace_back(p_Origem.PastaServidor, TLocalPonto::PastaServidor);
    QStringList vistos;
    for (const auto& [pasta, local] : pastas) {
        for (const QFileInfo& arquivo :
             arquivos(pasta, nomesDiaSemana(p_Origem.NomeBaseCompleto))) {
            // The canonical path resolves links, so one file reached through two folders is listed
            // once. Destinations come first in the list and win. Real copies in different folders
            // have different paths and all stay.
            if (vistos.contains(arquivo.canonicalFilePath()))
                continue;
            vistos << arquivo.canonicalFilePath();
            p_Pontos.push_back(pontoDeArquivo(TTipoPonto::Completo, local, arquivo, p_Historico));
        }
    }
}

void adicionaAntesDaAtualizacao(const TOrigemPontos& p_Origem,
                                const std::vector<TExecucaoBackup>& p_Historico,
                                std::vector<TPontoRestauracao>& p_Pontos) {
    for (const QFileInfo& arquivo :
         arquivos(p_Origem.PastaUpdate, {QStringLiteral("MIRAX_ANTES_ATUALIZACAO_*.FBK")}))
        p_Pontos.push_back(pontoDeArquivo(TTipoPonto::AntesDaAtualizacao, TLocalPonto::PastaUpdate,
                                          arquivo, p_Historico));
}

// One point per level of each day's chain in the folder; level n reads levels 0 to n.
void adicionaCadeias(const QString& p_Pasta, TLocalPonto p_Local, const QString& p_NomeBase,
                     std::vector<TPontoRestauracao>& p_Pontos) {
    // The base name is escaped so that its punctuation matches literally. The level has no leading
    // zeros: 0 and 12 match, 03 doesn't.
    const QRegularExpression nome(u'^' + QRegularExpression::escape(p_NomeBase) +
                                  QStringLiteral("_(0|[1-9][0-9]*)_(\\d{4}_\\d{2}_\\d{2})\\.nbk$"));
    for (const QFileInfo& arquivo : arquivos(p_Pasta, {QStringLiteral("*.nbk")})) {
        const QRegularExpressionMatch partes = nome.match(arquivo.fileName());
        const QDate data = QDate::fromString(partes.captured(2), QStringLiteral("yyyy_MM_dd"));
        // Without a match the captured text is empty and the date invalid, so reading it above
        // does no harm. The date test also drops names with the right digits but an impossible day
        // or month.
        if (!partes.hasMatch() || !data.isValid())
            continue;
        TPontoRestauracao ponto;
        ponto.Tipo = TTipoPonto::Incremental;
        ponto.Local = p_Local;
        ponto.Arquivo = arquivo.absoluteFilePath();
        ponto.Nivel = partes.captured(1).toInt();
        ponto.Momento = ArquivosIncremental::DataCriacaoArquivo(ponto.Arquivo);
        // A file of level 2 lists levels 0, 1 and 2, all with the date in its own name.
        for (int nivel = 0; nivel <= ponto.Nivel; ++nivel) {
            const QString parte = ArquivoSistema::Junta(
                arquivo.absolutePath(), RegrasIncremental::NomeArquivo(p_NomeBase, nivel, data));
            ponto.Arquivos << parte;
            // The size of a file that doesn't exist is 0, so a gap in the chain adds nothing to
            // the total.
            ponto.Tamanho += QFileInfo(parte).size();
        }
        p_Pontos.push_back(std::move(ponto));
    }
}
} // namespace

QString TPontoRestauracao::TextoTipo() const {
    switch (Tipo) {
    case TTipoPonto::Completo:
        return QStringLiteral("Backup completo");
    case TTipoPonto::AntesDaAtualizacao:
        return QStringLiteral("Backup antes da atualização");
    case TTipoPonto::Incremental:
        break;
    }
    return QStringLiteral("Incremental nível %1").arg(Nivel);
}

QString TPontoRestauracao::TextoLocal() const {
    switch (Local) {
    case TLocalPonto::Destino:
        return QStringLiteral("Destino");
    case TLocalPonto::PastaServidor:
        return QStringLiteral("Pasta do servidor");
    case TLocalPonto::PastaUpdate:
        return QStringLiteral("Antes da atualização");
    case TLocalPonto::CadeiaDoDia:
        return QStringLiteral("Cadeia do dia");
    case TLocalPonto::CadeiaAnterior:
        break;
    }
    return QStringLiteral("Cadeia anterior (OLD)");
}

// Joins situation and counts with a colon only when there are counts, so an unverified point shows
// no dangling separator.
QString TPontoRestauracao::TextoVerificacao() const {
    const QString numeros = TextoContagem();
    return numeros.isEmpty() ? TextoSituacao() : TextoSituacao() + QStringLiteral(": ") + numeros;
}

QString TPontoRestauracao::TextoSituacao() const {
    // Tested before the history: chain points are never matched to it and would otherwise read
    // "fora do histórico". Level 0 gives "cadeia de 1 arquivo", level 2 "cadeia de 3 arquivos".
    if (Tipo == TTipoPonto::Incremental)
        return QStringLiteral("cadeia de %1")
            .arg(contagem(Nivel + 1, QStringLiteral("arquivo"), QStringLiteral("arquivos")));
    if (!NoHistorico)
        return QStringLiteral("fora do histórico");
    return Verificado ? QStringLiteral("verificado") : QStringLiteral("não verificado");
}

QString TPontoRestauracao::TextoContagem() const {
    if (Tipo == TTipoPonto::Incremental || !Verificado)
        return QString();
    // A verified run whose history holds no count shows 0.
    return contagem(Tabelas.value_or(0), QStringLiteral("tabela"), QStringLiteral("tabelas")) +
           QStringLiteral(", ") +
           contagem(Registros.value_or(0), QStringLiteral("registro"), QStringLiteral("registros"));
}

std::vector<TPontoRestauracao> CatalogaPontos(const TOrigemPontos& p_Origem,
                                              const std::vector<TExecucaoBackup>& p_Historico) {
    std::vector<TPontoRestauracao> pontos;
    adicionaCompletos(p_Origem, p_Historico, pontos);
    adicionaAntesDaAtualizacao(p_Origem, p_Historico, pontos);
    // Without this test, OLD would be joined to an empty path and looked for as if a chain folder
    // had been set.
    if (!p_Origem.PastaIncremental.isEmpty()) {
        adicionaCadeias(p_Origem.PastaIncremental, TLocalPonto::CadeiaDoDia,
                        p_Origem.NomeBaseIncremental, pontos);
        adicionaCadeias(ArquivoSistema::Junta(p_Origem.PastaIncremental, QStringLiteral("OLD")),
                        TLocalPonto::CadeiaAnterior, p_Origem.NomeBaseIncremental, pontos);
    }
    // The sort is stable, so points of the same moment keep the order in which they were added:
    // destinations, server folder, pre-update, today's chain, OLD.
    std::stable_sort(pontos.begin(), pontos.end(),
                     [](const TPontoRestauracao& a, const TPontoRestauracao& b) {
                         return a.Momento > b.Momento;
                     });
    return pontos;
}

std::optional<TPontoRestauracao> PontoDoArquivo(const std::vector<TPontoRestauracao>& p_Pontos,
                                                const QString& p_Arquivo) {
    // Points hold absolute paths, so a relative argument is resolved against the current directory
    // first. Links are not resolved: another path to the same file finds nothing.
    const QString procurado = QFileInfo(p_Arquivo).absoluteFilePath();
    for (const TPontoRestauracao& ponto : p_Pontos)
        if (ponto.Arquivo == procurado)
            return ponto;
    return std::nullopt;
}
