/*
 * Builds the SQL text of the audit triggers that log inserts, updates and deletes of a table into
 * IBLM$OPERATIONLOG and IBLM$COLUMNLOG; nothing is executed here. LinhasTriggerTrilha joins the
 * parts in order: the header with the user name, one operation row with up to five key values,
 * then the column rows that point to it through VAR_ID. ValorRegistrado decides how each value is
 * written, cutting or casting it to suit the log. No state is kept between calls, so the same
 * table description gives the same text.
 */
#include "engines/maintenance/untTextoTriggersAuditoria.h"

#include "base/app/untLib_Funcoes.h"

#include <QCryptographicHash>
#include <QRegularExpression>

namespace {
const QString kPrefixoTrigger = QStringLiteral("IBLM$TR");
const QString kQuebra = QStringLiteral("\r\n");
const int kNone = 0;
const int kOctets = 1;
// Equals the number of PKEYn and PKEYn_VALUE pairs in the insert of insercaoOperacao; changing one
// without the other leaves VALUES with the wrong number of items.
const int kMaximoChave = 5;

qsizetype bytesUtf8(const QString& p_Texto) {
    return p_Texto.toUtf8().size();
}

QString sufixo(TipoTriggerTrilha p_Tipo) {
    switch (p_Tipo) {
    case TipoTriggerTrilha::Delete:
        return QStringLiteral("_D");
    case TipoTriggerTrilha::Insert:
        return QStringLiteral("_I");
    case TipoTriggerTrilha::Update:
        break;
    }
    return QStringLiteral("_U");
}

QString evento(TipoTriggerTrilha p_Tipo) {
    switch (p_Tipo) {
    case TipoTriggerTrilha::Delete:
        return QStringLiteral("DELETE");
    case TipoTriggerTrilha::Insert:
        return QStringLiteral("INSERT");
    case TipoTriggerTrilha::Update:
        break;
    }
    return QStringLiteral("UPDATE");
}

// The column's name as the trigger writes it.
QString nomeCampo(const QString& p_Nome) {
    return p_Nome.toUpper().trimmed();
}

bool ehBlob(const TColunaAuditada& p_Coluna) {
    return p_Coluna.tipo.toUpper().trimmed() == QLatin1String("BLOB");
}

bool ehBlobTexto(const TColunaAuditada& p_Coluna) {
    return ehBlob(p_Coluna) && p_Coluna.subtipo.trimmed() == QLatin1String("1");
}

bool ehTexto(const TColunaAuditada& p_Coluna) {
    // Firebird's catalog names: TEXT is CHAR and VARYING is VARCHAR. An empty type, as slotsChave
    // gives a key column it cannot find, counts as neither text nor BLOB.
    const QString tipo = p_Coluna.tipo.toUpper().trimmed();
    return tipo == QLatin1String("TEXT") || tipo == QLatin1String("VARYING") ||
           tipo == QLatin1String("CSTRING");
}

// A single-byte log takes the bytes of NONE and OCTETS as they are, and refuses characters of
// another set it has no place for; a Unicode log transliterates every set.
bool passaPorNone(const TColunaAuditada& p_Coluna, const TConjuntoLog& p_Log) {
    // With a single-byte log of id 21, a column of set 4 goes through NONE, while columns of sets
    // 0, 1 and 21 are written directly.
    return p_Log.umByte && p_Coluna.conjunto != kNone && p_Coluna.conjunto != kOctets &&
           p_Coluna.conjunto != p_Log.id;
}

const TColunaAuditada* colunaDe(const TTabelaAuditada& p_Tabela, const QString& p_Nome) {
    for (const TColunaAuditada& c : p_Tabela.colunas)
        if (nomeCampo(c.nome) == nomeCampo(p_Nome))
            return &c;
    return nullptr;
}

// Key slot n: the key column's name as a literal and its two values, or NULL in all three.
struct SlotChave {
    QString literal = QStringLiteral("NULL");
    QString antigo = QStringLiteral("NULL");
    QString novo = QStringLiteral("NULL");
    QString testeNovo = QStringLiteral("NULL");
    // The same value as novo, but cut to the column log's limit instead of the key's.
    QString novoColuna = QStringLiteral("NULL");
};

std::vector<SlotChave> slotsChave(const TTabelaAuditada& p_Tabela, const TConjuntoLog& p_Log) {
    // Always five entries, so front() exists even for a table without a key, and unused slots
    // write NULL. Key columns after the fifth are not recorded.
    std::vector<SlotChave> vagas(kMaximoChave);
    for (int n = 0; n < kMaximoChave && n < p_Tabela.chave.size(); ++n) {
        const QString nome = nomeCampo(p_Tabela.chave[n]);
        const TColunaAuditada* coluna = colunaDe(p_Tabela, nome);
        // Used for a key column missing from colunas: without a type, ValorRegistrado writes the
        // plain OLD. or NEW. reference.
        const TColunaAuditada semCatalogo{nome, QString(), QString(), 0, 0, 0};
        const TColunaAuditada& c = coluna ? *coluna : semCatalogo;
        SlotChave& s = vagas[n];
        s.literal = TextoSQL(p_Tabela.chave[n].trimmed());
        s.antigo = ValorRegistrado(c, QStringLiteral("OLD."), kTamanhoValorChave, p_Log);
        s.novo = ValorRegistrado(c, QStringLiteral("NEW."), kTamanhoValorChave, p_Log);
        s.testeNovo = QStringLiteral("NEW.") + nome;
        s.novoColuna = ValorRegistrado(c, QStringLiteral("NEW."), kTamanhoValorColuna, p_Log);
    }
    return vagas;
}

QStringList cabecalho(const TTabelaAuditada& p_Tabela, TipoTriggerTrilha p_Tipo) {
    // Triggers of one event fire in ascending position, so this one follows those with lower
    // numbers. When the session has no USUARIO, LEFT of NULL is NULL and the next line falls back
    // to the database user.
    return {
        QStringLiteral("CREATE OR ALTER TRIGGER ") + NomeTriggerTrilha(p_Tabela.nome, p_Tipo) +
            QStringLiteral(" FOR ") + p_Tabela.nome + QStringLiteral(" "),
        QStringLiteral("ACTIVE AFTER ") + evento(p_Tipo) + QStringLiteral(" POSITION 32767"),
        QStringLiteral("AS"),
        QStringLiteral("DECLARE VARIABLE VAR_ID INTEGER;"),
        QStringLiteral("DECLARE VARIABLE USER_NAME VARCHAR(60);"),
        QStringLiteral("BEGIN"),
        QStringLiteral("   USER_NAME = LEFT(RDB$GET_CONTEXT('USER_SESSION', 'USUARIO'), %1);")
            .arg(kTamanhoUsuario),
        QStringLiteral("   IF (USER_NAME IS NULL) THEN USER_NAME = USER;"),
    };
}

// The operation's row, written by the trigger itself: the same row SP_IBLM$INSERTOPERATIONLOG
// writes (its parameters have the columns' types, and CURRENT_TIMESTAMP holds for the whole
// statement), without a procedure call for every audited row.
QStringList insercaoOperacao(const TTabelaAuditada& p_Tabela, TipoTriggerTrilha p_Tipo,
                             const std::vector<SlotChave>& p_Vagas) {
    QString linha = QStringLiteral("   INSERT INTO IBLM$OPERATIONLOG (ID, DATETIME, USER_NAME, "
                                   "TABLE_NAME, OPERATION, PKEY1, PKEY1_VALUE, PKEY2, "
                                   "PKEY2_VALUE, PKEY3, PKEY3_VALUE, PKEY4, PKEY4_VALUE, PKEY5, "
                                   "PKEY5_VALUE, TRANSACTIONID, CONNECTIONID, CLIENT_ADDRESS, "
                                   "NETWORK_PROTOCOL, DB_NAME, ISOLATION_LEVEL) VALUES (:VAR_ID, "
                                   "CURRENT_TIMESTAMP, :USER_NAME, ") +
                    TextoSQL(p_Tabela.nome) + QStringLiteral(", '") + evento(p_Tipo) +
                    QStringLiteral("', ");
    // Each slot adds a name and a value, in the order PKEY1 to PKEY5. An insert has no OLD values,
    // so it records NEW; an update that changes a key from 10 to 11 is logged under 10.
    for (const SlotChave& s : p_Vagas)
        linha += s.literal + QStringLiteral(", ") +
                 (p_Tipo == TipoTriggerTrilha::Insert ? s.novo : s.antigo) + QStringLiteral(", ");
    linha += QStringLiteral("CURRENT_TRANSACTION, CURRENT_CONNECTION, "
                            "rdb$get_context('SYSTEM', 'CLIENT_ADDRESS'), "
                            "rdb$get_context('SYSTEM', 'NETWORK_PROTOCOL'), "
                            "rdb$get_context('SYSTEM', 'DB_NAME'), "
                            "rdb$get_context('SYSTEM', 'ISOLATION_LEVEL'));");
    // The id is drawn into VAR_ID before the insert because the column rows written later need it
    // as their OPERATIONLOG_ID.
    return {QStringLiteral("   VAR_ID = GEN_ID(IBLM$OPERATIONLOG_ID_GEN, 1);"), linha};
}

QString insercaoColuna(const TColunaAuditada& p_Coluna, TipoTriggerTrilha p_Tipo,
                       const TConjuntoLog& p_Log) {
    const QString nome = nomeCampo(p_Coluna.nome);
    QString linha = QStringLiteral("      INSERT INTO IBLM$COLUMNLOG (ID, OPERATIONLOG_ID, "
                                   "COLUMN_NAME, OLD_VALUE, NEW_VALUE, OLD_VALUE_BLOB, "
                                   "NEW_VALUE_BLOB) VALUES (GEN_ID(IBLM$COLUMNLOG_ID_GEN, 1), "
                                   ":VAR_ID, ") +
                    TextoSQL(nome);
    const QString antigo =
        ValorRegistrado(p_Coluna, QStringLiteral("OLD."), kTamanhoValorColuna, p_Log);
    // A text BLOB goes to OLD_VALUE_BLOB with its old content only, for an update as for a delete.
    if (ehBlobTexto(p_Coluna))
        return linha + QStringLiteral(", NULL, NULL, ") + antigo + QStringLiteral(", NULL);");
    if (p_Tipo == TipoTriggerTrilha::Delete)
        return linha + QStringLiteral(", ") + antigo + QStringLiteral(", NULL, NULL, NULL);");
    return linha + QStringLiteral(", ") + antigo + QStringLiteral(", ") +
           ValorRegistrado(p_Coluna, QStringLiteral("NEW."), kTamanhoValorColuna, p_Log) +
           QStringLiteral(", NULL, NULL);");
}

QStringList linhasColunas(const TTabelaAuditada& p_Tabela, TipoTriggerTrilha p_Tipo,
                          const TConjuntoLog& p_Log) {
    QStringList linhas;
    for (const TColunaAuditada& c : p_Tabela.colunas) {
        if (ehBlob(c) && !ehBlobTexto(c))
            continue; // binary BLOBs are not logged
        const QString nome = nomeCampo(c.nome);
        // IS DISTINCT FROM treats NULL as a value: a change from NULL to 'A' is logged and NULL to
        // NULL is not, where a plain <> would be unknown in both cases. A delete has no NEW to
        // compare with, so it logs the columns that held something.
        const QString condicao =
            p_Tipo == TipoTriggerTrilha::Delete
                ? QStringLiteral("OLD.") + nome + QStringLiteral(" IS NOT NULL")
                : QStringLiteral("OLD.") + nome + QStringLiteral(" IS DISTINCT FROM NEW.") + nome;
        linhas << QStringLiteral("   IF (") + condicao + QStringLiteral(") THEN")
               << QStringLiteral("   BEGIN") << insercaoColuna(c, p_Tipo, p_Log)
               << QStringLiteral("   END");
    }
    return linhas;
}

// An insert logs the new value of the first key column only.
QStringList linhasInsercao(const SlotChave& p_Slot) {
    // For a table without a key the test reads NULL IS NOT NULL, which is false, so just the
    // operation row is written.
    return {
        QStringLiteral("  IF (") + p_Slot.testeNovo + QStringLiteral(" IS NOT NULL) THEN"),
        QStringLiteral("  BEGIN"),
        QStringLiteral("     INSERT INTO IBLM$COLUMNLOG (ID, OPERATIONLOG_ID, COLUMN_NAME, "
                       "OLD_VALUE, NEW_VALUE,   OLD_VALUE_BLOB, NEW_VALUE_BLOB) VALUES "
                       "(GEN_ID(IBLM$COLUMNLOG_ID_GEN, 1), :VAR_ID, ") +
            p_Slot.literal + QStringLiteral(", NULL, ") + p_Slot.novoColuna +
            QStringLiteral(", NULL, NULL);"),
        QStringLiteral("  END"),
    };
}
} // namespace

// CLIENTES with Delete gives IBLM$TRCLIENTES_D when that fits the limit. The same table must give
// the same name every time, as CREATE OR ALTER finds the existing trigger by it.
QString NomeTriggerTrilha(const QString& p_Tabela, TipoTriggerTrilha p_Tipo) {
    const QString inteiro = kPrefixoTrigger + p_Tabela + sufixo(p_Tipo);
    if (bytesUtf8(inteiro) <= kTamanhoNomeObjeto)
        return inteiro;
    // Hashed from the full table name, so that long names cut to the same beginning can still be
    // told apart.
    const QString marca =
        u'$' +
        QString::fromLatin1(QCryptographicHash::hash(p_Tabela.toUtf8(), QCryptographicHash::Sha1)
                                .toHex()
                                .left(6)
                                .toUpper());
    // The prefix takes 7 bytes, the mark 7 and the suffix 2, which leaves the limit less 16 for
    // the table name.
    const qsizetype livre =
        kTamanhoNomeObjeto - bytesUtf8(kPrefixoTrigger + marca + sufixo(p_Tipo));
    QString inicio;
    for (const QChar c : p_Tabela) {
        // Measured in bytes after each added character, since a letter such as Ç takes two in
        // UTF-8.
        if (bytesUtf8(inicio + c) > livre)
            break;
        inicio += c;
    }
    return kPrefixoTrigger + inicio + marca + sufixo(p_Tipo);
}

bool NomeSemAspas(const QString& p_Nome) {
    // Firebird folds an unquoted name to upper case, so Cliente would not be found without quotes.
    // CLIENTE_1 passes; 1CLIENTE does not, as a digit cannot come first.
    static const QRegularExpression padrao(QStringLiteral("^[A-Z][A-Z0-9_$]*$"));
    return padrao.match(p_Nome).hasMatch();
}

QString ValorRegistrado(const TColunaAuditada& p_Coluna, const QString& p_Prefixo, int p_Limite,
                        const TConjuntoLog& p_Log) {
    const QString campo = p_Prefixo + nomeCampo(p_Coluna.nome);
    if (ehBlob(p_Coluna))
        return passaPorNone(p_Coluna, p_Log)
                   ? QStringLiteral("CAST(") + campo +
                         QStringLiteral(" AS BLOB SUB_TYPE 1 CHARACTER SET NONE)")
                   : campo;
    if (!ehTexto(p_Coluna))
        return campo; // numbers, dates and booleans are shorter than any log column
    // A value longer than its log column would raise a truncation error in the trigger and make
    // the audited statement fail. The cut is written only when the declared size can exceed the
    // limit.
    auto corta = [p_Limite](const QString& valor, int tamanho) {
        return tamanho > p_Limite ? QStringLiteral("LEFT(%1, %2)").arg(valor).arg(p_Limite) : valor;
    };
    // NONE counts each byte as a character, so the size here is in bytes. A column of 100
    // characters and 400 bytes with a limit of 250 becomes LEFT(CAST(OLD.NOME AS VARCHAR(400)
    // CHARACTER SET NONE), 250).
    if (passaPorNone(p_Coluna, p_Log))
        return corta(QStringLiteral("CAST(%1 AS VARCHAR(%2) CHARACTER SET NONE)")
                         .arg(campo)
                         .arg(p_Coluna.bytes),
                     p_Coluna.bytes);
    // Without the cast the size counts characters: the same column has 100, under 250, and stays
    // OLD.NOME. A size of 0 falls back to the bytes.
    return corta(campo, p_Coluna.tamanho > 0 ? p_Coluna.tamanho : p_Coluna.bytes);
}

QStringList LinhasTriggerTrilha(const TTabelaAuditada& p_Tabela, TipoTriggerTrilha p_Tipo,
                                const TConjuntoLog& p_Log) {
    const std::vector<SlotChave> vagas = slotsChave(p_Tabela, p_Log);
    QStringList linhas = cabecalho(p_Tabela, p_Tipo);
    linhas << insercaoOperacao(p_Tabela, p_Tipo, vagas);
    if (p_Tipo == TipoTriggerTrilha::Insert)
        linhas << linhasInsercao(vagas.front());
    else
        linhas << linhasColunas(p_Tabela, p_Tipo, p_Log);
    linhas << QStringLiteral("END");
    return linhas;
}

QString TextoTriggerTrilha(const TTabelaAuditada& p_Tabela, TipoTriggerTrilha p_Tipo,
                           const TConjuntoLog& p_Log) {
    // The lines are joined by CR LF, with no break after the final END.
    return LinhasTriggerTrilha(p_Tabela, p_Tipo, p_Log).join(kQuebra);
}
