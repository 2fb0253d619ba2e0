/*
 * Replaces a live Firebird database with a restored one and can pick the work up again after a
 * kill. ColocaNoLugar checks the files, shuts the live database down, keeps it under another name,
 * renames the restored file into its place, brings it online and opens it as a test. A journal
 * beside the live file is written before the shutdown and before the swap and is removed last.
 * From it, and from which files exist, RecuperaColocacaoInterrompida works out how far the work
 * got. That recovery must run before another attempt, because ColocaNoLugar refuses to start while
 * a journal is there.
 */
#include "engines/restore/untColocacaoNoLugar.h"

#include "base/database/untFbCliente.h"
#include "base/platform/untArquivoSistema.h"
#include "engines/backup/untRestauracaoBackup.h"

#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <cerrno>
#include <cstdio>
#include <ibase.h>
#include <stdexcept>
#include <sys/stat.h>
#include <unistd.h>

namespace {
using ArquivoSistema::Nativo;

// These words are stored in the journal and compared at the next start, so changing one makes a
// journal already on disk fall into the wrong branch of the recovery.
const QString kEtapaDesligamento = QStringLiteral("DESLIGAMENTO");
const QString kEtapaTroca = QStringLiteral("TROCA");

class TFalhaColocacao : public std::runtime_error {
public:
    // The text is kept as UTF-8, so whoever reads what() must decode it as UTF-8 to keep the
    // accents.
    explicit TFalhaColocacao(const QString& p_Texto) : std::runtime_error(p_Texto.toStdString()) {}
};

// One hook for the whole process, created at first use and empty until instala sets it.
SeamColocacao::Gancho& gancho() {
    static SeamColocacao::Gancho instalado;
    return instalado;
}

// Two of the steps run inside the try of ColocaNoLugar that catches std::runtime_error. A hook
// that imitates a kill there must raise something not derived from it, or desfaz would run and
// clean up.
void etapa(SeamColocacao::Etapa p_Etapa) {
    if (gancho())
        gancho()(p_Etapa);
}

// What the next start needs to finish or undo the work.
struct TDiario {
    QString Etapa;
    QString Guardado;
    QString Restaurado;
    bool Ligado = false; // the old file kept by a second name, the live name untouched
};

// Throws when the journal can't be written in full, so the step it announces is never begun
// without it.
void gravaDiario(const QString& p_BancoAtual, const TDiario& p_Diario) {
    const QByteArray texto =
        (QStringLiteral("ETAPA=") + p_Diario.Etapa + QStringLiteral("\nGUARDADO=") +
         p_Diario.Guardado + QStringLiteral("\nRESTAURADO=") + p_Diario.Restaurado +
         QStringLiteral("\nLIGADO=") +
         (p_Diario.Ligado ? QStringLiteral("S") : QStringLiteral("N")) + u'\n')
            .toUtf8();
    TGravacaoAtomica arquivo(ArquivoDiarioColocacao(p_BancoAtual));
    if (!arquivo.Aberta() || !arquivo.Escreve(texto.constData(), texto.size()) ||
        !arquivo.Conclui(0600, {0, UTIME_NOW}, true))
        throw TFalhaColocacao(QStringLiteral("Não foi possível gravar %1.")
                                  .arg(ArquivoDiarioColocacao(p_BancoAtual)));
}

// A journal that can't be opened counts as none. A missing key gives an empty string, and LIGADO
// is true only for exactly "S".
std::optional<TDiario> leDiario(const QString& p_BancoAtual) {
    QFile arquivo(ArquivoDiarioColocacao(p_BancoAtual));
    if (!arquivo.open(QIODevice::ReadOnly))
        return std::nullopt;
    QHash<QString, QString> valores;
    for (const QString& linha : QString::fromUtf8(arquivo.readAll()).split(u'\n')) {
        // Only the first '=' separates, so a path may contain others: "GUARDADO=/d/a=b.fdb" splits
        // at 8 and keeps "/d/a=b.fdb" whole. The empty piece after the last line break gives -1
        // and is skipped.
        const qsizetype igual = linha.indexOf(u'=');
        if (igual > 0)
            valores.insert(linha.left(igual), linha.mid(igual + 1));
    }
    return TDiario{valores.value(QStringLiteral("ETAPA")),
                   valores.value(QStringLiteral("GUARDADO")),
                   valores.value(QStringLiteral("RESTAURADO")),
                   valores.value(QStringLiteral("LIGADO")) == u"S"};
}

void removeDiario(const QString& p_BancoAtual) {
    QFile::remove(ArquivoDiarioColocacao(p_BancoAtual));
}

void propriedades(const QString& p_Host, const QString& p_Senha,
                  const std::vector<fb::ItemServico>& p_Itens) {
    fb::Servico servico(p_Host, QStringLiteral("SYSDBA"), p_Senha);
    servico.inicia(isc_action_svc_properties, p_Itens);
    QString linha;
    // The output is read until the service has no more lines, and its text is dropped.
    while (servico.proximaLinha(linha)) {
    }
}

// An fb::ErroBanco is left to the caller: ColocaNoLugar turns it into a refusal that changed no
// file.
void desliga(const TParametrosColocacao& p_Parametros) {
    propriedades(p_Parametros.Host, p_Parametros.Senha,
                 {{isc_spb_dbname, p_Parametros.BancoAtual},
                  {isc_spb_prp_shutdown_mode, static_cast<unsigned char>(isc_spb_prp_sm_full)},
                  {isc_spb_prp_attachments_shutdown, unsigned(p_Parametros.TempoLimiteSegundos)}});
}

// A database already online (the restored one) needs nothing: the call is tried and its
// refusal looked at by opening the database.
void liga(const QString& p_Host, const QString& p_Senha, const QString& p_Banco) {
    try {
        propriedades(
            p_Host, p_Senha,
            {{isc_spb_dbname, p_Banco},
             {isc_spb_prp_online_mode, static_cast<unsigned char>(isc_spb_prp_sm_normal)}});
    } catch (const fb::ErroBanco&) {
    }
}

// The other attachments, by address and program: who keeps the database in use.
QStringList emUso(const TParametrosColocacao& p_Parametros) {
    QStringList anexos;
    // This only adds detail to a refusal already decided, so an error here just leaves the list
    // empty or short. The query leaves out its own connection and the server's internal ones; an
    // attachment with neither address nor program reads "local (?)".
    try {
        fb::Anexo anexo(
            ParametrosSysdba(p_Parametros.Host, p_Parametros.BancoAtual, p_Parametros.Senha));
        fb::Transacao transacao(anexo);
        fb::Comando comando(
            anexo, transacao,
            QStringLiteral("SELECT TRIM(COALESCE(MON$REMOTE_ADDRESS, 'local')) || "
                           "' (' || TRIM(COALESCE(MON$REMOTE_PROCESS, '?')) || ')' "
                           "FROM MON$ATTACHMENTS WHERE MON$ATTACHMENT_ID <> "
                           "CURRENT_CONNECTION AND MON$SYSTEM_FLAG = 0 ORDER BY 1"));
        for (comando.abre(); comando.proximo();)
            anexos << comando.campo(0).toString();
    } catch (const fb::ErroBanco&) {
    }
    return anexos;
}

// rename() and link() can't cross file systems, so both paths must be on the same device. If
// either file can't be examined the answer is false, which also stops the work when the live file
// is missing.
bool mesmoSistemaDeArquivos(const QString& p_A, const QString& p_B) {
    struct stat a, b;
    return ::stat(Nativo(p_A).constData(), &a) == 0 && ::stat(Nativo(p_B).constData(), &b) == 0 &&
           a.st_dev == b.st_dev;
}

// rename() replaces an existing target in one step, which the swap relies on; QFile::rename would
// refuse it. On failure the reason is in errno, which troca puts in its message.
bool renomeia(const QString& p_De, const QString& p_Para) {
    return ::rename(Nativo(p_De).constData(), Nativo(p_Para).constData()) == 0;
}

// The old file under the kept name: a second name when the file system allows it, so the live
// name is never empty; otherwise a rename, which the journal lets the next start undo.
bool guarda(const QString& p_BancoAtual, const QString& p_Guardado, TDiario& p_Diario) {
    // Ligado is set here but reaches the disk only when troca writes the journal again.
    // exigeArquivos has checked beforehand that the kept name is free, which matters because the
    // fallback rename would replace a file there.
    p_Diario.Ligado = ::link(Nativo(p_BancoAtual).constData(), Nativo(p_Guardado).constData()) == 0;
    if (p_Diario.Ligado)
        return true;
    return renomeia(p_BancoAtual, p_Guardado);
}

// Back to the old database under the live name, online: after any failure past the shutdown.
void desfaz(const TParametrosColocacao& p_Parametros, const TDiario& p_Diario, bool p_Trocado) {
    const QString& atual = p_Parametros.BancoAtual;
    // The restored file has to leave the live name first; otherwise the rename below would replace
    // it and the restored database would be lost.
    if (p_Trocado)
        renomeia(atual, p_Parametros.Restaurado);
    if (QFileInfo::exists(p_Diario.Guardado)) {
        // Before the swap both names are the same file, and rename() between two links of one file
        // does nothing and leaves both. The extra name is therefore removed. In the other cases
        // the kept file is the only copy of the old database and must be renamed back.
        if (p_Diario.Ligado && !p_Trocado && QFileInfo::exists(atual))
            QFile::remove(p_Diario.Guardado);
        else
            renomeia(p_Diario.Guardado, atual);
    }
    liga(p_Parametros.Host, p_Parametros.Senha, atual);
    // Removed last: a kill during the undo still leaves a journal for the next start to act on.
    removeDiario(atual);
}

// Keeps the old file, records how it was kept, then swaps. p_Diario and p_Trocado are references
// so that, when this throws halfway, the caller's desfaz knows whether a link was made and whether
// the live name already holds the restored file.
void troca(const TParametrosColocacao& p_Parametros, TDiario& p_Diario, bool& p_Trocado,
           TRelatorRestauracao& p_Relator) {
    p_Relator.Linha(QStringLiteral("Guardando o banco atual como ") + p_Diario.Guardado);
    if (!guarda(p_Parametros.BancoAtual, p_Diario.Guardado, p_Diario))
        throw TFalhaColocacao(QStringLiteral("Não foi possível guardar o banco atual como %1: %2")
                                  .arg(p_Diario.Guardado, QString::fromLocal8Bit(strerror(errno))));
    // The journal is written a second time because only now is it known whether the old file was
    // linked or renamed.
    gravaDiario(p_Parametros.BancoAtual, p_Diario);
    etapa(SeamColocacao::Etapa::EntreAsRenomeacoes);
    p_Relator.Linha(QStringLiteral("Colocando o banco restaurado no lugar do atual"));
    // After a link this replaces the live name while the old data lives on under the kept name;
    // after a rename it fills an empty name.
    p_Trocado = renomeia(p_Parametros.Restaurado, p_Parametros.BancoAtual);
    if (!p_Trocado)
        throw TFalhaColocacao(QStringLiteral("Não foi possível renomear %1 para %2: %3")
                                  .arg(p_Parametros.Restaurado, p_Parametros.BancoAtual,
                                       QString::fromLocal8Bit(strerror(errno))));
}

TResultadoColocacao falhou(const QString& p_Texto) {
    TResultadoColocacao r;
    r.Mensagem = p_Texto;
    return r;
}

// Everything that can be refused without touching the live database is refused here, before the
// shutdown.
void exigeArquivos(const TParametrosColocacao& p_Parametros, const QString& p_Guardado) {
    if (!QFileInfo(p_Parametros.Restaurado).isFile())
        throw TFalhaColocacao(
            QStringLiteral("O banco restaurado %1 não existe.").arg(p_Parametros.Restaurado));
    if (QFileInfo::exists(p_Guardado))
        throw TFalhaColocacao(QStringLiteral("O arquivo %1 já existe.").arg(p_Guardado));
    // Writing over an earlier journal would lose the names and the step needed to finish or undo
    // that attempt.
    if (QFileInfo::exists(ArquivoDiarioColocacao(p_Parametros.BancoAtual)))
        throw TFalhaColocacao(QStringLiteral("Há uma colocação no lugar interrompida a concluir "
                                             "(%1).")
                                  .arg(ArquivoDiarioColocacao(p_Parametros.BancoAtual)));
    if (!mesmoSistemaDeArquivos(p_Parametros.Restaurado, p_Parametros.BancoAtual))
        throw TFalhaColocacao(QStringLiteral("O banco restaurado %1 não está no mesmo sistema de "
                                             "arquivos do banco atual %2.")
                                  .arg(p_Parametros.Restaurado, p_Parametros.BancoAtual));
}
} // namespace

// The suffix is added to the full path, so the kept file stays in the live file's folder and file
// system. Two attempts with the same second give the same name, and exigeArquivos refuses the
// second if the first file is still there.
QString NomeGuardado(const QString& p_BancoAtual, const QDateTime& p_Momento) {
    return p_BancoAtual + QStringLiteral(".ANTES_RESTAURACAO_") +
           p_Momento.toString(QStringLiteral("yyyyMMdd_hhmmss"));
}

// Built from the live path alone, so a later start can find the journal without knowing anything
// else of the attempt.
QString ArquivoDiarioColocacao(const QString& p_BancoAtual) {
    return p_BancoAtual + QStringLiteral(".RESTAURACAO");
}

TResultadoColocacao ColocaNoLugar(const TParametrosColocacao& p_Parametros,
                                  TRelatorRestauracao& p_Relator) {
    TDiario diario{kEtapaDesligamento, NomeGuardado(p_Parametros.BancoAtual, p_Parametros.Momento),
                   p_Parametros.Restaurado, false};
    try {
        exigeArquivos(p_Parametros, diario.Guardado);
        // The restored file is opened and counted while the live database is still in use, so an
        // unusable file costs no downtime.
        const TVerificacaoBackup restaurado = ContaBancoRestaurado(
            ParametrosSysdba(p_Parametros.Host, p_Parametros.Restaurado, p_Parametros.Senha));
        if (!restaurado.Ok)
            throw TFalhaColocacao(QStringLiteral("O arquivo %1 não é um banco que possa ser "
                                                 "colocado no lugar: %2")
                                      .arg(p_Parametros.Restaurado, restaurado.Falha));
        // Written before the shutdown: a kill during or after it leaves the database offline, and
        // this journal makes the next start bring it online.
        gravaDiario(p_Parametros.BancoAtual, diario);
    } catch (const TFalhaColocacao& e) {
        // Nothing has been shut down or renamed yet, so there is nothing to undo.
        return falhou(QString::fromStdString(e.what()));
    }
    etapa(SeamColocacao::Etapa::AntesDoDesligamento);
    p_Relator.Linha(QStringLiteral("Desligando o banco atual (aguardando até %1 s pela saída das "
                                   "conexões)...")
                        .arg(p_Parametros.TempoLimiteSegundos));
    try {
        desliga(p_Parametros);
    } catch (const fb::ErroBanco& e) {
        // No file was renamed, so the journal has nothing to tell the next start, and leaving it
        // would block the next attempt.
        removeDiario(p_Parametros.BancoAtual);
        TResultadoColocacao r = falhou(QStringLiteral("O banco atual não foi desligado; nada foi "
                                                      "alterado.\r\n") +
                                       e.mensagem());
        r.EmUso = emUso(p_Parametros);
        if (!r.EmUso.isEmpty())
            r.Mensagem +=
                QStringLiteral("\r\nConexões ainda abertas: ") + r.EmUso.join(QStringLiteral(", "));
        return r;
    }
    etapa(SeamColocacao::Etapa::DepoisDoDesligamento);
    bool trocado = false;
    try {
        diario.Etapa = kEtapaTroca;
        // The step changes to TROCA before any file moves, since the recovery accepts a finished
        // swap only under that step.
        gravaDiario(p_Parametros.BancoAtual, diario);
        troca(p_Parametros, diario, trocado, p_Relator);
        etapa(SeamColocacao::Etapa::AntesDoOnline);
        liga(p_Parametros.Host, p_Parametros.Senha, p_Parametros.BancoAtual);
        // The final proof is that the database opens and counts under its live name; if not,
        // desfaz swaps the files back.
        const TVerificacaoBackup contagem = ContaBancoRestaurado(
            ParametrosSysdba(p_Parametros.Host, p_Parametros.BancoAtual, p_Parametros.Senha));
        if (!contagem.Ok)
            throw TFalhaColocacao(QStringLiteral("O banco colocado no lugar não abriu: ") +
                                  contagem.Falha);
    } catch (const std::runtime_error& e) {
        desfaz(p_Parametros, diario, trocado);
        return falhou(QString::fromUtf8(e.what()) +
                      QStringLiteral("\r\nO banco anterior foi recolocado em uso."));
    }
    // From here the swap is final. A kill just before this line leaves TROCA, no restored file and
    // a kept one, which the recovery reads as a finished swap.
    removeDiario(p_Parametros.BancoAtual);
    TResultadoColocacao r;
    r.Ok = true;
    r.Guardado = diario.Guardado;
    r.Mensagem = QStringLiteral("O banco restaurado %1 foi colocado no lugar de %2; o banco "
                                "anterior foi guardado como %3.")
                     .arg(p_Parametros.Restaurado, p_Parametros.BancoAtual, diario.Guardado);
    p_Relator.Linha(r.Mensagem);
    return r;
}

// Decides by which files exist, since a kill can fall between a rename and the next journal entry.
// An empty text means there was no journal.
QString RecuperaColocacaoInterrompida(const QString& p_Host, const QString& p_Senha,
                                      const QString& p_BancoAtual) {
    const std::optional<TDiario> diario = leDiario(p_BancoAtual);
    if (!diario)
        return QString();
    const bool atualExiste = QFileInfo::exists(p_BancoAtual);
    const bool guardadoExiste = QFileInfo::exists(diario->Guardado);
    const bool restauradoExiste = QFileInfo::exists(diario->Restaurado);
    QString texto;
    // The live name is empty when the old file was moved by rename and the kill came before the
    // swap, or when an undo was cut short.
    if (!atualExiste && guardadoExiste) {
        renomeia(diario->Guardado, p_BancoAtual);
        texto =
            QStringLiteral("A colocação do banco restaurado no lugar do atual foi interrompida; "
                           "o banco anterior voltou ao seu nome %1. O banco restaurado ficou "
                           "em %2.")
                .arg(p_BancoAtual, diario->Restaurado);
    } else if (diario->Etapa == kEtapaTroca && !restauradoExiste && guardadoExiste) {
        // The restored file has gone from its own name while the old one is kept, so the rename
        // took place: the new database stays and the old one is not brought back.
        texto = QStringLiteral("A colocação do banco restaurado no lugar do atual foi interrompida "
                               "depois da troca; o banco restaurado está em uso como %1 e o banco "
                               "anterior foi guardado como %2.")
                    .arg(p_BancoAtual, diario->Guardado);
    } else {
        // The swap didn't happen. With a link, the kept name is a second name of the live file, so
        // removing it loses no data.
        if (diario->Ligado && guardadoExiste)
            QFile::remove(diario->Guardado);
        texto = QStringLiteral("A colocação do banco restaurado no lugar do atual foi interrompida "
                               "antes da troca; o banco anterior continua em uso como %1. O banco "
                               "restaurado ficou em %2.")
                    .arg(p_BancoAtual, diario->Restaurado);
    }
    // Done in every branch, because the kill may have come after the shutdown.
    liga(p_Host, p_Senha, p_BancoAtual);
    removeDiario(p_BancoAtual);
    return texto;
}

namespace SeamColocacao {
// Replaces the hook set before; it stays for later calls until remove empties it.
void instala(Gancho p_Gancho) {
    gancho() = std::move(p_Gancho);
}

void remove() {
    gancho() = nullptr;
}
} // namespace SeamColocacao
