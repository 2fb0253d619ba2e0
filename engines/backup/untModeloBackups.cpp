/*
 * Turns the backup rows of the terminals into grid cells and into the summary of the site's latest
 * backup and latest failure. Rows travel as maps keyed by field name: read from an open query,
 * completed with the outcome of the newest runs, then handed to the table model. The failure
 * search reads fields that the completing step adds, so on rows that skipped it no failure is
 * found. The date of the latest backup is meant as the limit for that search.
 */
#include "engines/backup/untModeloBackups.h"

#include "base/database/untConexao.h"

#include <array>
#include <utility>

namespace {
// Each last-run column with the folder it went to, in the order they are looked at.
const std::array<std::pair<QLatin1String, QLatin1String>, 4> kUltimos{{
    {QLatin1String("ULTIMO_BACKUP_1"), QLatin1String("PASTA_BACKUP_1")},
    {QLatin1String("ULTIMO_BACKUP_2"), QLatin1String("PASTA_BACKUP_2")},
    {QLatin1String("ULTIMO_BACKUP_3"), QLatin1String("PASTA_BACKUP_3")},
    {QLatin1String("ULTIMO_BACKUP_AVULSO"), QLatin1String("PASTA_BACKUP_AVULSO")},
}};

// Widths the grid had none for are sized for their contents.
constexpr int kLarguraAtivo = 50;
constexpr int kLarguraData = 154;
} // namespace

const QList<TModeloBackups::Coluna>& TModeloBackups::Colunas() {
    // The position in this list is the column index that data() and headerData() use, so moving an
    // entry moves its title and its cells together. The list is built on the first call and shared
    // by all models.
    static const QList<Coluna> colunas{
        {QStringLiteral("COMPUTADOR"), QStringLiteral("Computador"), 145},
        {QStringLiteral("MACADRESS"), QStringLiteral("MacAddress"), 103},
        {QStringLiteral("HORARIO_1"), QStringLiteral("Horário 1"), 53},
        {QStringLiteral("ATIVO_1"), QStringLiteral("Ativo 1"), kLarguraAtivo},
        {QStringLiteral("PASTA_BACKUP_1"), QStringLiteral("Pasta 1"), 192},
        {QStringLiteral("ULTIMO_BACKUP_1"), QStringLiteral("Últ. Backup 1"), 154},
        {QStringLiteral("HORARIO_2"), QStringLiteral("Horário 2"), 56},
        {QStringLiteral("ATIVO_2"), QStringLiteral("Ativo 2"), kLarguraAtivo},
        {QStringLiteral("PASTA_BACKUP_2"), QStringLiteral("PASTA_BACKUP_2"), 211},
        {QStringLiteral("ULTIMO_BACKUP_2"), QStringLiteral("Últ. Backup 2"), 177},
        {QStringLiteral("HORARIO_3"), QStringLiteral("Horário 3"), 51},
        {QStringLiteral("ATIVO_3"), QStringLiteral("Ativo 3"), kLarguraAtivo},
        {QStringLiteral("PASTA_BACKUP_3"), QStringLiteral("Pasta 3"), 231},
        {QStringLiteral("ULTIMO_BACKUP_3"), QStringLiteral("Últ. Backup 3"), kLarguraData},
        {QStringLiteral("UNID_PASTA_LINUX"), QStringLiteral("UNID_PASTA_LINUX"), 120},
        {QStringLiteral("ULTIMO_BACKUP_AVULSO"), QStringLiteral("Últ. Backup Avulso"), 148},
        {QStringLiteral("PASTA_BACKUP_AVULSO"), QStringLiteral("Pasa Último Backup Avulso"), 200},
        {QStringLiteral("ULTIMO_RESULTADO"), QStringLiteral("Últ. Resultado"), 90},
        {QStringLiteral("ULTIMO_VERIFICADO"), QStringLiteral("Verificado"), 70},
        {QStringLiteral("ULTIMA_VERIFICACAO"), QStringLiteral("Verificação"), 320},
    };
    return colunas;
}

TModeloBackups::TModeloBackups(QObject* p_Pai) : QAbstractTableModel(p_Pai) {}

void TModeloBackups::DefineLinhas(QList<QVariantMap> p_Linhas) {
    beginResetModel();
    // The swap sits between the two reset calls because attached views must drop their indexes to
    // the old rows before they read the new ones.
    FLinhas = std::move(p_Linhas);
    endResetModel();
}

int TModeloBackups::rowCount(const QModelIndex& p_Pai) const {
    // A valid parent is a cell, and cells of a table have no children; answering with the row
    // count there would make it look like a tree.
    return p_Pai.isValid() ? 0 : static_cast<int>(FLinhas.size());
}

int TModeloBackups::columnCount(const QModelIndex& p_Pai) const {
    return p_Pai.isValid() ? 0 : static_cast<int>(Colunas().size());
}

QVariant TModeloBackups::data(const QModelIndex& p_Indice, int p_Papel) const {
    if (!p_Indice.isValid() || p_Papel != Qt::DisplayRole)
        return QVariant();
    // A field the row lacks gives an invalid value, which becomes empty text. That is how a
    // terminal without a run shows blank outcome columns.
    return TextoCampo(FLinhas.at(p_Indice.row()).value(Colunas().at(p_Indice.column()).campo));
}

QVariant TModeloBackups::headerData(int p_Secao, Qt::Orientation p_Orientacao, int p_Papel) const {
    // The vertical header falls to the base class, which numbers the rows from 1.
    if (p_Orientacao != Qt::Horizontal || p_Papel != Qt::DisplayRole)
        return QAbstractTableModel::headerData(p_Secao, p_Orientacao, p_Papel);
    return Colunas().at(p_Secao).titulo;
}

QList<QVariantMap> LinhasDaConsulta(TSQLQuery& p_Consulta) {
    const QStringList campos = p_Consulta.FieldNames();
    QList<QVariantMap> linhas;
    // Reading starts at the record the query stands on, without going back to the first, so a
    // query already advanced gives only the rest.
    for (; !p_Consulta.Eof(); p_Consulta.Next()) {
        QVariantMap linha;
        for (const QString& campo : campos)
            linha.insert(campo, p_Consulta.FieldByName(campo));
        linhas << linha;
    }
    return linhas;
}

void AcrescentaUltimasExecucoes(QList<QVariantMap>& p_Linhas,
                                const QHash<QString, TUltimaExecucaoBackup>& p_Ultimas) {
    for (QVariantMap& linha : p_Linhas) {
        const auto ultima =
            p_Ultimas.constFind(linha.value(QStringLiteral("MACADRESS")).toString());
        // The MACADRESS must match the key exactly, letter case included.
        if (ultima == p_Ultimas.cend())
            continue;
        linha.insert(QStringLiteral("ULTIMO_RESULTADO"),
                     ultima->Sucesso ? QStringLiteral("Sucesso") : QStringLiteral("Falha"));
        linha.insert(QStringLiteral("ULTIMO_VERIFICADO"),
                     ultima->Verificado ? QStringLiteral("S") : QStringLiteral("N"));
        // A grid cell has room for one line: "Falha X\r\nDetalhe" is stored as "Falha X", and a
        // message without a line break is kept whole.
        linha.insert(QStringLiteral("ULTIMA_VERIFICACAO"),
                     ultima->Mensagem.section(QStringLiteral("\r\n"), 0, 0));
        // Kept as a date and not as text, since FalhaDepoisDoUltimoBackup compares it.
        linha.insert(QStringLiteral("ULTIMA_EXECUCAO"), ultima->Fim);
    }
}

QString TextoCampo(const QVariant& p_Valor) {
    if (p_Valor.isNull())
        return QString();
    switch (p_Valor.typeId()) {
    case QMetaType::QDateTime:
        return p_Valor.toDateTime().toString(QStringLiteral("dd/MM/yyyy hh:mm:ss"));
    case QMetaType::QTime:
        return p_Valor.toTime().toString(QStringLiteral("hh:mm:ss"));
    default:
        return p_Valor.toString();
    }
}

TUltimoBackup UltimoBackupDoSite(const QList<QVariantMap>& p_Linhas) {
    TUltimoBackup ultimo;
    if (p_Linhas.isEmpty())
        return ultimo;
    // The first row's first slot is the starting value even when it has no date, so the result can
    // carry a folder together with an invalid date.
    ultimo.data = p_Linhas.first().value(QStringLiteral("ULTIMO_BACKUP_1")).toDateTime();
    ultimo.pasta = p_Linhas.first().value(QStringLiteral("PASTA_BACKUP_1")).toString();
    for (const QVariantMap& linha : p_Linhas)
        for (const auto& [campoData, campoPasta] : kUltimos) {
            const QDateTime data = linha.value(campoData).toDateTime();
            // The strict comparison keeps the first of equal dates. With slot 1 at 08:00, slot 2
            // at 12:00 and a later row also at 12:00, slot 2 of the first row is kept.
            if (data.isValid() && (!ultimo.data.isValid() || data > ultimo.data)) {
                ultimo.data = data;
                ultimo.pasta = linha.value(campoPasta).toString();
            }
        }
    return ultimo;
}

QString FalhaDepoisDoUltimoBackup(const QList<QVariantMap>& p_Linhas,
                                  const QDateTime& p_UltimoBackup) {
    const QVariantMap* falha = nullptr;
    QDateTime quando;
    for (const QVariantMap& linha : p_Linhas) {
        const QDateTime fim = linha.value(QStringLiteral("ULTIMA_EXECUCAO")).toDateTime();
        // A row is passed over unless its run failed, has an end time, ended after the latest
        // backup and is newer than the failure held so far. With a backup at 10:00 and failures at
        // 09:00, 11:00 and 12:00, the first is skipped, 11:00 is taken and 12:00 replaces it.
        if (linha.value(QStringLiteral("ULTIMO_RESULTADO")).toString() != u"Falha" ||
            !fim.isValid() || (p_UltimoBackup.isValid() && fim <= p_UltimoBackup) ||
            (quando.isValid() && fim <= quando))
            continue;
        // Points into the caller's list, which stays unchanged until the text is built, so no row
        // is copied.
        falha = &linha;
        quando = fim;
    }
    if (!falha)
        return QString();
    // Both values go into one arg() call, which fills the places in a single pass; a computer name
    // containing "%1" is therefore left as it is.
    return QStringLiteral("Falhou depois: %1 em %2")
        .arg(TextoCampo(quando), falha->value(QStringLiteral("COMPUTADOR")).toString());
}
