// The block of the suite during a database update, through its access restriction table.

#include "engines/update/untRestricaoIP.h"

#include "base/app/untLib_Funcoes.h"
#include "base/database/untTransacoesBancoDados.h"
#include "base/platform/untArquivoSistema.h"
#include "engines/update/untConexoesAtualizacao.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <stdexcept>
#include <sys/stat.h>
#include <vector>

namespace {
// One row of the table. QVariant keeps a NULL column apart from empty text or zero, all the way
// into the file and back.
struct TLinhaRestricao {
    QVariant Id;
    QVariant IP;
    QVariant Situacao;
};

QString arquivoGuardado() {
    return PastaAplicacao() + QStringLiteral("MIRAX_RESTRICAO_IP.JSON");
}

// The value's type decides the JSON type: NULL becomes null, text a string, and anything else goes
// through toLongLong and is stored as a number. variante() reads the same three cases back.
QJsonValue json(const QVariant& p_Valor) {
    if (p_Valor.isNull())
        return QJsonValue::Null;
    if (p_Valor.typeId() == QMetaType::QString)
        return p_Valor.toString();
    return p_Valor.toLongLong();
}

QVariant variante(const QJsonValue& p_Valor) {
    if (p_Valor.isNull())
        return QVariant();
    if (p_Valor.isString())
        return p_Valor.toString();
    // JSON numbers are read as doubles, exact for whole numbers up to 2^53, so an id written as 17
    // comes back as the integer 17.
    return QVariant(static_cast<qlonglong>(p_Valor.toDouble()));
}

// Replaces the whole file with p_Linhas; an empty list is written as an empty array. Any failure
// raises, which is what stops bloqueia() before it deletes from the table.
void grava(const std::vector<TLinhaRestricao>& p_Linhas) {
    QJsonArray linhas;
    for (const TLinhaRestricao& l : p_Linhas)
        linhas.append(QJsonObject{{QStringLiteral("IDUC_RESTRICAO_IP"), json(l.Id)},
                                  {QStringLiteral("IP"), json(l.IP)},
                                  {QStringLiteral("SITUACAO"), json(l.Situacao)}});
    const QByteArray texto = QJsonDocument(linhas).toJson();
    TGravacaoAtomica arquivo(arquivoGuardado());
    // The chain ends at the first step that fails. Mode 0600 lets only the owner read the file,
    // and UTIME_NOW is the marker for the current time.
    if (!arquivo.Aberta() || !arquivo.Escreve(texto.constData(), texto.size()) ||
        !arquivo.Conclui(0600, timespec{0, UTIME_NOW}, true))
        throw std::runtime_error(QStringLiteral("Não foi possível guardar as restrições de acesso "
                                                "do cliente em %1.")
                                     .arg(arquivoGuardado())
                                     .toStdString());
}

// The rows kept by a block; none when nothing was kept. Raises when the file is damaged.
std::vector<TLinhaRestricao> guardadas() {
    QFile arquivo(arquivoGuardado());
    if (!arquivo.exists())
        return {};
    if (!arquivo.open(QIODevice::ReadOnly))
        throw std::runtime_error(
            QStringLiteral("Não foi possível ler %1.").arg(arquivoGuardado()).toStdString());
    QJsonParseError erro;
    const QJsonDocument documento = QJsonDocument::fromJson(arquivo.readAll(), &erro);
    // Valid JSON that isn't an array counts as damaged too, and so does an empty file, which
    // doesn't parse.
    if (erro.error != QJsonParseError::NoError || !documento.isArray())
        throw std::runtime_error(
            QStringLiteral("O arquivo %1 está danificado.").arg(arquivoGuardado()).toStdString());
    std::vector<TLinhaRestricao> linhas;
    for (const QJsonValue& v : documento.array()) {
        const QJsonObject o = v.toObject();
        linhas.push_back({variante(o.value(QStringLiteral("IDUC_RESTRICAO_IP"))),
                          variante(o.value(QStringLiteral("IP"))),
                          variante(o.value(QStringLiteral("SITUACAO")))});
    }
    return linhas;
}

// Copies the rows into memory, so the list survives the DELETE that bloqueia() runs afterwards.
std::vector<TLinhaRestricao> linhasDaTabela(TSQLConnection& p_Conexao) {
    TSQLQuery consulta(p_Conexao, QStringLiteral("SELECT IDUC_RESTRICAO_IP, IP, SITUACAO FROM "
                                                 "UC_RESTRICAO_IP ORDER BY IDUC_RESTRICAO_IP"));
    consulta.Open();
    std::vector<TLinhaRestricao> linhas;
    for (; !consulta.Eof(); consulta.Next())
        linhas.push_back({consulta.FieldByName(QStringLiteral("IDUC_RESTRICAO_IP")),
                          consulta.FieldByName(QStringLiteral("IP")),
                          consulta.FieldByName(QStringLiteral("SITUACAO"))});
    return linhas;
}

// Spaces around the stored address are ignored, so a padded column still matches. A NULL address
// becomes empty text and never does.
bool ehBloqueio(const TLinhaRestricao& p_Linha) {
    return p_Linha.IP.toString().trimmed() == IPBloqueioAtualizacao();
}

// Runs one statement with its parameters bound by name. It doesn't commit: the transaction belongs
// to emTransacao().
void executa(TSQLConnection& p_Conexao, const QString& p_SQL,
             const std::vector<std::pair<QString, QVariant>>& p_Parametros = {}) {
    TSQLQuery comando(p_Conexao, p_SQL);
    for (const auto& [nome, valor] : p_Parametros)
        comando.ParamByName(nome, valor);
    comando.ExecSQL();
}

// With customer rows A and B, the first block writes A and B to the file and leaves only the
// blocking row. A second block finds just that row, takes A and B from the file and writes them
// again. A row C added in between would be kept too, as C, A, B.
void bloqueia(TSQLConnection& p_Conexao) {
    const std::vector<TLinhaRestricao> tabela = linhasDaTabela(p_Conexao);
    bool bloqueada = false;
    std::vector<TLinhaRestricao> doCliente;
    for (const TLinhaRestricao& l : tabela) {
        if (ehBloqueio(l))
            bloqueada = true;
        else
            doCliente.push_back(l);
    }
    // Blocked already: the customer's rows are those kept then.
    if (bloqueada)
        for (const TLinhaRestricao& g : guardadas())
            doCliente.push_back(g);
    // The old file must be read before this call replaces it, and the new one must be complete
    // before the DELETE. The file isn't part of the transaction: if the SQL fails later, it stays
    // behind with rows the table still has.
    grava(doCliente);
    executa(p_Conexao, QStringLiteral("DELETE FROM UC_RESTRICAO_IP"));
    // The id comes from the generator, which in Firebird works outside transactions, so a block
    // that is rolled back still uses up a number.
    executa(p_Conexao, QStringLiteral("INSERT INTO UC_RESTRICAO_IP (IDUC_RESTRICAO_IP, IP, "
                                      "SITUACAO)  VALUES (GEN_ID(IDUC_RESTRICAO_IP_GEN, 1), ") +
                           TextoSQL(IPBloqueioAtualizacao()) + QStringLiteral(", ") +
                           TextoSQL(QStringLiteral("L")) + QStringLiteral(")"));
}

// With an empty list only the blocking row goes; other rows in the table are left as they are.
void libera(TSQLConnection& p_Conexao, const std::vector<TLinhaRestricao>& p_Guardadas) {
    executa(p_Conexao, QStringLiteral("DELETE FROM UC_RESTRICAO_IP WHERE IP = :IP"),
            {{QStringLiteral("IP"), IPBloqueioAtualizacao()}});
    // Matching on the id makes the step repeatable: a kept row that is still in the table, for
    // instance after a block that wrote the file but didn't commit, is overwritten instead of
    // inserted twice.
    for (const TLinhaRestricao& l : p_Guardadas)
        executa(p_Conexao,
                QStringLiteral("UPDATE OR INSERT INTO UC_RESTRICAO_IP (IDUC_RESTRICAO_IP, IP, "
                               "SITUACAO) VALUES (:ID, :IP, :SITUACAO) MATCHING "
                               "(IDUC_RESTRICAO_IP)"),
                {{QStringLiteral("ID"), l.Id},
                 {QStringLiteral("IP"), l.IP},
                 {QStringLiteral("SITUACAO"), l.Situacao}});
}

// Runs p_Trabalho on the main connection and turns any std::exception, including a failure to
// connect, into a log entry and false. p_Acao is the verb inside the message, such as "bloquear"
// or "liberar".
bool emTransacao(const std::function<void(TSQLConnection&)>& p_Trabalho, const QString& p_Acao) {
    try {
        TSQLConnection& conexao = ConexoesAtualizacao::Principal();
        // Declared before the transaction so that it is destroyed after it, on success and on an
        // exception alike.
        const TAberturaConexao abre(conexao, TAberturaConexao::Nova);
        ConexoesAtualizacao::EmTransacao(conexao, [&] { p_Trabalho(conexao); });
        return true;
    } catch (const std::exception& e) {
        GravaLog(QStringLiteral("Não foi possível %1 o acesso ao sistema: %2")
                     .arg(p_Acao, QString::fromUtf8(e.what())));
        return false;
    }
}
} // namespace

// 456 and 789 are above 255, the limit of an IPv4 octet, so no real address can equal this text.
QString IPBloqueioAtualizacao() {
    return QStringLiteral("123.456.789.000");
}

bool RestricaoIP_Para_Atualizacao(const QString& p_Situacao) {
    if (p_Situacao == QLatin1String("B"))
        return emTransacao(bloqueia, QStringLiteral("bloquear"));
    std::vector<TLinhaRestricao> linhas;
    bool restaura = true;
    try {
        // Read before the transaction starts. If this raises, linhas stays empty and libera() only
        // removes the blocking row.
        linhas = guardadas();
    } catch (const std::exception& e) {
        // The block goes all the same: a suite locked for good is worse. The file stays.
        GravaLog(QString::fromUtf8(e.what()) +
                 QStringLiteral(" As restrições de acesso do cliente não foram restauradas."));
        restaura = false;
    }
    if (!emTransacao([&](TSQLConnection& c) { libera(c, linhas); }, QStringLiteral("liberar")))
        return false;
    // Deleted only after the commit; earlier, a failed transaction would take the only copy of the
    // customer's rows with it.
    if (restaura)
        QFile::remove(arquivoGuardado());
    // False here means that the block is gone but the kept rows weren't put back, unlike the false
    // above, where the release itself failed.
    return restaura;
}

bool LiberaBloqueioDeixado() {
    bool deixado = false;
    try {
        TSQLConnection& conexao = ConexoesAtualizacao::Principal();
        const TAberturaConexao abre(conexao, TAberturaConexao::Nova);
        TSQLQuery consulta(
            conexao, QStringLiteral("SELECT COUNT(*) AS N FROM UC_RESTRICAO_IP WHERE IP = :IP"));
        consulta.ParamByName(QStringLiteral("IP"), IPBloqueioAtualizacao());
        consulta.Open();
        deixado = consulta.FieldByName(QStringLiteral("N")).toInt() > 0;
    } catch (const std::exception& e) {
        GravaLog(QStringLiteral("Não foi possível verificar o bloqueio de acesso ao sistema: ") +
                 QString::fromUtf8(e.what()));
        return false;
    }
    // The connection used for counting closed at the end of the try block, so the release below
    // opens its own.
    if (!deixado)
        return false;
    const bool liberou = RestricaoIP_Para_Atualizacao(QStringLiteral("L"));
    GravaLog(liberou ? QStringLiteral("Bloqueio de acesso deixado por uma atualização interrompida "
                                      "foi liberado.")
                     : QStringLiteral("Bloqueio de acesso deixado por uma atualização interrompida "
                                      "não pôde ser liberado."));
    // The answer is whether a block was found, even when releasing it failed; only the log tells
    // the two apart.
    return true;
}
