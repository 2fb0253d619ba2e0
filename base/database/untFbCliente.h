#pragma once

// A small RAII layer over the Firebird client library's OO API: attachments, transactions,
// statements with named parameters, BLOBs and the service manager. Every failure raises
// fb::ErroBanco with the server's own message.

#include "base/database/untOpcoesServico.h"

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <functional>
#include <memory>
#include <stdexcept>
#include <type_traits>
#include <utility>
#include <vector>

namespace Firebird {
class IDisposable;
class IAttachment;
class ITransaction;
class IStatement;
class IResultSet;
class IMessageMetadata;
class IService;
} // namespace Firebird

namespace fb {

// Owns one interface of the client library and lets it go on every path: release() for the
// reference-counted ones, dispose() for the disposable ones (status, parameter block builders).
// Calls such as commit, close or detach free the object themselves when they succeed; esquece()
// then drops the pointer without freeing it again.
template <typename T> class Interface {
public:
    Interface() noexcept = default;
    explicit Interface(T* p_Interface) noexcept : FInterface(p_Interface) {}
    ~Interface() { reset(); }
    Interface(Interface&& p_Outra) noexcept
        : FInterface(std::exchange(p_Outra.FInterface, nullptr)) {}
    // Taken from the other before releasing this one's: safe when both are the same.
    Interface& operator=(Interface&& p_Outra) noexcept {
        reset(std::exchange(p_Outra.FInterface, nullptr));
        return *this;
    }
    Interface(const Interface&) = delete;
    Interface& operator=(const Interface&) = delete;

    T* get() const noexcept { return FInterface; }
    T* operator->() const noexcept { return FInterface; }
    explicit operator bool() const noexcept { return FInterface != nullptr; }

    // Releases the interface held, if any, and holds the one given.
    void reset(T* p_Interface = nullptr) noexcept {
        T* anterior = std::exchange(FInterface, p_Interface);
        if (!anterior)
            return;
        if constexpr (std::is_base_of_v<Firebird::IDisposable, T>)
            anterior->dispose();
        else
            anterior->release();
    }
    void esquece() noexcept { FInterface = nullptr; }

private:
    T* FInterface = nullptr;
};

class ErroBanco : public std::runtime_error {
public:
    explicit ErroBanco(const QString& p_Mensagem, long p_Codigo = 0);
    QString mensagem() const { return QString::fromStdString(what()); }
    // The first Firebird error code of the status vector (isc_...), 0 when none.
    long codigo() const { return FCodigo; }

private:
    long FCodigo;
};

struct ParametrosConexao {
    QString banco; // host:path or alias, as the client library takes it
    QString usuario;
    QString senha;
    QString charset;
    int dialeto = 3;
    QString papel;
};

class Anexo {
public:
    explicit Anexo(const ParametrosConexao& p_Parametros);
    ~Anexo();
    Anexo(const Anexo&) = delete;
    Anexo& operator=(const Anexo&) = delete;

    // Creates a new, empty database; used by the test tooling and the demo.
    static void criaBanco(const ParametrosConexao& p_Parametros);

    void fecha();
    // Drops the database and ends the attachment.
    void removeBanco();
    Firebird::IAttachment* interface() const { return FAnexo.get(); }
    const QString& charset() const { return FCharset; }
    int dialeto() const { return FDialeto; }
    QByteArray codifica(const QString& p_Texto) const;
    QString decodifica(const QByteArray& p_Bytes) const;
    // Runs one statement without parameters inside the transaction.
    void executaDireto(class Transacao& p_Transacao, const QString& p_SQL);

private:
    Anexo(const ParametrosConexao& p_Parametros, Interface<Firebird::IAttachment> p_Anexo);

    Interface<Firebird::IAttachment> FAnexo;
    QString FCharset;
    int FDialeto;
};

struct OpcoesTransacao {
    bool leituraConfirmada = true; // read committed, record version
    bool esperaBloqueios = true;
};

class Transacao {
public:
    Transacao(Anexo& p_Anexo, const OpcoesTransacao& p_Opcoes = {});
    ~Transacao();
    Transacao(const Transacao&) = delete;
    Transacao& operator=(const Transacao&) = delete;

    void commit();
    void rollback();
    bool ativa() const { return static_cast<bool>(FTransacao); }
    Firebird::ITransaction* interface() const { return FTransacao.get(); }

private:
    friend class Anexo;
    friend class Comando;
    // A statement such as COMMIT, ROLLBACK or SET TRANSACTION ends this transaction (the client
    // library frees its object) or starts another: keep what the library handed back.
    void assume(Firebird::ITransaction* p_Transacao);

    Interface<Firebird::ITransaction> FTransacao;
};

// A binary BLOB parameter taken from its source in segments, so that an archive of hundreds of
// megabytes is never held whole: le fills the buffer with at most p_Maximo bytes and answers
// how many it put there, 0 at the end; it raises to abandon the statement.
struct FonteBlob {
    std::function<qint64(char* p_Buffer, qint64 p_Maximo)> le;
};

// Receives a BLOB field's bytes segment by segment; raises to stop the reading.
using DestinoBlob = std::function<void(const char* p_Dados, qint64 p_Tamanho)>;

// A prepared statement. Parameters are written ":NOME" in the text; a QByteArray or FonteBlob
// value goes to a binary BLOB, a QString to text, a null QVariant to NULL.
class Comando {
public:
    Comando(Anexo& p_Anexo, Transacao& p_Transacao, const QString& p_SQL);
    ~Comando();
    Comando(const Comando&) = delete;
    Comando& operator=(const Comando&) = delete;

    void defineParametro(const QString& p_Nome, const QVariant& p_Valor);

    // Runs a statement that returns at most one row (or none); the row is readable with campo.
    void executa();
    // Opens the cursor of a SELECT; proximo() moves to each row in turn.
    void abre();
    bool proximo();
    void fecha();

    QStringList nomesCampos() const;
    QVariant campo(const QString& p_Nome) const;
    QVariant campo(int p_Indice) const;
    // Whether the current row's field is NULL, without reading a BLOB's contents.
    bool campoNulo(const QString& p_Nome) const;
    // Hands the current row's BLOB field to p_Destino segment by segment; false when it is NULL.
    bool leBlob(const QString& p_Nome, const DestinoBlob& p_Destino) const;
    bool temLinha() const { return FTemLinha; }

private:
    void preparaEntrada(std::vector<unsigned char>& p_Buffer);
    int indiceCampo(const QString& p_Nome) const;

    Anexo& FAnexo;
    Transacao& FTransacao;
    // Declared before the cursor and the metadata, so that it is released after them.
    Interface<Firebird::IStatement> FComando;
    Interface<Firebird::IResultSet> FCursor;
    Interface<Firebird::IMessageMetadata> FMetaSaida;
    Interface<Firebird::IMessageMetadata> FMetaEntrada;
    std::vector<unsigned char> FBufferSaida;
    QStringList FNomesParametros;
    std::vector<QVariant> FValores;
    QStringList FNomesCampos;
    bool FTemLinha = false;
};

class Servico {
public:
    // p_Host: the server's host name; the password goes only into the parameter block.
    Servico(const QString& p_Host, const QString& p_Usuario, const QString& p_Senha);
    ~Servico();
    Servico(const Servico&) = delete;
    Servico& operator=(const Servico&) = delete;

    void inicia(unsigned char p_Acao, const std::vector<ItemServico>& p_Itens);
    // p_Bloco: a start block as untOpcoesServico builds it.
    void inicia(const QByteArray& p_Bloco);
    // Next line of the running service's output; false when the output has ended.
    // A failure of the service raises ErroBanco.
    bool proximaLinha(QString& p_Linha);
    // One query of the running service as the client library takes it: p_Envio the items sent
    // to it (empty when none), p_Pedido the items asked; answers the reply buffer.
    QByteArray consulta(const QByteArray& p_Envio, const QByteArray& p_Pedido);
    void fecha();

private:
    Interface<Firebird::IService> FServico;
};

// Tests install a hook that receives the new database's attachment just before criaBanco
// detaches it (to provoke a detach the server refuses).
namespace SeamCriaBanco {
using Gancho = std::function<void(Anexo&)>;
void instala(Gancho p_Gancho);
void remove();
} // namespace SeamCriaBanco

} // namespace fb

Q_DECLARE_METATYPE(fb::FonteBlob)
