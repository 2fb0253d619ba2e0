#pragma once

#include "base/database/untFbCliente.h"

#include <QStringList>
#include <memory>
#include <optional>

// The connection object the factory configures: its parameter list ("Name=value" entries, in
// the order other code relies on) says what to open, and it is opened and closed around each
// piece of work.
class TSQLConnection {
public:
    TSQLConnection() = default;
    TSQLConnection(const TSQLConnection&) = delete;
    TSQLConnection& operator=(const TSQLConnection&) = delete;
    ~TSQLConnection();

    QString ConnectionName;
    QString DriverName;
    QString GetDriverFunc;
    QString LibraryName;
    QString VendorLib;
    bool LoginPrompt = true;
    bool KeepConnection = true;
    QStringList Params;

    // The value of the "Name=" entry, names compared without regard to case.
    QString ParamValue(const QString& p_Nome) const;

    void Open();
    void Close();
    bool Connected() const { return static_cast<bool>(FAnexo); }

    bool InTransaction() const { return FTransacao && FTransacao->ativa(); }
    // With the isolation and lock waiting of the parameter list, or with the options given.
    void StartTransaction();
    void StartTransaction(const fb::OpcoesTransacao& p_Opcoes);
    void Commit();
    void Rollback();

    // Runs one statement, without parameters, in the open transaction (or in one of its own).
    void ExecuteDirect(const QString& p_SQL);

    fb::Anexo& anexo();
    fb::Transacao* transacao() { return InTransaction() ? FTransacao.get() : nullptr; }
    fb::OpcoesTransacao opcoesTransacao() const;

private:
    std::unique_ptr<fb::Anexo> FAnexo;
    std::unique_ptr<fb::Transacao> FTransacao;
};

// A query or command on a connection, with named parameters (":NOME"). Without an open
// transaction on the connection it runs in one of its own, committed when it ends.
class TSQLQuery {
public:
    explicit TSQLQuery(TSQLConnection& p_Conexao, const QString& p_SQL = QString());
    ~TSQLQuery();
    TSQLQuery(const TSQLQuery&) = delete;
    TSQLQuery& operator=(const TSQLQuery&) = delete;

    void SetSQL(const QString& p_SQL);
    const QString& SQL() const { return FSQL; }
    void ParamByName(const QString& p_Nome, const QVariant& p_Valor);

    void Open();
    void Close();
    bool Active() const { return FAtiva; }
    bool Eof() const;
    void Next();
    QVariant FieldByName(const QString& p_Nome) const;
    // Whether the current row's field is NULL; a BLOB's contents are not read.
    bool FieldIsNull(const QString& p_Nome) const;
    // The current row's BLOB field handed over in segments, never read whole; false when NULL.
    bool LeBlob(const QString& p_Nome, const fb::DestinoBlob& p_Destino) const;
    QStringList FieldNames() const;
    // Runs a statement that returns no rows.
    void ExecSQL();

private:
    fb::Comando& comando();
    const fb::Comando& aberto() const;
    void terminaTransacaoPropria(bool p_Sucesso);

    TSQLConnection& FConexao;
    QString FSQL;
    std::vector<std::pair<QString, QVariant>> FParametros;
    std::unique_ptr<fb::Transacao> FTransacaoPropria;
    std::unique_ptr<fb::Comando> FComando;
    bool FAtiva = false;
};

// Holds a connection open for a piece of work. Reaproveitada opens a connection that is closed
// and closes it again at the end of the scope, also when an error leaves it, while one that was
// open stays open. Nova starts from a fresh attachment (the one the connection held is ended
// first, so an attachment a restarted server dropped is not reused) and closes it at the end.
class TAberturaConexao {
public:
    enum Forma { Reaproveitada, Nova };

    explicit TAberturaConexao(TSQLConnection& p_Conexao, Forma p_Forma = Reaproveitada);
    ~TAberturaConexao();
    TAberturaConexao(const TAberturaConexao&) = delete;
    TAberturaConexao& operator=(const TAberturaConexao&) = delete;

private:
    TSQLConnection& FConexao;
    bool FFechaAoFim;
};
