#pragma once

#include "base/database/untFbCliente.h"

#include <QString>
#include <QTemporaryDir>
#include <memory>

// The local Firebird server the tests run against: started when it is not running.
namespace ServidorFirebirdTeste {
// The SYSDBA password: MIRAX_TESTE_SENHA_SYSDBA, else the one the Debian package generated.
QString senhaSysdba();
void garanteAtivo();
// SYSDBA on this server, ISO8859_1, for the database text given.
fb::ParametrosConexao parametros(const QString& p_Banco);
// Folder the server can write its database files into (shared by the test processes).
QString pastaBancos();
// Deployment settings pointing at this server (a file owned and readable by this user only).
void configuraImplantacao(const QString& p_SenhaFirebird = QString());
} // namespace ServidorFirebirdTeste

// A fresh database of its own for one test, made from the suite's stand-in schema and
// dropped at the end. Each lives in a folder of its own unless given one (the user database
// goes beside the main one).
class BancoTeste {
public:
    enum class Esquema { Principal, Usuario, Vazio };
    explicit BancoTeste(Esquema p_Esquema = Esquema::Principal, const QString& p_Pasta = QString(),
                        const QString& p_NomeArquivo = QStringLiteral("MIRAX.FDB"));
    ~BancoTeste();
    BancoTeste(const BancoTeste&) = delete;
    BancoTeste& operator=(const BancoTeste&) = delete;

    const QString& caminho() const { return FCaminho; }
    // The folder of the database file, with its trailing separator.
    QString pasta() const;
    // "127.0.0.1:" + path, as a connection file gives it.
    QString textoConexao() const;
    std::unique_ptr<fb::Anexo> anexa() const;
    // One statement in a transaction of its own, committed.
    void executa(const QString& p_SQL) const;
    // The first column of the first row, or an invalid QVariant without a row.
    QVariant valor(const QString& p_SQL) const;

private:
    QString FCaminho;
    bool FPastaPropria = false;
};
