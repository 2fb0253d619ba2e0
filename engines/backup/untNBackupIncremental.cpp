#include "engines/backup/untNBackupIncremental.h"

#include "base/app/untConfiguracaoImplantacao.h"
#include "base/app/untLib_Funcoes.h"
#include "base/app/untLib_Mensagem.h"
#include "base/app/untLib_Rede.h"
#include "base/app/untRelogio.h"
#include "base/database/untDMLocal_Server.h"
#include "base/platform/untArquivoSistema.h"
#include "base/platform/untIniFile.h"
#include "base/platform/untMapeamentoCaminhos.h"
#include "engines/backup/untArquivosIncremental.h"
#include "engines/backup/untBancoIncremental.h"
#include "engines/backup/untComandoIncremental.h"
#include "engines/backup/untDiduvuEmail.h"
#include "engines/backup/untEspacoBackup.h"
#include "engines/backup/untEstadoBackup.h"
#include "engines/backup/untRegrasIncremental.h"

#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFileInfo>
#include <QScopeGuard>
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

const QString kSecao = QStringLiteral("BACKUP_INCREMENTAL");
const QString kEmExecucao = QStringLiteral(
    "Backup Incremental em execução.\r\nNão desligue o SERVIDOR e nem este Computador.");
const QString kSucesso = QStringLiteral("Backup incremental criado com sucesso");
const QString kErro = QStringLiteral("ERRO ao criar Backup Incremental MIRAX");

TNBackUpIncremental* gInstancia = nullptr;

// The shell shows it as every desktop alert, with the program's picture.
void MostraAlertaIncremental(const QString& p_Texto) {
    MostraAlerta(p_Texto, kTempoAlerta);
}

QString dataHoraAssunto() {
    return Relogio::agora().toString(QStringLiteral("dd/MM/yyyy hh:mm:ss"));
}

// Ends a run that can make no backup, with the reason its reports give.
[[noreturn]] void falha(const QString& p_Motivo) {
    throw std::runtime_error(p_Motivo.toStdString());
}

QString senhaAdministrador() {
    return TConfiguracaoImplantacao::Atual().SenhaAdministradorFirebird;
}

// The deployment setting in seconds; an empty or invalid one gives two hours.
qint64 tempoLimite() {
    bool numero = false;
    const qint64 segundos =
        TConfiguracaoImplantacao::Atual().TempoLimiteBackupIncremental.trimmed().toLongLong(
            &numero);
    return (numero && segundos > 0 ? segundos : kTempoLimitePadrao) * 1000;
}

TServidorIncremental servidor() {
    return {TNBackUpIncremental::Servidor, TNBackUpIncremental::Sistema,
            TNBackUpIncremental::Tipo_Servidor, TNBackUpIncremental::UNID_PASTA};
}

QString caminhoLocal(const QString& p_Caminho) {
    const QString local = MapeamentoCaminhos::CaminhoLocal(p_Caminho);
    if (local.isEmpty())
        falha(MapeamentoCaminhos::MensagemNaoMapeado(p_Caminho));
    return local;
}

void aguarda(int p_Milissegundos) {
    QEventLoop espera;
    QTimer::singleShot(p_Milissegundos, &espera, &QEventLoop::quit);
    espera.exec();
}

// Whether the database is, or comes back within the wait, in its normal state. A server that
// does not answer meanwhile counts as not normal.
bool estadoNormalDentroDaEspera() {
    QElapsedTimer espera;
    espera.start();
    for (;;) {
        try {
            if (TBancoIncremental(TNBackUpIncremental::Servidor, TNBackUpIncremental::Banco,
                                  senhaAdministrador())
                    .EstadoBackup() == 0)
                return true;
        } catch (const std::exception&) {
            // Restarting: asked again at the next step.
        }
        if (espera.elapsed() >= TNBackUpIncremental::EsperaEstadoBackup)
            return false;
        aguarda(std::min<int>(kPassoEstado, TNBackUpIncremental::EsperaEstadoBackup));
    }
}

QString primeiraLinha(const QString& p_Texto) {
    return p_Texto.section(QStringLiteral("\r\n"), 0, 0);
}

// Whether PARAMETRO_SISTEMA row 12 names this terminal; the INI keeps a copy of it.
bool designado(const QString& p_CampoVar) {
    TIniFile(TNBackUpIncremental::ArquivoIni())
        .WriteString(kSecao, QStringLiteral("INCREMENTAL_COMPUTADOR"), p_CampoVar);
    return TerminalDesignado(p_CampoVar, TNBackUpIncremental::Terminal);
}

// One run of the incremental backup, step by step; a step that fails raises its reason.
class TExecucaoIncremental {
public:
    TExecucaoIncremental() : FData(Relogio::hoje()) { defineNivel(nivelPelosArquivos()); }

    // False when this terminal is no longer the designated one (nothing else was done).
    bool Executa() {
        {
            TBancoIncremental banco(TNBackUpIncremental::Servidor, TNBackUpIncremental::Banco,
                                    senhaAdministrador());
            if (!designado(banco.TerminalIncremental()))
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

private:
    QString nomeArquivo() const {
        return NomeArquivo(TNBackUpIncremental::NomeBase, FNivel, FData);
    }

    void defineNivel(int p_Nivel) {
        FNivel = p_Nivel;
        FArquivoDestino =
            RegrasIncremental::ArquivoDestino(TNBackUpIncremental::DESTINO_BACKUP, nomeArquivo());
    }

    QString pastaDestino() const {
        const QString local = MapeamentoCaminhos::CaminhoLocal(TNBackUpIncremental::DESTINO_BACKUP);
        return local.isEmpty() ? TNBackUpIncremental::DESTINO_BACKUP : local;
    }

    // As the destination alone tells it: the first level of today without a file.
    int nivelPelosArquivos() const {
        const std::set<int> niveis = ArquivosIncremental::NiveisNaPasta(
            pastaDestino(), TNBackUpIncremental::NomeBase, FData);
        int nivel = 0;
        while (niveis.count(nivel))
            ++nivel;
        return nivel;
    }

    void preparaDestino() {
        FPastaDestino = caminhoLocal(TNBackUpIncremental::DESTINO_BACKUP);
        if (!QFileInfo(FPastaDestino).isDir() && !QDir().mkpath(FPastaDestino))
            falha(QStringLiteral("A pasta de destino %1 não existe e não pôde ser criada.")
                      .arg(TNBackUpIncremental::DESTINO_BACKUP));
    }

    void nota(const QString& p_Texto) {
        GravaLog(p_Texto);
        MostraAlertaIncremental(p_Texto);
        FNotas << p_Texto;
    }

    // A database left in the physical backup state (its backup cut short) takes every later
    // backup into the same failure: it is brought back, unless it comes back by itself, which
    // a backup still running would do.
    void normalizaEstado(TBancoIncremental& p_Banco) {
        const int estado = p_Banco.EstadoBackup();
        if (estado == 0 || estadoNormalDentroDaEspera())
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
        TCadeiaDoDia cadeia{servidor(), TNBackUpIncremental::NomeBase, FData, p_Banco.Historico(),
                            ArquivosIncremental::NiveisNaPasta(
                                FPastaDestino, TNBackUpIncremental::NomeBase, FData)};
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
            arquivos << NomeArquivo(TNBackUpIncremental::NomeBase, nivel, FData);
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
        return caminhoLocal(CaminhoRede(servidor(), nomeArquivo()));
    }

    // A file of this name on the server comes from a run that did not end well: it is no
    // backup of now and would make the tool fail. A service that fails after it opened the
    // database leaves the Firebird 3 server without its listening socket, so what can be seen
    // from here is checked before the tool runs: the suite folder on the server and this file.
    void descartaArquivoAntigo() {
        const QString antigo = arquivoServidorLocal();
        if (!QFileInfo(QFileInfo(antigo).path()).isDir())
            falha(QStringLiteral("A pasta do sistema no servidor não foi encontrada: %1")
                      .arg(CaminhoRede(servidor(), QString()).chopped(1)));
        if (!QFileInfo::exists(antigo))
            return;
        const bool excluido = QFile::remove(antigo);
        falha(QStringLiteral("O arquivo %1 já existia no servidor, de uma execução anterior, %2.")
                  .arg(CaminhoRede(servidor(), nomeArquivo()),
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
                {{TNBackUpIncremental::DESTINO_BACKUP, FPastaDestino, noDestino},
                 {CaminhoRede(servidor(), QString()).chopped(1),
                  QFileInfo(arquivoServidorLocal()).path(), esperado}}))
            falha(*falta);
    }

    // The newest file of this level of any day, the chain kept in OLD included (a level 0 of a
    // new day has none of today); with none at all, a level 0 is as big as the database.
    qint64 tamanhoEsperado(TBancoIncremental& p_Banco) const {
        const qint64 ultimo = TamanhoMaisRecente(
            {FPastaDestino, pastaOld()},
            {TNBackUpIncremental::NomeBase + QStringLiteral("_%1_*.nbk").arg(FNivel)});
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
        const QString noServidor = ArquivoNoServidor(servidor(), nomeArquivo());
        const QStringList argumentos = ArgumentosFbsvcmgr(
            TNBackUpIncremental::Servidor, TNBackUpIncremental::Banco, FNivel, noServidor);
        GravaLog(QStringLiteral("Comandos do Backup Incremental:\r\n") + LinhaComando(argumentos) +
                 QStringLiteral("\r\n") +
                 LinhaMove(CaminhoRede(servidor(), nomeArquivo()), FArquivoDestino));
        MostraAlertaIncremental(kEmExecucao);
        QProcessEnvironment ambiente = QProcessEnvironment::systemEnvironment();
        ambiente.insert(QStringLiteral("ISC_USER"), QStringLiteral("SYSDBA"));
        ambiente.insert(QStringLiteral("ISC_PASSWORD"), senhaAdministrador());
        const TResultadoComando resultado = ExecutaEAguarda(
            TNBackUpIncremental::ArquivoFbsvcmgr(), argumentos, PastaAplicacao(), ambiente,
            tempoLimite(), kRepeticaoAlerta, [] { MostraAlertaIncremental(kEmExecucao); });
        if (resultado.Sucesso())
            return;
        descartaArquivoDoServidor();
        falha(resultado.Motivo(QStringLiteral("fbsvcmgr")));
    }

    // What a tool that did not end well left on the server; a service still writing it is
    // given the wait to end.
    void descartaArquivoDoServidor() {
        estadoNormalDentroDaEspera();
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

void relataSucesso(const QString& p_Arquivo, const QStringList& p_Notas) {
    MostraAlertaIncremental(kSucesso);
    EnviaEmailDiduvu(
        TNBackUpIncremental::EmailBackup,
        QStringLiteral("BACKUP INCREMENTAL MIRAX ") + dataHoraAssunto(),
        comNotas(kSucesso + QStringLiteral("\r\nArquivo criado: ") + p_Arquivo, p_Notas));
}

void relataErro(const QString& p_Arquivo, const QString& p_Motivo, const QStringList& p_Notas) {
    GravaLog(kErro + QStringLiteral(": ") + p_Motivo);
    MostraAlertaIncremental(kErro + QStringLiteral("\r\n") + primeiraLinha(p_Motivo));
    EnviaEmailDiduvu(TNBackUpIncremental::EmailBackup,
                     QStringLiteral("ERRO - BACKUP INCREMENTAL MIRAX ") + dataHoraAssunto(),
                     comNotas(kErro + QStringLiteral("\r\nArquivo NÃO GERADO: ") + p_Arquivo +
                                  QStringLiteral("\r\n") + p_Motivo,
                              p_Notas));
}

// Another terminal (or none) is now the designated one: this one stops.
void deixaDeSerTerminal() {
    TNBackUpIncremental::IncrementalHabilitado = false;
    TNBackUpIncremental::SetTimer(false);
    const QString texto = QStringLiteral("O Backup Incremental foi desativado neste computador: "
                                         "ele não é mais o terminal do Backup Incremental.");
    GravaLog(texto);
    MostraAlertaIncremental(texto);
}

void avisaMudanca() {
    if (TNBackUpIncremental::AoMudarEstado)
        TNBackUpIncremental::AoMudarEstado();
}

void reiniciaTimer(QTimer& p_Timer, int p_Intervalo, bool p_Ligado) {
    p_Timer.stop();
    p_Timer.setInterval(p_Intervalo);
    if (p_Ligado)
        p_Timer.start();
}

// What is left of the interval since today's newest file in the destination.
int intervaloInicial() {
    const QString pasta = MapeamentoCaminhos::CaminhoLocal(TNBackUpIncremental::DESTINO_BACKUP);
    if (pasta.isEmpty())
        return kIntervaloPartida;
    const QDateTime agora = SuiteIncremental::MomentoServidor();
    const std::set<int> niveis =
        ArquivosIncremental::NiveisNaPasta(pasta, TNBackUpIncremental::NomeBase, agora.date());
    int nivel = 0;
    while (niveis.count(nivel))
        ++nivel;
    std::optional<QDateTime> criacao;
    if (nivel > 0)
        criacao = TNBackUpIncremental::DataCriacaoArquivo(ArquivoSistema::Junta(
            pasta, NomeArquivo(TNBackUpIncremental::NomeBase, nivel - 1, agora.date())));
    return IntervaloInicial(agora, criacao, TNBackUpIncremental::INTERVALO);
}

QString valorDatabase() {
    const TDMLocal_Server* modulo = TDMLocal_Server::Instancia();
    return modulo ? modulo->SQLCon_Local_Server.ParamValue(QStringLiteral("Database")) : QString();
}
} // namespace

TNBackUpIncremental::TNBackUpIncremental(bool p_Habilitado, const QString& p_Tipo_Servidor,
                                         const QString& p_EmailBackup)
    : FTmrBackupIncremental(std::make_unique<QTimer>()) {
    IncrementalHabilitado = false;
    IntervaloAjustado = false;
    EstadoBackup::DefineBackupIncrementalEmExecucao(false);
    EstadoBackup::DefineBackupCompletoEmExecucao(false);
    Tipo_Servidor = p_Tipo_Servidor;
    EmailBackup = p_EmailBackup;
    INTERVALO = kIntervaloPadrao;
    Terminal = RetornaNomeComputadorComMacAddress();
    CarregaConfigNBackupIncremental(p_Habilitado);

    QTimer& timer = *FTmrBackupIncremental;
    timer.setObjectName(QStringLiteral("TmrBackupIncremental"));
    QObject::connect(&timer, &QTimer::timeout, [] { TmrBackupIncrementalTimer(); });
    IntervaloAjustado = true;
    timer.setInterval(intervaloInicial());
    gInstancia = this;
    if (IncrementalHabilitado)
        timer.start();
}

TNBackUpIncremental::~TNBackUpIncremental() {
    if (gInstancia == this)
        gInstancia = nullptr;
}

QTimer* TNBackUpIncremental::TmrBackupIncremental() {
    return gInstancia ? gInstancia->FTmrBackupIncremental.get() : nullptr;
}

QString TNBackUpIncremental::ArquivoIni() {
    return PastaAplicacao() + QStringLiteral("MIRAX_DIDUVU.INI");
}

QString TNBackUpIncremental::ArquivoFbsvcmgr() {
    return PastaAplicacao() + QStringLiteral("fbsvcmgr");
}

void TNBackUpIncremental::CarregaConfigNBackupIncremental(bool p_Habilitado) {
    const TIniFile ini(ArquivoIni());
    DESTINO_BACKUP = ini.ReadString(kSecao, QStringLiteral("DESTINO_BACKUP"), QString());
    UNID_PASTA = ini.ReadString(kSecao, QStringLiteral("UNID_PASTA"), QString());
    INTERVALO = IntervaloDoTexto(ini.ReadString(kSecao, QStringLiteral("INTERVALO"), QString()));
    IncrementalHabilitado = p_Habilitado && !DESTINO_BACKUP.isEmpty() && INTERVALO != 0 &&
                            QFileInfo::exists(ArquivoFbsvcmgr());
    Sistema = TipoSistemaDaPasta(PastaAplicacao());
    NomeBase = NomeBaseIncremental(Sistema, valorDatabase());
    Servidor.clear();
    Banco.clear();
    const QString cliente = PastaAplicacao() + QStringLiteral("MIRAX_CLIENTE.INI");
    if (!QFileInfo::exists(cliente)) {
        MensagemSistema(QStringLiteral("Arquivo de conexão não localizado."), IconeSistema::Erro);
        return;
    }
    const TIniFile conexao(cliente);
    Servidor = conexao.ReadString(QStringLiteral("CLIENTE"), QStringLiteral("SERVIDOR"), QString());
    Banco = conexao.ReadString(QStringLiteral("CLIENTE"), QStringLiteral("BANCO"), QString());
}

void TNBackUpIncremental::GravaConfigNBackupIncremental() {
    TIniFile ini(ArquivoIni());
    ini.WriteString(kSecao, QStringLiteral("DESTINO_BACKUP"), DESTINO_BACKUP);
    ini.WriteString(kSecao, QStringLiteral("UNID_PASTA"), UNID_PASTA);
    ini.WriteInteger(kSecao, QStringLiteral("INTERVALO"), INTERVALO);
}

void TNBackUpIncremental::SetTimer(bool p_Enabled) {
    QTimer* timer = TmrBackupIncremental();
    if (!timer)
        return;
    if (p_Enabled)
        timer->start();
    else
        timer->stop();
}

bool TNBackUpIncremental::EhTerminalIncremental() {
    return designado(SuiteIncremental::TerminalIncremental());
}

QDateTime TNBackUpIncremental::DataCriacaoArquivo(const QString& p_Arquivo) {
    return ArquivosIncremental::DataCriacaoArquivo(p_Arquivo);
}

void TNBackUpIncremental::TmrBackupIncrementalTimer() {
    QTimer* timer = TmrBackupIncremental();
    const bool completo = EstadoBackup::BackupCompletoEmExecucao() || EstadoBackup::FazendoBackup();
    switch (DecideTimer(Relogio::agora().time(), EstadoBackup::BackupIncrementalEmExecucao(),
                        completo)) {
    case TAcaoTimer::Nenhuma:
        return;
    case TAcaoTimer::Adiar:
        if (timer)
            reiniciaTimer(*timer, kEsperaBackupCompleto, true);
        IntervaloAjustado = true;
        return;
    case TAcaoTimer::Executar:
        break;
    }
    {
        EstadoBackup::DefineBackupIncrementalEmExecucao(true);
        avisaMudanca();
        const auto limpa = qScopeGuard([] {
            EstadoBackup::DefineBackupIncrementalEmExecucao(false);
            avisaMudanca();
        });
        ExecutaBackupIncremental();
    }
    timer = TmrBackupIncremental();
    if (IntervaloAjustado && timer) {
        IntervaloAjustado = false;
        reiniciaTimer(*timer, INTERVALO, timer->isActive());
    }
}

void TNBackUpIncremental::ExecutaBackupIncremental() {
    TExecucaoIncremental execucao;
    QString motivo;
    try {
        if (!execucao.Executa()) {
            deixaDeSerTerminal();
            return;
        }
    } catch (const std::exception& e) {
        motivo = QString::fromUtf8(e.what());
        if (motivo.isEmpty())
            motivo = QStringLiteral("Erro desconhecido.");
    }
    if (motivo.isEmpty())
        relataSucesso(execucao.ArquivoDestino(), execucao.Notas());
    else
        relataErro(execucao.ArquivoDestino(), motivo, execucao.Notas());
}
