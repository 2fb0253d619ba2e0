#include "backup/untBackUp.h"

#include "app/untConfiguracaoImplantacao.h"
#include "app/untLib_Funcoes.h"
#include "app/untLib_Mensagem.h"
#include "app/untLib_Rede.h"
#include "app/untRelogio.h"
#include "backup/untCaminhosBackup.h"
#include "backup/untComandoParametrizado.h"
#include "backup/untDiduvuEmail.h"
#include "backup/untEstadoBackup.h"
#include "backup/untUC_BackupCTR.h"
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
#include <QThread>
#include <QTimer>
#include <algorithm>
#include <future>
#include <ibase.h>
#include <optional>
#include <stdexcept>

namespace {
// gbak writes over an existing file without truncating it, so a run cut short would leave
// old and new pages mixed under the weekday's name: the server writes a name of its own and
// the file takes the weekday's name only after the service reported the end of the backup.
const QString kSufixoTemporario = QStringLiteral(".tmp");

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

// The copy of a large file takes long: an interactive run lets a worker copy it and serves the
// window until it ends.
bool copiaArquivo(const QString& p_Origem, const QString& p_Destino, bool p_Oculto) {
    if (p_Oculto || !QCoreApplication::instance())
        return ArquivoSistema::CopiaArquivo(p_Origem, p_Destino, true);
    std::future<bool> copia = std::async(std::launch::async, [&] {
        return ArquivoSistema::CopiaArquivo(p_Origem, p_Destino, true);
    });
    while (copia.wait_for(std::chrono::milliseconds(20)) != std::future_status::ready)
        QCoreApplication::processEvents();
    return copia.get();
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

// The backup under a temporary name on the server, put under the weekday's name once the
// service ended well, then copied into the destination folder (a second try after a pause).
// True when the complete file is in the destination.
bool geraECopiaBackup(fb::Servico& p_Servico, const QString& p_Banco,
                      const TCaminhosBackup& p_Caminhos, const QString& p_NomeArquivo,
                      const TPastasBackup& p_Pastas, TMemoProgresso* p_Memo, bool p_Oculto) {
    // Without it the server would write, and the copy look for, a name of its own folder.
    if (p_Pastas.PastaServidor.Nome().isEmpty())
        throw std::runtime_error("A pasta do sistema MIRAX no servidor não foi definida.");
    const QString arquivoRede = p_Pastas.PastaServidor.Local(p_NomeArquivo);
    const QString temporarioRede = arquivoRede + kSufixoTemporario;
    removeArquivoAntigo(temporarioRede);
    executaServico(p_Servico, p_Banco, p_Caminhos.ArquivoBackup + kSufixoTemporario, p_Memo,
                   p_Oculto);
    if (!ArquivoSistema::Renomeia(temporarioRede, arquivoRede, true))
        throw std::runtime_error(QStringLiteral("Não foi possível renomear %1 para %2")
                                     .arg(temporarioRede, arquivoRede)
                                     .toStdString());

    const QString destino = p_Pastas.Destino.Local(p_NomeArquivo);
    relata(p_Memo, p_Oculto, QStringLiteral("Arquivo a ser criado: ") + p_Caminhos.CaminhoRede);
    relata(p_Memo, p_Oculto, QStringLiteral("Copiando: "));
    relata(p_Memo, p_Oculto, QStringLiteral("De: ") + p_Caminhos.CaminhoRede);
    relata(p_Memo, p_Oculto,
           QStringLiteral("Para: ") + nomeFinal(p_Pastas.Destino.Nome(), p_NomeArquivo));
    relata(p_Memo, p_Oculto, QStringLiteral("Aguarde..."));
    processaEventos(p_Oculto);
    const TPausasCopiaBackup& pausas = TBackUp::Pausas;
    pausa(pausas.AntesDaCopia, p_Oculto);
    bool ok = copiaArquivo(arquivoRede, destino, p_Oculto);
    if (!ok) {
        pausa(pausas.EntreTentativas, p_Oculto);
        ok = copiaArquivo(arquivoRede, destino, p_Oculto);
    }
    pausa(pausas.DepoisDaCopia, p_Oculto);
    return ok;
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
    GravaLog(QStringLiteral("CONECTADO - INICIAR BACKUP"));

    bool ok = BackupBanco(QStringLiteral("MIRAX"), pastas, p_MmRelatorio, p_Oculto);
    if (ok) {
        GravaUltimoBackup(p_NumBackup, p_DiretorioDestino);
        if (TemBancoUsuario) {
            const TAberturaConexao usuario(conexaoUsuario(), TAberturaConexao::Nova);
            ok = BackupBanco(QStringLiteral("USUARIO"), pastas, p_MmRelatorio, p_Oculto);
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
    EnviaEmailDiduvu(email, QStringLiteral("BACKUP MIRAX - ") + dataHoraAssunto(),
                     QStringLiteral("Backup concluído com sucesso!\r\nArquivo criado: ") +
                         ArquivoBackup);
}

bool TBackUp::BackupBanco(const QString& p_Banco, const TPastasBackup& p_Pastas,
                          TMemoProgresso* p_MmRelatorio, bool p_Oculto) {
    MensagemBackup.clear();
    if (const std::optional<QString> indisponivel = destinoIndisponivel(p_Pastas.Destino)) {
        MensagemBackup = *indisponivel;
        return false;
    }
    const TBancoServidor banco =
        SeparaLinhaDatabase(QStringLiteral("Database=") +
                            conexaoDoBanco(p_Banco).ParamValue(QStringLiteral("Database")));
    const QString nomeArquivo =
        NomeBaseBackup(Sistema, p_Banco, banco.Caminho) + SufixoDiaSemana(Relogio::hoje());
    const TCaminhosBackup caminhos =
        MontaCaminhosBackup({p_Pastas.PastaServidor.Nome(), Servidor, Configuracao.TIPO_SERVIDOR,
                             Configuracao.UNID_PASTA_LINUX, BarraPasta},
                            nomeArquivo);
    ArquivoBackup = caminhos.ArquivoBackup;
    const QString& email = Configuracao.EMAILBACKUP;

    // The attachment is made for each backup and ended after it, so a server restarted since the
    // last run serves the next one.
    std::optional<QString> erroBackup;
    bool anexou = false;
    bool falhouAnexo = false;
    bool ok = false;
    try {
        fb::Servico servico(banco.Host, QStringLiteral("SYSDBA"),
                            TConfiguracaoImplantacao::Atual().SenhaAdministradorFirebird);
        anexou = true;
        ok = geraECopiaBackup(servico, banco.Caminho, caminhos, nomeArquivo, p_Pastas,
                              p_MmRelatorio, p_Oculto);
    } catch (const std::exception& e) {
        if (anexou)
            erroBackup = mensagemDe(e);
        else
            falhouAnexo = true;
    }
    if (erroBackup) {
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
        if (!p_Oculto)
            MensagemSistema(texto, IconeSistema::Erro, QStringLiteral("Backup"));
        EnviaEmailDiduvu(email, QStringLiteral("ERRO - BACKUP MIRAX - ") + dataHoraAssunto(),
                         texto);
    }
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

void TBackUp::GravaConfigBackup(const QString& p_MacAddress, const QString& p_NomeComputador) {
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
    TUC_BackupCTR::GravaDadosBackup(config.Habilitado);
}
