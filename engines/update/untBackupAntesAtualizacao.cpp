#include "update/untBackupAntesAtualizacao.h"

#include "app/untLib_Funcoes.h"
#include "app/untLib_Mensagem.h"
#include "backup/untBackUp.h"
#include "platform/untArquivoSistema.h"
#include "update/untLib_Arquivos.h"

namespace {
// The engine's name for the file, from the server-side path it reports (either separator).
QString nomeGerado(const QString& p_ArquivoServidor) {
    const qsizetype barra =
        qMax(p_ArquivoServidor.lastIndexOf(u'/'), p_ArquivoServidor.lastIndexOf(u'\\'));
    return p_ArquivoServidor.mid(barra + 1);
}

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
} // namespace

QString NomeBackupAntesDaAtualizacao(const QString& p_VersaoAtual) {
    return QStringLiteral("MIRAX_ANTES_ATUALIZACAO_") + QString(p_VersaoAtual).replace(u'.', u'_') +
           QStringLiteral(".FBK");
}

QString BackupAntesDaAtualizacao(const QString& p_VersaoAtual, const QString& p_PastaUpdate,
                                 TListaLogAtualizacao& p_Log) {
    p_Log.Adiciona(QStringLiteral("Backup do banco de dados antes da atualização"));
    TMemoLista relatorio;
    QString destino;
    try {
        const TPastasBackup pastas = TPastasBackup::Mapeia(p_PastaUpdate, TBackUp::PastaServidor);
        const TResultadoBackup backup = TBackUp::BackupBanco(
            QStringLiteral("MIRAX"), pastas, QStringLiteral("AVULSO"), &relatorio, false);
        if (!backup.Sucesso)
            return falha(p_Log, backup.Mensagem);
        const QString copia = pastas.Destino.Local(nomeGerado(backup.ArquivoBackup));
        destino = pastas.Destino.Local(NomeBackupAntesDaAtualizacao(p_VersaoAtual));
        if (!ArquivoSistema::Renomeia(copia, destino, true))
            return falha(
                p_Log, QStringLiteral("Não foi possível renomear %1 para %2").arg(copia, destino));
    } catch (const std::exception& e) {
        return falha(p_Log, QString::fromStdString(e.what()));
    }
    p_Log.DefineTextoUltima(QStringLiteral("Backup do banco de dados: ") +
                            NomeBackupAntesDaAtualizacao(p_VersaoAtual));
    p_Log.DefineImagemUltima(TImagemLog::Concluido);
    GravaLog(QStringLiteral("Backup do banco de dados antes da atualização: ") + destino);
    return destino;
}
