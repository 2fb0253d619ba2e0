/*
 * Gathers what a restore and a put in place need and hands it on as plain parameters. Le does the
 * reading once: it splits the connection's Database value into host and path, loads the history of
 * successful backups, catalogues the points and works out the size ratio, and Restauracao and
 * Colocacao later fill their parameters from those fields. The free functions stand around a put
 * in place: one finishes an interrupted one and tells the user, the other logs, mails and records
 * one that has ended.
 */
#include "engines/restore/untSuiteRestauracao.h"

#include "base/app/untConfiguracaoImplantacao.h"
#include "base/app/untLib_Funcoes.h"
#include "base/app/untLib_Mensagem.h"
#include "base/app/untLib_Rede.h"
#include "base/app/untRelogio.h"
#include "base/database/untConexao.h"
#include "base/platform/untArquivoSistema.h"
#include "engines/app/untNucleoDiduvu.h"
#include "engines/backup/untBackUp.h"
#include "engines/backup/untCaminhosBackup.h"
#include "engines/backup/untDiduvuEmail.h"
#include "engines/backup/untHistoricoBackup.h"
#include "engines/backup/untRegrasIncremental.h"

#include <QFileInfo>
#include <algorithm>

namespace {
// A blank setting answers empty without being mapped; origem leaves such a destination folder out.
QString local(const QString& p_Pasta) {
    return p_Pasta.trimmed().isEmpty() ? QString()
                                       : TPastaMapeada::Mapeia(p_Pasta.trimmed()).LocalOuVazio();
}

// What the full backups of this run say of where their files go; all empty before the start-up
// made their engine.
struct TBackupsCompletos {
    TConfigBackup Configuracao;
    QString PastaServidor;
    QString Sistema;
    QString ArquivoIni;
};

TBackupsCompletos backupsCompletos() {
    const TBackUp* motor = TRegistroMotorBackup::MotorOuNulo();
    if (!motor)
        return {};
    // Filled by position: three of the fields are QStrings in a row, so a change in their order in
    // the struct must be repeated here or the values change places without a compile error.
    return {motor->Configuracao, motor->PastaServidor, motor->Sistema, motor->ArquivoIni};
}

TOrigemPontos origem(const QString& p_ValorDatabase, const QString& p_CaminhoBanco) {
    const TBackupsCompletos completos = backupsCompletos();
    TOrigemPontos o;
    // Blank slots are skipped, so the position in PastasDestino is not the slot number: with slots
    // 1 and 3 set, slot 3 is the second entry.
    for (int slot = 1; slot <= 3; ++slot)
        if (const QString pasta = local(completos.Configuracao.Slot(slot).PASTA_BACKUP);
            !pasta.isEmpty())
            o.PastasDestino << pasta;
    o.PastaServidor = local(completos.PastaServidor);
    o.NomeBaseCompleto = NomeBaseBackup(completos.Sistema, QStringLiteral("MIRAX"), p_CaminhoBanco);
    // No separator is added here, so the path from PastaAplicacao has to end in one.
    o.PastaUpdate = PastaAplicacao() + QStringLiteral("UPDATE");
    o.PastaIncremental = local(LeIni(completos.ArquivoIni, QStringLiteral("BACKUP_INCREMENTAL"),
                                     QStringLiteral("DESTINO_BACKUP"), QString()));
    // The incremental name is made from the whole Database value, the full one above from the path
    // alone; that is why both are passed in.
    o.NomeBaseIncremental =
        RegrasIncremental::NomeBaseIncremental(completos.Sistema, p_ValorDatabase);
    return o;
}

// The live database's size over its newest full backup's, for the room a restore needs.
double razao(const QString& p_BancoAtual, const std::vector<TExecucaoBackup>& p_Historico) {
    // The size is 0 when this terminal cannot see the file, as with a path that exists only on the
    // server. The answer is then 0, unknown, and EspacoDaRestauracao uses its default ratio.
    const qint64 banco = QFileInfo(p_BancoAtual).size();
    // Takes the first entry with a size, so it is the newest only while the history comes newest
    // first. A live database of 3 GB over a backup of 2 GB gives 1.5.
    const auto backup = std::find_if(p_Historico.begin(), p_Historico.end(),
                                     [](const TExecucaoBackup& e) { return e.Tamanho > 0; });
    if (banco <= 0 || backup == p_Historico.end())
        return 0;
    return static_cast<double>(banco) / static_cast<double>(backup->Tamanho);
}
} // namespace

TSuiteRestauracao TSuiteRestauracao::Le(TSQLConnection& p_Conexao) {
    const QString valorDatabase = p_Conexao.ParamValue(QStringLiteral("Database"));
    // The prefix is put back because the split works on a whole "Database=" line.
    const TBancoServidor banco = SeparaLinhaDatabase(QStringLiteral("Database=") + valorDatabase);
    TSuiteRestauracao suite;
    suite.FHost = banco.Host;
    suite.FBancoAtual = banco.Caminho;
    // Holds the connection open until the end of the method; the history below is read through it.
    const TAberturaConexao aberta(p_Conexao);
    const std::vector<TExecucaoBackup> historico =
        THistoricoBackup::Sucessos(p_Conexao, QStringLiteral("MIRAX"));
    suite.FPontos = CatalogaPontos(origem(valorDatabase, banco.Caminho), historico);
    suite.FRazaoBancoBackup = razao(banco.Caminho, historico);
    return suite;
}

QString TSuiteRestauracao::DestinoPadrao() const {
    return ArquivoRestauradoPadrao(FBancoAtual, Relogio::agora());
}

TParametrosRestauracao TSuiteRestauracao::Restauracao(const TPontoRestauracao& p_Ponto,
                                                      const QString& p_Destino) const {
    TParametrosRestauracao p;
    p.Host = FHost;
    // The password is read from the deployment settings at each call and not kept in the object.
    p.Senha = TConfiguracaoImplantacao::Atual().SenhaAdministradorFirebird;
    p.Ponto = p_Ponto;
    p.Destino = p_Destino;
    p.RazaoBancoBackup = FRazaoBancoBackup;
    return p;
}

TParametrosColocacao TSuiteRestauracao::Colocacao(TSQLConnection& p_Conexao,
                                                  const QString& p_Restaurado) const {
    TParametrosColocacao p;
    {
        // The block limits the opening to this one read. The history has to be taken before the
        // database is replaced, since RegistraColocacao later brings into the new one the runs it
        // lacks.
        const TAberturaConexao aberta(p_Conexao);
        p.HistoricoAnterior = THistoricoBackup::Todas(p_Conexao);
    }
    p.Host = FHost;
    p.Senha = TConfiguracaoImplantacao::Atual().SenhaAdministradorFirebird;
    p.BancoAtual = FBancoAtual;
    // Made absolute so that the path no longer depends on the current folder.
    p.Restaurado = QFileInfo(p_Restaurado).absoluteFilePath();
    p.Momento = Relogio::agora();
    return p;
}

// Reads only the Database parameter and does not open the connection. A failure is shown as an
// error message and goes no further, so the caller carries on after it.
void RecuperaColocacaoDaConexao(const TSQLConnection& p_Conexao, const QString& p_Titulo) {
    const TBancoServidor banco = SeparaLinhaDatabase(
        QStringLiteral("Database=") + p_Conexao.ParamValue(QStringLiteral("Database")));
    try {
        const QString texto = RecuperaColocacaoInterrompida(
            banco.Host, TConfiguracaoImplantacao::Atual().SenhaAdministradorFirebird,
            banco.Caminho);
        if (!texto.isEmpty())
            MensagemSistema(texto, IconeSistema::Aviso, p_Titulo);
    } catch (const std::exception& e) {
        MensagemSistema(QStringLiteral("A colocação interrompida do banco restaurado no lugar de "
                                       "%1 não pôde ser concluída: %2")
                            .arg(banco.Caminho, QString::fromUtf8(e.what())),
                        IconeSistema::Erro, p_Titulo);
    }
}

void RegistraColocacao(TSQLConnection& p_Conexao, const TParametrosColocacao& p_Parametros,
                       const TResultadoColocacao& p_Resultado) {
    // The log and the mail come before any work on the database, so they are made even when the
    // history cannot be written. Line breaks become spaces to keep the log entry on one line.
    GravaLog(QStringLiteral("RESTAURAÇÃO COLOCADA NO LUGAR DO BANCO: ") +
             QString(p_Resultado.Mensagem).replace(QStringLiteral("\r\n"), QStringLiteral(" ")));
    const QString assunto = (p_Resultado.Ok ? QStringLiteral("RESTAURACAO MIRAX - ")
                                            : QStringLiteral("ERRO - RESTAURACAO MIRAX - ")) +
                            Relogio::agora().toString(QStringLiteral("dd/MM/yyyy hh:mm:ss"));
    EnviaEmailDiduvu(backupsCompletos().Configuracao.EMAILBACKUP, assunto, p_Resultado.Mensagem);
    // A put in place that failed gets no row in the history.
    if (!p_Resultado.Ok)
        return;
    TExecucaoBackup registro;
    registro.Terminal = RetornaNomeComputadorComMacAddress();
    registro.MacAddress = RetornaMacAddress();
    registro.Computador = RetornaNomeComputador();
    registro.Banco = QStringLiteral("MIRAX");
    registro.CaminhoBanco = p_Parametros.Host + u':' + p_Parametros.BancoAtual;
    registro.NumBackup = QStringLiteral("RESTAURADO");
    registro.Inicio = p_Parametros.Momento;
    registro.Fim = Relogio::agora();
    registro.Sucesso = true;
    // In this row Arquivo is the restored file and Destino is what the put in place answered as
    // Guardado; the start is the moment fixed in Colocacao.
    registro.Arquivo = p_Parametros.Restaurado;
    registro.Destino = p_Resultado.Guardado;
    registro.Mensagem = p_Resultado.Mensagem;
    try {
        const TAberturaConexao aberta(p_Conexao, TAberturaConexao::Nova);
        // The older runs are brought in before this run's own row. If that raises, the row is not
        // written either.
        const int trazidas = THistoricoBackup::Completa(p_Conexao, p_Parametros.HistoricoAnterior);
        if (trazidas > 0)
            GravaLog(QStringLiteral("HISTÓRICO DO BANCO SUBSTITUÍDO TRAZIDO AO RESTAURADO: %1 "
                                    "EXECUÇÕES")
                         .arg(trazidas));
        THistoricoBackup::Registra(p_Conexao, registro);
    } catch (const fb::ErroBanco& e) {
        // The database is already in place by now, so a history that cannot be written is only
        // logged.
        GravaLog(QStringLiteral("HISTÓRICO DA RESTAURAÇÃO NÃO GRAVADO: ") + e.mensagem());
    }
}
