#include "backup/untBackUp.h"

#include "app/untConfiguracaoImplantacao.h"
#include "app/untLib_Funcoes.h"
#include "app/untLib_Mensagem.h"
#include "app/untLib_Rede.h"
#include "app/untRelogio.h"
#include "backup/untCaminhosBackup.h"
#include "backup/untConferenciaCopia.h"
#include "backup/untDiduvuEmail.h"
#include "backup/untEspacoBackup.h"
#include "backup/untEstadoBackup.h"
#include "backup/untHistoricoBackup.h"
#include "backup/untRestauracaoBackup.h"
#include "backup/untUC_BackupCTR.h"
#include "database/untComandoParametrizado.h"
#include "database/untDMLocal_Server.h"
#include "database/untTransacoesBancoDados.h"
#include "platform/untArquivoSistema.h"
#include "platform/untIniFile.h"
#include "platform/untMapeamentoCaminhos.h"
#include "platform/untProcesso.h"

#include <QCoreApplication>
#include <QDir>
#include <QEventLoop>
#include <QFileInfo>
#include <QScopeGuard>
#include <QThread>
#include <QTimer>
#include <algorithm>
#include <future>
#include <ibase.h>
#include <optional>
#include <stdexcept>

namespace {
// The names the server and the copy write before their files are proven.
const QString kSufixoTemporario = QStringLiteral(".tmp");
const QString kChaveVerificar = QStringLiteral("VERIFICAR_RESTAURACAO");

TSQLConnection& conexaoPrincipal() {
    return TDMLocal_Server::Instancia()->SQLCon_Local_Server;
}

TSQLConnection& conexaoUsuario() {
    return TDMLocal_Server_Usuario::Instancia()->SQLCon_Local_Server_Usuario;
}

TSQLConnection& conexaoDoBanco(const QString& p_Banco) {
    return p_Banco == QLatin1String("USUARIO") ? conexaoUsuario() : conexaoPrincipal();
}

QString dataHoraAssunto() {
    return Relogio::agora().toString(QStringLiteral("dd/MM/yyyy hh:mm:ss"));
}

// The report of an interactive run; silent runs write none.
void relata(TMemoProgresso* p_Memo, bool p_Oculto, const QString& p_Linha) {
    if (p_Memo && !p_Oculto)
        p_Memo->Adiciona(p_Linha);
}

void processaEventos(bool p_Oculto) {
    if (!p_Oculto)
        QCoreApplication::processEvents();
}

// A silent run holds the thread; an interactive one serves the window meanwhile.
void pausa(int p_Milissegundos, bool p_Oculto) {
    if (p_Milissegundos <= 0)
        return;
    if (p_Oculto || !QCoreApplication::instance()) {
        QThread::msleep(static_cast<unsigned long>(p_Milissegundos));
        return;
    }
    QEventLoop espera;
    QTimer::singleShot(p_Milissegundos, &espera, &QEventLoop::quit);
    espera.exec();
}

// Waits for work done by a worker; an interactive run serves the window meanwhile.
template <typename T> T aguarda(std::future<T>& p_Tarefa, bool p_Oculto) {
    if (!p_Oculto && QCoreApplication::instance())
        while (p_Tarefa.wait_for(std::chrono::milliseconds(20)) != std::future_status::ready)
            QCoreApplication::processEvents();
    return p_Tarefa.get();
}

SeamBackup::Gancho& gancho() {
    static SeamBackup::Gancho instalado;
    return instalado;
}

void chamaGancho(SeamBackup::Etapa p_Etapa, const QString& p_Arquivo) {
    if (gancho())
        gancho()(p_Etapa, p_Arquivo);
}

// The copy of a large file takes long: an interactive run lets a worker copy it and serves the
// window until it ends.
TCopiaConferida copiaConferida(const QString& p_Origem, const QString& p_Destino, bool p_Oculto) {
    const auto copia = [&] {
        return CopiaConferida(p_Origem, p_Destino, [](const QString& p_Copia) {
            chamaGancho(SeamBackup::Etapa::CopiaNoDestino, p_Copia);
        });
    };
    if (p_Oculto || !QCoreApplication::instance())
        return copia();
    std::future<TCopiaConferida> tarefa = std::async(std::launch::async, copia);
    return aguarda(tarefa, p_Oculto);
}

// The destination's name as the report shows it: a share or drive path keeps its Windows form.
QString nomeFinal(const QString& p_DiretorioDestino, const QString& p_NomeArquivo) {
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
bool preparaDestino(const TPastaMapeada& p_Destino, TMemoProgresso* p_Memo) {
    const QString& local = p_Destino.LocalOuVazio();
    const bool existe = !local.isEmpty() && (QFileInfo(local).isDir() || QDir().mkpath(local)) &&
                        QFileInfo(local).isDir();
    if (existe)
        return true;
    if (p_Memo) {
        p_Memo->Adiciona(QStringLiteral("Erro na execução do Backup do banco MIRAX!"));
        p_Memo->Adiciona(QStringLiteral("A pasta de Backup não existe."));
    }
    QString texto = kMensagemPastaDestino;
    if (local.isEmpty() && MapeamentoCaminhos::EhCaminhoWindows(p_Destino.Nome()))
        texto +=
            QStringLiteral("\r\n\r\n") + MapeamentoCaminhos::MensagemNaoMapeado(p_Destino.Nome());
    MostraMensagem(0, texto, 16);
    return false;
}

// A drive letter or a share that this terminal cannot reach: the text for MensagemBackup.
std::optional<QString> destinoIndisponivel(const TPastaMapeada& p_Destino) {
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

// Runs the service backup of p_Banco into p_ArquivoServidor and waits for its end, which is
// the end of its output; every line goes to the report of an interactive run.
void executaServico(fb::Servico& p_Servico, const QString& p_Banco,
                    const QString& p_ArquivoServidor, TMemoProgresso* p_Memo, bool p_Oculto) {
    std::vector<fb::ItemServico> itens{{isc_spb_dbname, p_Banco},
                                       {isc_spb_bkp_file, p_ArquivoServidor}};
    if (!p_Oculto)
        itens.push_back({isc_spb_verbose, std::monostate{}});
    p_Servico.inicia(isc_action_svc_backup, itens);
    QString linha;
    while (p_Servico.proximaLinha(linha)) {
        relata(p_Memo, p_Oculto, linha);
        processaEventos(p_Oculto);
    }
}

void removeArquivoAntigo(const QString& p_Caminho) {
    if (QFileInfo::exists(p_Caminho) && !QFile::remove(p_Caminho))
        throw std::runtime_error(
            QStringLiteral("Não foi possível excluir o arquivo %1").arg(p_Caminho).toStdString());
}

QString mensagemDe(const std::exception& p_Erro) {
    return QString::fromUtf8(p_Erro.what());
}

TServidorBackup servidorBackup(const TPastasBackup& p_Pastas) {
    return {p_Pastas.PastaServidor.Nome(), TBackUp::Servidor, TBackUp::Configuracao.TIPO_SERVIDOR,
            TBackUp::Configuracao.UNID_PASTA_LINUX, TBackUp::BarraPasta};
}

// The restore runs on the server while this terminal copies the file: it starts as soon as the
// file is in place, into a scratch database beside it. No task when switched off.
std::future<TVerificacaoBackup> iniciaVerificacao(const TBancoServidor& p_Banco,
                                                  const TCaminhosBackup& p_Caminhos,
                                                  const TPastasBackup& p_Pastas) {
    if (!TBackUp::Configuracao.VerificarRestauracao)
        return {};
    const QString nome = NomeBancoVerificacao(RetornaNomeComputadorComMacAddress());
    const TRestauracaoTeste restauracao{
        p_Banco.Host, TConfiguracaoImplantacao::Atual().SenhaAdministradorFirebird,
        p_Caminhos.ArquivoBackup, MontaCaminhosBackup(servidorBackup(p_Pastas), nome).ArquivoBackup,
        p_Pastas.PastaServidor.Local(nome)};
    return std::async(std::launch::async,
                      [restauracao] { return VerificaRestauracao(restauracao); });
}

QString textoDiferenca(const TCopiaConferida& p_Copia, const QString& p_Destino,
                       const QString& p_Origem) {
    return QStringLiteral("a cópia em %1 não confere com o arquivo do servidor %2 (tamanho %3 / "
                          "%4 bytes; SHA-256 %5 / %6).")
        .arg(p_Destino, p_Origem)
        .arg(p_Copia.tamanhoCopia)
        .arg(p_Copia.tamanhoOrigem)
        .arg(QString::fromLatin1(p_Copia.sha256Copia), QString::fromLatin1(p_Copia.sha256Origem));
}

// What a database backup brought into the destination and what the checks found.
struct TResultadoBackup {
    bool Copiado = false; // the complete file is in the destination
    qint64 Tamanho = 0;
    QStringList Falhas; // a copy that does not match, a restore that failed
    std::optional<TVerificacaoBackup> Verificacao;
};

// The copy into p_Copia: a second try after a pause when it fails or does not match.
TCopiaConferida copiaComSegundaTentativa(const QString& p_Origem, const QString& p_Copia,
                                         bool p_Oculto) {
    const TPausasCopiaBackup& pausas = TBackUp::Pausas;
    pausa(pausas.AntesDaCopia, p_Oculto);
    TCopiaConferida copia = copiaConferida(p_Origem, p_Copia, p_Oculto);
    if (copia.resultado != TCopiaConferida::Resultado::Copiada) {
        pausa(pausas.EntreTentativas, p_Oculto);
        copia = copiaConferida(p_Origem, p_Copia, p_Oculto);
    }
    pausa(pausas.DepoisDaCopia, p_Oculto);
    return copia;
}

// gbak writes over an existing file without truncating it, so the server writes a name of its
// own; the server's file and the copy in the destination each take the weekday's name only once
// they are proven (the restore for both, the comparison for the copy), so a bad backup never
// replaces last week's good one.
TResultadoBackup geraECopiaBackup(fb::Servico& p_Servico, const TBancoServidor& p_Banco,
                                  const TCaminhosBackup& p_Caminhos, const QString& p_NomeArquivo,
                                  const TPastasBackup& p_Pastas, TMemoProgresso* p_Memo,
                                  bool p_Oculto) {
    // Without it the server would write, and the copy look for, a name of its own folder.
    if (p_Pastas.PastaServidor.Nome().isEmpty())
        throw std::runtime_error("A pasta do sistema MIRAX no servidor não foi definida.");
    const QString arquivoRede = p_Pastas.PastaServidor.Local(p_NomeArquivo);
    const QString temporarioRede = arquivoRede + kSufixoTemporario;
    removeArquivoAntigo(temporarioRede);
    const auto descarta = qScopeGuard([&] { QFile::remove(temporarioRede); });
    TCaminhosBackup temporario = p_Caminhos;
    temporario.ArquivoBackup += kSufixoTemporario;
    executaServico(p_Servico, p_Banco.Caminho, temporario.ArquivoBackup, p_Memo, p_Oculto);
    chamaGancho(SeamBackup::Etapa::ArquivoDoServidor, temporarioRede);

    const QString destino = p_Pastas.Destino.Local(p_NomeArquivo);
    const QString nomeDestino = nomeFinal(p_Pastas.Destino.Nome(), p_NomeArquivo);
    std::future<TVerificacaoBackup> verificacao = iniciaVerificacao(p_Banco, temporario, p_Pastas);
    relata(p_Memo, p_Oculto, QStringLiteral("Arquivo a ser criado: ") + p_Caminhos.CaminhoRede);
    relata(p_Memo, p_Oculto, QStringLiteral("Copiando: "));
    relata(p_Memo, p_Oculto, QStringLiteral("De: ") + p_Caminhos.CaminhoRede);
    relata(p_Memo, p_Oculto, QStringLiteral("Para: ") + nomeDestino);
    relata(p_Memo, p_Oculto, QStringLiteral("Aguarde..."));
    if (verificacao.valid())
        relata(p_Memo, p_Oculto,
               QStringLiteral("Restaurando o backup em um banco temporário para verificá-lo..."));
    processaEventos(p_Oculto);

    TResultadoBackup resultado;
    resultado.Tamanho = QFileInfo(temporarioRede).size();
    const QString copiaDestino = destino + kSufixoTemporario;
    const auto descartaCopia = qScopeGuard([&] { QFile::remove(copiaDestino); });
    const TCopiaConferida copia = copiaComSegundaTentativa(temporarioRede, copiaDestino, p_Oculto);
    if (copia.resultado == TCopiaConferida::Resultado::Difere)
        resultado.Falhas << textoDiferenca(copia, nomeDestino, p_Caminhos.CaminhoRede);
    if (verificacao.valid()) {
        resultado.Verificacao = aguarda(verificacao, p_Oculto);
        if (!resultado.Verificacao->Ok) {
            resultado.Falhas << resultado.Verificacao->Falha;
            return resultado;
        }
    }
    if (!PoeNoLugar(temporarioRede, arquivoRede))
        throw std::runtime_error(QStringLiteral("Não foi possível renomear %1 para %2")
                                     .arg(temporarioRede, arquivoRede)
                                     .toStdString());
    if (copia.resultado != TCopiaConferida::Resultado::Copiada)
        return resultado;
    resultado.Copiado = PoeNoLugar(copiaDestino, destino);
    if (resultado.Copiado)
        relata(
            p_Memo, p_Oculto,
            QStringLiteral("Cópia conferida: %1, SHA-256 %2")
                .arg(TamanhoLegivel(copia.tamanhoCopia), QString::fromLatin1(copia.sha256Copia)));
    return resultado;
}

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

// The backup is what counts: a history the database refuses is only logged.
void registraExecucao(const TExecucaoBackup& p_Registro) {
    try {
        const TAberturaConexao aberta(conexaoPrincipal());
        THistoricoBackup::Registra(conexaoPrincipal(), p_Registro);
    } catch (const fb::ErroBanco& e) {
        GravaLog(QStringLiteral("HISTÓRICO DO BACKUP NÃO GRAVADO: ") + e.mensagem());
    }
}

// The last backup of the database by the history, else the newest weekday file or other backup
// of it in the destination; 0 when neither knows one.
qint64 tamanhoEsperado(const QString& p_Banco, const QString& p_NomeBase,
                       const TPastasBackup& p_Pastas) {
    try {
        if (const qint64 tamanho = THistoricoBackup::TamanhoUltimo(conexaoPrincipal(), p_Banco))
            return tamanho;
    } catch (const fb::ErroBanco&) {
    }
    return TamanhoMaisRecente({p_Pastas.Destino.LocalOuVazio()},
                              QStringList{p_NomeBase + QStringLiteral("_???.FBK")} +
                                  p_Pastas.OutrosBackupsNoDestino);
}

// The restore needs room for the database beside its backup; its allocated size bounds it.
qint64 tamanhoDoBanco(TSQLConnection& p_Conexao) {
    try {
        TSQLQuery consulta(p_Conexao, QStringLiteral("SELECT CAST(MON$PAGES AS BIGINT) * "
                                                     "MON$PAGE_SIZE AS TAMANHO FROM MON$DATABASE"));
        consulta.Open();
        return consulta.FieldByName(QStringLiteral("TAMANHO")).toLongLong();
    } catch (const fb::ErroBanco&) {
        return 0;
    }
}

// The destination receives the backup; the suite folder, when this terminal reaches it, the
// server's new file beside last week's and the restored database.
std::optional<QString> faltaDeEspaco(const QString& p_Banco, const QString& p_NomeBase,
                                     const TPastasBackup& p_Pastas) {
    const qint64 backup = tamanhoEsperado(p_Banco, p_NomeBase, p_Pastas);
    const qint64 restaurado =
        TBackUp::Configuracao.VerificarRestauracao ? tamanhoDoBanco(conexaoDoBanco(p_Banco)) : 0;
    return FaltaEspacoAntesDoBackup(
        {{p_Pastas.Destino.Nome(), p_Pastas.Destino.LocalOuVazio(), backup},
         {p_Pastas.PastaServidor.Nome(), p_Pastas.PastaServidor.LocalOuVazio(),
          backup + restaurado}});
}

// A backup that does not count: the callers show the text as an alert, the memo, the log and
// the error mail carry it, and an interactive run shows it as its other errors.
void relataFalha(const QString& p_Texto, TMemoProgresso* p_Memo, bool p_Oculto,
                 TExecucaoBackup& p_Registro) {
    TBackUp::MensagemBackup = p_Texto;
    p_Registro.Mensagem = p_Texto;
    for (const QString& linha : p_Texto.split(QStringLiteral("\r\n")))
        relata(p_Memo, p_Oculto, linha);
    GravaLog(QString(p_Texto).replace(QStringLiteral("\r\n"), QStringLiteral(" ")));
    if (!p_Oculto)
        MensagemSistema(QStringLiteral("Erro ao tentar fazer backup\rErro: ") + p_Texto,
                        IconeSistema::Erro, QStringLiteral("Backup"));
    EnviaEmailDiduvu(TBackUp::Configuracao.EMAILBACKUP,
                     QStringLiteral("ERRO - BACKUP MIRAX - ") + dataHoraAssunto(),
                     p_Texto + QStringLiteral("\r\nArquivo: ") + TBackUp::ArquivoBackup);
}

void anotaVerificacao(const std::optional<TVerificacaoBackup>& p_Verificacao,
                      const QString& p_NomeArquivo, TMemoProgresso* p_Memo, bool p_Oculto,
                      TExecucaoBackup& p_Registro) {
    QString linha = QStringLiteral("Backup não verificado: restauração de teste desligada neste "
                                   "terminal");
    if (p_Verificacao) {
        linha = p_Verificacao->Resumo();
        p_Registro.Verificado = true;
        p_Registro.Tabelas = p_Verificacao->Tabelas;
        p_Registro.Registros = p_Verificacao->Registros;
    }
    linha += QStringLiteral(" (") + p_NomeArquivo + u')';
    p_Registro.Mensagem = linha;
    TBackUp::Verificacoes << linha;
    relata(p_Memo, p_Oculto, linha);
    GravaLog(linha);
}

// One database: the checks before the work, the service backup, the checked copy and the
// restore; the registro gathers what the history keeps of it.
bool backupRegistrado(const QString& p_Banco, const TPastasBackup& p_Pastas, TMemoProgresso* p_Memo,
                      bool p_Oculto, TExecucaoBackup& p_Registro) {
    if (const std::optional<QString> indisponivel = destinoIndisponivel(p_Pastas.Destino)) {
        TBackUp::MensagemBackup = *indisponivel;
        return false;
    }
    const TBancoServidor banco =
        SeparaLinhaDatabase(QStringLiteral("Database=") +
                            conexaoDoBanco(p_Banco).ParamValue(QStringLiteral("Database")));
    const QString nomeBase = NomeBaseBackup(TBackUp::Sistema, p_Banco, banco.Caminho);
    const QString nomeArquivo = nomeBase + SufixoDiaSemana(Relogio::hoje());
    const TCaminhosBackup caminhos = MontaCaminhosBackup(servidorBackup(p_Pastas), nomeArquivo);
    TBackUp::ArquivoBackup = caminhos.ArquivoBackup;
    p_Registro.CaminhoBanco = banco.Host + u':' + banco.Caminho;
    p_Registro.Arquivo = caminhos.ArquivoBackup;
    if (const std::optional<QString> falta = faltaDeEspaco(p_Banco, nomeBase, p_Pastas)) {
        relataFalha(*falta, p_Memo, p_Oculto, p_Registro);
        return false;
    }
    const QString& email = TBackUp::Configuracao.EMAILBACKUP;

    // The attachment is made for each backup and ended after it, so a server restarted since the
    // last run serves the next one.
    std::optional<QString> erroBackup;
    bool anexou = false;
    bool falhouAnexo = false;
    TResultadoBackup resultado;
    try {
        fb::Servico servico(banco.Host, QStringLiteral("SYSDBA"),
                            TConfiguracaoImplantacao::Atual().SenhaAdministradorFirebird);
        anexou = true;
        resultado =
            geraECopiaBackup(servico, banco, caminhos, nomeArquivo, p_Pastas, p_Memo, p_Oculto);
    } catch (const std::exception& e) {
        if (anexou)
            erroBackup = mensagemDe(e);
        else
            falhouAnexo = true;
    }
    if (erroBackup) {
        p_Registro.Mensagem = *erroBackup;
        if (!p_Oculto)
            MensagemSistema(QStringLiteral("Erro ao tentar fazer backup\rErro: ") + *erroBackup,
                            IconeSistema::Erro, QStringLiteral("Backup"));
        EnviaEmailDiduvu(email, QStringLiteral("ERRO - BACKUP MIRAX - ") + dataHoraAssunto(),
                         *erroBackup);
    } else if (falhouAnexo) {
        const QString texto = QStringLiteral("Não foi possível executar o backup.\rHost: ") +
                              banco.Host + QStringLiteral("\\") + banco.Caminho +
                              QStringLiteral("\r") + QStringLiteral("Destino: ") +
                              p_Pastas.Destino.Nome();
        p_Registro.Mensagem = texto;
        if (!p_Oculto)
            MensagemSistema(texto, IconeSistema::Erro, QStringLiteral("Backup"));
        EnviaEmailDiduvu(email, QStringLiteral("ERRO - BACKUP MIRAX - ") + dataHoraAssunto(),
                         texto);
    }
    p_Registro.Tamanho = resultado.Tamanho;
    if (!resultado.Falhas.isEmpty()) {
        relataFalha(QStringLiteral("Falha na verificação do backup ") + nomeArquivo +
                        QStringLiteral(": ") + resultado.Falhas.join(QStringLiteral("\r\n")),
                    p_Memo, p_Oculto, p_Registro);
        return false;
    }
    if (!resultado.Copiado)
        return false;
    anotaVerificacao(resultado.Verificacao, nomeArquivo, p_Memo, p_Oculto, p_Registro);
    return true;
}

// A notary folder below the destination, made one level at a time.
QString pastaDestino(const TPastaMapeada& p_Destino, const QStringList& p_Niveis) {
    QString pasta = p_Destino.Local();
    for (const QString& nivel : p_Niveis) {
        pasta = ArquivoSistema::Junta(pasta, nivel);
        if (!CriaPasta(pasta))
            return QString();
    }
    return pasta;
}

void copiaDocumentos(const QString& p_Origem, const QString& p_Destino, TMemoProgresso* p_Memo,
                     bool p_Oculto) {
    if (!p_Destino.isEmpty())
        CopiaArquivos(p_Origem, p_Destino, true, p_Oculto ? nullptr : p_Memo);
}

void copiaDocumentosTabelionato(const TPastasBackup& p_Pastas, TMemoProgresso* p_Memo,
                                bool p_Oculto) {
    const TPastaMapeada& suite = p_Pastas.PastaServidor;
    relata(p_Memo, p_Oculto, QStringLiteral(" "));
    relata(p_Memo, p_Oculto, QStringLiteral("Verificando modelos modificados. Aguarde..."));
    copiaDocumentos(suite.Local(QStringLiteral("Modelos")),
                    pastaDestino(p_Pastas.Destino, {QStringLiteral("Modelos")}), p_Memo, p_Oculto);

    relata(p_Memo, p_Oculto, QStringLiteral(" "));
    relata(p_Memo, p_Oculto,
           QStringLiteral("Verificando documentos modificados do Tabelionato. Aguarde..."));
    const QString tabelionato = pastaDestino(
        p_Pastas.Destino, {QStringLiteral("Documentos"), QStringLiteral("Tabelionato")});
    if (TUC_BackupCTR::Registro().PastasSeparadas) {
        if (p_Memo)
            p_Memo->Adiciona(QStringLiteral("Pastas separadas do Tabelionato"));
        TBackUp::CopiaPastasSeparadas(
            p_Pastas, QStringLiteral("E"), p_Memo,
            TUC_BackupCTR::RetornaGenerator(QStringLiteral("CODESCRITURA_GEN")), p_Oculto);
        TBackUp::CopiaPastasSeparadas(
            p_Pastas, QStringLiteral("P"), p_Memo,
            TUC_BackupCTR::RetornaGenerator(QStringLiteral("CODPROCURACAO_GEN")), p_Oculto);
    } else {
        copiaDocumentos(suite.Local(QStringLiteral("Documentos/Tabelionato")), tabelionato, p_Memo,
                        p_Oculto);
    }

    relata(p_Memo, p_Oculto, QStringLiteral(" "));
    relata(p_Memo, p_Oculto,
           QStringLiteral("Verificando documentos modificados do Livro E. Aguarde..."));
    copiaDocumentos(
        suite.Local(QStringLiteral("Documentos/LivroE")),
        pastaDestino(p_Pastas.Destino, {QStringLiteral("Documentos"), QStringLiteral("LivroE")}),
        p_Memo, p_Oculto);
}

// Scratch databases of runs that were killed before they dropped them.
void removeVerificacoesAbandonadas(const TPastaMapeada& p_PastaServidor) {
    const int removidos = VarreBancosVerificacao(
        p_PastaServidor.LocalOuVazio(), RetornaNomeComputadorComMacAddress(), Relogio::agora());
    if (removidos > 0)
        GravaLog(QStringLiteral("BANCOS TEMPORÁRIOS DE VERIFICAÇÃO REMOVIDOS: %1").arg(removidos));
}

// Holds the running flag for the whole run, however it ends.
class TExecucaoEmAndamento {
public:
    TExecucaoEmAndamento() { EstadoBackup::DefineFazendoBackup(true); }
    ~TExecucaoEmAndamento() { EstadoBackup::DefineFazendoBackup(false); }
    TExecucaoEmAndamento(const TExecucaoEmAndamento&) = delete;
    TExecucaoEmAndamento& operator=(const TExecucaoEmAndamento&) = delete;
};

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
        const QTime hora = QTime::fromString(slot.HORARIO.trimmed(), QStringLiteral("h:mm"));
        linha.HORARIO = hora.isValid() ? hora : QTime(0, 0);
        linha.PASTA_BACKUP = slot.PASTA_BACKUP.trimmed();
        linha.ATIVO = slot.ATIVO ? QStringLiteral("S") : QStringLiteral("N");
    }
    p_Registro.TIPO_SERVIDOR = p_Config.TIPO_SERVIDOR;
    p_Registro.EMAILBACKUP = p_Config.EMAILBACKUP;
}
} // namespace

TBackUp::TBackUp() {
    EstadoBackup::DefineFazendoBackup(false);
    MensagemBackup.clear();
    ArquivoIni = TUC_BackupCTR::ArquivoIni();
    BarraPasta = QStringLiteral("/");
    FUC_BackupCTR = std::make_unique<TUC_BackupCTR>();
    TUC_BackupCTR::Registro().ID_UCBACKUP = 0;
    Sistema = TipoSistemaDaPasta(PastaAplicacao());
    TemBancoUsuario = Sistema == QLatin1String("NORVEL") &&
                      QFileInfo::exists(PastaAplicacao() + QStringLiteral("dbxconnections.ini"));
    if (Sistema.isEmpty()) {
        MostraMensagem(0,
                       QStringLiteral("O MIRAX DIDUVU precisa ser executado\r\ndentro da pasta do "
                                      "sistema MIRAX.\r\n\r\nO MIRAX DIDUVU será finalizado."),
                       64);
        EncerraProcessoImediatamente(0);
    }
}

TBackUp::~TBackUp() = default;

void TBackUp::ExecutarBackup(const QString& p_DiretorioDestino, bool p_Oculto,
                             const QString& p_NumBackup, TMemoProgresso* p_MmRelatorio) {
    if (EstadoBackup::FazendoBackup()) {
        GravaLog(QStringLiteral("SAIU DO BACKUP COMPLETO PORQUE FFAZENDOBACKUP = TRUE"));
        return;
    }
    const TPastasBackup pastas = TPastasBackup::Mapeia(p_DiretorioDestino, PastaServidor);
    if (!preparaDestino(pastas.Destino, p_MmRelatorio))
        return;
    const TExecucaoEmAndamento emAndamento;
    if (!p_Oculto && p_MmRelatorio)
        p_MmRelatorio->Limpa();
    GravaLog(QStringLiteral("CONECTAR NO SERVIDOR"));
    const TAberturaConexao principal(conexaoPrincipal(), TAberturaConexao::Nova);
    ArquivoBackup.clear();
    Verificacoes.clear();
    GravaLog(QStringLiteral("CONECTADO - INICIAR BACKUP"));
    removeVerificacoesAbandonadas(pastas.PastaServidor);

    bool ok = BackupBanco(QStringLiteral("MIRAX"), pastas, p_NumBackup, p_MmRelatorio, p_Oculto);
    if (ok) {
        GravaUltimoBackup(p_NumBackup, p_DiretorioDestino);
        if (TemBancoUsuario) {
            const TAberturaConexao usuario(conexaoUsuario(), TAberturaConexao::Nova);
            ok = BackupBanco(QStringLiteral("USUARIO"), pastas, p_NumBackup, p_MmRelatorio,
                             p_Oculto);
            relata(p_MmRelatorio, p_Oculto, QStringLiteral(" "));
            relata(p_MmRelatorio, p_Oculto,
                   ok ? QStringLiteral("Backup concluido com sucesso!")
                      : QStringLiteral("Erro na execução do Backup do banco de Usuários!"));
        }
    } else {
        relata(p_MmRelatorio, p_Oculto, QStringLiteral(" "));
        relata(p_MmRelatorio, p_Oculto,
               QStringLiteral("Erro na execução do Backup do banco MIRAX!"));
    }
    if (!ok)
        return;
    if (Sistema == QLatin1String("TABRIM"))
        copiaDocumentosTabelionato(pastas, p_MmRelatorio, p_Oculto);
    MensagemBackup = QStringLiteral("Backup finalizado com sucesso!");
    relata(p_MmRelatorio, p_Oculto, QStringLiteral(" "));
    relata(p_MmRelatorio, p_Oculto, MensagemBackup);
    const QString& email = Configuracao.EMAILBACKUP;
    if (email.trimmed().isEmpty())
        return;
    relata(p_MmRelatorio, p_Oculto, QStringLiteral(" "));
    relata(p_MmRelatorio, p_Oculto, QStringLiteral("Enviando email para: ") + email);
    QString corpo =
        QStringLiteral("Backup concluído com sucesso!\r\nArquivo criado: ") + ArquivoBackup;
    for (const QString& verificacao : std::as_const(Verificacoes))
        corpo += QStringLiteral("\r\n") + verificacao;
    EnviaEmailDiduvu(email, QStringLiteral("BACKUP MIRAX - ") + dataHoraAssunto(), corpo);
}

bool TBackUp::BackupBanco(const QString& p_Banco, const TPastasBackup& p_Pastas,
                          const QString& p_NumBackup, TMemoProgresso* p_MmRelatorio,
                          bool p_Oculto) {
    MensagemBackup.clear();
    TExecucaoBackup registro = inicioDoRegistro(p_Banco, p_NumBackup, p_Pastas);
    const bool ok = backupRegistrado(p_Banco, p_Pastas, p_MmRelatorio, p_Oculto, registro);
    registro.Fim = Relogio::agora();
    registro.Sucesso = ok;
    if (!ok && registro.Mensagem.isEmpty())
        registro.Mensagem = MensagemBackup.isEmpty()
                                ? QStringLiteral("A cópia do backup para o destino falhou.")
                                : MensagemBackup;
    registraExecucao(registro);
    return ok;
}

void TBackUp::GravaUltimoBackup(const QString& p_NumBackup, const QString& p_DiretorioDestino) {
    const QString numero = p_NumBackup.trimmed();
    const bool avulso = numero == QLatin1String("AVULSO");
    // The slot names a column: only the four slots may.
    if (!avulso && numero != QLatin1String("1") && numero != QLatin1String("2") &&
        numero != QLatin1String("3"))
        throw std::invalid_argument("Backup sem horário correspondente em UC_BACKUP.");
    const QDateTime agora = Relogio::agora();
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
        const TAberturaConexao aberta(conexaoPrincipal());
        try {
            ExecutaComandoNoBanco(sql, parametros, conexaoPrincipal());
        } catch (const ErroScript&) {
            // The backup file is in place; a run that could not be recorded is only run again.
        }
    }
    if (!avulso)
        Configuracao.Slot(numero.toInt()).ULTIMO_BACKUP = agora;
}

void TBackUp::CopiaPastasSeparadas(const TPastasBackup& p_Pastas, const QString& p_Tipo,
                                   TMemoProgresso* p_MmRelatorio, qint64 p_UltimoCodigo,
                                   bool p_Oculto) {
    const QString pastaTipo =
        p_Tipo == QLatin1String("E") ? QStringLiteral("ESCRITURA") : QStringLiteral("PROCURACAO");
    const QString base = pastaDestino(
        p_Pastas.Destino, {QStringLiteral("Documentos"), QStringLiteral("Tabelionato"), pastaTipo});
    if (base.isEmpty())
        return;
    const QString origem =
        p_Pastas.PastaServidor.Local(QStringLiteral("Documentos/Tabelionato/") + pastaTipo);
    for (qint64 bloco = 0;; ++bloco) {
        const QString pasta =
            p_Tipo + QStringLiteral("%1").arg(10000 * bloco + 1, 7, 10, QLatin1Char('0'));
        const QString destino = ArquivoSistema::Junta(base, pasta);
        if (!CriaPasta(destino))
            return;
        CopiaArquivos(ArquivoSistema::Junta(origem, pasta), destino, true,
                      p_Oculto ? nullptr : p_MmRelatorio);
        if (p_UltimoCodigo < 10000 * (bloco + 1))
            return;
    }
}

void TBackUp::CarregaConfigBackup(const QString& p_MacAddress, const QString& p_Computador) {
    Configuracao.VerificarRestauracao =
        LeIni(ArquivoIni, QStringLiteral("BACKUP"), kChaveVerificar, QString()).trimmed() !=
        QLatin1String("N");
    TUC_BackupCTR::CarregaDadosBackup(p_MacAddress, p_Computador);
    const TRegistroUCBackup& registro = TUC_BackupCTR::Registro();
    if (registro.ID_UCBACKUP < 1)
        leCopiaIni(ArquivoIni, Configuracao);
    else
        leRegistro(registro, Configuracao);
    const auto semHorario = [](const TConfigBackup::Horario& h) { return h.HORARIO.isEmpty(); };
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
    config.Habilitado = config.Slot(1).ATIVO || config.Slot(2).ATIVO || config.Slot(3).ATIVO;
    TRegistroUCBackup& registro = TUC_BackupCTR::Registro();
    registro.MACADRESS = p_MacAddress;
    registro.COMPUTADOR = p_NomeComputador;
    escreveRegistro(config, registro);
    return TUC_BackupCTR::GravaDadosBackup(config.Habilitado);
}

void TBackUp::GravaVerificarRestauracao(bool p_Verificar) {
    Configuracao.VerificarRestauracao = p_Verificar;
    TIniFile(ArquivoIni)
        .WriteString(QStringLiteral("BACKUP"), kChaveVerificar,
                     p_Verificar ? QStringLiteral("S") : QStringLiteral("N"));
}

namespace SeamBackup {
void instala(Gancho p_Gancho) {
    gancho() = std::move(p_Gancho);
}

void remove() {
    gancho() = nullptr;
}
} // namespace SeamBackup
