#pragma once

#include <QString>
#include <QStringList>
#include <vector>

// The text of the audit triggers, written from a table's catalogue entries. Plain functions:
// nothing here talks to the database.

// One column as RDB$RELATION_FIELDS / RDB$FIELDS / RDB$TYPES describe it.
struct TColunaAuditada {
    QString nome;     // as the catalogue holds it (trimmed)
    QString tipo;     // RDB$TYPE_NAME: "VARYING", "TEXT", "BLOB", "LONG" ...
    QString subtipo;  // RDB$FIELD_SUB_TYPE as text
    int conjunto = 0; // RDB$CHARACTER_SET_ID
    int tamanho = 0;  // RDB$CHARACTER_LENGTH (characters)
    int bytes = 0;    // RDB$FIELD_LENGTH
};

struct TTabelaAuditada {
    QString nome;
    std::vector<TColunaAuditada> colunas; // in the order the catalogue returns them
    QStringList chave;                    // primary key columns, in the catalogue's order
};

// The character set of the log columns and of the procedure's parameters (the database's
// default, as the trail creates them without one).
struct TConjuntoLog {
    int id = 21; // ISO8859_1
    bool umByte = true;
};

enum class TipoTriggerTrilha { Delete, Insert, Update };

// The log columns' sizes: what a trigger writes is cut to them, so a long value never makes
// the business statement fail with a string truncation.
constexpr int kTamanhoValorChave = 40;
constexpr int kTamanhoValorColuna = 8000;
constexpr int kTamanhoUsuario = 60;
// Firebird 3 names hold at most 31 bytes.
constexpr int kTamanhoNomeObjeto = 31;

// "IBLM$TR" + table + "_D"/"_I"/"_U"; a table whose name leaves no room keeps its first
// characters and a hash of the whole name ("$" + 6 hex digits), so the name stays unique and
// within 31 bytes.
QString NomeTriggerTrilha(const QString& p_Tabela, TipoTriggerTrilha p_Tipo);

// A name the triggers can write unquoted: upper-case letter first, then upper-case letters,
// digits, "_" or "$". Anything else (mixed case, blanks, other characters) needs quotes.
bool NomeSemAspas(const QString& p_Nome);

// The value the log receives for a column, cut to p_Limite characters: a text column in a
// character set the log cannot hold passes through NONE (its bytes kept); a text longer than
// the limit is cut with LEFT. p_Prefixo is "OLD." or "NEW.".
QString ValorRegistrado(const TColunaAuditada& p_Coluna, const QString& p_Prefixo, int p_Limite,
                        const TConjuntoLog& p_Log);

// The lines of one trigger's script (one statement, lines joined by line breaks).
QStringList LinhasTriggerTrilha(const TTabelaAuditada& p_Tabela, TipoTriggerTrilha p_Tipo,
                                const TConjuntoLog& p_Log);
QString TextoTriggerTrilha(const TTabelaAuditada& p_Tabela, TipoTriggerTrilha p_Tipo,
                           const TConjuntoLog& p_Log);
