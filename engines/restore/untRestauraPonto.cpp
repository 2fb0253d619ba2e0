/*
 * Builds a restored database under a working name beside the target and gives it the target's name
 * only as the last step. RestauraPonto refuses an existing target, calls restaura and turns the
 * failures of the inner steps into a result. restaura checks files and room, runs the full or the
 * chain restore, counts the tables of what came out and then renames it. The steps share one gauge
 * object made for the run. A cancel or a failure unwinds as an exception, so the scope guards on
 * the way do the cleaning.
 */
#include "engines/restore/untRestauraPonto.h"

#include "base/app/untLib_Funcoes.h"
#include "base/app/untTarefa.h"
#include "base/database/untFbCliente.h"
#include "base/database/untOpcoesServico.h"
#include "base/platform/untArquivoSistema.h"
#include "engines/backup/untEspacoBackup.h"
#include "engines/restore/untAndamentoRestauracao.h"
#include "engines/restore/untConferenciaCadeia.h"
#include "engines/update/untResumoSha256.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QScopeGuard>
#include <atomic>
#include <exception>
#include <ibase.h>
#include <optional>
#include <stdexcept>

namespace {
// Both suffixes are appended to the whole target path: for /dados/novo.FDB the working database is
// /dados/novo.FDB.restaurando and the folder of copies is /dados/novo.FDB.cadeia. Staying in the
// target's folder keeps the final rename within one directory.
const QString kSufixoTrabalho = QStringLiteral(".restaurando");
const QString kSufixoCopias = QStringLiteral(".cadeia");
// 8 MiB bounds both the memory held for a read and the bytes copied between two looks at the
// cancel: a 20 MiB file goes in blocks of 8, 8 and 4.
constexpr qint64 kBloco = 8 * 1024 * 1024;
// Short: the end of the server's restore is seen only at the next look.
constexpr int kPausaEscritaMs = 20;
// Where a full backup's database size was never seen: gbak leaves out the free space and the
// indexes, so the database is commonly twice its backup.
constexpr double kRazaoPadrao = 2.0;

// The text travels as UTF-8 inside what() and RestauraPonto turns it back with fromStdString, so
// accents survive. It becomes the result's message unchanged, so it must be fit to show.
class TFalhaRestauracao : public std::runtime_error {
public:
    explicit TFalhaRestauracao(const QString& p_Texto)
        : std::runtime_error(p_Texto.toStdString()) {}
};

// Kept apart from TFalhaRestauracao so that its own handler in RestauraPonto answers Cancelado and
// not Falhou. It is still a std::exception: a handler for that type put in between would swallow
// the cancel.
class TCancelamento : public std::exception {};

// Throws instead of answering a flag, so a cancel seen deep in a copy leaves through the guards
// that remove the files.
void exigeContinuar(const TRelatorRestauracao& p_Relator) {
    if (p_Relator.Cancelado())
        throw TCancelamento();
}

fb::ParametrosConexao banco(const TParametrosRestauracao& p_Parametros, const QString& p_Arquivo) {
    return ParametrosSysdba(p_Parametros.Host, p_Arquivo, p_Parametros.Senha);
}

// The position in the list is the level of the file: with three files and the second one gone, the
// message names level 1. Only the first missing file is reported.
void exigeArquivos(const TPontoRestauracao& p_Ponto) {
    for (qsizetype nivel = 0; nivel < p_Ponto.Arquivos.size(); ++nivel) {
        const QString& arquivo = p_Ponto.Arquivos[nivel];
        if (QFileInfo(arquivo).isFile())
            continue;
        if (p_Ponto.Tipo == TTipoPonto::Incremental)
            throw TFalhaRestauracao(
                QStringLiteral("A cadeia incremental está incompleta: falta o arquivo %1 (nível "
                               "%2).")
                    .arg(arquivo)
                    .arg(nivel));
        throw TFalhaRestauracao(QStringLiteral("O arquivo %1 não foi encontrado.").arg(arquivo));
    }
}

// p_Bytes, by default the restored database's, in the target's folder.
void exigeEspaco(const TParametrosRestauracao& p_Parametros, std::optional<qint64> p_Bytes = {}) {
    const QString pasta = QFileInfo(p_Parametros.Destino).absolutePath();
    // A given p_Bytes replaces the estimate, it is not added to it.
    const qint64 bytes =
        p_Bytes ? *p_Bytes : EspacoDaRestauracao(p_Parametros.Ponto, p_Parametros.RazaoBancoBackup);
    if (const std::optional<TFaltaEspaco> falta = VerificaEspacoLivre({{pasta, pasta, bytes}}))
        throw TFalhaRestauracao(
            QStringLiteral("Espaço insuficiente em %1 para a restauração: livres %2, "
                           "necessários %3.")
                .arg(falta->Pasta, TamanhoLegivel(falta->Livre),
                     TamanhoLegivel(falta->Necessario)));
}

// The lines of the service drive everything here: the reporter gets them trimmed, the gauge as
// they came. The cancel is looked at only after a line, so it waits until the server says
// something more.
void restauraCompleto(const TParametrosRestauracao& p_Parametros, const QString& p_Trabalho,
                      TRelatorRestauracao& p_Relator, TAndamentoRestauracao& p_Andamento) {
    fb::Servico servico(p_Parametros.Host, QStringLiteral("SYSDBA"), p_Parametros.Senha);
    servico.inicia(fb::OpcoesRestauracao{p_Parametros.Ponto.Arquivo, p_Trabalho, true}.Bloco());
    QString linha;
    while (servico.proximaLinha(linha)) {
        p_Relator.Linha(linha.trimmed());
        p_Andamento.Linha(linha);
        exigeContinuar(p_Relator);
    }
}

// Block by block, so that a cancel is seen within a block and the gauge moves. Answers the
// hexadecimal SHA-256 of the bytes copied.
QByteArray copiaArquivo(const QString& p_Origem, const QString& p_Copia, qint64& p_Copiados,
                        qint64 p_Total, TRelatorRestauracao& p_Relator,
                        TAndamentoRestauracao& p_Andamento) {
    // p_Copiados belongs to the caller and runs on from file to file: with files of 100 and 20 MB,
    // the second one moves the gauge from 100 to 120 of 120.
    QFile origem(p_Origem);
    QFile copia(p_Copia);
    if (!origem.open(QIODevice::ReadOnly) || !copia.open(QIODevice::WriteOnly))
        throw TFalhaRestauracao(
            QStringLiteral("Não foi possível copiar %1 para %2: %3")
                .arg(p_Origem, p_Copia,
                     origem.isOpen() ? copia.errorString() : origem.errorString()));
    TResumoSha256 resumo;
    for (;;) {
        exigeContinuar(p_Relator);
        const QByteArray bloco = origem.read(kBloco);
        if (bloco.isEmpty())
            break;
        // The sum is taken from the same buffer that is written, so it describes the bytes that
        // were copied without reading the origin a second time.
        resumo.Adiciona(bloco.constData(), std::size_t(bloco.size()));
        if (copia.write(bloco) != bloco.size())
            throw TFalhaRestauracao(QStringLiteral("Não foi possível copiar %1 para %2: %3")
                                        .arg(p_Origem, p_Copia, copia.errorString()));
        p_Copiados += bloco.size();
        p_Andamento.Copia(p_Copiados, p_Total);
    }
    // An empty read ends the loop both at the end of the file and on a read error. Without this
    // test a copy cut short by an error would pass as whole.
    if (origem.error() != QFileDevice::NoError)
        throw TFalhaRestauracao(
            QStringLiteral("Não foi possível ler %1: %2").arg(p_Origem, origem.errorString()));
    // The server may run under another account, so group and others need to read the copy.
    copia.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup |
                         QFile::ReadOther);
    return resumo.Valor().toHex();
}

// Which way the chain was read goes to the log; a log that cannot be written does not undo the
// restore.
void registraNoLog(const QString& p_Texto) {
    try {
        GravaLog(p_Texto);
    } catch (const std::exception&) {
    }
}

// The service tells nothing while it writes the database: the gauge follows the file it grows,
// whose end is about the chain's files together, read here between short pauses while a worker
// waits for the service.
void servidorRestauraCadeia(const TParametrosRestauracao& p_Parametros, const QString& p_Trabalho,
                            const QStringList& p_Arquivos, TRelatorRestauracao& p_Relator,
                            TAndamentoRestauracao& p_Andamento) {
    // The file item is repeated once per file, in the order of the chain from level 0 up, which is
    // the order the increments are applied in.
    std::vector<fb::ItemServico> itens{{isc_spb_dbname, p_Trabalho}};
    for (const QString& arquivo : p_Arquivos)
        itens.push_back({isc_spb_nbk_file, arquivo});
    std::atomic<bool> terminou{false};
    // The worker uses this function's locals and parameters by reference, so they must outlive it.
    // It also calls Linha from its own thread while the gauge is moved from this one, so the
    // reporter must bear calls from both.
    Tarefa::TEmAndamento<void> servidor([&] {
        // Set on every way out of the worker, an exception included; otherwise the loop below
        // would wait for ever on a service that failed to start.
        const auto fim = qScopeGuard([&] { terminou = true; });
        fb::Servico servico(p_Parametros.Host, QStringLiteral("SYSDBA"), p_Parametros.Senha);
        servico.inicia(isc_action_svc_nrest, itens);
        QString linha;
        while (servico.proximaLinha(linha))
            p_Relator.Linha(linha.trimmed());
    });
    // The cancel is not looked at in this loop: one asked for while the server writes takes effect
    // in restauraCadeia, after the service has ended.
    while (!terminou) {
        Tarefa::Pausa(kPausaEscritaMs);
        // A new QFileInfo each time, because one object may keep the size it read first. Until the
        // server creates the file the size is 0.
        p_Andamento.Escrita(QFileInfo(p_Trabalho).size(), p_Parametros.Ponto.Tamanho);
    }
    // Brings the worker's exception to this thread; restauraNoLugarOuDeCopias depends on receiving
    // the fb::ErroBanco here to choose the copies.
    servidor.Resultado();
}

// For a server that cannot open the chain where it is (another user's files, a folder only
// this terminal sees): copies beside the target, which the server must reach anyway.
// Answers the SHA-256 of each file, taken as it was copied.
QStringList restauraDeCopias(const TParametrosRestauracao& p_Parametros, const QString& p_Trabalho,
                             TRelatorRestauracao& p_Relator, TAndamentoRestauracao& p_Andamento) {
    // The order matters: copies left by an earlier run go first, so that their room counts as free
    // in the check that follows. That check asks for twice the chain, once for the copies and once
    // for the database: a chain of 3 GB needs 6 GB.
    const QString pastaCopias = p_Parametros.Destino + kSufixoCopias;
    QDir(pastaCopias).removeRecursively();
    // The copies' room comes on top of the database's, which the start checked.
    exigeEspaco(p_Parametros, 2 * p_Parametros.Ponto.Tamanho);
    // Armed before the folder is made, so a copy that fails or is cancelled halfway is removed
    // too. On success the copies go as well, once the server has finished with them.
    const auto removeCopias = qScopeGuard([&] { QDir(pastaCopias).removeRecursively(); });
    if (!QDir().mkpath(pastaCopias))
        throw TFalhaRestauracao(
            QStringLiteral("Não foi possível criar a pasta %1.").arg(pastaCopias));
    // The server needs the execute bits to enter the folder; read permission on the files alone
    // would not let it open them.
    QFile::setPermissions(pastaCopias, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner |
                                           QFile::ReadGroup | QFile::ExeGroup | QFile::ReadOther |
                                           QFile::ExeOther);
    QStringList copias;
    QStringList resumos;
    qint64 copiados = 0;
    for (const QString& arquivo : p_Parametros.Ponto.Arquivos) {
        copias << ArquivoSistema::Junta(pastaCopias, QFileInfo(arquivo).fileName());
        p_Relator.Linha(QStringLiteral("Copiando ") + arquivo);
        // The sums are appended in the order of Arquivos, because restauraCadeia pairs them with
        // the files by index.
        resumos << QString::fromLatin1(copiaArquivo(
            arquivo, copias.last(), copiados, p_Parametros.Ponto.Tamanho, p_Relator, p_Andamento));
    }
    servidorRestauraCadeia(p_Parametros, p_Trabalho, copias, p_Relator, p_Andamento);
    return resumos;
}

// The server's incremental restore only reads the files it is given: it reads the chain where
// it lies, and copies are made only when it cannot open a file there. Answers the SHA-256 of
// each file when it was copied, none when it was read in place.
QStringList restauraNoLugarOuDeCopias(const TParametrosRestauracao& p_Parametros,
                                      const QString& p_Trabalho, TRelatorRestauracao& p_Relator,
                                      TAndamentoRestauracao& p_Andamento) {
    const int nivel = p_Parametros.Ponto.Nivel;
    p_Relator.Linha(
        QStringLiteral("Restaurando a cadeia até o nível %1 dos seus próprios arquivos...")
            .arg(nivel));
    try {
        servidorRestauraCadeia(p_Parametros, p_Trabalho, p_Parametros.Ponto.Arquivos, p_Relator,
                               p_Andamento);
        registraNoLog(
            QStringLiteral("RESTAURAÇÃO DA CADEIA ATÉ O NÍVEL %1 LENDO OS ARQUIVOS EM SEU "
                           "LUGAR: %2")
                .arg(nivel)
                .arg(p_Parametros.Ponto.Arquivo));
        // The empty list tells restauraCadeia that no file was copied, so its lines carry no
        // SHA-256.
        return {};
    } catch (const fb::ErroBanco& e) {
        // Copies help only when the server could not open a file of the chain. Any other error
        // goes on unchanged, without the cost of a second attempt.
        if (e.codigo() != isc_nbackup_err_openbk)
            throw;
        const QString aviso =
            QStringLiteral("O servidor não abre a cadeia em seu lugar (%1); restaurando de "
                           "cópias em %2.")
                .arg(e.mensagem().simplified(), p_Parametros.Destino + kSufixoCopias);
        p_Relator.Linha(aviso);
        registraNoLog(
            QStringLiteral("RESTAURAÇÃO DA CADEIA ATÉ O NÍVEL %1 A PARTIR DE CÓPIAS: ").arg(nivel) +
            aviso);
    }
    // The first attempt may have left a partial database under the working name; it is removed so
    // that the second one finds the name free.
    RemoveBancoRestaurado(banco(p_Parametros, p_Trabalho), p_Trabalho);
    return restauraDeCopias(p_Parametros, p_Trabalho, p_Relator, p_Andamento);
}

// Whatever way the server's work ended, a chain that changed meanwhile is said first: the
// restored database cannot be trusted, and the chain is no longer the backup it was.
void restauraCadeia(const TParametrosRestauracao& p_Parametros, const QString& p_Trabalho,
                    TRelatorRestauracao& p_Relator, TAndamentoRestauracao& p_Andamento) {
    // Must be built before the server starts, so that Alterados has the state from before the
    // restore to compare with.
    const TConferenciaCadeia conferencia(p_Parametros.Ponto.Arquivos);
    QStringList resumos;
    std::exception_ptr falha;
    try {
        resumos = restauraNoLugarOuDeCopias(p_Parametros, p_Trabalho, p_Relator, p_Andamento);
    } catch (...) {
        // Holds whatever ended the work, a cancel included, until the chain has been compared. A
        // cancel during which a file changed is therefore reported as a failure, not as a cancel.
        falha = std::current_exception();
    }
    const QStringList alterados = conferencia.Alterados();
    if (!alterados.isEmpty())
        throw TFalhaRestauracao(
            QStringLiteral("Os arquivos da cadeia incremental mudaram durante a restauração: %1. "
                           "O banco restaurado foi descartado.")
                .arg(alterados.join(QStringLiteral(", "))));
    // Rethrown with its original type, so the handlers of RestauraPonto still tell a cancel, a
    // failure and a server error apart.
    if (falha)
        std::rethrow_exception(falha);
    for (qsizetype i = 0; i < p_Parametros.Ponto.Arquivos.size(); ++i)
        p_Relator.Linha(
            QStringLiteral("Inalterado: ") + p_Parametros.Ponto.Arquivos[i] +
            (i < resumos.size() ? QStringLiteral(" (SHA-256 %1)").arg(resumos[i]) : QString()));
    // The first look at the cancel after the server's silent writing when the chain was read in
    // place; it spares the counting of a database that will be thrown away.
    exigeContinuar(p_Relator);
}

// For the outcomes without a database: Contagem keeps its default value.
TResultadoRestauracao resultado(TResultadoRestauracao::TEstado p_Estado, const QString& p_Texto) {
    TResultadoRestauracao r;
    r.Estado = p_Estado;
    r.Mensagem = p_Texto;
    return r;
}

TResultadoRestauracao restaura(const TParametrosRestauracao& p_Parametros,
                               const QString& p_Trabalho, TRelatorRestauracao& p_Relator) {
    // The checks that need no server come first, so a missing file or a full disk is told before
    // anything is written.
    exigeArquivos(p_Parametros.Ponto);
    exigeEspaco(p_Parametros);
    exigeContinuar(p_Relator);
    // The point's own record and table counts are given to the gauge as the measure of the work
    // ahead.
    TAndamentoRestauracao andamento(p_Relator, p_Parametros.Ponto.Registros,
                                    p_Parametros.Ponto.Tabelas);
    andamento.Inicia();
    if (p_Parametros.Ponto.Tipo == TTipoPonto::Incremental)
        restauraCadeia(p_Parametros, p_Trabalho, p_Relator, andamento);
    else
        restauraCompleto(p_Parametros, p_Trabalho, p_Relator, andamento);
    p_Relator.Linha(QStringLiteral("Contando os registros do banco restaurado..."));
    TResultadoRestauracao r;
    r.Contagem = ContaBancoRestaurado(banco(p_Parametros, p_Trabalho),
                                      [&](const QStringList& p_Tabelas, qsizetype p_Contadas) {
                                          andamento.Contagem(p_Tabelas, p_Contadas);
                                      });
    if (!r.Contagem.Ok)
        throw TFalhaRestauracao(QStringLiteral("O banco restaurado não confere: ") +
                                r.Contagem.Falha);
    // The last look at the cancel. Once the rename below is done the restore stands, and a later
    // cancel no longer undoes it.
    exigeContinuar(p_Relator);
    if (!ArquivoSistema::Renomeia(p_Trabalho, p_Parametros.Destino, false))
        throw TFalhaRestauracao(QStringLiteral("Não foi possível renomear %1 para %2.")
                                    .arg(p_Trabalho, p_Parametros.Destino));
    p_Relator.Progresso(100);
    r.Estado = TResultadoRestauracao::TEstado::Restaurado;
    // The summary is worded for the check of a backup, so its opening words are exchanged; a text
    // without those words would pass unchanged.
    r.Mensagem = QStringLiteral("Restaurado em %1. %2")
                     .arg(p_Parametros.Destino, QString(r.Contagem.Resumo())
                                                    .replace(QStringLiteral("Backup verificado"),
                                                             QStringLiteral("Banco restaurado")));
    return r;
}
} // namespace

TResultadoRestauracao RestauraPonto(const TParametrosRestauracao& p_Parametros,
                                    TRelatorRestauracao& p_Relator) {
    // Tested before the guard below is armed and before the working file is removed, so a refusal
    // touches no file.
    if (QFileInfo::exists(p_Parametros.Destino))
        return resultado(TResultadoRestauracao::TEstado::Falhou,
                         QStringLiteral("O arquivo %1 já existe; a restauração não escreve sobre "
                                        "um arquivo existente.")
                             .arg(p_Parametros.Destino));
    const QString trabalho = p_Parametros.Destino + kSufixoTrabalho;
    // A working file of a restore that was killed, by its name ours.
    QFile::remove(trabalho);
    bool restaurado = false;
    // Runs on each way out from here on. The flag is set only after restaura has returned, when
    // the working file already bears the target's name and there is nothing left to remove.
    const auto limpa = qScopeGuard([&] {
        if (!restaurado)
            RemoveBancoRestaurado(banco(p_Parametros, trabalho), trabalho);
    });
    try {
        TResultadoRestauracao r = restaura(p_Parametros, trabalho, p_Relator);
        restaurado = true;
        return r;
    } catch (const TCancelamento&) {
        return resultado(TResultadoRestauracao::TEstado::Cancelado,
                         QStringLiteral("Restauração cancelada; nenhum arquivo foi criado."));
    } catch (const TFalhaRestauracao& e) {
        return resultado(TResultadoRestauracao::TEstado::Falhou, QString::fromStdString(e.what()));
    } catch (const fb::ErroBanco& e) {
        return resultado(TResultadoRestauracao::TEstado::Falhou,
                         QStringLiteral("A restauração falhou.\r\n") + e.mensagem());
    }
}

// Only the last extension is dropped: loja.matriz.fdb becomes loja.matriz_RESTAURADO_ plus the
// moment and .FDB. Two calls within the same second give the same name, and RestauraPonto refuses
// the second once the first file exists.
QString ArquivoRestauradoPadrao(const QString& p_BancoAtual, const QDateTime& p_Momento) {
    const QFileInfo atual(p_BancoAtual);
    return ArquivoSistema::Junta(atual.absolutePath(),
                                 atual.completeBaseName() + QStringLiteral("_RESTAURADO_") +
                                     p_Momento.toString(QStringLiteral("yyyyMMdd_hhmmss")) +
                                     QStringLiteral(".FDB"));
}

// A full backup of 500 MB with a ratio of 1.5 gives 750 MB; with a ratio of 0 or below it gives
// 1000 MB by the default. A chain ignores the ratio.
qint64 EspacoDaRestauracao(const TPontoRestauracao& p_Ponto, double p_RazaoBancoBackup) {
    if (p_Ponto.Tipo == TTipoPonto::Incremental)
        return p_Ponto.Tamanho;
    const double razao = p_RazaoBancoBackup > 0 ? p_RazaoBancoBackup : kRazaoPadrao;
    return static_cast<qint64>(static_cast<double>(p_Ponto.Tamanho) * razao);
}
