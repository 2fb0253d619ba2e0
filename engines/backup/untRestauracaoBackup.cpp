/*
 * Tests a backup by restoring it through the Firebird service manager into a scratch database,
 * counting the rows of its user tables and dropping it again. VerificaRestauracao leads the way:
 * restaura, then ContaBancoRestaurado, then the removal, which also follows a failure. Inside, a
 * failed check travels as TFalhaVerificacao and a database error as fb::ErroBanco, and both end as
 * the text of a TVerificacaoBackup. The scratch names carry a tag of the terminal, by which
 * VarreBancosVerificacao recognises what an interrupted run left behind.
 */
#include "engines/backup/untRestauracaoBackup.h"

#include "base/app/untLib_Funcoes.h"
#include "base/database/untFbCliente.h"
#include "base/database/untFluxoServico.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLocale>
#include <QScopeGuard>
#include <QUuid>
#include <memory>
#include <stdexcept>

namespace {
const QString kPrefixo = QStringLiteral("VERIFICA_");
const QString kExtensao = QStringLiteral(".FDB");
// Applies to the scratch files of other terminals, which may still be in use; this terminal's own
// are removed at any age.
constexpr qint64 kIdadeAbandonoSegundos = 24 * 3600;

// A finding of the check itself, with its text ready to show. The text is held as UTF-8 and must
// be read back with fromStdString to keep its accents.
class TFalhaVerificacao : public std::runtime_error {
public:
    explicit TFalhaVerificacao(const QString& p_Texto)
        : std::runtime_error(p_Texto.toStdString()) {}
};

// Eight hexadecimal digits fit a file name whatever characters the terminal's name has. The tag
// must stay the same between runs, or the terminal no longer knows its own leftovers.
QString etiquetaTerminal(const QString& p_Terminal) {
    return QString::fromLatin1(
        QCryptographicHash::hash(p_Terminal.toUtf8(), QCryptographicHash::Md5).toHex().left(8));
}

// Groups digits the Brazilian way: 2500 gives "2.500 registros". Only 1 takes the singular, so 0
// is plural.
QString contagem(qint64 p_Quantidade, const QString& p_Singular, const QString& p_Plural) {
    return QLocale(QLocale::Portuguese, QLocale::Brazil).toString(p_Quantidade) + u' ' +
           (p_Quantidade == 1 ? p_Singular : p_Plural);
}

fb::ParametrosConexao parametrosDe(const TRestauracaoTeste& p_Restauracao) {
    return ParametrosSysdba(p_Restauracao.Host, p_Restauracao.BancoServidor, p_Restauracao.Senha);
}

// Without verbose output a clean restore says nothing; whatever it says is damage it worked
// around ("adjusting an invalid decompression length", "do not recognize table attribute").
void restaura(const TRestauracaoTeste& p_Restauracao) {
    QStringList relatado;
    const auto anota = [&](const QString& p_Linha) { relatado << p_Linha.trimmed(); };
    try {
        fb::Servico servico(p_Restauracao.Host, QStringLiteral("SYSDBA"), p_Restauracao.Senha);
        // With Alimenta the backup is sent over the service connection, so the service is told to
        // read its own input; otherwise the server opens the file by its own path.
        const QString arquivo =
            p_Restauracao.Alimenta ? fb::kEntradaServico : p_Restauracao.ArquivoServidor;
        // The scratch is only counted and dropped.
        servico.inicia(fb::OpcoesRestauracao{
            .Arquivo = arquivo, .Banco = p_Restauracao.BancoServidor, .PaginasCheias = true}
                           .Bloco());
        if (p_Restauracao.Alimenta) {
            p_Restauracao.Alimenta(servico, anota);
        } else {
            QString linha;
            // Reads until no line is left, so that the test after the block judges the whole
            // output.
            while (servico.proximaLinha(linha))
                anota(linha);
        }
    } catch (const fb::ErroBanco& e) {
        // The error goes after the lines already gathered, so the message shows what was reported
        // before the restore stopped.
        relatado << e.mensagem();
        throw TFalhaVerificacao(QStringLiteral("a restauração de teste falhou.\r\n") +
                                relatado.join(QStringLiteral("\r\n")));
    }
    if (!relatado.isEmpty())
        throw TFalhaVerificacao(QStringLiteral("a restauração de teste encontrou dados "
                                               "danificados.\r\n") +
                                relatado.join(QStringLiteral("\r\n")));
}

qint64 numero(fb::Anexo& p_Anexo, fb::Transacao& p_Transacao, const QString& p_SQL) {
    fb::Comando comando(p_Anexo, p_Transacao, p_SQL);
    comando.executa();
    // No row is fetched or tested for, so this suits only queries that give exactly one, such as a
    // COUNT(*) without grouping.
    return comando.campo(0).toLongLong();
}

// gbak puts the database online only as its last step: one left in maintenance is a restore
// that stopped early, as with a truncated file.
void exigeOnline(fb::Anexo& p_Anexo, fb::Transacao& p_Transacao) {
    // Mode 0 is online; the other values are degrees of shutdown.
    if (numero(p_Anexo, p_Transacao,
               QStringLiteral("SELECT MON$SHUTDOWN_MODE FROM MON$DATABASE")) != 0)
        throw TFalhaVerificacao(
            QStringLiteral("a restauração de teste não chegou ao fim (o banco restaurado ficou "
                           "em manutenção): o arquivo de backup está incompleto ou danificado."));
}

QStringList tabelasDoUsuario(fb::Anexo& p_Anexo, fb::Transacao& p_Transacao) {
    // Leaves out system tables, views (which have a VIEW_BLR) and, by the relation type, external
    // and temporary tables, whose rows are not part of a backup. COALESCE takes a null as 0, an
    // ordinary table.
    fb::Comando comando(p_Anexo, p_Transacao,
                        QStringLiteral("SELECT TRIM(RDB$RELATION_NAME) FROM RDB$RELATIONS WHERE "
                                       "COALESCE(RDB$SYSTEM_FLAG, 0) = 0 AND RDB$VIEW_BLR IS NULL "
                                       "AND COALESCE(RDB$RELATION_TYPE, 0) = 0 ORDER BY 1"));
    QStringList tabelas;
    for (comando.abre(); comando.proximo();)
        tabelas << comando.campo(0).toString();
    return tabelas;
}

void contaRegistros(fb::Anexo& p_Anexo, TVerificacaoBackup& p_Verificacao,
                    const AoContarTabelas& p_AoContar) {
    fb::Transacao transacao(p_Anexo);
    // Comes before any count, so that an unfinished restore is reported as such and not as a table
    // with missing rows.
    exigeOnline(p_Anexo, transacao);
    const QStringList tabelas = tabelasDoUsuario(p_Anexo, transacao);
    qsizetype contadas = 0;
    const auto conta = [&] {
        if (p_AoContar)
            p_AoContar(tabelas, contadas);
    };
    // Reports the list with 0 counted before the first table, then once after each: three tables
    // give 0, 1, 2, 3.
    conta();
    for (const QString& tabela : tabelas) {
        try {
            // Firebird stores no row count, so COUNT(*) walks the table, and a page that cannot be
            // read raises an error here.
            p_Verificacao.Registros +=
                numero(p_Anexo, transacao,
                       QStringLiteral("SELECT COUNT(*) FROM ") + IdentificadorSQL(tabela));
        } catch (const fb::ErroBanco& e) {
            // Changed to the other exception so that the message names the table; as an ErroBanco
            // it would get the general text of ContaBancoRestaurado.
            throw TFalhaVerificacao(
                QStringLiteral("a contagem dos registros da tabela %1 falhou.\r\n").arg(tabela) +
                e.mensagem());
        }
        ++contadas;
        conta();
    }
    p_Verificacao.Tabelas = static_cast<int>(tabelas.size());
    transacao.commit();
}

TVerificacaoBackup falhou(const QString& p_Falha) {
    TVerificacaoBackup verificacao;
    verificacao.Falha = p_Falha;
    return verificacao;
}

} // namespace

// The "host:path" form makes the path one of the server's own: "srv" and "/dados/x.fdb" give
// "srv:/dados/x.fdb".
fb::ParametrosConexao ParametrosSysdba(const QString& p_Host, const QString& p_Banco,
                                       const QString& p_Senha, const QString& p_Charset) {
    fb::ParametrosConexao p;
    p.banco = p_Host + u':' + p_Banco;
    p.usuario = QStringLiteral("SYSDBA");
    p.senha = p_Senha;
    p.charset = p_Charset;
    return p;
}

QString TVerificacaoBackup::Resumo() const {
    if (!Ok)
        return Falha;
    return QStringLiteral("Backup verificado: ") +
           contagem(Tabelas, QStringLiteral("tabela"), QStringLiteral("tabelas")) +
           QStringLiteral(", ") +
           contagem(Registros, QStringLiteral("registro"), QStringLiteral("registros"));
}

TVerificacaoBackup ContaBancoRestaurado(const fb::ParametrosConexao& p_Banco,
                                        const AoContarTabelas& p_AoContar) {
    // Attached in a try of its own, so a database that does not open is told apart from one that
    // cannot be read. The attachment closes on return, before VerificaRestauracao drops the
    // database.
    std::unique_ptr<fb::Anexo> anexo;
    try {
        anexo = std::make_unique<fb::Anexo>(p_Banco);
    } catch (const fb::ErroBanco& e) {
        return falhou(QStringLiteral("o banco restaurado não abriu.\r\n") + e.mensagem());
    }
    TVerificacaoBackup verificacao;
    try {
        contaRegistros(*anexo, verificacao, p_AoContar);
        // Reached only when every table was counted; after a failure falhou starts a new result,
        // so partial counts are not passed on.
        verificacao.Ok = true;
        return verificacao;
    } catch (const TFalhaVerificacao& e) {
        return falhou(QString::fromStdString(e.what()));
    } catch (const fb::ErroBanco& e) {
        return falhou(QStringLiteral("o banco restaurado não pôde ser lido.\r\n") + e.mensagem());
    }
}

// Asks the server to drop the database, then deletes the file if it can still be seen from here,
// as when a broken restore left one that does not attach. Errors of the drop are ignored because
// there may be nothing to drop. An empty p_Local skips the second step.
void RemoveBancoRestaurado(const fb::ParametrosConexao& p_Banco, const QString& p_Local) {
    try {
        fb::Anexo(p_Banco).removeBanco();
    } catch (const fb::ErroBanco&) {
    }
    if (!p_Local.isEmpty() && QFileInfo::exists(p_Local))
        QFile::remove(p_Local);
}

TVerificacaoBackup VerificaRestauracao(const TRestauracaoTeste& p_Restauracao) {
    // Set before the restore starts, so a half-made scratch is removed too.
    const auto limpa = qScopeGuard(
        [&] { RemoveBancoRestaurado(parametrosDe(p_Restauracao), p_Restauracao.BancoLocal); });
    try {
        restaura(p_Restauracao);
    } catch (const TFalhaVerificacao& e) {
        return falhou(QString::fromStdString(e.what()));
    }
    return ContaBancoRestaurado(parametrosDe(p_Restauracao));
}

QString NomeBancoVerificacao(const QString& p_Terminal) {
    // The random part keeps two runs of one terminal apart. Prefix and extension must match the
    // filter of VarreBancosVerificacao, or leftovers stay on the disk.
    return kPrefixo + etiquetaTerminal(p_Terminal) + u'_' +
           QUuid::createUuid().toString(QUuid::Id128).left(12).toUpper() + kExtensao;
}

int VarreBancosVerificacao(const QString& p_PastaLocal, const QString& p_Terminal,
                           const QDateTime& p_Agora) {
    // QDir takes an empty path as the current folder, which would then be swept.
    if (p_PastaLocal.isEmpty())
        return 0;
    const QString proprio = kPrefixo + etiquetaTerminal(p_Terminal) + u'_';
    int removidos = 0;
    const QFileInfoList restos = QDir(p_PastaLocal)
                                     .entryInfoList({kPrefixo + QStringLiteral("*") + kExtensao},
                                                    QDir::Files | QDir::Hidden);
    for (const QFileInfo& resto : restos) {
        // Own files go without an age test, so this must not run during a check by the same
        // terminal. Another terminal's file goes only after more than 86400 seconds, and one dated
        // in the future stays.
        const bool abandonado = resto.fileName().startsWith(proprio) ||
                                resto.lastModified().secsTo(p_Agora) > kIdadeAbandonoSegundos;
        // A file that cannot be deleted is not counted and remains for a later sweep.
        if (abandonado && QFile::remove(resto.filePath()))
            ++removidos;
    }
    return removidos;
}
