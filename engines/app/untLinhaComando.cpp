/*
 * Reads the program's command line and runs its one-shot commands. TLinhaComando::Le parses the
 * arguments, refuses bad combinations and names the mode; each Executa function then makes its own
 * console application, prepares the folder's databases and engine through TSuiteComando, does its
 * work and returns the exit code. The commands that make a backup, restore one or put a database
 * in place hold the folder's TTravaPasta while they work; showing the state and listing the points
 * do not. Exceptions from the work end in these functions as a message or a reported state, with
 * an exit code.
 */
#include "engines/app/untLinhaComando.h"

#include "base/app/untConfiguracaoImplantacao.h"
#include "base/app/untLib_Funcoes.h"
#include "base/app/untLib_Rede.h"
#include "base/app/untMensagensLog.h"
#include "base/app/untRelogio.h"
#include "base/database/untDMLocal_Server.h"
#include "base/platform/untTravaPasta.h"
#include "base/update/untVersao.h"
#include "engines/app/untEstadoSuite.h"
#include "engines/app/untNucleoDiduvu.h"
#include "engines/app/untProgramaSemJanela.h"
#include "engines/backup/untBackUp.h"
#include "engines/backup/untEspacoBackup.h"
#include "engines/backup/untExclusaoBackups.h"
#include "engines/backup/untInicioBackup.h"
#include "engines/maintenance/untTrilhaAuditoriaBD.h"
#include "engines/restore/untSuiteRestauracao.h"
#include "engines/update/untAtualizaDiduvu.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QFileInfo>
#include <cstdio>
#include <iostream>
#include <memory>
#include <stdexcept>
#include <string>

namespace {
// The same number is CRITICAL for --estado, so a monitoring check with a mistyped option does not
// pass for OK.
constexpr int kSaidaUso = 2;

// Writes UTF-8 whatever the locale's encoding, and flushes at once so that lines sent to stdout
// and stderr keep their order when both end in the same place.
void escreve(FILE* p_Saida, const QString& p_Texto) {
    const QByteArray bytes = p_Texto.toUtf8();
    std::fwrite(bytes.constData(), 1, static_cast<size_t>(bytes.size()), p_Saida);
    std::fflush(p_Saida);
}

// The program's own name stays in as the first entry: QCommandLineParser::parse skips one entry
// and would otherwise swallow the first option.
QStringList argumentos(int argc, char* argv[]) {
    QStringList lista;
    for (int i = 0; i < argc; ++i)
        lista << QString::fromLocal8Bit(argv[i]);
    return lista;
}

// For command lines settled while they are read: nothing is left to run, and Codigo is the exit
// code.
TLinhaComando encerra(int p_Codigo) {
    TLinhaComando linha;
    linha.Modo = TLinhaComando::Modo::Encerra;
    linha.Codigo = p_Codigo;
    return linha;
}

// The reason goes to stderr, so a refused --estado --json puts nothing on stdout where JSON is
// expected.
TLinhaComando recusa(const QString& p_Motivo) {
    escreve(stderr,
            QStringLiteral("MIRAX_DIDUVU: %1\nUse --help para ver as opções.\n").arg(p_Motivo));
    return encerra(kSaidaUso);
}

class TAplicacaoComando : public QCoreApplication {
public:
    // QCoreApplication keeps a reference to argc, so the variable must outlive the object. The
    // Executa functions pass their own parameter, which does.
    TAplicacaoComando(int& argc, char** argv) : QCoreApplication(argc, argv) {
        setApplicationName(QStringLiteral("MIRAX_DIDUVU"));
        InstalaMensagensLog();
    }
};

// The horarios of this terminal as the engine loaded them.
std::vector<TEstadoSlot> slotsDoTerminal(const TBackUp& p_Motor) {
    std::vector<TEstadoSlot> horarios;
    // Ultima stays empty here; EstadoSuite::LeBanco fills it later by the slot's number.
    for (int numero = 1; numero <= 3; ++numero) {
        const TConfigBackup::Horario& horario = p_Motor.Configuracao.Slot(numero);
        horarios.push_back({numero, horario.ATIVO, horario.HORARIO, horario.PASTA_BACKUP, {}});
    }
    return horarios;
}

// The engine for this folder: a folder that is not a suite's raises (the engine itself would
// end the program), then the suite's database is opened and this terminal's backup settings
// loaded into the engine, as the start-up does; p_DonoDaPasta when the folder's lock is held.
// Raises with the reason. The engine is registered while the command runs.
std::unique_ptr<TMotorBackupRegistrado> preparaMotor(bool p_DonoDaPasta,
                                                     TExclusaoBackups& p_Exclusao) {
    // The text travels in the exception as UTF-8, and the callers decode e.what() with fromUtf8;
    // the two must stay in step or accented folder names come out garbled.
    if (TipoSistemaDaPasta(PastaAplicacao()).isEmpty())
        throw std::runtime_error("a pasta " + PastaAplicacao().toStdString() +
                                 " não é a pasta de um sistema MIRAX");
    // Owned by the unique_ptr from the start, so an exception in a later step ends the engine too.
    auto motor = std::make_unique<TMotorBackupRegistrado>(p_Exclusao);
    if (!TNucleoDiduvu().AbreBancos(TNucleoDiduvu::TemBancoUsuario(PastaAplicacao()),
                                    p_DonoDaPasta))
        throw std::runtime_error("não foi possível conectar ao banco do sistema");
    CarregaConfiguracaoBackupGravada(motor->Motor());
    return motor;
}

// What a command works with: both data modules and the engine, made in this order and ended in
// the reverse one.
struct TSuiteComando {
    // Members are built in the order of their declaration, so Exclusao must stay above Motor:
    // preparaMotor makes the engine with a reference to it. When preparaMotor raises, the members
    // already built are ended and the exception reaches the command's own catch.
    explicit TSuiteComando(bool p_DonoDaPasta) : Motor(preparaMotor(p_DonoDaPasta, Exclusao)) {}

    TDMLocal_Server Servidor;
    TDMLocal_Server_Usuario ServidorUsuario;
    TExclusaoBackups Exclusao;
    const std::unique_ptr<TMotorBackupRegistrado> Motor;
};

// Empty when no version is recorded or the recorded one is equal or older, which the report shows
// as no update pending.
QString atualizacaoPrograma(TSQLConnection& p_Conexao) {
    const QString gravada =
        TAtualizaDiduvu::RetornaVersaoModulo(p_Conexao, TNucleoDiduvu::NomeArquivoPrograma());
    return !gravada.isEmpty() && ComparaVersao(gravada, VersaoProgramaEmExecucao()) > 0 ? gravada
                                                                                        : QString();
}
} // namespace

// The checks go from syntax to help and version, then to the combinations, and only then is the
// mode filled in. Nothing is carried out here beyond printing the help, the version or a refusal.
// Without a mode option Modo keeps its default. --reinicio and --platform are accepted but leave
// nothing in the result.
TLinhaComando TLinhaComando::Le(int argc, char* argv[]) {
    QCommandLineParser leitor;
    // "-platform NAME" is Qt's own form.
    leitor.setSingleDashWordOptionMode(QCommandLineParser::ParseAsLongOptions);
    leitor.setApplicationDescription(
        QStringLiteral("MIRAX DIDUVU: backups e atualizações da suíte MIRAX. Sem opções, roda com "
                       "janela, na área de notificação."));
    const QCommandLineOption ajuda({QStringLiteral("h"), QStringLiteral("help")},
                                   QStringLiteral("Mostra esta ajuda."));
    const QCommandLineOption versao({QStringLiteral("version"), QStringLiteral("versao")},
                                    QStringLiteral("Mostra a versão do programa."));
    const QCommandLineOption semJanela(QStringLiteral("sem-janela"),
                                       QStringLiteral("Roda sem tela, bandeja nem janela; as "
                                                      "mensagens vão para o log e para a saída "
                                                      "de erros."));
    const QCommandLineOption estado(
        QStringLiteral("estado"),
        QStringLiteral("Mostra o estado dos backups desta pasta e sai com o código dos plugins "
                       "de monitoração: 0 OK, 1 WARNING, 2 CRITICAL, 3 UNKNOWN."));
    const QCommandLineOption json(QStringLiteral("json"),
                                  QStringLiteral("Com --estado: o estado em JSON."));
    const QCommandLineOption backupAgora(
        QStringLiteral("backup-agora"),
        QStringLiteral("Faz agora o backup completo do horário N (1, 2 ou 3; sem N, o primeiro "
                       "ativo) deste terminal; sai com 0 só quando o backup foi verificado."));
    const QCommandLineOption restaurar(
        QStringLiteral("restaurar"),
        QStringLiteral("Lista os pontos de restauração do banco desta pasta; com PONTO (o arquivo "
                       "de um ponto da lista), restaura-o num arquivo novo."));
    const QCommandLineOption destino(
        QStringLiteral("destino"),
        QStringLiteral("Com --restaurar PONTO: o arquivo novo (padrão: ao lado do banco atual)."),
        QStringLiteral("ARQUIVO"));
    const QCommandLineOption colocarNoLugar(
        QStringLiteral("colocar-no-lugar"),
        QStringLiteral("Coloca o banco restaurado ARQUIVO no lugar do banco atual; a senha do "
                       "técnico vem de MIRAX_DIDUVU_SENHA_TECNICO ou da entrada padrão."),
        QStringLiteral("ARQUIVO"));
    QCommandLineOption reinicio(QStringLiteral("reinicio"),
                                QStringLiteral("Uso interno da atualização do programa."),
                                QStringLiteral("PID"));
    reinicio.setFlags(QCommandLineOption::HiddenFromHelp);
    // Qt's own, for the windowed program's display.
    QCommandLineOption plataforma(QStringLiteral("platform"),
                                  QStringLiteral("A plataforma de janelas do Qt."),
                                  QStringLiteral("NOME"));
    plataforma.setFlags(QCommandLineOption::HiddenFromHelp);
    leitor.addOptions({ajuda, versao, semJanela, estado, json, backupAgora, restaurar, destino,
                       colocarNoLugar, reinicio, plataforma});
    leitor.addPositionalArgument(QStringLiteral("N"),
                                 QStringLiteral("Com --backup-agora: o horário."),
                                 QStringLiteral("[N]"));
    leitor.addPositionalArgument(QStringLiteral("PONTO"),
                                 QStringLiteral("Com --restaurar: o arquivo do ponto."),
                                 QStringLiteral("[PONTO]"));
    // The parser's process would end the program by itself on an error; parse only reports it, so
    // the refusal leaves with kSaidaUso.
    if (!leitor.parse(argumentos(argc, argv)))
        return recusa(leitor.errorText());
    // Help and version come before the checks of combinations, so --help answers even beside
    // options that would be refused together.
    if (leitor.isSet(ajuda)) {
        // With no application object, helpText writes this marker where the program's name
        // belongs.
        escreve(stdout, leitor.helpText().replace(QStringLiteral("<executable_name>"),
                                                  QStringLiteral("MIRAX_DIDUVU")));
        return encerra(0);
    }
    if (leitor.isSet(versao)) {
        escreve(stdout, VersaoProgramaEmExecucao() + u'\n');
        return encerra(0);
    }
    const QStringList posicionais = leitor.positionalArguments();
    TLinhaComando linha;
    // --reinicio PID START: the start time follows the process number.
    const qsizetype posicionaisPermitidos =
        leitor.isSet(reinicio) || leitor.isSet(backupAgora) || leitor.isSet(restaurar);
    // The bool above becomes 0 or 1, the number of extra arguments allowed: "--backup-agora 2"
    // passes, "--estado 2" is refused, and "--backup-agora 1 2" is refused naming the last, 2.
    if (posicionais.size() > posicionaisPermitidos)
        return recusa(QStringLiteral("argumento inesperado: ") + posicionais.last());
    if (leitor.isSet(json) && !leitor.isSet(estado))
        return recusa(QStringLiteral("--json vale só com --estado."));
    // Each option given adds 1, so a sum above 1 means at least two modes. --reinicio is not
    // counted and can therefore go with --sem-janela.
    if (leitor.isSet(estado) + leitor.isSet(backupAgora) + leitor.isSet(semJanela) +
            leitor.isSet(restaurar) + leitor.isSet(colocarNoLugar) >
        1)
        return recusa(QStringLiteral("--estado, --backup-agora, --restaurar, --colocar-no-lugar e "
                                     "--sem-janela não se combinam."));
    // Without a point --restaurar only lists, and a target file would go unused, so the pair is
    // refused.
    if (leitor.isSet(destino) && (!leitor.isSet(restaurar) || posicionais.isEmpty()))
        return recusa(QStringLiteral("--destino vale só com --restaurar PONTO."));
    if (leitor.isSet(backupAgora)) {
        linha.Modo = Modo::BackupAgora;
        // Empty when no number was given, which slotEscolhido takes as a request for the first
        // active slot. The test below lets only 1, 2 and 3 through, so toInt there has a number to
        // read; "02" is refused.
        linha.Slot = posicionais.value(0);
        if (!linha.Slot.isEmpty() && linha.Slot != u"1" && linha.Slot != u"2" && linha.Slot != u"3")
            return recusa(QStringLiteral("o horário de --backup-agora é 1, 2 ou 3."));
    } else if (leitor.isSet(restaurar)) {
        linha.Modo = Modo::Restaurar;
        linha.Ponto = posicionais.value(0);
        linha.Destino = leitor.value(destino);
    } else if (leitor.isSet(colocarNoLugar)) {
        linha.Modo = Modo::ColocarNoLugar;
        linha.Restaurado = leitor.value(colocarNoLugar);
    } else if (leitor.isSet(estado)) {
        linha.Modo = Modo::Estado;
        linha.Json = leitor.isSet(json);
    } else if (leitor.isSet(semJanela)) {
        linha.Modo = Modo::SemJanela;
    }
    return linha;
}

// A state that can't be read is itself an answer: the exception's text becomes Erro, Avalia makes
// it UNKNOWN, and the command prints a report and exits with 3.
int ExecutaEstado(int argc, char* argv[], bool p_Json) {
    TAplicacaoComando aplicacao(argc, argv);
    TEstadoSuite estado;
    estado.Pasta = PastaAplicacao();
    estado.Terminal = RetornaNomeComputadorComMacAddress();
    // One reading of the clock serves the whole report, so the backup's age, the limit and today's
    // chain agree with each other.
    estado.Agora = Relogio::agora();
    estado.VersaoPrograma = VersaoProgramaEmExecucao();
    try {
        estado.LimiteHoras = TConfiguracaoImplantacao::Atual().HorasLimiteBackupVerificado;
        // The folder's lock is not asked for, so another copy of the program holding it does not
        // stop the report.
        TSuiteComando comando(false);
        estado.FazBackup = comando.Motor->Motor().Configuracao.Habilitado;
        // Must come before LeBanco, which looks up the last run of just the slots it finds in the
        // state.
        estado.Slots = slotsDoTerminal(comando.Motor->Motor());
        TSQLConnection& conexao = comando.Servidor.SQLCon_Local_Server;
        EstadoSuite::LeBanco(conexao, RetornaMacAddress(), estado);
        estado.AtualizacaoPrograma = atualizacaoPrograma(conexao);
    } catch (const std::exception& e) {
        // Facts read before the failure stay in the state; Avalia and Texto test Erro first and
        // leave them out.
        estado.Erro = QString::fromUtf8(e.what());
    }
    const TAvaliacaoEstado avaliacao = EstadoSuite::Avalia(estado);
    if (p_Json)
        escreve(stdout, QString::fromUtf8(EstadoSuite::Json(estado, avaliacao)));
    else
        escreve(stdout, EstadoSuite::Texto(estado, avaliacao));
    return static_cast<int>(avaliacao.Situacao);
}

namespace {
constexpr int kSaidaFalha = 1;

// The slot asked for, or the first active one; 0 when there is none to run.
int slotEscolhido(const TBackUp& p_Motor, const QString& p_Slot) {
    // A slot asked for by number is taken even when inactive; ATIVO counts only in the search
    // below.
    if (!p_Slot.isEmpty())
        return p_Slot.toInt();
    for (int numero = 1; numero <= 3; ++numero)
        if (p_Motor.Configuracao.Slot(numero).ATIVO)
            return numero;
    return 0;
}

// Exit code 0 needs proof from the backup history: a row of this very run, successful and
// verified. What ExecutarBackup returns only supplies the message when no such row is found.
int executaSlot(TBackUp& p_Motor, int p_Numero) {
    const QString pasta = p_Motor.Configuracao.Slot(p_Numero).PASTA_BACKUP;
    if (p_Numero == 0 || pasta.trimmed().isEmpty()) {
        MensagemSistema(
            QStringLiteral("Este terminal não tem pasta de backup para o horário %1.")
                .arg(p_Numero == 0 ? QStringLiteral("pedido") : QString::number(p_Numero)),
            IconeSistema::Aviso);
        return kSaidaFalha;
    }
    // One second of slack, in case the history keeps whole seconds: a run begun at 10:00:05.7
    // gives 10:00:04.7 here, so an end recorded as 10:00:05 still counts as this run's.
    const QDateTime inicio = Relogio::agora().addSecs(-1);
    const QString numero = QString::number(p_Numero);
    const TResultadoBackup resultado = p_Motor.ExecutarBackup(pasta, true, numero, nullptr);
    TSQLConnection& conexao = TDMLocal_Server::Instancia()->SQLCon_Local_Server;
    const TAberturaConexao aberta(conexao);
    const std::optional<TUltimaExecucaoBackup> ultima =
        THistoricoBackup::UltimaExecucaoSlot(conexao, RetornaMacAddress(), numero);
    // The slot's last row may belong to an earlier run when this one recorded nothing. Without the
    // comparison of Fim, yesterday's verified backup would pass for today's.
    const bool verificado =
        ultima && ultima->Fim >= inicio && ultima->Sucesso && ultima->Verificado;
    escreve(stdout,
            QStringLiteral("Backup %1: %2\n")
                .arg(numero, verificado ? QStringLiteral("SUCESSO, verificado")
                             : ultima && ultima->Fim >= inicio
                                 ? (ultima->Sucesso ? QStringLiteral("SUCESSO, não verificado")
                                                    : QStringLiteral("FALHA: ") + ultima->Mensagem)
                                 : QStringLiteral("FALHA: ") + resultado.Mensagem));
    return verificado ? 0 : kSaidaFalha;
}
} // namespace

int ExecutaBackupAgora(int argc, char* argv[], const QString& p_Slot) {
    // Made first, so that its constructor has called InstalaMensagensLog before a refusal or an
    // error is reported.
    TAplicacaoComando aplicacao(argc, argv);
    // Declared outside the try so that it outlives TSuiteComando: the engine and the data modules
    // are ended before the lock object is.
    TTravaPasta pasta(PastaAplicacao(), RetornaNomeComputadorComMacAddress());
    // A value is the exit code to leave with; an empty optional means the run may go on.
    if (const std::optional<int> recusa = RecusaDaPasta(pasta))
        return *recusa;
    if (!ImplantacaoCarregada())
        return kSaidaFalha;
    try {
        const TSuiteComando comando(true);
        TBackUp& motor = comando.Motor->Motor();
        return executaSlot(motor, slotEscolhido(motor, p_Slot));
    } catch (const std::exception& e) {
        MensagemSistema(QStringLiteral("O backup não foi feito: ") + QString::fromUtf8(e.what()),
                        IconeSistema::Erro);
        return kSaidaFalha;
    }
}

namespace {
// The command's lines go to standard error; its outcome, through the message seam, also to the
// log.
class TRelatorComando : public TRelatorRestauracao {
public:
    void Linha(const QString& p_Linha) override { escreve(stderr, p_Linha + u'\n'); }
    // Progress values are dropped; only whole lines are written.
    void Progresso(int) override {}
    // No request to stop is ever reported, so a restore is not cancelled through this object.
    bool Cancelado() const override { return false; }
};

QString linhaDoPonto(const TPontoRestauracao& p_Ponto) {
    // All six strings go in by one call, so a "%1" in a file name is not replaced by another
    // value. The file stands last because it is what --restaurar takes as PONTO.
    return QStringLiteral("%1  %2  %3  %4  %5  %6\n")
        .arg(p_Ponto.Momento.toString(QStringLiteral("dd/MM/yyyy hh:mm:ss")), p_Ponto.TextoTipo(),
             TamanhoLegivel(p_Ponto.Tamanho), p_Ponto.TextoVerificacao(), p_Ponto.TextoLocal(),
             p_Ponto.Arquivo);
}

// The technician's password, never from the arguments.
QString senhaDoTecnico() {
    // A variable set to nothing counts as not set. Its value is used as it stands, while a line
    // from standard input loses the blanks around it, a trailing carriage return included.
    const QByteArray ambiente = qgetenv("MIRAX_DIDUVU_SENHA_TECNICO");
    if (!ambiente.isEmpty())
        return QString::fromUtf8(ambiente);
    std::string linha;
    std::getline(std::cin, linha);
    return QString::fromStdString(linha).trimmed();
}

int restaura(const TSuiteRestauracao& p_Suite, const QString& p_Ponto, const QString& p_Destino) {
    // The argument is matched against the points the suite knows, not opened as a path, so a file
    // outside that list is refused even if it exists.
    const std::optional<TPontoRestauracao> ponto = PontoDoArquivo(p_Suite.Pontos(), p_Ponto);
    if (!ponto) {
        MensagemSistema(QStringLiteral("%1 não é um ponto de restauração desta pasta; "
                                       "--restaurar sem PONTO lista os pontos.")
                            .arg(p_Ponto),
                        IconeSistema::Erro);
        return kSaidaFalha;
    }
    // A relative path is resolved against the current directory, so the restore gets a full path.
    const QString destino =
        p_Destino.isEmpty() ? p_Suite.DestinoPadrao() : QFileInfo(p_Destino).absoluteFilePath();
    TRelatorComando relator;
    const TResultadoRestauracao r = RestauraPonto(p_Suite.Restauracao(*ponto, destino), relator);
    // Restaurado alone is success; the other outcomes show their message as an error and exit with
    // 1.
    const bool ok = r.Estado == TResultadoRestauracao::TEstado::Restaurado;
    MensagemSistema(r.Mensagem, ok ? IconeSistema::Informacao : IconeSistema::Erro);
    return ok ? 0 : kSaidaFalha;
}

// Runs p_Trabalho in the suite's folder, holding its lock when p_Trava, with the engine and
// both data modules prepared; the suite as the restore sees it is read first.
template <typename F> int naSuite(bool p_Trava, F&& p_Trabalho) {
    // Made in either case, but Registra is called only with p_Trava. It stands outside the try so
    // that the engine and the data modules end before it does.
    TTravaPasta pasta(PastaAplicacao(), RetornaNomeComputadorComMacAddress());
    if (p_Trava && !pasta.Registra()) {
        MensagemSistema(pasta.MensagemRecusa(), IconeSistema::Aviso);
        return kSaidaOutraCopia;
    }
    if (!ImplantacaoCarregada())
        return kSaidaFalha;
    try {
        // Passes p_Trava on as the ownership of the folder, which at this point is true only if
        // Registra succeeded.
        TSuiteComando comando(p_Trava);
        TSQLConnection& conexao = comando.Servidor.SQLCon_Local_Server;
        // Read before p_Trabalho runs, because the work may close the connection, as
        // ExecutaColocarNoLugar does.
        const TSuiteRestauracao suite = TSuiteRestauracao::Le(conexao);
        // Exceptions from the work also land in the catch below, so the lambdas need no handling
        // of their own.
        return p_Trabalho(suite, conexao);
    } catch (const std::exception& e) {
        MensagemSistema(QStringLiteral("A restauração não foi feita: ") +
                            QString::fromUtf8(e.what()),
                        IconeSistema::Erro);
        return kSaidaFalha;
    }
}
} // namespace

int ExecutaRestaurar(int argc, char* argv[], const QString& p_Ponto, const QString& p_Destino) {
    TAplicacaoComando aplicacao(argc, argv);
    // Only restoring a point takes the lock; the list can be shown while another copy holds the
    // folder.
    return naSuite(!p_Ponto.isEmpty(), [&](const TSuiteRestauracao& p_Suite, TSQLConnection&) {
        if (!p_Ponto.isEmpty())
            return restaura(p_Suite, p_Ponto, p_Destino);
        // With no points nothing is printed and the exit code is still 0.
        for (const TPontoRestauracao& ponto : p_Suite.Pontos())
            escreve(stdout, linhaDoPonto(ponto));
        return 0;
    });
}

int ExecutaColocarNoLugar(int argc, char* argv[], const QString& p_Restaurado) {
    TAplicacaoComando aplicacao(argc, argv);
    // Checked before the lock and the databases, so a refusal leaves both untouched. Only Correta
    // goes on; the other outcomes share one message.
    if (ConfereSenhaTrilha(senhaDoTecnico()) != ConferenciaSenhaTrilha::Correta) {
        MensagemSistema(QStringLiteral("Senha do técnico incorreta; o banco não foi trocado."),
                        IconeSistema::Erro);
        return kSaidaFalha;
    }
    return naSuite(true, [&](const TSuiteRestauracao& p_Suite, TSQLConnection& p_Conexao) {
        // Takes the connection while it is still open, so it has to stay above the Close.
        const TParametrosColocacao parametros = p_Suite.Colocacao(p_Conexao, p_Restaurado);
        TRelatorComando relator;
        // The program's own attachment would keep the database in use.
        p_Conexao.Close();
        const TResultadoColocacao r = ColocaNoLugar(parametros, relator);
        // Called on success and failure alike, with the outcome in r, and before the message is
        // shown.
        RegistraColocacao(p_Conexao, parametros, r);
        MensagemSistema(r.Mensagem, r.Ok ? IconeSistema::Informacao : IconeSistema::Erro);
        return r.Ok ? 0 : kSaidaFalha;
    });
}
