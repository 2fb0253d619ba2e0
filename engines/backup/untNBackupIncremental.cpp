#include "engines/backup/untNBackupIncremental.h"

#include "base/app/untConfiguracaoImplantacao.h"
#include "base/app/untErroNaoTratado.h"
#include "base/app/untLib_Funcoes.h"
#include "base/app/untLib_Mensagem.h"
#include "base/app/untRelogio.h"
#include "base/platform/untArquivoSistema.h"
#include "base/platform/untMapeamentoCaminhos.h"
#include "engines/backup/untArquivosIncremental.h"
#include "engines/backup/untBancoIncremental.h"
#include "engines/backup/untComandoIncremental.h"
#include "engines/backup/untDiduvuEmail.h"
#include "engines/backup/untEspacoBackup.h"
#include "engines/backup/untExclusaoBackups.h"
#include "engines/backup/untRegrasIncremental.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QTimer>
#include <algorithm>
#include <optional>
#include <stdexcept>

namespace {
using namespace RegrasIncremental;

constexpr int kTempoAlerta = 20000;
// The running alert comes back about every half minute while the tool works.
constexpr qint64 kRepeticaoAlerta = 29000;
// While a full backup runs the timer waits five minutes at a time.
constexpr int kEsperaBackupCompleto = 300000;
constexpr int kPassoEstado = 1000;
constexpr qint64 kTempoLimitePadrao = 7200;

const QString kEmExecucao = QStringLiteral(
    "Backup Incremental em execução.\r\nNão desligue o SERVIDOR e nem este Computador.");
const QString kSucesso = QStringLiteral("Backup incremental criado com sucesso");
const QString kErro = QStringLiteral("ERRO ao criar Backup Incremental MIRAX");

QString dataHoraAssunto() {
    return Relogio::agora().toString(QStringLiteral("dd/MM/yyyy hh:mm:ss"));
}

// Ends a run that can make no backup, with the reason its reports give.
[[noreturn]] void falha(const QString& p_Motivo) {
    throw std::runtime_error(p_Motivo.toStdString());
}

// The deployment setting in seconds; an empty or invalid one gives two hours.
qint64 tempoLimite() {
    bool numero = false;
    const qint64 segundos =
        TConfiguracaoImplantacao::Atual().TempoLimiteBackupIncremental.trimmed().toLongLong(
            &numero);
    return (numero && segundos > 0 ? segundos : kTempoLimitePadrao) * 1000;
}

// What a run goes by, made on the thread that starts it.
struct TParametrosExecucao {
    TConfigIncremental Config;
    QString Senha;
    qint64 TempoLimite;
};

TParametrosExecucao parametros(const TConfigIncremental& p_Config) {
    return {p_Config, TConfiguracaoImplantacao::Atual().SenhaAdministradorFirebird, tempoLimite()};
}

TServidorIncremental servidor(const TConfigIncremental& p_Config) {
    return {p_Config.Servidor, p_Config.Sistema, p_Config.Tipo_Servidor,
            p_Config.Ajustes.UNID_PASTA};
}

QString caminhoLocal(const QString& p_Caminho) {
    const QString local = MapeamentoCaminhos::CaminhoLocal(p_Caminho);
    if (local.isEmpty())
        falha(MapeamentoCaminhos::MensagemNaoMapeado(p_Caminho));
    return local;
}

// Whether the database is, or comes back within the wait, in its normal state. A server that
// does not answer meanwhile counts as not normal.
bool estadoNormalDentroDaEspera(const TParametrosExecucao& p_Parametros,
                                const TContextoExecucao& p_Contexto) {
    const TConfigIncremental& config = p_Parametros.Config;
    QElapsedTimer espera;
    espera.start();
    for (;;) {
        try {
            if (TBancoIncremental(config.Servidor, config.Banco, p_Parametros.Senha)
                    .EstadoBackup() == 0)
                return true;
        } catch (const std::exception&) {
            // Restarting: asked again at the next step.
        }
        if (espera.elapsed() >= config.EsperaEstadoBackup)
            return false;
        p_Contexto.Pausa(std::min<int>(kPassoEstado, config.EsperaEstadoBackup));
    }
}

QString primeiraLinha(const QString& p_Texto) {
    return p_Texto.section(QStringLiteral("\r\n"), 0, 0);
}

// Whether PARAMETRO_SISTEMA row 12 names this terminal; the INI keeps a copy of it, written on
// the thread of the windows, where the settings page writes the same file.
bool designado(const QString& p_CampoVar, const QString& p_Terminal) {
    Tarefa::NaJanela([&] { GravaCopiaTerminalIncremental(p_CampoVar); });
    return TerminalDesignado(p_CampoVar, p_Terminal);
}

// One run of the incremental backup, step by step; a step that fails raises its reason.
class TExecucaoIncremental {
public:
    TExecucaoIncremental(const TParametrosExecucao& p_Parametros, TContextoExecucao& p_Contexto)
        : FParametros(p_Parametros), FConfig(p_Parametros.Config), FContexto(p_Contexto),
          FData(Relogio::hoje()) {
        defineNivel(nivelPelosArquivos());
    }

    // False when this terminal is no longer the designated one (nothing else was done).
    bool Executa() {
        {
            TBancoIncremental banco(FConfig.Servidor, FConfig.Banco, FParametros.Senha);
            if (!designado(banco.TerminalIncremental(), FConfig.Terminal))
                return false;
            FMomento = banco.MomentoServidor();
            FData = FMomento.date();
            defineNivel(nivelPelosArquivos());
            preparaDestino();
            normalizaEstado(banco);
            decideNivel(banco);
            descartaArquivoAntigo();
            exigeEspaco(banco);
        }
        if (FNivel == 0)
            guardaCadeiaAnterior();
        executaFbsvcmgr();
        moveParaDestino();
        return true;
    }

    const QString& ArquivoDestino() const { return FArquivoDestino; }
    const QStringList& Notas() const { return FNotas; }

    void Alerta(const QString& p_Texto) const { MostraAlerta(p_Texto, kTempoAlerta); }

private:
    QString nomeArquivo() const { return NomeArquivo(FConfig.NomeBase, FNivel, FData); }

    void defineNivel(int p_Nivel) {
        FNivel = p_Nivel;
        FArquivoDestino =
            RegrasIncremental::ArquivoDestino(FConfig.Ajustes.DESTINO_BACKUP, nomeArquivo());
    }

    QString pastaDestino() const {
        const QString local = MapeamentoCaminhos::CaminhoLocal(FConfig.Ajustes.DESTINO_BACKUP);
        return local.isEmpty() ? FConfig.Ajustes.DESTINO_BACKUP : local;
    }

    // As the destination alone tells it: the first level of today without a file.
    int nivelPelosArquivos() const {
        const std::set<int> niveis =
            ArquivosIncremental::NiveisNaPasta(pastaDestino(), FConfig.NomeBase, FData);
        int nivel = 0;
        while (niveis.count(nivel))
            ++nivel;
        return nivel;
    }

    void preparaDestino() {
        FPastaDestino = caminhoLocal(FConfig.Ajustes.DESTINO_BACKUP);
        if (!QFileInfo(FPastaDestino).isDir() && !QDir().mkpath(FPastaDestino))
            falha(QStringLiteral("A pasta de destino %1 não existe e não pôde ser criada.")
                      .arg(FConfig.Ajustes.DESTINO_BACKUP));
    }

    void nota(const QString& p_Texto) {
        GravaLog(p_Texto);
        Alerta(p_Texto);
        FNotas << p_Texto;
    }

    // A database left in the physical backup state (its backup cut short) takes every later
    // backup into the same failure: it is brought back, unless it comes back by itself, which
    // a backup still running would do.
    void normalizaEstado(TBancoIncremental& p_Banco) {
        const int estado = p_Banco.EstadoBackup();
        if (estado == 0 || estadoNormalDentroDaEspera(FParametros, FContexto))
            return;
        p_Banco.EncerraBackup();
        if (p_Banco.EstadoBackup() != 0)
            falha(QStringLiteral("O banco continua em modo de backup físico (MON$BACKUP_STATE = "
                                 "%1) depois de ALTER DATABASE END BACKUP.")
                      .arg(p_Banco.EstadoBackup()));
        nota(QStringLiteral("O banco estava parado em modo de backup físico (MON$BACKUP_STATE = "
                            "%1) e foi normalizado (ALTER DATABASE END BACKUP).")
                 .arg(estado));
    }

    void decideNivel(TBancoIncremental& p_Banco) {
        TCadeiaDoDia cadeia{
            servidor(FConfig), FConfig.NomeBase, FData, p_Banco.Historico(),
            ArquivosIncremental::NiveisNaPasta(FPastaDestino, FConfig.NomeBase, FData)};
        const TProximoNivel proximo = ProximoNivel(cadeia);
        defineNivel(proximo.Nivel);
        if (proximo.Quebra.isEmpty())
            return;
        separaCadeiaQuebrada(cadeia.NiveisNoDestino, proximo.Quebra);
    }

    // Today's files that are no chain leave the destination for a folder of their own, so that
    // the new chain takes their names; a new level 0 comes with the next run.
    [[noreturn]] void separaCadeiaQuebrada(const std::set<int>& p_Niveis, const QString& p_Quebra) {
        QStringList arquivos;
        for (const int nivel : p_Niveis)
            arquivos << NomeArquivo(FConfig.NomeBase, nivel, FData);
        const QString pasta = ArquivoSistema::Junta(
            FPastaDestino, QStringLiteral("INCOMPLETO_") + DataArquivo(FData) +
                               FMomento.toString(QStringLiteral("_hh_mm_ss")));
        const QString erro = ArquivosIncremental::ReuneEmPasta(FPastaDestino, arquivos, pasta);
        if (!erro.isEmpty())
            falha(p_Quebra + QStringLiteral("\r\n") + erro);
        defineNivel(0);
        falha(p_Quebra + QStringLiteral("\r\nOs arquivos de hoje foram movidos para ") + pasta +
              QStringLiteral(" e o próximo backup incremental começa uma nova cadeia (nível 0)."));
    }

    QString arquivoServidorLocal() const {
        return caminhoLocal(CaminhoRede(servidor(FConfig), nomeArquivo()));
    }

    // A file of this name on the server comes from a run that did not end well: it is no
    // backup of now and would make the tool fail. A service that fails after it opened the
    // database leaves the Firebird 3 server without its listening socket, so what can be seen
    // from here is checked before the tool runs: the suite folder on the server and this file.
    void descartaArquivoAntigo() {
        const QString antigo = arquivoServidorLocal();
        if (!QFileInfo(QFileInfo(antigo).path()).isDir())
            falha(QStringLiteral("A pasta do sistema no servidor não foi encontrada: %1")
                      .arg(CaminhoRede(servidor(FConfig), QString()).chopped(1)));
        if (!QFileInfo::exists(antigo))
            return;
        const bool excluido = QFile::remove(antigo);
        falha(QStringLiteral("O arquivo %1 já existia no servidor, de uma execução anterior, %2.")
                  .arg(CaminhoRede(servidor(FConfig), nomeArquivo()),
                       excluido ? QStringLiteral("e foi excluído; o backup será feito na próxima "
                                                 "execução")
                                : QStringLiteral("e não pôde ser excluído")));
    }

    QString pastaOld() const { return ArquivoSistema::Junta(FPastaDestino, QStringLiteral("OLD")); }

    // Room for the new file where the server writes it and in the destination, checked before
    // anything moves: a run that would stop half-way for lack of room stops here, saying so.
    void exigeEspaco(TBancoIncremental& p_Banco) const {
        const qint64 esperado = tamanhoEsperado(p_Banco);
        const qint64 noDestino =
            std::max<qint64>(0, esperado - (FNivel == 0 ? liberadoPelaRotacao() : 0));
        if (const std::optional<QString> falta = FaltaEspacoAntesDoBackup(
                {{FConfig.Ajustes.DESTINO_BACKUP, FPastaDestino, noDestino},
                 {CaminhoRede(servidor(FConfig), QString()).chopped(1),
                  QFileInfo(arquivoServidorLocal()).path(), esperado}}))
            falha(*falta);
    }

    // The newest file of this level of any day, the chain kept in OLD included (a level 0 of a
    // new day has none of today); with none at all, a level 0 is as big as the database.
    qint64 tamanhoEsperado(TBancoIncremental& p_Banco) const {
        const qint64 ultimo =
            TamanhoMaisRecente({FPastaDestino, pastaOld()},
                               {FConfig.NomeBase + QStringLiteral("_%1_*.nbk").arg(FNivel)});
        return ultimo == 0 && FNivel == 0 ? p_Banco.TamanhoAlocado() : ultimo;
    }

    // What a level 0 frees before the tool runs: the chain OLD held, replaced by the
    // destination's. A file of OLD named as one of the destination may be that very file, left
    // by a rotation cut short, and frees nothing.
    qint64 liberadoPelaRotacao() const {
        const QStringList anteriores = ArquivosIncremental::ArquivosNbk(FPastaDestino);
        if (anteriores.isEmpty())
            return 0;
        qint64 bytes = 0;
        for (const QString& nome : ArquivosIncremental::ArquivosNbk(pastaOld()))
            if (!anteriores.contains(nome))
                bytes += QFileInfo(ArquivoSistema::Junta(pastaOld(), nome)).size();
        return bytes;
    }

    // The chain of an earlier day goes to "OLD" whole, in place of the one it held.
    void guardaCadeiaAnterior() {
        const QStringList anteriores = ArquivosIncremental::ArquivosNbk(FPastaDestino);
        if (anteriores.isEmpty())
            return;
        const QString erro =
            ArquivosIncremental::ReuneEmPasta(FPastaDestino, anteriores, pastaOld());
        if (!erro.isEmpty())
            falha(QStringLiteral("Não foi possível mover a cadeia anterior para a pasta OLD; nada "
                                 "foi excluído.\r\n") +
                  erro);
    }

    void executaFbsvcmgr() {
        const QString noServidor = ArquivoNoServidor(servidor(FConfig), nomeArquivo());
        const QStringList argumentos =
            ArgumentosFbsvcmgr(FConfig.Servidor, FConfig.Banco, FNivel, noServidor);
        GravaLog(QStringLiteral("Comandos do Backup Incremental:\r\n") + LinhaComando(argumentos) +
                 QStringLiteral("\r\n") +
                 LinhaMove(CaminhoRede(servidor(FConfig), nomeArquivo()), FArquivoDestino));
        Alerta(kEmExecucao);
        QProcessEnvironment ambiente = QProcessEnvironment::systemEnvironment();
        ambiente.insert(QStringLiteral("ISC_USER"), QStringLiteral("SYSDBA"));
        ambiente.insert(QStringLiteral("ISC_PASSWORD"), FParametros.Senha);
        const TResultadoComando resultado = ExecutaEAguarda(
            ArquivoFbsvcmgr(), argumentos, PastaAplicacao(), ambiente, FParametros.TempoLimite,
            kRepeticaoAlerta, [this] { Alerta(kEmExecucao); });
        if (resultado.Sucesso())
            return;
        descartaArquivoDoServidor();
        falha(resultado.Motivo(QStringLiteral("fbsvcmgr")));
    }

    // What a tool that did not end well left on the server; a service still writing it is
    // given the wait to end.
    void descartaArquivoDoServidor() {
        estadoNormalDentroDaEspera(FParametros, FContexto);
        QFile::remove(arquivoServidorLocal());
    }

    void moveParaDestino() {
        const QString destino = ArquivoSistema::Junta(FPastaDestino, nomeArquivo());
        QString avisoServidor;
        const QString erro =
            ArquivosIncremental::MoveParaDestino(arquivoServidorLocal(), destino, avisoServidor);
        if (!erro.isEmpty()) {
            QFile::remove(arquivoServidorLocal());
            falha(erro);
        }
        if (!avisoServidor.isEmpty())
            FNotas << avisoServidor;
    }

    const TParametrosExecucao& FParametros;
    const TConfigIncremental& FConfig;
    TContextoExecucao& FContexto;
    QDateTime FMomento;
    QDate FData;
    int FNivel = 0;
    QString FArquivoDestino;
    QString FPastaDestino;
    QStringList FNotas;
};

QString comNotas(const QString& p_Texto, const QStringList& p_Notas) {
    return p_Notas.isEmpty()
               ? p_Texto
               : p_Texto + QStringLiteral("\r\n") + p_Notas.join(QStringLiteral("\r\n"));
}

void relataSucesso(const TExecucaoIncremental& p_Execucao, const QString& p_Email) {
    p_Execucao.Alerta(kSucesso);
    EnviaEmailDiduvu(
        p_Email, QStringLiteral("BACKUP INCREMENTAL MIRAX ") + dataHoraAssunto(),
        comNotas(kSucesso + QStringLiteral("\r\nArquivo criado: ") + p_Execucao.ArquivoDestino(),
                 p_Execucao.Notas()));
}

void relataErro(const TExecucaoIncremental& p_Execucao, const QString& p_Motivo,
                const QString& p_Email) {
    GravaLog(kErro + QStringLiteral(": ") + p_Motivo);
    p_Execucao.Alerta(kErro + QStringLiteral("\r\n") + primeiraLinha(p_Motivo));
    EnviaEmailDiduvu(p_Email,
                     QStringLiteral("ERRO - BACKUP INCREMENTAL MIRAX ") + dataHoraAssunto(),
                     comNotas(kErro + QStringLiteral("\r\nArquivo NÃO GERADO: ") +
                                  p_Execucao.ArquivoDestino() + QStringLiteral("\r\n") + p_Motivo,
                              p_Execucao.Notas()));
}

// One run and its report, on a worker. False when this terminal is no longer the designated
// one: nothing was done, nothing reported.
bool executaERelata(const TParametrosExecucao& p_Parametros, TContextoExecucao& p_Contexto) {
    TExecucaoIncremental execucao(p_Parametros, p_Contexto);
    QString motivo;
    try {
        if (!execucao.Executa())
            return false;
    } catch (const std::exception& e) {
        motivo = QString::fromUtf8(e.what());
        if (motivo.isEmpty())
            motivo = QStringLiteral("Erro desconhecido.");
    }
    if (motivo.isEmpty())
        relataSucesso(execucao, p_Parametros.Config.EmailBackup);
    else
        relataErro(execucao, motivo, p_Parametros.Config.EmailBackup);
    return true;
}

void reiniciaTimer(QTimer& p_Timer, int p_Intervalo, bool p_Ligado) {
    p_Timer.stop();
    p_Timer.setInterval(p_Intervalo);
    if (p_Ligado)
        p_Timer.start();
}

// What is left of the interval since today's newest file in the destination.
int intervaloInicial(const TConfigIncremental& p_Config) {
    const QString pasta = MapeamentoCaminhos::CaminhoLocal(p_Config.Ajustes.DESTINO_BACKUP);
    if (pasta.isEmpty())
        return kIntervaloPartida;
    const QDateTime agora = SuiteIncremental::MomentoServidor();
    const std::set<int> niveis =
        ArquivosIncremental::NiveisNaPasta(pasta, p_Config.NomeBase, agora.date());
    int nivel = 0;
    while (niveis.count(nivel))
        ++nivel;
    std::optional<QDateTime> criacao;
    if (nivel > 0)
        criacao = TNBackUpIncremental::DataCriacaoArquivo(
            ArquivoSistema::Junta(pasta, NomeArquivo(p_Config.NomeBase, nivel - 1, agora.date())));
    return IntervaloInicial(agora, criacao, p_Config.Ajustes.INTERVALO);
}
} // namespace

TNBackUpIncremental::TNBackUpIncremental(TConfigIncremental p_Config, TEstadoIncremental p_Estado,
                                         TExclusaoBackups& p_Exclusao)
    : FConfig(std::move(p_Config)), FEstado(p_Estado), FExclusao(p_Exclusao),
      FTmrBackupIncremental(std::make_unique<QTimer>()) {
    FEstado.Habilitado = FEstado.Habilitado && FConfig.Completa();

    QTimer& timer = *FTmrBackupIncremental;
    timer.setObjectName(QStringLiteral("TmrBackupIncremental"));
    QObject::connect(&timer, &QTimer::timeout, [this] { TmrBackupIncrementalTimer(); });
    timer.setInterval(intervaloInicial(FConfig));
    if (FEstado.Habilitado)
        timer.start();
}

TNBackUpIncremental::~TNBackUpIncremental() {
    if (!FExecucao)
        return;
    FExecucao.reset();
    FExclusao.DefineBackupIncrementalEmExecucao(false);
}

void TNBackUpIncremental::Liga(bool p_Habilitado) {
    FEstado.Habilitado = p_Habilitado;
    if (p_Habilitado)
        FTmrBackupIncremental->start();
    else
        FTmrBackupIncremental->stop();
}

bool TNBackUpIncremental::EhTerminalIncremental() const {
    return designado(SuiteIncremental::TerminalIncremental(), FConfig.Terminal);
}

QDateTime TNBackUpIncremental::DataCriacaoArquivo(const QString& p_Arquivo) {
    return ArquivosIncremental::DataCriacaoArquivo(p_Arquivo);
}

void TNBackUpIncremental::TmrBackupIncrementalTimer() {
    const bool completo = FExclusao.BackupCompletoEmExecucao() || FExclusao.FazendoBackup();
    switch (
        DecideTimer(Relogio::agora().time(), FExclusao.BackupIncrementalEmExecucao(), completo)) {
    case TAcaoTimer::Nenhuma:
        return;
    case TAcaoTimer::Adiar:
        reiniciaTimer(*FTmrBackupIncremental, kEsperaBackupCompleto, true);
        FEstado.IntervaloAjustado = true;
        return;
    case TAcaoTimer::Executar:
        ExecutaBackupIncremental();
        return;
    }
}

void TNBackUpIncremental::ExecutaBackupIncremental() {
    if (FExecucao)
        return;
    FExclusao.DefineBackupIncrementalEmExecucao(true);
    avisaMudanca();
    FExecucao = std::make_unique<Tarefa::TEmAndamento<bool>>(
        [parametros = parametros(FConfig), this] { return executaERelata(parametros, FContexto); },
        nullptr, [this] { terminaExecucao(); });
}

// An e-mail that could not be sent is shown as any error nobody caught, once the running flag
// is cleared; the interval stays as it was.
void TNBackUpIncremental::terminaExecucao() {
    std::exception_ptr erro;
    bool designado = true;
    try {
        designado = FExecucao->Resultado();
    } catch (...) {
        erro = std::current_exception();
    }
    FExecucao.reset();
    if (!designado)
        deixaDeSerTerminal();
    FExclusao.DefineBackupIncrementalEmExecucao(false);
    avisaMudanca();
    if (erro) {
        EntregaMostrandoErro([&erro]() -> bool { std::rethrow_exception(erro); });
        return;
    }
    if (FEstado.IntervaloAjustado) {
        FEstado.IntervaloAjustado = false;
        reiniciaTimer(*FTmrBackupIncremental, FConfig.Ajustes.INTERVALO,
                      FTmrBackupIncremental->isActive());
    }
}

// Another terminal (or none) is now the designated one: this one stops.
void TNBackUpIncremental::deixaDeSerTerminal() {
    Liga(false);
    const QString texto = QStringLiteral("O Backup Incremental foi desativado neste computador: "
                                         "ele não é mais o terminal do Backup Incremental.");
    GravaLog(texto);
    MostraAlerta(texto, kTempoAlerta);
}

void TNBackUpIncremental::avisaMudanca() {
    if (AoMudarEstado)
        AoMudarEstado();
}
