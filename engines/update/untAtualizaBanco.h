#pragma once

#include <QString>
#include <functional>

class TSQLConnection;

// The database version that follows p_Versao: the third number plus one, or after "99" the
// second number plus one and "00" (1.4.27 → 1.4.28, 1.4.99 → 1.5.00, 1.5.00 → 1.5.1).
// Raises std::invalid_argument when a part is not a number.
QString ProximaVersao(const QString& p_Versao);

// The script file of a database version on the server and in the download folder:
// p_Prefixo in lower case, the version with "_" for ".", ".ini" (script_mirax_1_4_27.ini).
QString NomeScriptVersao(const QString& p_Prefixo, const QString& p_Versao);

// How far an interrupted database update got: the version whose parts are being applied and
// the last part of it that was committed. Kept in table UC_ATUALIZACAO_BANCO of the suite's
// database (the program's own, made when missing) and written by the transaction of each part
// itself, so a part and its record are committed together or not at all: whichever terminal
// resumes, and whatever became of its folders, the next run starts at the part after it. The
// table holds a row only while a version is half-applied (the transaction of its last part
// removes it), and a row applies only while VERSAOBD still holds that version. Every call works
// on an open connection; database errors reach the caller.
struct TProgressoAtualizacaoBanco {
    QString Versao;
    int UltimaParte = 0;

    static const QString& NomeTabela();
    static void GaranteTabela(TSQLConnection& p_Conexao);
    // The record in the database; an empty Versao when there is none.
    static TProgressoAtualizacaoBanco Le(TSQLConnection& p_Conexao);
    // In the connection's open transaction: this record in place of any other.
    void Grava(TSQLConnection& p_Conexao) const;
    // In the connection's open transaction, or in one of its own: no record.
    static void Remove(TSQLConnection& p_Conexao);
};

// Tests end the process at a point of a database update: just before a part's transaction
// starts, inside it once the part and its record are written but not committed, and just after
// its commit, before anything else is done.
namespace SeamAtualizaBanco {
enum class Etapa { AntesDaParte, AntesDoCommit, ParteConfirmada };
using Gancho = std::function<void(Etapa p_Etapa, const QString& p_Versao, int p_Parte)>;
void instala(Gancho p_Gancho);
void remove();
} // namespace SeamAtualizaBanco
