#pragma once

#include <QSet>
#include <QString>
#include <vector>

class TSQLConnection;

// One of the maker's legacy modules of the NORVEL line.
struct TModuloLegado {
    QString Nome;           // shown in the update list and used as client version section
    QString PalavraChave;   // a module list name holding it is this module (optional)
    QString Fragmento;      // with the keyword, also required in the name's 4th to 18th chars
    QString ColunaVersaoBD; // the VERSAOBD column that records its version
    QString Executavel;     // its archive name follows from it
    bool SempreVerificado = false;
    bool NuncaOferecido = false;
};

// The legacy module table: deployment data, read from MIRAX_MODULOS_LEGADOS.INI in the program
// folder. Sections [MODULO1], [MODULO2], ... in table order, up to the first number missing;
// keys NOME, PALAVRA_CHAVE, FRAGMENTO, COLUNA_VERSAOBD, EXECUTAVEL, SEMPRE_VERIFICADO and
// NUNCA_OFERECIDO (S or N). An entry whose name or executable is not a plain file name, whose
// column is not a plain identifier, or a second always-checked entry, is left out with a log
// line.
class TTabelaModulosLegados {
public:
    static QString ArquivoPadrao();
    static TTabelaModulosLegados Carrega(const QString& p_Arquivo);

    const std::vector<TModuloLegado>& Modulos() const { return FModulos; }
    // The file is missing or holds no usable entry: no name of the module list can be matched,
    // so no legacy module can be updated, and this text (naming the file) says why.
    bool Vazia() const { return FModulos.empty(); }
    QString AvisoVazia() const;
    // The name as the keywords leave it: entry by entry in table order, each looking at the name
    // the earlier ones left, a hit puts the entry's name in its place. Case is ignored.
    QString Normaliza(const QString& p_Nome) const;
    // The entry of that name; null when there is none.
    const TModuloLegado* PorNome(const QString& p_Nome) const;
    // The entry whose archive has that name (case ignored); null when there is none.
    const TModuloLegado* PorArquivo(const QString& p_Arquivo) const;
    const TModuloLegado* SempreVerificado() const;

private:
    QString FArquivo;
    std::vector<TModuloLegado> FModulos;
};

// The folder of the suite's executables as this machine reaches it: dbxconnections.ini of the
// program folder, section NORVEL, key "Servidor Aplicação", default the program folder. Raises
// std::runtime_error, naming the setting, when no mounted folder covers it.
QString PastaModulos();

// The columns the catalogue (RDB$RELATION_FIELDS) gives VERSAOBD, as written there: a column
// name reaches SQL, quoted, only when it is among them exactly. The connection must be open.
QSet<QString> ColunasVersaoBD(TSQLConnection& p_Conexao);
