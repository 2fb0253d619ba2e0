/*
 * Opens a database attachment from "Name=value" entries and runs statements over it, inside the
 * connection's transaction or one the query begins for itself. A query looks for the connection's
 * transaction each time it starts; if none is active it begins its own, which Close() or a
 * finished ExecSQL() commits and an error rolls back. A command works on an attachment and a
 * transaction it does not own, so teardown releases the command first, then the transaction, then
 * the attachment. TAberturaConexao sits on top and limits how long the attachment stays open.
 */
#include "base/database/untConexao.h"

#include <exception>

namespace {
// The attachment of a lost server is already gone; the connection reads closed all the same.
void fechaSemErro(TSQLConnection& p_Conexao) {
    try {
        p_Conexao.Close();
    } catch (const std::exception&) {
    }
}

bool verdadeiro(const QString& texto) {
    return texto.compare(QLatin1String("True"), Qt::CaseInsensitive) == 0;
}
} // namespace

// The transaction goes first because its destructor rolls back pending work, and that needs the
// attachment still alive.
TSQLConnection::~TSQLConnection() {
    FTransacao.reset();
    FAnexo.reset();
}

// The '=' is part of the prefix, so looking for "User" does not stop at "User_Name=X". The first
// matching entry wins; a missing one gives a null string, which reads as empty.
QString TSQLConnection::ParamValue(const QString& p_Nome) const {
    const QString prefixo = p_Nome + u'=';
    for (const QString& p : Params)
        if (p.startsWith(prefixo, Qt::CaseInsensitive))
            return p.mid(prefixo.size());
    return QString();
}

void TSQLConnection::Open() {
    if (Connected())
        return;
    fb::ParametrosConexao p;
    p.banco = ParamValue(QStringLiteral("Database"));
    p.usuario = ParamValue(QStringLiteral("User_Name"));
    p.senha = ParamValue(QStringLiteral("Password"));
    p.charset = ParamValue(QStringLiteral("ServerCharSet"));
    bool ok = false;
    // A missing or non-numeric entry leaves ok false and selects dialect 3; "sqldialect=1" gives
    // 1.
    const int dialeto = ParamValue(QStringLiteral("sqldialect")).toInt(&ok);
    p.dialeto = ok ? dialeto : 3;
    FAnexo = std::make_unique<fb::Anexo>(p);
}

void TSQLConnection::Close() {
    if (!FAnexo)
        return;
    FTransacao.reset();
    // Taken out of the member before the detach, so Connected() is false even when fecha() throws.
    std::unique_ptr<fb::Anexo> anexo = std::move(FAnexo);
    anexo->fecha();
}

fb::OpcoesTransacao TSQLConnection::opcoesTransacao() const {
    fb::OpcoesTransacao o;
    // A missing entry compares unequal, so without entries the result is a snapshot transaction
    // that does not wait for locks.
    o.leituraConfirmada = ParamValue(QStringLiteral("isolationlevel"))
                              .compare(QLatin1String("ReadCommitted"), Qt::CaseInsensitive) == 0;
    o.esperaBloqueios = verdadeiro(ParamValue(QStringLiteral("waitonlocks")));
    return o;
}

fb::Anexo& TSQLConnection::anexo() {
    if (!FAnexo)
        throw fb::ErroBanco(QStringLiteral("A conexão com o banco de dados não está aberta."));
    return *FAnexo;
}

void TSQLConnection::StartTransaction() {
    StartTransaction(opcoesTransacao());
}

void TSQLConnection::StartTransaction(const fb::OpcoesTransacao& p_Opcoes) {
    if (InTransaction())
        throw fb::ErroBanco(QStringLiteral("A conexão já está em uma transação."));
    FTransacao = std::make_unique<fb::Transacao>(anexo(), p_Opcoes);
}

void TSQLConnection::Commit() {
    if (!InTransaction())
        return;
    // A refused commit throws before the reset, leaving the transaction in place for Rollback().
    FTransacao->commit();
    FTransacao.reset();
}

void TSQLConnection::Rollback() {
    if (!InTransaction())
        return;
    std::unique_ptr<fb::Transacao> t = std::move(FTransacao);
    t->rollback();
}

void TSQLConnection::ExecuteDirect(const QString& p_SQL) {
    if (InTransaction()) {
        anexo().executaDireto(*FTransacao, p_SQL);
        return;
    }
    // If the statement throws, the destructor of this local transaction rolls it back.
    fb::Transacao propria(anexo(), opcoesTransacao());
    anexo().executaDireto(propria, p_SQL);
    propria.commit();
}

// ---------------------------------------------------------------------------------------------

TSQLQuery::TSQLQuery(TSQLConnection& p_Conexao, const QString& p_SQL)
    : FConexao(p_Conexao), FSQL(p_SQL) {}

TSQLQuery::~TSQLQuery() {
    FComando.reset();
    FTransacaoPropria.reset();
}

void TSQLQuery::SetSQL(const QString& p_SQL) {
    Close();
    FSQL = p_SQL;
    FParametros.clear();
}

void TSQLQuery::ParamByName(const QString& p_Nome, const QVariant& p_Valor) {
    for (auto& [nome, valor] : FParametros)
        if (nome.compare(p_Nome, Qt::CaseInsensitive) == 0) {
            valor = p_Valor;
            return;
        }
    FParametros.emplace_back(p_Nome, p_Valor);
}

fb::Comando& TSQLQuery::comando() {
    fb::Transacao* transacao = FConexao.transacao();
    if (!transacao) {
        // Kept in the member before the statement is prepared, so that when preparing fails the
        // catch blocks of Open() and ExecSQL() find it and roll it back.
        FTransacaoPropria =
            std::make_unique<fb::Transacao>(FConexao.anexo(), FConexao.opcoesTransacao());
        transacao = FTransacaoPropria.get();
    }
    FComando = std::make_unique<fb::Comando>(FConexao.anexo(), *transacao, FSQL);
    for (const auto& [nome, valor] : FParametros)
        FComando->defineParametro(nome, valor);
    return *FComando;
}

void TSQLQuery::terminaTransacaoPropria(bool p_Sucesso) {
    if (!FTransacaoPropria)
        return;
    // Emptied before the call: if the commit in ExecSQL() throws, the catch block's second call
    // finds nothing to end and the first error goes on to the caller.
    std::unique_ptr<fb::Transacao> t = std::move(FTransacaoPropria);
    if (p_Sucesso)
        t->commit();
    else
        t->rollback();
}

void TSQLQuery::Open() {
    Close();
    try {
        fb::Comando& c = comando();
        c.abre();
        // The first row is fetched at once, so Eof() and FieldByName() answer without a prior
        // Next().
        c.proximo();
        FAtiva = true;
    } catch (...) {
        FComando.reset();
        terminaTransacaoPropria(false);
        throw;
    }
}

void TSQLQuery::Close() {
    if (!FComando && !FTransacaoPropria)
        return;
    FAtiva = false;
    FComando.reset();
    terminaTransacaoPropria(true);
}

bool TSQLQuery::Eof() const {
    return !FComando || !FComando->temLinha();
}

void TSQLQuery::Next() {
    if (FComando)
        FComando->proximo();
}

const fb::Comando& TSQLQuery::aberto() const {
    if (!FComando)
        throw fb::ErroBanco(QStringLiteral("A consulta não está aberta."));
    return *FComando;
}

QVariant TSQLQuery::FieldByName(const QString& p_Nome) const {
    return aberto().campo(p_Nome);
}

bool TSQLQuery::FieldIsNull(const QString& p_Nome) const {
    return aberto().campoNulo(p_Nome);
}

bool TSQLQuery::LeBlob(const QString& p_Nome, const fb::DestinoBlob& p_Destino) const {
    return aberto().leBlob(p_Nome, p_Destino);
}

QStringList TSQLQuery::FieldNames() const {
    return FComando ? FComando->nomesCampos() : QStringList();
}

void TSQLQuery::ExecSQL() {
    Close();
    try {
        comando().executa();
        FComando.reset();
        terminaTransacaoPropria(true);
    } catch (...) {
        FComando.reset();
        terminaTransacaoPropria(false);
        throw;
    }
}

// ---------------------------------------------------------------------------------------------

TAberturaConexao::TAberturaConexao(TSQLConnection& p_Conexao, Forma p_Forma)
    : FConexao(p_Conexao), FFechaAoFim(p_Forma == Nova || !p_Conexao.Connected()) {
    // FFechaAoFim was settled in the initializer, before Open() makes Connected() true; read
    // afterwards, it would no longer tell who opened the connection.
    if (p_Forma == Nova)
        fechaSemErro(FConexao);
    FConexao.Open();
}

TAberturaConexao::~TAberturaConexao() {
    if (FFechaAoFim)
        fechaSemErro(FConexao);
}
