#include "app/untLinhaComando.h"

#include "app/untConfiguracaoImplantacao.h"
#include "app/untEstadoSuite.h"
#include "app/untLib_Funcoes.h"
#include "app/untLib_Rede.h"
#include "app/untMensagensLog.h"
#include "app/untNucleoDiduvu.h"
#include "app/untProgramaSemJanela.h"
#include "app/untRelogio.h"
#include "backup/untBackUp.h"
#include "backup/untInicioBackup.h"
#include "database/untDMLocal_Server.h"
#include "platform/untTravaPasta.h"
#include "update/untAtualizaDiduvu.h"
#include "update/untVersao.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <cstdio>
#include <memory>
#include <stdexcept>

namespace {
constexpr int kSaidaUso = 2;

void escreve(FILE* p_Saida, const QString& p_Texto) {
    const QByteArray bytes = p_Texto.toUtf8();
    std::fwrite(bytes.constData(), 1, static_cast<size_t>(bytes.size()), p_Saida);
    std::fflush(p_Saida);
}

QStringList argumentos(int argc, char* argv[]) {
    QStringList lista;
    for (int i = 0; i < argc; ++i)
        lista << QString::fromLocal8Bit(argv[i]);
    return lista;
}

TLinhaComando encerra(int p_Codigo) {
    TLinhaComando linha;
    linha.Modo = TLinhaComando::Modo::Encerra;
    linha.Codigo = p_Codigo;
    return linha;
}

TLinhaComando recusa(const QString& p_Motivo) {
    escreve(stderr,
            QStringLiteral("MIRAX_DIDUVU: %1\nUse --help para ver as opções.\n").arg(p_Motivo));
    return encerra(kSaidaUso);
}

class TAplicacaoComando : public QCoreApplication {
public:
    TAplicacaoComando(int& argc, char** argv) : QCoreApplication(argc, argv) {
        setApplicationName(QStringLiteral("MIRAX_DIDUVU"));
        InstalaMensagensLog();
    }
};

// The horarios of this terminal as the engine loaded them.
std::vector<TEstadoSlot> slotsDoTerminal() {
    std::vector<TEstadoSlot> horarios;
    for (int numero = 1; numero <= 3; ++numero) {
        const TConfigBackup::Horario& horario = TBackUp::Configuracao.Slot(numero);
        horarios.push_back({numero, horario.ATIVO, horario.HORARIO, horario.PASTA_BACKUP, {}});
    }
    return horarios;
}

// The engine for this folder: a folder that is not a suite's raises (the engine itself would
// end the program), then the suite's database is opened and this terminal's backup settings
// loaded into the engine, as the start-up does. Raises with the reason.
std::unique_ptr<TBackUp> preparaMotor() {
    if (TipoSistemaDaPasta(PastaAplicacao()).isEmpty())
        throw std::runtime_error("a pasta " + PastaAplicacao().toStdString() +
                                 " não é a pasta de um sistema MIRAX");
    auto motor = std::make_unique<TBackUp>();
    if (!TNucleoDiduvu().AbreBancos(TNucleoDiduvu::TemBancoUsuario(PastaAplicacao())))
        throw std::runtime_error("não foi possível conectar ao banco do sistema");
    CarregaConfiguracaoBackupGravada();
    return motor;
}

QString atualizacaoPrograma(TSQLConnection& p_Conexao) {
    const QString gravada =
        TAtualizaDiduvu::RetornaVersaoModulo(p_Conexao, TNucleoDiduvu::NomeArquivoPrograma());
    return !gravada.isEmpty() && ComparaVersao(gravada, VersaoProgramaEmExecucao()) > 0 ? gravada
                                                                                        : QString();
}
} // namespace

TLinhaComando TLinhaComando::Le(int argc, char* argv[]) {
    QCommandLineParser leitor;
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
    QCommandLineOption reinicio(QStringLiteral("reinicio"),
                                QStringLiteral("Uso interno da atualização do programa."),
                                QStringLiteral("PID"));
    reinicio.setFlags(QCommandLineOption::HiddenFromHelp);
    leitor.addOptions({ajuda, versao, semJanela, estado, json, backupAgora, reinicio});
    leitor.addPositionalArgument(QStringLiteral("N"),
                                 QStringLiteral("Com --backup-agora: o horário."),
                                 QStringLiteral("[N]"));
    if (!leitor.parse(argumentos(argc, argv)))
        return recusa(leitor.errorText());
    if (leitor.isSet(ajuda)) {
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
    const qsizetype posicionaisPermitidos = leitor.isSet(reinicio) || leitor.isSet(backupAgora);
    if (posicionais.size() > posicionaisPermitidos)
        return recusa(QStringLiteral("argumento inesperado: ") + posicionais.last());
    if (leitor.isSet(json) && !leitor.isSet(estado))
        return recusa(QStringLiteral("--json vale só com --estado."));
    if (leitor.isSet(estado) + leitor.isSet(backupAgora) + leitor.isSet(semJanela) > 1)
        return recusa(QStringLiteral("--estado, --backup-agora e --sem-janela não se combinam."));
    if (leitor.isSet(backupAgora)) {
        linha.Modo = Modo::BackupAgora;
        linha.Slot = posicionais.value(0);
        if (!linha.Slot.isEmpty() && linha.Slot != u"1" && linha.Slot != u"2" && linha.Slot != u"3")
            return recusa(QStringLiteral("o horário de --backup-agora é 1, 2 ou 3."));
    } else if (leitor.isSet(estado)) {
        linha.Modo = Modo::Estado;
        linha.Json = leitor.isSet(json);
    } else if (leitor.isSet(semJanela)) {
        linha.Modo = Modo::SemJanela;
    }
    return linha;
}

int ExecutaEstado(int argc, char* argv[], bool p_Json) {
    TAplicacaoComando aplicacao(argc, argv);
    TEstadoSuite estado;
    estado.Pasta = PastaAplicacao();
    estado.Terminal = RetornaNomeComputadorComMacAddress();
    estado.Agora = Relogio::agora();
    estado.VersaoPrograma = VersaoProgramaEmExecucao();
    try {
        estado.LimiteHoras = TConfiguracaoImplantacao::Atual().HorasLimiteBackupVerificado;
        TDMLocal_Server servidor;
        TDMLocal_Server_Usuario servidorUsuario;
        const std::unique_ptr<TBackUp> motor = preparaMotor();
        estado.FazBackup = TBackUp::Configuracao.Habilitado;
        estado.Slots = slotsDoTerminal();
        TSQLConnection& conexao = servidor.SQLCon_Local_Server;
        EstadoSuite::LeBanco(conexao, RetornaMacAddress(), estado);
        estado.AtualizacaoPrograma = atualizacaoPrograma(conexao);
    } catch (const std::exception& e) {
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
int slotEscolhido(const QString& p_Slot) {
    if (!p_Slot.isEmpty())
        return p_Slot.toInt();
    for (int numero = 1; numero <= 3; ++numero)
        if (TBackUp::Configuracao.Slot(numero).ATIVO)
            return numero;
    return 0;
}

int executaSlot(int p_Numero) {
    const QString pasta = TBackUp::Configuracao.Slot(p_Numero).PASTA_BACKUP;
    if (p_Numero == 0 || pasta.trimmed().isEmpty()) {
        MensagemSistema(
            QStringLiteral("Este terminal não tem pasta de backup para o horário %1.")
                .arg(p_Numero == 0 ? QStringLiteral("pedido") : QString::number(p_Numero)),
            IconeSistema::Aviso);
        return kSaidaFalha;
    }
    const QDateTime inicio = Relogio::agora().addSecs(-1);
    const QString numero = QString::number(p_Numero);
    const TResultadoBackup resultado = TBackUp::ExecutarBackup(pasta, true, numero, nullptr);
    TSQLConnection& conexao = TDMLocal_Server::Instancia()->SQLCon_Local_Server;
    const TAberturaConexao aberta(conexao);
    const std::optional<TUltimaExecucaoBackup> ultima =
        THistoricoBackup::UltimaExecucaoSlot(conexao, RetornaMacAddress(), numero);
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
    TAplicacaoComando aplicacao(argc, argv);
    TTravaPasta pasta(PastaAplicacao(), RetornaNomeComputadorComMacAddress());
    if (!pasta.Registra()) {
        MensagemSistema(pasta.MensagemRecusa(), IconeSistema::Aviso);
        return kSaidaOutraCopia;
    }
    if (!ImplantacaoCarregada())
        return kSaidaFalha;
    try {
        TDMLocal_Server servidor;
        TDMLocal_Server_Usuario servidorUsuario;
        const std::unique_ptr<TBackUp> motor = preparaMotor();
        return executaSlot(slotEscolhido(p_Slot));
    } catch (const std::exception& e) {
        MensagemSistema(QStringLiteral("O backup não foi feito: ") + QString::fromUtf8(e.what()),
                        IconeSistema::Erro);
        return kSaidaFalha;
    }
}
