/*
 * Backs up the database before an update and keeps a limited number of such backups, each named
 * after the version it was taken from. BackupAntesDaAtualizacao runs the engine, renames its file
 * and only then lets removeExcedentes delete surplus ones. The version is written into the file
 * name and later read back from it, so the names alone decide which files count and how they are
 * ordered. An empty result means the backup failed and the update must not start.
 */
#include "engines/update/untBackupAntesAtualizacao.h"
#include "base/app/untMemoProgresso.h"

#include "base/app/untConfiguracaoImplantacao.h"
#include "base/app/untLib_Funcoes.h"
#include "base/app/untLib_Mensagem.h"
#include "base/platform/untArquivoSistema.h"
#include "base/update/untLib_Arquivos.h"
#include "base/update/untVersao.h"
#include "engines/backup/untBackUp.h"
#include "engines/update/untRegrasAtualizacao.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <algorithm>
#include <vector>

namespace {
const QString kPrefixo = QStringLiteral("MIRAX_ANTES_ATUALIZACAO_");
const QString kExtensao = QStringLiteral(".FBK");

// The engine's name for the file, from the server-side path it reports (either separator).
QString nomeGerado(const QString& p_ArquivoServidor) {
    // lastIndexOf gives -1 when a separator is absent, so the larger index is the last separator
    // of either kind. C:\dados\X.FBK has backslashes at 2 and 8, and mid(9) yields X.FBK; with no
    // separator, mid(0) returns the whole text.
    const qsizetype barra =
        qMax(p_ArquivoServidor.lastIndexOf(u'/'), p_ArquivoServidor.lastIndexOf(u'\\'));
    return p_ArquivoServidor.mid(barra + 1);
}

// The version a backup's name carries; empty when the name is not one of these backups'.
QString versaoDoNome(const QString& p_Nome) {
    if (!p_Nome.startsWith(kPrefixo) || !p_Nome.endsWith(kExtensao))
        return QString();
    // The reverse of NomeBackupAntesDaAtualizacao: MIRAX_ANTES_ATUALIZACAO_5_2_1.FBK leaves 5_2_1,
    // which becomes 5.2.1. Changing the prefix, the extension or the underscore rule makes
    // existing backups unrecognised, and they are then never removed.
    const QString versao =
        p_Nome.mid(kPrefixo.size(), p_Nome.size() - kPrefixo.size() - kExtensao.size())
            .replace(u'_', u'.');
    return EhVersaoValida(versao) ? versao : QString();
}

// Reports a failure in the update list, the log file and a message box, then returns the empty
// path so that callers can return its result directly. It rewrites the last list entry, so the
// backup's own entry must still be the last one.
QString falha(TListaLogAtualizacao& p_Log, const QString& p_Motivo) {
    const QString texto = QStringLiteral("O backup do banco de dados não foi concluído e a "
                                         "atualização não foi iniciada.") +
                          (p_Motivo.isEmpty() ? QString() : QStringLiteral("\r\n") + p_Motivo);
    p_Log.DefineTextoUltima(QStringLiteral("Backup do banco de dados não concluído"));
    GravaLog(QStringLiteral("Atualização não iniciada: backup do banco de dados não concluído. ") +
             p_Motivo);
    MostraMensagem(0, texto, 16);
    return QString();
}

// The older backups go only once the new one is proven by its restore.
void removeExcedentes(const TBackUp& p_Motor, const QString& p_Novo) {
    if (!p_Motor.Configuracao.VerificarRestauracao) {
        GravaLog(QStringLiteral("Backups anteriores à atualização mantidos: a restauração de "
                                "teste está desligada neste terminal."));
        return;
    }
    // A file that cannot be removed is only logged; the new backup still counts as done.
    for (const QString& antigo : BackupsAntesDaAtualizacaoExcedentes(
             QFileInfo(p_Novo).path(), p_Novo,
             TConfiguracaoImplantacao::Atual().BackupsAntesAtualizacao))
        GravaLog(QFile::remove(antigo)
                     ? QStringLiteral("Backup anterior à atualização removido: ") + antigo
                     : QStringLiteral("Não foi possível remover o backup anterior à "
                                      "atualização ") +
                           antigo);
}
} // namespace

QString NomeBackupAntesDaAtualizacao(const QString& p_VersaoAtual) {
    return kPrefixo + QString(p_VersaoAtual).replace(u'.', u'_') + kExtensao;
}

QStringList BackupsAntesDaAtualizacaoExcedentes(const QString& p_Pasta, const QString& p_Novo,
                                                int p_Manter) {
    struct TBackupAnterior {
        QString Caminho;
        QString Versao;
    };
    const QDir pasta(p_Pasta);
    const QString novo = QFileInfo(p_Novo).fileName();
    std::vector<TBackupAnterior> outros;
    // The name filter ignores letter case by default, but versaoDoNome does not, so a file ending
    // in .fbk is listed here and then left alone.
    for (const QString& nome :
         pasta.entryList({kPrefixo + u'*' + kExtensao}, QDir::Files, QDir::Name)) {
        const QString versao = versaoDoNome(nome);
        if (!versao.isEmpty() && nome != novo)
            outros.push_back({pasta.filePath(nome), versao});
    }
    std::stable_sort(outros.begin(), outros.end(),
                     [](const TBackupAnterior& a, const TBackupAnterior& b) {
                         // The arguments are swapped to reverse the order, so the versions to keep
                         // come first. Equal versions stay in name order because the sort is
                         // stable.
                         return ComparaVersao(b.Versao, a.Versao);
                     });
    QStringList excedentes;
    // The new backup takes one of the places to keep: p_Manter 3 leaves two others, while 1, 0 or
    // a negative number leaves none. Raising it to 1 first also keeps the subtraction from going
    // negative before the conversion to an unsigned type.
    const std::size_t outrosMantidos = static_cast<std::size_t>(std::max(p_Manter, 1) - 1);
    for (std::size_t i = outrosMantidos; i < outros.size(); ++i)
        excedentes << outros[i].Caminho;
    return excedentes;
}

QString BackupAntesDaAtualizacao(TBackUp* p_Motor, const QString& p_VersaoAtual,
                                 const QString& p_PastaUpdate, TListaLogAtualizacao& p_Log) {
    p_Log.Adiciona(QStringLiteral("Backup do banco de dados antes da atualização"));
    if (!p_Motor)
        return falha(p_Log, QString());
    TMemoLista relatorio;
    QString destino;
    try {
        TPastasBackup pastas = TPastasBackup::Mapeia(p_PastaUpdate, p_Motor->PastaServidor);
        // The folder's earlier ones tell the size to make room for where the history cannot.
        pastas.OutrosBackupsNoDestino = {kPrefixo + u'*' + kExtensao};
        const TResultadoBackup backup = p_Motor->BackupBanco(
            QStringLiteral("MIRAX"), pastas, QStringLiteral("AVULSO"), &relatorio, false);
        if (!backup.Sucesso)
            return falha(p_Log, backup.Mensagem);
        // The engine reports a path as the database server sees it, which may not exist on this
        // machine, so only the file name is kept and looked up in the local view of the
        // destination folder.
        const QString copia = pastas.Destino.Local(nomeGerado(backup.ArquivoBackup));
        destino = pastas.Destino.Local(NomeBackupAntesDaAtualizacao(p_VersaoAtual));
        if (!ArquivoSistema::Renomeia(copia, destino, true))
            return falha(
                p_Log, QStringLiteral("Não foi possível renomear %1 para %2").arg(copia, destino));
    } catch (const std::exception& e) {
        // Exceptions from mapping the folders, the backup or the rename end as an ordinary
        // failure, so the caller has just the empty result to test.
        return falha(p_Log, QString::fromStdString(e.what()));
    }
    p_Log.DefineTextoUltima(QStringLiteral("Backup do banco de dados: ") +
                            NomeBackupAntesDaAtualizacao(p_VersaoAtual));
    p_Log.DefineImagemUltima(TImagemLog::Concluido);
    GravaLog(QStringLiteral("Backup do banco de dados antes da atualização: ") + destino);
    // Must follow the rename: the search leaves the new backup out by its final name.
    removeExcedentes(*p_Motor, destino);
    return destino;
}
