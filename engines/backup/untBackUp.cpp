/*
 * Makes the full backup: the server writes a file, a test restore proves it unless switched off, a
 * compared copy goes to the destination, and the outcome reaches the history, the report and the
 * mails. TBackUp holds the settings and freezes them into a TPedidoBackup; TExecucaoCompleta works
 * from that request with connections of its own, so it can run on a worker thread. A whole run
 * takes the running flag first, then sends each database through BackupBanco, backupRegistrado and
 * geraECopiaBackup. What it found returns in a TResultadoBackup, and Registra carries the new
 * last-run time into the settings afterwards.
 */
#include "engines/backup/untBackUp.h"
#include "base/app/untMemoProgresso.h"

#include "base/app/untConfiguracaoImplantacao.h"
#include "base/app/untContextoExecucao.h"
#include "base/app/untLib_Funcoes.h"
#include "base/app/untLib_Mensagem.h"
#include "base/app/untLib_Rede.h"
#include "base/app/untRelogio.h"
#include "base/app/untTarefa.h"
#include "base/database/untComandoParametrizado.h"
#include "base/database/untDMLocal_Server.h"
#include "base/database/untFluxoServico.h"
#include "base/database/untOpcoesServico.h"
#include "base/database/untTransacoesBancoDados.h"
#include "base/platform/untArquivoSistema.h"
#include "base/platform/untIniFile.h"
#include "base/platform/untMapeamentoCaminhos.h"
#include "base/platform/untProcesso.h"
#include "engines/backup/untBackupSobreposto.h"
#include "engines/backup/untCaminhosBackup.h"
#include "engines/backup/untConferenciaCopia.h"
#include "engines/backup/untDiduvuEmail.h"
#include "engines/backup/untEspacoBackup.h"
#include "engines/backup/untExclusaoBackups.h"
#include "engines/backup/untHistoricoBackup.h"
#include "engines/backup/untRestauracaoBackup.h"
#include "engines/backup/untUC_BackupCTR.h"

#include <QDir>
#include <QFileInfo>
#include <QScopeGuard>
#include <algorithm>
#include <optional>
#include <stdexcept>

namespace {
// The names the server and the copy write before their files are proven.
const QString kSufixoTemporario = QStringLiteral(".tmp");
// Both keys live in section BACKUP of the INI file. Only the value N switches an option off, so a
// missing key leaves it on.
const QString kChaveVerificar = QStringLiteral("VERIFICAR_RESTAURACAO");
const QString kChaveSobreposta = QStringLiteral("RESTAURACAO_SOBREPOSTA");
const QString kSucesso = QStringLiteral("Backup finalizado com sucesso!");

TSQLConnection& conexaoPrincipal() {
    return TDMLocal_Server::Instancia()->SQLCon_Local_Server;
}

// Answers an empty list when there is no user database module; the request then carries no
// parameters for that connection.
QStringList parametrosUsuario() {
    const TDMLocal_Server_Usuario* usuario = TDMLocal_Server_Usuario::Instancia();
    return usuario ? usuario->SQLCon_Local_Server_Usuario.Params : QStringList();
}

QString dataHoraAssunto() {
    return Relogio::agora().toString(QStringLiteral("dd/MM/yyyy hh:mm:ss"));
}

void chamaGancho(const SeamBackup::Gancho& p_Gancho, SeamBackup::Etapa p_Etapa,
                 const QString& p_Arquivo) {
    if (p_Gancho)
        p_Gancho(p_Etapa, p_Arquivo);
}

TCopiaConferida copiaConferida(const SeamBackup::Gancho& p_Gancho, const QString& p_Origem,
                               const QString& p_Destino) {
    return CopiaConferida(p_Origem, p_Destino, [&p_Gancho](const QString& p_Copia) {
        chamaGancho(p_Gancho, SeamBackup::Etapa::CopiaNoDestino, p_Copia);
    });
}

// The destination's name as the report shows it: a share or drive path keeps its Windows form.
QString nomeFinal(const QString& p_DiretorioDestino, const QString& p_NomeArquivo) {
    // A destination \\srv\bkp with the file X.FBK gives \\srv\bkp\X.FBK. The result appears only
    // in texts; the file work uses the local path of the mapped folder.
    if (MapeamentoCaminhos::EhCaminhoWindows(p_DiretorioDestino))
        return p_DiretorioDestino + QStringLiteral("\\") + p_NomeArquivo;
    return ArquivoSistema::Junta(p_DiretorioDestino, p_NomeArquivo);
}

const QString kMensagemPastaDestino = QStringLiteral(
    "MIRAX DIDUVU - BACKUP\r\nERRO na execução do Backup. A pasta de destino do Backup não foi "
    "encontrada.\r\nVerifique a unidade de destino do Backup e tente corrigir o problema.\r\n"
    "Caso o problema persista entre em contato com o SUPORTE da QUORVANTE.");

// The destination folder exists or was made with its missing parents; otherwise the failure
// is reported (the message box also in silent runs).
bool preparaDestino(const TPastaMapeada& p_Destino, TContextoExecucao& p_Contexto) {
    const QString& local = p_Destino.LocalOuVazio();
    // An empty local path means the name has no mapping on this terminal, so it is refused before
    // mkpath sees it. The last isDir asks again, so only a folder that really exists counts.
    const bool existe = !local.isEmpty() && (QFileInfo(local).isDir() || QDir().mkpath(local)) &&
                        QFileInfo(local).isDir();
    if (existe)
        return true;
    p_Contexto.Anota(QStringLiteral("Erro na execução do Backup do banco MIRAX!"));
    p_Contexto.Anota(QStringLiteral("A pasta de Backup não existe."));
    QString texto = kMensagemPastaDestino;
    // Only a Windows path without a mapping gets the extra paragraph; a mapped folder that could
    // not be made gets the plain text.
    if (local.isEmpty() && MapeamentoCaminhos::EhCaminhoWindows(p_Destino.Nome()))
        texto +=
            QStringLiteral("\r\n\r\n") + MapeamentoCaminhos::MensagemNaoMapeado(p_Destino.Nome());
    MostraMensagem(0, texto, 16);
    return false;
}

// A drive letter or a share that this terminal cannot reach: the text of the outcome.
std::optional<QString> destinoIndisponivel(const TPastaMapeada& p_Destino) {
    // A share is named whole in the text, a drive only by its letter: E:\Backup gives (E:). Any
    // other kind of path answers nothing here, even when its folder is missing.
    const QString& nome = p_Destino.Nome();
    const QString& local = p_Destino.LocalOuVazio();
    const bool alcancavel = !local.isEmpty() && QFileInfo(local).isDir();
    if (nome.startsWith(QLatin1String("\\\\"))) {
        if (!alcancavel)
            return QStringLiteral("Unidade de destino do backup não está disponível ") + nome;
    } else if (nome.size() > 1 && nome[1] == u':' && !alcancavel) {
        return QStringLiteral("Unidade de destino do backup não está disponível (") + nome[0] +
               QStringLiteral(":)");
    }
    return std::nullopt;
}

// Throws when the file stays, because the server would write over it and a shorter backup would
// keep the tail of the old one. A file that does not exist is no error.
void removeArquivoAntigo(const QString& p_Caminho) {
    if (QFileInfo::exists(p_Caminho) && !QFile::remove(p_Caminho))
        throw std::runtime_error(
            QStringLiteral("Não foi possível excluir o arquivo %1").arg(p_Caminho).toStdString());
}

// The texts thrown in this file through toStdString are UTF-8, so accents come back unchanged.
QString mensagemDe(const std::exception& p_Erro) {
    return QString::fromUtf8(p_Erro.what());
}

QString textoDiferenca(const TCopiaConferida& p_Copia, const QString& p_Destino,
                       const QString& p_Origem) {
    // Each pair names the copy first and the server's file second, for the sizes as for the
    // digests.
    return QStringLiteral("a cópia em %1 não confere com o arquivo do servidor %2 (tamanho %3 / "
                          "%4 bytes; SHA-256 %5 / %6).")
        .arg(p_Destino, p_Origem)
        .arg(p_Copia.tamanhoCopia)
        .arg(p_Copia.tamanhoOrigem)
        .arg(QString::fromLatin1(p_Copia.sha256Copia), QString::fromLatin1(p_Copia.sha256Origem));
}

// The server's file is not what the restore received.
QString textoNaoRestaurado(const QString& p_Origem, qint64 p_Tamanho, const QByteArray& p_Sha256,
                           const TFluxoBackup& p_Fluxo) {
    // Here each pair names the server's file first and what the restore received second.
    return QStringLiteral("o arquivo do servidor %1 não é o que foi restaurado (tamanho %2 / %3 "
                          "bytes; SHA-256 %4 / %5).")
        .arg(p_Origem)
        .arg(p_Tamanho)
        .arg(p_Fluxo.Tamanho)
        .arg(QString::fromLatin1(p_Sha256), QString::fromLatin1(p_Fluxo.Sha256));
}

// The server's digest as the copy read it, or read again when the copy did not get through it.
QByteArray sha256DoServidor(const QString& p_Arquivo, const TCopiaConferida& p_Copia) {
    // Reading the digest again costs a full pass over the file, so it is done only for a failed
    // copy; a copy that differs still carries a usable digest of its source.
    return p_Copia.resultado == TCopiaConferida::Resultado::Falhou ? Sha256Arquivo(p_Arquivo, false)
                                                                   : p_Copia.sha256Origem;
}

// What a database backup brought into the destination and what the checks found.
struct TBackupGerado {
    bool Copiado = false; // the complete file is in the destination
    // Size of the server's temporary file. It stays 0 in the history when geraECopiaBackup throws,
    // since its result is then lost.
    qint64 Tamanho = 0;
    QStringList Falhas; // a copy that does not match, a restore that failed
    // Empty when the test restore is switched off, which is not a failure; otherwise its Ok says
    // whether the restore succeeded.
    std::optional<TVerificacaoBackup> Verificacao;
};

// Fills what is known before the work starts. The end, the success, the size and the message
// follow in BackupBanco and backupRegistrado, so a run refused by an early check still has a
// complete start in the history.
TExecucaoBackup inicioDoRegistro(const QString& p_Banco, const QString& p_NumBackup,
                                 const TPastasBackup& p_Pastas) {
    TExecucaoBackup registro;
    registro.Terminal = RetornaNomeComputadorComMacAddress();
    registro.MacAddress = RetornaMacAddress();
    registro.Computador = RetornaNomeComputador();
    registro.Banco = p_Banco;
    registro.NumBackup = p_NumBackup.trimmed();
    registro.Inicio = Relogio::agora();
    registro.Destino = p_Pastas.Destino.Nome();
    return registro;
}

// The restore needs room for the database beside its backup; its allocated size bounds it.
qint64 tamanhoDoBanco(TSQLConnection& p_Conexao) {
    try {
        // Pages times page size is the allocated size: 250000 pages of 8192 bytes give 2048000000
        // bytes.
        TSQLQuery consulta(p_Conexao, QStringLiteral("SELECT CAST(MON$PAGES AS BIGINT) * "
                                                     "MON$PAGE_SIZE AS TAMANHO FROM MON$DATABASE"));
        consulta.Open();
        return consulta.FieldByName(QStringLiteral("TAMANHO")).toLongLong();
    } catch (const fb::ErroBanco&) {
        // An unknown size counts as 0 and does not stop the backup; the space check then asks room
        // for the backup file alone.
        return 0;
    }
}

// A notary folder below the destination, made one level at a time.
QString pastaDestino(const TPastaMapeada& p_Destino, const QStringList& p_Niveis) {
    // The first level that cannot be made ends the work with an empty text, which the callers take
    // as a sign to skip that copy.
    QString pasta = p_Destino.Local();
    for (const QString& nivel : p_Niveis) {
        pasta = ArquivoSistema::Junta(pasta, nivel);
        if (!CriaPasta(pasta))
            return QString();
    }
    return pasta;
}

// Scratch databases of runs that were killed before they dropped them.
void removeVerificacoesAbandonadas(const TPastaMapeada& p_PastaServidor) {
    const int removidos = VarreBancosVerificacao(
        p_PastaServidor.LocalOuVazio(), RetornaNomeComputadorComMacAddress(), Relogio::agora());
    if (removidos > 0)
        GravaLog(QStringLiteral("BANCOS TEMPORÁRIOS DE VERIFICAÇÃO REMOVIDOS: %1").arg(removidos));
}

// Holds the running flag for the whole run, however it ends; a run that finds it held by
// another does not start.
class TExecucaoEmAndamento {
public:
    // Asking for the flag and taking it is one call, and its answer is kept. Only the object that
    // got the flag clears it, so a refused run leaves the flag of the running one alone.
    explicit TExecucaoEmAndamento(TExclusaoBackups& p_Exclusao)
        : FExclusao(p_Exclusao), FDona(p_Exclusao.IniciaFazendoBackup()) {}
    ~TExecucaoEmAndamento() {
        if (FDona)
            FExclusao.DefineFazendoBackup(false);
    }
    // A copy would clear the flag at its own end, while the run of the first object still goes on.
    TExecucaoEmAndamento(const TExecucaoEmAndamento&) = delete;
    TExecucaoEmAndamento& operator=(const TExecucaoEmAndamento&) = delete;
    bool Dona() const { return FDona; }

private:
    TExclusaoBackups& FExclusao;
    bool FDona;
};

// Records the run in UC_BACKUP and, for a daily slot, its new last-run time in p_Resultado, for
// the settings on the thread of the windows.
void gravaUltimoBackup(TSQLConnection& p_Conexao, const QString& p_NumBackup,
                       const QString& p_DiretorioDestino, TResultadoBackup& p_Resultado) {
    const QString numero = p_NumBackup.trimmed();
    const bool avulso = numero == QLatin1String("AVULSO");
    // The slot names a column: only the four slots may.
    if (!avulso && numero != QLatin1String("1") && numero != QLatin1String("2") &&
        numero != QLatin1String("3"))
        throw std::invalid_argument("Backup sem horário correspondente em UC_BACKUP.");
    const QDateTime agora = Relogio::agora();
    // Slot 2 gives the column ULTIMO_BACKUP_2, a run outside the slots ULTIMO_BACKUP_AVULSO. A
    // column name cannot be bound as a parameter, so it is joined into the text after the check
    // above, while the values are bound.
    QString sql = QStringLiteral("UPDATE UC_BACKUP SET ULTIMO_BACKUP_") + numero +
                  QStringLiteral(" = :AGORA");
    TParametrosSQL parametros{{QStringLiteral("AGORA"), AoSegundo(agora)}};
    if (avulso) {
        sql += QStringLiteral(", PASTA_BACKUP_AVULSO = :PASTA_BACKUP_AVULSO");
        parametros.emplace_back(QStringLiteral("PASTA_BACKUP_AVULSO"), p_DiretorioDestino);
    }
    sql += QStringLiteral(" WHERE MACADRESS = :MACADRESS");
    parametros.emplace_back(QStringLiteral("MACADRESS"), RetornaMacAddress());
    {
        const TAberturaConexao aberta(p_Conexao);
        try {
            ExecutaComandoNoBanco(sql, parametros, p_Conexao);
        } catch (const ErroScript&) {
            // The backup file is in place; a run that could not be recorded is only run again.
        }
    }
    // Set even when the UPDATE failed with ErroScript, so the settings of this session count the
    // slot as run while the record keeps its old time. A run outside the slots leaves SlotGravado
    // as it was, and no slot changes.
    if (!avulso) {
        p_Resultado.SlotGravado = numero.toInt();
        p_Resultado.UltimoBackup = agora;
    }
}

// One run: its request, its context, its own connections and what it found so far.
class TExecucaoCompleta {
public:
    // The request and the context are kept by reference and must outlive this object. The
    // connections only get their parameters here; opening them is left to the methods that use
    // them.
    TExecucaoCompleta(const TPedidoBackup& p_Pedido, TContextoExecucao& p_Contexto)
        : FPedido(p_Pedido), FContexto(p_Contexto) {
        FPrincipal.Params = p_Pedido.ParametrosPrincipal;
        FUsuario.Params = p_Pedido.ParametrosUsuario;
    }

    TResultadoBackup Executa(TExclusaoBackups& p_Exclusao);
    // One database; true when it counts.
    bool BackupBanco(const QString& p_Banco, const TPastasBackup& p_Pastas);
    TSQLConnection& Principal() { return FPrincipal; }
    TResultadoBackup& Resultado() { return FResultado; }

private:
    TSQLConnection& conexaoDoBanco(const QString& p_Banco) {
        // Every name other than USUARIO means the main connection.
        return p_Banco == QLatin1String("USUARIO") ? FUsuario : FPrincipal;
    }
    TServidorBackup servidorBackup(const TPastasBackup& p_Pastas) const;
    void executaServico(fb::Servico& p_Servico, const QString& p_Banco,
                        const QString& p_ArquivoServidor);
    TRestauracaoTeste restauracaoTeste(const TBancoServidor& p_Banco,
                                       const QString& p_ArquivoServidor,
                                       const TPastasBackup& p_Pastas) const;
    std::unique_ptr<Tarefa::TEmAndamento<TVerificacaoBackup>>
    iniciaVerificacao(const TBancoServidor& p_Banco, const TCaminhosBackup& p_Caminhos,
                      const TPastasBackup& p_Pastas) const;
    std::unique_ptr<TBackupSobreposto> sobreposicao(const TBancoServidor& p_Banco,
                                                    const QString& p_Arquivo,
                                                    const TPastasBackup& p_Pastas) const;
    TCopiaConferida copiaComSegundaTentativa(const QString& p_Origem, const QString& p_Copia);
    TBackupGerado geraECopiaBackup(fb::Servico& p_Servico, const TBancoServidor& p_Banco,
                                   const TCaminhosBackup& p_Caminhos, const QString& p_NomeArquivo,
                                   const TPastasBackup& p_Pastas);
    void registraExecucao(const TExecucaoBackup& p_Registro);
    qint64 tamanhoEsperado(const QString& p_Banco, const QString& p_NomeBase,
                           const TPastasBackup& p_Pastas);
    std::optional<QString> faltaDeEspaco(const QString& p_Banco, const QString& p_NomeBase,
                                         const TPastasBackup& p_Pastas);
    void relataFalha(const QString& p_Texto, TExecucaoBackup& p_Registro);
    void mostraErro(const QString& p_Texto, const QString& p_Corpo);
    void anotaVerificacao(const std::optional<TVerificacaoBackup>& p_Verificacao,
                          const QString& p_NomeArquivo, TExecucaoBackup& p_Registro);
    bool backupRegistrado(const QString& p_Banco, const TPastasBackup& p_Pastas,
                          TExecucaoBackup& p_Registro);
    void copiaDocumentos(const QString& p_Origem, const QString& p_Destino);
    void copiaDocumentosTabelionato(const TPastasBackup& p_Pastas);
    void enviaRelatorio();

    const TPedidoBackup& FPedido;
    TContextoExecucao& FContexto;
    // Separate from the program's own connections, so the worker thread shares no attachment with
    // the thread of the windows.
    TSQLConnection FPrincipal;
    TSQLConnection FUsuario;
    // Gathers the outcome over both databases: BackupBanco clears Mensagem and sets Sucesso anew
    // for each, while Verificacoes grows, so the mail can list them all.
    TResultadoBackup FResultado;
};

// Both the backup file and the scratch database get their server paths from this description, so
// the same rules for server type and separators apply to them.
TServidorBackup TExecucaoCompleta::servidorBackup(const TPastasBackup& p_Pastas) const {
    return {p_Pastas.PastaServidor.Nome(), FPedido.Servidor, FPedido.Configuracao.TIPO_SERVIDOR,
            FPedido.Configuracao.UNID_PASTA_LINUX, FPedido.BarraPasta};
}

// Runs the service backup of p_Banco into p_ArquivoServidor and waits for its end, which is
// the end of its output; every line goes to the report of an interactive run.
void TExecucaoCompleta::executaServico(fb::Servico& p_Servico, const QString& p_Banco,
                                       const QString& p_ArquivoServidor) {
    p_Servico.inicia(fb::OpcoesBackup{p_Banco, p_ArquivoServidor, FContexto.Interativo()}.Bloco());
    QString linha;
    // The lines are read in silent runs too: leaving the loop early would let the caller copy a
    // file the server is still writing.
    while (p_Servico.proximaLinha(linha))
        FContexto.Relata(linha);
}

// The restore of p_ArquivoServidor into a scratch database beside it.
TRestauracaoTeste TExecucaoCompleta::restauracaoTeste(const TBancoServidor& p_Banco,
                                                      const QString& p_ArquivoServidor,
                                                      const TPastasBackup& p_Pastas) const {
    // The generated name is used twice, for the path as the server knows it and for the path by
    // which this terminal reaches the same scratch database. Calling NomeBancoVerificacao once for
    // each could make them point to different files.
    const QString nome = NomeBancoVerificacao(RetornaNomeComputadorComMacAddress());
    return {p_Banco.Host,
            TConfiguracaoImplantacao::Atual().SenhaAdministradorFirebird,
            p_ArquivoServidor,
            MontaCaminhosBackup(servidorBackup(p_Pastas), nome).ArquivoBackup,
            p_Pastas.PastaServidor.Local(nome),
            {}};
}

// The restore runs on the server while this terminal copies the file: it starts as soon as the
// file is in place, into a scratch database beside it. None when switched off.
std::unique_ptr<Tarefa::TEmAndamento<TVerificacaoBackup>>
TExecucaoCompleta::iniciaVerificacao(const TBancoServidor& p_Banco,
                                     const TCaminhosBackup& p_Caminhos,
                                     const TPastasBackup& p_Pastas) const {
    if (!FPedido.Configuracao.VerificarRestauracao)
        return nullptr;
    // The description of the restore is built on the calling thread and kept by value in the
    // lambda, so the task refers to nothing local to this method.
    return std::make_unique<Tarefa::TEmAndamento<TVerificacaoBackup>>(
        [restauracao = restauracaoTeste(p_Banco, p_Caminhos.ArquivoBackup, p_Pastas)] {
            return VerificaRestauracao(restauracao);
        });
}

// Where this terminal is the server and reaches its suite folder, it reads p_Arquivo into the
// restore while the server writes it; elsewhere (or switched off) the restore reads the file
// once it is complete. The log says which one runs.
std::unique_ptr<TBackupSobreposto>
TExecucaoCompleta::sobreposicao(const TBancoServidor& p_Banco, const QString& p_Arquivo,
                                const TPastasBackup& p_Pastas) const {
    const TConfigBackup& configuracao = FPedido.Configuracao;
    if (!configuracao.VerificarRestauracao)
        return nullptr;
    // The null answer looks the same as for a switched-off restore. The caller then asks
    // iniciaVerificacao, which looks at VerificarRestauracao again and starts the later restore
    // only when it is wanted.
    if (!configuracao.RestauracaoSobreposta || !ServidorNesteComputador(p_Banco.Host) ||
        p_Pastas.PastaServidor.LocalOuVazio().isEmpty()) {
        GravaLog(QStringLiteral("VERIFICAÇÃO DO BACKUP: RESTAURAÇÃO DO ARQUIVO DEPOIS DO BACKUP"));
        return nullptr;
    }
    GravaLog(QStringLiteral("VERIFICAÇÃO DO BACKUP: RESTAURAÇÃO AO MESMO TEMPO QUE O BACKUP"));
    // The restore gets the service's input in place of a file name, because this terminal reads
    // p_Arquivo itself and feeds it in.
    return std::make_unique<TBackupSobreposto>(
        p_Arquivo, restauracaoTeste(p_Banco, fb::kEntradaServico, p_Pastas), FPedido.GanchoFluxo);
}

// The copy into p_Copia: a second try after a pause when it fails or does not match.
TCopiaConferida TExecucaoCompleta::copiaComSegundaTentativa(const QString& p_Origem,
                                                            const QString& p_Copia) {
    const TPausasCopiaBackup& pausas = FPedido.Pausas;
    FContexto.Pausa(pausas.AntesDaCopia);
    TCopiaConferida copia = copiaConferida(FPedido.Gancho, p_Origem, p_Copia);
    // A copy that failed and one that does not match both earn the second try, whose outcome then
    // stands. Nothing is thrown here; the caller judges the result.
    if (copia.resultado != TCopiaConferida::Resultado::Copiada) {
        FContexto.Pausa(pausas.EntreTentativas);
        copia = copiaConferida(FPedido.Gancho, p_Origem, p_Copia);
    }
    FContexto.Pausa(pausas.DepoisDaCopia);
    return copia;
}

// gbak writes over an existing file without truncating it, so the server writes a name of its
// own; the server's file and the copy in the destination each take the weekday's name only once
// they are proven (the restore for both, the comparison for the copy), so a bad backup never
// replaces last week's good one.
TBackupGerado TExecucaoCompleta::geraECopiaBackup(fb::Servico& p_Servico,
                                                  const TBancoServidor& p_Banco,
                                                  const TCaminhosBackup& p_Caminhos,
                                                  const QString& p_NomeArquivo,
                                                  const TPastasBackup& p_Pastas) {
    // Without it the server would write, and the copy look for, a name of its own folder.
    if (p_Pastas.PastaServidor.Nome().isEmpty())
        throw std::runtime_error("A pasta do sistema MIRAX no servidor não foi definida.");
    // Four files are in play for a name X.FBK: the server writes X.FBK.tmp in the suite folder,
    // which becomes X.FBK there, and the copy is made as X.FBK.tmp in the destination, which
    // becomes X.FBK there.
    const QString arquivoRede = p_Pastas.PastaServidor.Local(p_NomeArquivo);
    const QString temporarioRede = arquivoRede + kSufixoTemporario;
    removeArquivoAntigo(temporarioRede);
    // Every return and exception removes the temporary file; after a successful rename the name is
    // gone and the removal does nothing. Declared before sobreposto and verificacao, the guard
    // runs after their destructors, not while a restore object still exists.
    const auto descarta = qScopeGuard([&] { QFile::remove(temporarioRede); });
    TCaminhosBackup temporario = p_Caminhos;
    // This is the server's name for the file this terminal sees as temporarioRede, so both must
    // carry the same suffix.
    temporario.ArquivoBackup += kSufixoTemporario;
    const std::unique_ptr<TBackupSobreposto> sobreposto =
        sobreposicao(p_Banco, temporarioRede, p_Pastas);
    // Held as a callable so that the overlapped case can hand it to sobreposto, which runs it
    // together with the restore, while the other case simply calls it.
    const auto backup = [&] {
        executaServico(p_Servico, p_Banco.Caminho, temporario.ArquivoBackup);
    };
    std::optional<TFluxoBackup> fluxo;
    std::unique_ptr<Tarefa::TEmAndamento<TVerificacaoBackup>> verificacao;
    if (sobreposto) {
        FContexto.Relata(QStringLiteral("Restaurando o backup em um banco temporário, enquanto o "
                                        "servidor o grava, para verificá-lo..."));
        fluxo = sobreposto->Executa(backup);
    } else {
        backup();
    }
    chamaGancho(FPedido.Gancho, SeamBackup::Etapa::ArquivoDoServidor, temporarioRede);
    if (!sobreposto)
        verificacao = iniciaVerificacao(p_Banco, temporario, p_Pastas);

    const QString destino = p_Pastas.Destino.Local(p_NomeArquivo);
    const QString nomeDestino = nomeFinal(p_Pastas.Destino.Nome(), p_NomeArquivo);
    // The report shows the final names, although both files still carry the suffix at this point.
    FContexto.Relata(QStringLiteral("Arquivo a ser criado: ") + p_Caminhos.CaminhoRede);
    FContexto.Relata(QStringLiteral("Copiando: "));
    FContexto.Relata(QStringLiteral("De: ") + p_Caminhos.CaminhoRede);
    FContexto.Relata(QStringLiteral("Para: ") + nomeDestino);
    FContexto.Relata(QStringLiteral("Aguarde..."));
    if (verificacao)
        FContexto.Relata(
            QStringLiteral("Restaurando o backup em um banco temporário para verificá-lo..."));

    TBackupGerado resultado;
    // Taken once the server has finished writing. A missing file measures 0; in the overlapped
    // case the size must equal what the restore received.
    resultado.Tamanho = QFileInfo(temporarioRede).size();
    const QString copiaDestino = destino + kSufixoTemporario;
    const auto descartaCopia = qScopeGuard([&] { QFile::remove(copiaDestino); });
    const TCopiaConferida copia = copiaComSegundaTentativa(temporarioRede, copiaDestino);
    // A copy that does not match is listed as a failure with its numbers. One that failed outright
    // adds nothing here and shows only in Copiado staying false.
    if (copia.resultado == TCopiaConferida::Resultado::Difere)
        resultado.Falhas << textoDiferenca(copia, nomeDestino, p_Caminhos.CaminhoRede);
    // The restore's answer is collected after the copy, so the two can overlap in time, and before
    // any rename, so no file takes its final name while the restore is still undecided.
    if (sobreposto) {
        resultado.Verificacao = sobreposto->Verificacao();
        GravaLog(QStringLiteral("VERIFICAÇÃO DO BACKUP: ") + sobreposto->Fases().Texto());
    } else if (verificacao)
        resultado.Verificacao = verificacao->Resultado();
    const bool restauracaoFalhou = resultado.Verificacao && !resultado.Verificacao->Ok;
    if (restauracaoFalhou)
        resultado.Falhas << resultado.Verificacao->Falha;
    // Neither the server's file nor its copy is what the restore proved.
    const QByteArray sha256Servidor =
        fluxo ? sha256DoServidor(temporarioRede, copia) : QByteArray();
    // Only the overlapped case needs this: its restore was fed from a stream, so a good restore
    // proves the stream and not yet the file. If 1000 bytes went into the restore and the file has
    // 1024, the file is refused; an equal size with another digest is refused too.
    const bool outroRestaurado =
        fluxo && (resultado.Tamanho != fluxo->Tamanho || sha256Servidor != fluxo->Sha256);
    if (outroRestaurado)
        resultado.Falhas << textoNaoRestaurado(p_Caminhos.CaminhoRede, resultado.Tamanho,
                                               sha256Servidor, *fluxo);
    // Leaving before any rename keeps the earlier X.FBK in both folders, and the guards delete the
    // temporary files. A copy that merely differs does not stop here: the server's file still
    // takes its name and the failure is reported from Falhas.
    if (restauracaoFalhou || outroRestaurado)
        return resultado;
    if (!PoeNoLugar(temporarioRede, arquivoRede))
        throw std::runtime_error(QStringLiteral("Não foi possível renomear %1 para %2")
                                     .arg(temporarioRede, arquivoRede)
                                     .toStdString());
    // From here the server's file has its final name, while the destination keeps its earlier one
    // when the copy failed or differs.
    if (copia.resultado != TCopiaConferida::Resultado::Copiada)
        return resultado;
    // A refused rename in the destination is no exception, unlike the one on the server's side:
    // Copiado stays false and BackupBanco supplies the message.
    resultado.Copiado = PoeNoLugar(copiaDestino, destino);
    if (resultado.Copiado)
        FContexto.Relata(
            QStringLiteral("Cópia conferida: %1, SHA-256 %2")
                .arg(TamanhoLegivel(copia.tamanhoCopia), QString::fromLatin1(copia.sha256Copia)));
    return resultado;
}

// The backup is what counts: a history the database refuses is only logged.
void TExecucaoCompleta::registraExecucao(const TExecucaoBackup& p_Registro) {
    try {
        // The history of both databases goes through the main connection, also when the run was
        // for USUARIO.
        const TAberturaConexao aberta(FPrincipal);
        THistoricoBackup::Registra(FPrincipal, p_Registro);
    } catch (const fb::ErroBanco& e) {
        GravaLog(QStringLiteral("HISTÓRICO DO BACKUP NÃO GRAVADO: ") + e.mensagem());
    }
}

// The last backup of the database by the history, else the newest weekday file or other backup
// of it in the destination; 0 when neither knows one.
qint64 TExecucaoCompleta::tamanhoEsperado(const QString& p_Banco, const QString& p_NomeBase,
                                          const TPastasBackup& p_Pastas) {
    try {
        // A size of 0 counts as unknown, so an empty history and a database error both lead on to
        // the files in the destination.
        if (const qint64 tamanho = THistoricoBackup::TamanhoUltimo(FPrincipal, p_Banco))
            return tamanho;
    } catch (const fb::ErroBanco&) {
    }
    return TamanhoMaisRecente({p_Pastas.Destino.LocalOuVazio()},
                              QStringList{p_NomeBase + QStringLiteral("_???.FBK")} +
                                  p_Pastas.OutrosBackupsNoDestino);
}

// The destination receives the backup; the suite folder, when this terminal reaches it, the
// server's new file beside last week's and the restored database.
std::optional<QString> TExecucaoCompleta::faltaDeEspaco(const QString& p_Banco,
                                                        const QString& p_NomeBase,
                                                        const TPastasBackup& p_Pastas) {
    // With an expected backup of 2 GB and a database of 5 GB, the destination is asked for 2 GB
    // and the suite folder for 7 GB. With the restore switched off both are asked for 2 GB.
    const qint64 backup = tamanhoEsperado(p_Banco, p_NomeBase, p_Pastas);
    const qint64 restaurado =
        FPedido.Configuracao.VerificarRestauracao ? tamanhoDoBanco(conexaoDoBanco(p_Banco)) : 0;
    return FaltaEspacoAntesDoBackup(
        {{p_Pastas.Destino.Nome(), p_Pastas.Destino.LocalOuVazio(), backup},
         {p_Pastas.PastaServidor.Nome(), p_Pastas.PastaServidor.LocalOuVazio(),
          backup + restaurado}});
}

// An error the backup stopped at: the box of an interactive run and the error mail.
void TExecucaoCompleta::mostraErro(const QString& p_Texto, const QString& p_Corpo) {
    FContexto.MostraErro(p_Texto, QStringLiteral("Backup"));
    EnviaEmailDiduvu(FPedido.Configuracao.EMAILBACKUP,
                     QStringLiteral("ERRO - BACKUP MIRAX - ") + dataHoraAssunto(), p_Corpo);
}

// A backup that does not count: the callers show the text as an alert, the memo, the log and
// the error mail carry it, and an interactive run shows it as its other errors.
void TExecucaoCompleta::relataFalha(const QString& p_Texto, TExecucaoBackup& p_Registro) {
    // The text is kept twice: in FResultado for the caller and in the registro for the history.
    // The report takes it line by line, the log as a single line with each line break turned into
    // a space.
    FResultado.Mensagem = p_Texto;
    p_Registro.Mensagem = p_Texto;
    for (const QString& linha : p_Texto.split(QStringLiteral("\r\n")))
        FContexto.Relata(linha);
    GravaLog(QString(p_Texto).replace(QStringLiteral("\r\n"), QStringLiteral(" ")));
    mostraErro(QStringLiteral("Erro ao tentar fazer backup\rErro: ") + p_Texto,
               p_Texto + QStringLiteral("\r\nArquivo: ") + FResultado.ArquivoBackup);
}

void TExecucaoCompleta::anotaVerificacao(const std::optional<TVerificacaoBackup>& p_Verificacao,
                                         const QString& p_NomeArquivo,
                                         TExecucaoBackup& p_Registro) {
    QString linha = QStringLiteral("Backup não verificado: restauração de teste desligada neste "
                                   "terminal");
    // A verification that failed never gets this far, because backupRegistrado leaves with its
    // failure first; one that is present here therefore counts as proven.
    if (p_Verificacao) {
        linha = p_Verificacao->Resumo();
        p_Registro.Verificado = true;
        p_Registro.Tabelas = p_Verificacao->Tabelas;
        p_Registro.Registros = p_Verificacao->Registros;
    }
    linha += QStringLiteral(" (") + p_NomeArquivo + u')';
    // A good run also stores a message, so the history tells a verified backup from one made with
    // the restore switched off. The same line goes to the report mail through Verificacoes.
    p_Registro.Mensagem = linha;
    FResultado.Verificacoes << linha;
    FContexto.Relata(linha);
    GravaLog(linha);
}

// One database: the checks before the work, the service backup, the checked copy and the
// restore; the registro gathers what the history keeps of it.
bool TExecucaoCompleta::backupRegistrado(const QString& p_Banco, const TPastasBackup& p_Pastas,
                                         TExecucaoBackup& p_Registro) {
    // Unlike relataFalha this sends no mail and shows no box; BackupBanco copies the text into the
    // registro.
    if (const std::optional<QString> indisponivel = destinoIndisponivel(p_Pastas.Destino)) {
        FResultado.Mensagem = *indisponivel;
        return false;
    }
    // SeparaLinhaDatabase gets the value with its key put back in front and answers the host and
    // the path apart: the service needs the host to attach and the path to name the database.
    const TBancoServidor banco =
        SeparaLinhaDatabase(QStringLiteral("Database=") +
                            conexaoDoBanco(p_Banco).ParamValue(QStringLiteral("Database")));
    const QString nomeBase = NomeBaseBackup(FPedido.Sistema, p_Banco, banco.Caminho);
    // The weekday in the name limits the backups to seven per database: each one replaces that of
    // the same weekday a week before, and a second run on one day replaces the first.
    const QString nomeArquivo = nomeBase + SufixoDiaSemana(Relogio::hoje());
    const TCaminhosBackup caminhos = MontaCaminhosBackup(servidorBackup(p_Pastas), nomeArquivo);
    FResultado.ArquivoBackup = caminhos.ArquivoBackup;
    p_Registro.CaminhoBanco = banco.Host + u':' + banco.Caminho;
    p_Registro.Arquivo = caminhos.ArquivoBackup;
    // Checked before the attachment is made, so a lack of space is reported without starting any
    // work on the server.
    if (const std::optional<QString> falta = faltaDeEspaco(p_Banco, nomeBase, p_Pastas)) {
        relataFalha(*falta, p_Registro);
        return false;
    }

    // The attachment is made for each backup and ended after it, so a server restarted since the
    // last run serves the next one.
    std::optional<QString> erroBackup;
    // Tells two failures apart: an exception before the flag is set came from attaching to the
    // service, one after it from the backup, the copy or the renames. The first gets a text with
    // host and destination, the second its own message.
    bool anexou = false;
    bool falhouAnexo = false;
    TBackupGerado resultado;
    try {
        fb::Servico servico(banco.Host, QStringLiteral("SYSDBA"),
                            TConfiguracaoImplantacao::Atual().SenhaAdministradorFirebird);
        anexou = true;
        resultado = geraECopiaBackup(servico, banco, caminhos, nomeArquivo, p_Pastas);
    } catch (const std::exception& e) {
        if (anexou)
            erroBackup = mensagemDe(e);
        else
            falhouAnexo = true;
    }
    if (erroBackup) {
        p_Registro.Mensagem = *erroBackup;
        mostraErro(QStringLiteral("Erro ao tentar fazer backup\rErro: ") + *erroBackup,
                   *erroBackup);
    } else if (falhouAnexo) {
        const QString texto = QStringLiteral("Não foi possível executar o backup.\rHost: ") +
                              banco.Host + QStringLiteral("\\") + banco.Caminho +
                              QStringLiteral("\r") + QStringLiteral("Destino: ") +
                              p_Pastas.Destino.Nome();
        p_Registro.Mensagem = texto;
        mostraErro(texto, texto);
    }
    p_Registro.Tamanho = resultado.Tamanho;
    // After an exception resultado is still as constructed, with no Falhas and Copiado false, so
    // the run ends with false below and is not reported a second time.
    if (!resultado.Falhas.isEmpty()) {
        relataFalha(QStringLiteral("Falha na verificação do backup ") + nomeArquivo +
                        QStringLiteral(": ") + resultado.Falhas.join(QStringLiteral("\r\n")),
                    p_Registro);
        return false;
    }
    // The copy failed twice or could not take its name. No text is set here; BackupBanco fills in
    // its general one.
    if (!resultado.Copiado)
        return false;
    anotaVerificacao(resultado.Verificacao, nomeArquivo, p_Registro);
    return true;
}

bool TExecucaoCompleta::BackupBanco(const QString& p_Banco, const TPastasBackup& p_Pastas) {
    // Cleared so that the second database cannot inherit a text of the first one in the fallback
    // below.
    FResultado.Mensagem.clear();
    TExecucaoBackup registro = inicioDoRegistro(p_Banco, FPedido.NumBackup, p_Pastas);
    const bool ok = backupRegistrado(p_Banco, p_Pastas, registro);
    registro.Fim = Relogio::agora();
    registro.Sucesso = ok;
    // A failed run always leaves a reason in the history: first the text already in the registro,
    // then the one in FResultado, and last the general sentence about the copy. Success and
    // failure are both recorded.
    if (!ok && registro.Mensagem.isEmpty())
        registro.Mensagem = FResultado.Mensagem.isEmpty()
                                ? QStringLiteral("A cópia do backup para o destino falhou.")
                                : FResultado.Mensagem;
    registraExecucao(registro);
    FResultado.Sucesso = ok;
    return ok;
}

void TExecucaoCompleta::copiaDocumentos(const QString& p_Origem, const QString& p_Destino) {
    // An empty destination comes from pastaDestino when a folder could not be made. That group of
    // documents is then skipped, and the outcome of the run does not change.
    if (!p_Destino.isEmpty())
        CopiaArquivos(p_Origem, p_Destino, true, FContexto.Relatorio());
}

// Copies the models, the Tabelionato documents and the Livro E documents, in this order, from the
// suite folder. Nothing is returned, so a problem with one group neither stops the next nor turns
// the good database backup into a failure.
void TExecucaoCompleta::copiaDocumentosTabelionato(const TPastasBackup& p_Pastas) {
    const TPastaMapeada& suite = p_Pastas.PastaServidor;
    FContexto.Relata(QStringLiteral(" "));
    FContexto.Relata(QStringLiteral("Verificando modelos modificados. Aguarde..."));
    copiaDocumentos(suite.Local(QStringLiteral("Modelos")),
                    pastaDestino(p_Pastas.Destino, {QStringLiteral("Modelos")}));

    FContexto.Relata(QStringLiteral(" "));
    FContexto.Relata(
        QStringLiteral("Verificando documentos modificados do Tabelionato. Aguarde..."));
    const QString tabelionato = pastaDestino(
        p_Pastas.Destino, {QStringLiteral("Documentos"), QStringLiteral("Tabelionato")});
    if (FPedido.PastasSeparadas) {
        FContexto.Anota(QStringLiteral("Pastas separadas do Tabelionato"));
        // Each type has a generator whose value is the last code given out, and
        // CopiaPastasSeparadas uses it to know where its folders end. It is read through the main
        // connection, which Executa still holds open.
        for (const auto& [tipo, generator] :
             {std::pair{QStringLiteral("E"), QStringLiteral("CODESCRITURA_GEN")},
              std::pair{QStringLiteral("P"), QStringLiteral("CODPROCURACAO_GEN")}})
            TBackUp::CopiaPastasSeparadas(p_Pastas, tipo, FContexto.Relatorio(),
                                          TUC_BackupCTR::RetornaGenerator(generator, &FPrincipal),
                                          !FContexto.Interativo());
    } else {
        copiaDocumentos(suite.Local(QStringLiteral("Documentos/Tabelionato")), tabelionato);
    }

    FContexto.Relata(QStringLiteral(" "));
    FContexto.Relata(QStringLiteral("Verificando documentos modificados do Livro E. Aguarde..."));
    copiaDocumentos(
        suite.Local(QStringLiteral("Documentos/LivroE")),
        pastaDestino(p_Pastas.Destino, {QStringLiteral("Documentos"), QStringLiteral("LivroE")}));
}

// The report mail of a good run.
void TExecucaoCompleta::enviaRelatorio() {
    const QString& email = FPedido.Configuracao.EMAILBACKUP;
    // An empty or blank address switches the report mail off.
    if (email.trimmed().isEmpty())
        return;
    FContexto.Relata(QStringLiteral(" "));
    FContexto.Relata(QStringLiteral("Enviando email para: ") + email);
    QString corpo = QStringLiteral("Backup concluído com sucesso!\r\nArquivo criado: ") +
                    FResultado.ArquivoBackup;
    // One line for each database that counted. The const view keeps the loop from detaching the
    // list.
    for (const QString& verificacao : std::as_const(FResultado.Verificacoes))
        corpo += QStringLiteral("\r\n") + verificacao;
    EnviaEmailDiduvu(email, QStringLiteral("BACKUP MIRAX - ") + dataHoraAssunto(), corpo);
}

TResultadoBackup TExecucaoCompleta::Executa(TExclusaoBackups& p_Exclusao) {
    const TExecucaoEmAndamento emAndamento(p_Exclusao);
    // The refused run answers its result untouched and does nothing else: it neither clears the
    // report nor opens a connection, so the run that holds the flag is not disturbed.
    if (!emAndamento.Dona()) {
        GravaLog(QStringLiteral("SAIU DO BACKUP COMPLETO PORQUE FFAZENDOBACKUP = TRUE"));
        return FResultado;
    }
    const TPastasBackup pastas =
        TPastasBackup::Mapeia(FPedido.DiretorioDestino, FPedido.PastaServidor);
    if (!preparaDestino(pastas.Destino, FContexto))
        return FResultado;
    // Cleared only once the destination exists, so the notes of preparaDestino stay on the report
    // when the run ends there.
    FContexto.LimpaRelatorio();
    GravaLog(QStringLiteral("CONECTAR NO SERVIDOR"));
    // Held until the method ends, since the history, the space check, the last-run time and the
    // generators of the document copy all go through this connection.
    const TAberturaConexao principal(FPrincipal, TAberturaConexao::Nova);
    GravaLog(QStringLiteral("CONECTADO - INICIAR BACKUP"));
    removeVerificacoesAbandonadas(pastas.PastaServidor);

    bool ok = BackupBanco(QStringLiteral("MIRAX"), pastas);
    if (ok) {
        // Written as soon as the main database is in place, before USUARIO is tried. If the user
        // database then fails, the slot still counts as run today and does not become due again at
        // the next tick.
        gravaUltimoBackup(FPrincipal, FPedido.NumBackup, FPedido.DiretorioDestino, FResultado);
        if (FPedido.TemBancoUsuario) {
            // Opened only for the time of its own backup, and only after the main database
            // succeeded.
            const TAberturaConexao usuario(FUsuario, TAberturaConexao::Nova);
            ok = BackupBanco(QStringLiteral("USUARIO"), pastas);
            FContexto.Relata(QStringLiteral(" "));
            FContexto.Relata(
                ok ? QStringLiteral("Backup concluido com sucesso!")
                   : QStringLiteral("Erro na execução do Backup do banco de Usuários!"));
        }
    } else {
        FContexto.Relata(QStringLiteral(" "));
        FContexto.Relata(QStringLiteral("Erro na execução do Backup do banco MIRAX!"));
    }
    // Any database that failed ends the run here, without the document copies and without the
    // success mail.
    if (!ok)
        return FResultado;
    if (FPedido.Sistema == QLatin1String("TABRIM"))
        copiaDocumentosTabelionato(pastas);
    FResultado.Mensagem = kSucesso;
    FContexto.Relata(QStringLiteral(" "));
    FContexto.Relata(FResultado.Mensagem);
    enviaRelatorio();
    return FResultado;
}

// The last-run time is left alone, so clearing a slot does not make the program forget when it
// last ran.
void limpaHorario(TConfigBackup::Horario& p_Horario) {
    p_Horario.HORARIO.clear();
    p_Horario.PASTA_BACKUP.clear();
    p_Horario.ATIVO = false;
}

// The INI copy gives the settings only when its first time is filled; otherwise they stay.
void leCopiaIni(const QString& p_ArquivoIni, TConfigBackup& p_Config) {
    const TIniFile ini(p_ArquivoIni);
    auto le = [&](const QString& chave) {
        return ini.ReadString(QStringLiteral("BACKUP"), chave, QString());
    };
    if (le(QStringLiteral("HORARIO_1")).isEmpty())
        return;
    p_Config.Habilitado = true;
    for (int n = 1; n <= 3; ++n) {
        const QString sufixo = QString::number(n);
        TConfigBackup::Horario& slot = p_Config.Slot(n);
        // Only the first five characters count, so 08:30:00 gives 08:30. Any text but S leaves the
        // slot inactive, and the last-run times are not touched, since they are not read from
        // here.
        slot.HORARIO = le(QStringLiteral("HORARIO_") + sufixo).left(5).trimmed();
        slot.ATIVO = le(QStringLiteral("ATIVO_") + sufixo) == QLatin1String("S");
        slot.PASTA_BACKUP = le(QStringLiteral("PASTA_BACKUP_") + sufixo);
    }
    p_Config.UNID_PASTA_LINUX = le(QStringLiteral("UNID_PASTA_LINUX"));
    p_Config.TIPO_SERVIDOR = le(QStringLiteral("TIPO_SERVIDOR"));
    p_Config.EMAILBACKUP = le(QStringLiteral("EMAILBACKUP"));
}

void leRegistro(const TRegistroUCBackup& p_Registro, TConfigBackup& p_Config) {
    p_Config.Habilitado = true;
    for (int n = 1; n <= 3; ++n) {
        TConfigBackup::Horario& slot = p_Config.Slot(n);
        const TRegistroUCBackup::Horario& linha = p_Registro.Slot(n);
        // A valid time of 08:30:00 becomes 08:30. An invalid one becomes an empty text, which
        // CarregaConfigBackup counts as a slot without a time.
        slot.HORARIO = linha.HORARIO.toString(QStringLiteral("hh:mm:ss")).left(5);
        slot.ATIVO = linha.ATIVO == QLatin1String("S");
        slot.PASTA_BACKUP = linha.PASTA_BACKUP.trimmed();
        slot.ULTIMO_BACKUP = linha.ULTIMO_BACKUP;
    }
    p_Config.UNID_PASTA_LINUX = p_Registro.UNID_PASTA_LINUX.trimmed();
    p_Config.TIPO_SERVIDOR = p_Registro.TIPO_SERVIDOR;
    p_Config.EMAILBACKUP = p_Registro.EMAILBACKUP;
}

// The key and the last-run times stay as the record holds them.
void escreveRegistro(const TConfigBackup& p_Config, TRegistroUCBackup& p_Registro) {
    p_Registro.UNID_PASTA_LINUX = p_Config.UNID_PASTA_LINUX.trimmed();
    for (int n = 1; n <= 3; ++n) {
        const TConfigBackup::Horario& slot = p_Config.Slot(n);
        TRegistroUCBackup::Horario& linha = p_Registro.Slot(n);
        // The format takes 8:30 as well as 08:30. A text that is no time is stored as midnight, so
        // a slot emptied by limpaHorario reaches the record as 00:00 with ATIVO at N, and it is
        // the N that marks it as unused.
        const QTime hora = QTime::fromString(slot.HORARIO.trimmed(), QStringLiteral("h:mm"));
        linha.HORARIO = hora.isValid() ? hora : QTime(0, 0);
        linha.PASTA_BACKUP = slot.PASTA_BACKUP.trimmed();
        linha.ATIVO = slot.ATIVO ? QStringLiteral("S") : QStringLiteral("N");
    }
    p_Registro.TIPO_SERVIDOR = p_Config.TIPO_SERVIDOR;
    p_Registro.EMAILBACKUP = p_Config.EMAILBACKUP;
}
} // namespace

TBackUp::TBackUp(TExclusaoBackups& p_Exclusao)
    : Sistema(TipoSistemaDaPasta(PastaAplicacao())), ArquivoIni(TUC_BackupCTR::ArquivoIni()),
      FExclusao(p_Exclusao) {
    // Both conditions are needed: the NORVEL system and its connections file beside the program.
    // The file name is joined without a separator, so PastaAplicacao must end with one.
    TemBancoUsuario = Sistema == QLatin1String("NORVEL") &&
                      QFileInfo::exists(PastaAplicacao() + QStringLiteral("dbxconnections.ini"));
}

TBackUp::~TBackUp() = default;

void TBackUp::ExigePastaDoSistema() const {
    // With an unknown system the process ends here, after the message, so code after this call can
    // rely on Sistema being filled.
    if (Sistema.isEmpty()) {
        MostraMensagem(0,
                       QStringLiteral("O MIRAX DIDUVU precisa ser executado\r\ndentro da pasta do "
                                      "sistema MIRAX.\r\n\r\nO MIRAX DIDUVU será finalizado."),
                       64);
        EncerraProcessoImediatamente(0);
    }
}

// Takes the settings by value, so a change made while a backup runs reaches only the next one. It
// reads the program's own connections and records, so it belongs on the thread that owns them,
// before the work is handed to another.
TPedidoBackup TBackUp::Pedido(const QString& p_DiretorioDestino, const QString& p_NumBackup) const {
    TPedidoBackup pedido;
    pedido.DiretorioDestino = p_DiretorioDestino;
    pedido.NumBackup = p_NumBackup;
    pedido.Configuracao = Configuracao;
    pedido.Sistema = Sistema;
    pedido.TemBancoUsuario = TemBancoUsuario;
    pedido.PastaServidor = PastaServidor;
    pedido.Servidor = Servidor;
    pedido.BarraPasta = BarraPasta;
    pedido.Pausas = Pausas;
    pedido.Gancho = GanchoTeste;
    pedido.GanchoFluxo = GanchoFluxoTeste;
    pedido.PastasSeparadas = FUC_BackupCTR.Registro().PastasSeparadas;
    pedido.ParametrosPrincipal = conexaoPrincipal().Params;
    pedido.ParametrosUsuario = parametrosUsuario();
    return pedido;
}

void TBackUp::Registra(const TResultadoBackup& p_Resultado) {
    // A slot number of 0 means that no daily slot was recorded, as after a run outside the slots
    // or one that failed early; the settings then stay as they are.
    if (p_Resultado.SlotGravado != 0)
        Configuracao.Slot(p_Resultado.SlotGravado).ULTIMO_BACKUP = p_Resultado.UltimoBackup;
}

TResultadoBackup TBackUp::Executa(const TPedidoBackup& p_Pedido, TExclusaoBackups& p_Exclusao,
                                  TContextoExecucao& p_Contexto) {
    // Uses nothing of TBackUp beyond its parameters, so a worker thread can run it while the
    // settings change elsewhere. The caller must pass the result to Registra afterwards.
    return TExecucaoCompleta(p_Pedido, p_Contexto).Executa(p_Exclusao);
}

TResultadoBackup TBackUp::ExecutarBackup(const QString& p_DiretorioDestino, bool p_Oculto,
                                         const QString& p_NumBackup,
                                         TMemoProgresso* p_MmRelatorio) {
    const TPedidoBackup pedido = Pedido(p_DiretorioDestino, p_NumBackup);
    const std::unique_ptr<TContextoExecucao> contexto = ContextoDe(!p_Oculto, p_MmRelatorio);
    // The lambda refers to locals of this method, which is sound because Aguarda returns only with
    // the result. Registra then changes the settings on the calling thread and not inside the run.
    TResultadoBackup resultado =
        Tarefa::Aguarda([&] { return Executa(pedido, FExclusao, *contexto); });
    Registra(resultado);
    // As a run on the program's connection left it: its next use starts from a fresh attachment,
    // whatever the server did to the one it held.
    conexaoPrincipal().Close();
    return resultado;
}

TResultadoBackup TBackUp::BackupBanco(const QString& p_Banco, const TPastasBackup& p_Pastas,
                                      const QString& p_NumBackup, TMemoProgresso* p_MmRelatorio,
                                      bool p_Oculto) const {
    // Backs up one database alone: no running flag is taken, no destination folder is made and no
    // last-run time is recorded here. The history entry is still written, by BackupBanco of the
    // execution.
    const TPedidoBackup pedido = Pedido(p_Pastas.Destino.Nome(), p_NumBackup);
    const std::unique_ptr<TContextoExecucao> contexto = ContextoDe(!p_Oculto, p_MmRelatorio);
    return Tarefa::Aguarda([&] {
        TExecucaoCompleta execucao(pedido, *contexto);
        const TAberturaConexao principal(execucao.Principal());
        execucao.BackupBanco(p_Banco, p_Pastas);
        return execucao.Resultado();
    });
}

void TBackUp::GravaUltimoBackup(const QString& p_NumBackup, const QString& p_DiretorioDestino) {
    TResultadoBackup gravado;
    // Works on the program's own connection instead of a run's, so it belongs on the thread that
    // uses that connection. For a run outside the slots only the record changes, and Registra
    // finds nothing to do.
    gravaUltimoBackup(conexaoPrincipal(), p_NumBackup, p_DiretorioDestino, gravado);
    Registra(gravado);
}

void TBackUp::CopiaPastasSeparadas(const TPastasBackup& p_Pastas, const QString& p_Tipo,
                                   TMemoProgresso* p_MmRelatorio, qint64 p_UltimoCodigo,
                                   bool p_Oculto) {
    // Any type other than E is treated as PROCURACAO.
    const QString pastaTipo =
        p_Tipo == QLatin1String("E") ? QStringLiteral("ESCRITURA") : QStringLiteral("PROCURACAO");
    const QString base = pastaDestino(
        p_Pastas.Destino, {QStringLiteral("Documentos"), QStringLiteral("Tabelionato"), pastaTipo});
    if (base.isEmpty())
        return;
    const QString origem =
        p_Pastas.PastaServidor.Local(QStringLiteral("Documentos/Tabelionato/") + pastaTipo);
    for (qint64 bloco = 0;; ++bloco) {
        // Each folder holds 10000 codes and is named after its first one with seven digits: for
        // type E, block 0 gives E0000001 and block 1 gives E0010001.
        const QString pasta =
            p_Tipo + QStringLiteral("%1").arg(10000 * bloco + 1, 7, 10, QLatin1Char('0'));
        const QString destino = ArquivoSistema::Junta(base, pasta);
        if (!CriaPasta(destino))
            return;
        CopiaArquivos(ArquivoSistema::Junta(origem, pasta), destino, true,
                      p_Oculto ? nullptr : p_MmRelatorio);
        // Stops after the block that contains the last code: with 25000 the blocks 0, 1 and 2 are
        // copied, since 25000 is below 30000. With exactly 10000 block 1 is visited too, and with
        // 0 only block 0. A folder that cannot be made ends the loop earlier.
        if (p_UltimoCodigo < 10000 * (bloco + 1))
            return;
    }
}

void TBackUp::CarregaConfigBackup(const QString& p_MacAddress, const QString& p_Computador) {
    // These two options come from the INI file whichever source gives the rest, since neither
    // leRegistro nor leCopiaIni fills them.
    Configuracao.VerificarRestauracao =
        LeIni(ArquivoIni, QStringLiteral("BACKUP"), kChaveVerificar, QString()).trimmed() !=
        QLatin1String("N");
    Configuracao.RestauracaoSobreposta =
        LeIni(ArquivoIni, QStringLiteral("BACKUP"), kChaveSobreposta, QString()).trimmed() !=
        QLatin1String("N");
    FUC_BackupCTR.CarregaDadosBackup(p_MacAddress, p_Computador);
    const TRegistroUCBackup& registro = FUC_BackupCTR.Registro();
    // An id below 1 means that no record was loaded for this terminal, and the INI copy stands in
    // for it.
    if (registro.ID_UCBACKUP < 1)
        leCopiaIni(ArquivoIni, Configuracao);
    else
        leRegistro(registro, Configuracao);
    const auto semHorario = [](const TConfigBackup::Horario& h) { return h.HORARIO.isEmpty(); };
    // Without a single time there is nothing to run, so the backup is switched off even if the
    // source had just enabled it, and leftover folders and active marks are cleared.
    if (std::all_of(Configuracao.Horarios.begin(), Configuracao.Horarios.end(), semHorario)) {
        Configuracao.Habilitado = false;
        for (TConfigBackup::Horario& horario : Configuracao.Horarios)
            limpaHorario(horario);
    }
}

bool TBackUp::GravaConfigBackup(const QString& p_MacAddress, const QString& p_NomeComputador) {
    TConfigBackup& config = Configuracao;
    for (TConfigBackup::Horario& horario : config.Horarios) {
        const QString hora = horario.HORARIO.trimmed();
        // ":" is what the time mask leaves when nothing was typed.
        if (!config.Habilitado || hora == QLatin1String(":") || hora.isEmpty())
            limpaHorario(horario);
    }
    // Follows from the slots and not from the caller's choice: settings switched on without an
    // active slot end up disabled.
    config.Habilitado = config.Slot(1).ATIVO || config.Slot(2).ATIVO || config.Slot(3).ATIVO;
    // The loaded record is changed in place, so its key and last-run times reach GravaDadosBackup
    // as they were read. Filling a new record would lose them.
    TRegistroUCBackup& registro = FUC_BackupCTR.Registro();
    registro.MACADRESS = p_MacAddress;
    registro.COMPUTADOR = p_NomeComputador;
    escreveRegistro(config, registro);
    return FUC_BackupCTR.GravaDadosBackup();
}

void TBackUp::GravaVerificarRestauracao(bool p_Verificar) {
    // Changes the settings in memory and the INI file together, so the choice holds for the next
    // request and after a restart. A backup already running keeps the value its request was made
    // with.
    Configuracao.VerificarRestauracao = p_Verificar;
    TIniFile(ArquivoIni)
        .WriteString(QStringLiteral("BACKUP"), kChaveVerificar,
                     p_Verificar ? QStringLiteral("S") : QStringLiteral("N"));
}
