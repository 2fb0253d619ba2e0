#pragma once

#include <QByteArray>
#include <QString>
#include <variant>
#include <vector>

// The start blocks of the service manager's runs: an action byte, then its items, each a tag
// with a text (16-bit length), a 32-bit number, one byte, or nothing.
namespace fb {

// One item of a service's start block: a tag alone, with a text, a number or one byte (the
// shutdown and online modes take a byte).
struct ItemServico {
    unsigned char tag;
    std::variant<std::monostate, QString, unsigned, unsigned char> valor;
};

// The block that starts p_Acao with p_Itens, numbers in the wire's little-endian order. A text
// longer than its 16-bit length can say raises ErroBanco.
QByteArray BlocoServico(unsigned char p_Acao, const std::vector<ItemServico>& p_Itens);

// A backup of Banco into Arquivo, both as the server names them.
struct OpcoesBackup {
    QString Banco;
    QString Arquivo;
    // The service reports every step as a line of its output.
    bool Detalhado = false;

    QByteArray Bloco() const;
};

// A restore of Arquivo into Banco, a new database: the server refuses a file that exists.
struct OpcoesRestauracao {
    QString Arquivo;
    QString Banco;
    bool Detalhado = false;
    // Data pages filled whole, without the room kept for later versions of their records: for a
    // database only read and then dropped, it is less to write.
    bool PaginasCheias = false;

    QByteArray Bloco() const;
};

} // namespace fb
