#include "engines/update/untAtualizaDiduvu.h"

#include "base/app/untLib_Funcoes.h"
#include "base/app/untLib_Mensagem.h"
#include "base/app/untTarefa.h"
#include "base/database/untConexao.h"
#include "base/platform/untArquivoSistema.h"
#include "base/platform/untArquivoTrava.h"
#include "base/platform/untLeituraArquivo.h"
#include "base/update/untArquivoResumido.h"
#include "base/update/untArquivoZip.h"
#include "base/update/untLib_Arquivos.h"
#include "base/update/untVersao.h"
#include "engines/update/untAtualizacaoAssinada.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <stdexcept>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {
const char* const kOpcaoVersao = "--versao";
const char* const kOpcaoReinicio = "--reinicio";
// Another terminal's turn (fetch, unpack, check, swap) takes seconds.
constexpr int kEsperaTravaPastaMs = 120000;
constexpr int kEsperaRespostaVersaoMs = 30000;
constexpr int kPausaMs = 100;

// An exclusive flock on the open file, tried until it is free or the time is over. Closing
// the file lets it go.
bool travaComEspera(int p_Fd, int p_EsperaMs) {
    QElapsedTimer tempo;
    tempo.start();
    for (;;) {
        if (::flock(p_Fd, LOCK_EX | LOCK_NB) == 0)
            return true;
        if (errno != EWOULDBLOCK && errno != EINTR)
            return false;
        if (tempo.elapsed() >= p_EsperaMs)
            return false;
        Tarefa::Pausa(kPausaMs);
    }
}

// The start time of process p_Pid (clock ticks since boot, as /proc gives it), which tells it
// from a later process given the same number; empty once it has ended, a zombie included.
QByteArray inicioDoProcesso(qint64 p_Pid) {
    QFile estado(QStringLiteral("/proc/%1/stat").arg(p_Pid));
    if (!estado.open(QIODevice::ReadOnly))
        return QByteArray();
    const QByteArray texto = estado.readAll();
    // From the state (third field) on; the command name before it may hold blanks.
    const QList<QByteArray> campos = texto.mid(texto.lastIndexOf(')') + 2).split(' ');
    if (campos.size() < 20 || campos[0] == "Z" || campos[0] == "X")
        return QByteArray();
    return campos[19];
}

// The program that replaces a running one starts while that one is still ending: it begins
// once that process is gone, so the single-instance lock and socket are free and no file of
// the ending copy is still in use. No time limit: the ending copy may be waiting for its user
// to close the last message.
void aguardaFimDoProcesso(const char* p_Pid, const char* p_Inicio) {
    bool numero = false;
    const qint64 pid = QByteArray(p_Pid).toLongLong(&numero);
    if (!numero || pid <= 0)
        return;
    while (!QByteArray(p_Inicio).isEmpty() && inicioDoProcesso(pid) == p_Inicio)
        Tarefa::Pausa(kPausaMs);
}

QString trocaExtensao(const QString& p_Nome, const QString& p_Extensao) {
    const qsizetype ponto = p_Nome.lastIndexOf(u'.');
    return (ponto > 0 ? p_Nome.left(ponto) : p_Nome) + p_Extensao;
}

// Equal by the rule that decided the update, so that the new program does not find itself
// older than the recorded version again.
bool mesmaVersao(const QString& p_Uma, const QString& p_Outra) {
    try {
        return !ComparaVersao(p_Uma, p_Outra) && !ComparaVersao(p_Outra, p_Uma);
    } catch (const std::invalid_argument&) {
        return false;
    }
}

bool gravaArquivo(const QString& p_Destino, const QByteArray& p_Conteudo) {
    TGravacaoAtomica gravacao(p_Destino);
    return gravacao.Aberta() && gravacao.Escreve(p_Conteudo.constData(), p_Conteudo.size()) &&
           gravacao.Conclui(0644, timespec{0, UTIME_NOW}, true);
}

// Empty unless the name leads to a regular file: a FIFO is not waited on, and whatever is there
// is replaced when written.
QString leArquivo(const QString& p_Arquivo) {
    const TArquivoLido lido = LeArquivoRegular(p_Arquivo);
    return lido.Lido() ? QString::fromUtf8(lido.Conteudo.left(64)).trimmed() : QString();
}

// Archives made on Windows mark no file executable: whoever may read the program may run it.
bool daPermissaoExecucao(const QString& p_Arquivo) {
    const QByteArray nome = ArquivoSistema::Nativo(p_Arquivo);
    struct stat info;
    if (::stat(nome.constData(), &info) != 0)
        return false;
    const mode_t modo = info.st_mode & 0777;
    return ::chmod(nome.constData(), modo | ((modo & 0444) >> 2)) == 0;
}

// What the program answers to "--versao"; empty when it does not run, fails or hangs.
QString versaoRespondida(const QString& p_Programa, const QString& p_Pasta) {
    QProcess processo;
    processo.setWorkingDirectory(p_Pasta);
    processo.setStandardInputFile(QProcess::nullDevice());
    processo.setStandardErrorFile(QProcess::nullDevice());
    processo.start(p_Programa, {QString::fromLatin1(kOpcaoVersao)});
    if (!processo.waitForStarted())
        return QString();
    if (!processo.waitForFinished(kEsperaRespostaVersaoMs)) {
        processo.kill();
        processo.waitForFinished();
        return QString();
    }
    if (processo.exitStatus() != QProcess::NormalExit || processo.exitCode() != 0)
        return QString();
    return QString::fromLatin1(processo.readAllStandardOutput()).trimmed();
}
} // namespace

QString VersaoProgramaEmExecucao() {
    return VersaoArquivo(QStringLiteral("/proc/self/exe"), QStringLiteral("BUILD"));
}

std::optional<int> TrataOpcaoAtualizacao(int argc, char* argv[]) {
    if (argc < 2)
        return std::nullopt;
    if (std::strcmp(argv[1], kOpcaoVersao) == 0) {
        const QByteArray linha = VersaoProgramaEmExecucao().toLatin1() + '\n';
        const bool escrita = std::fwrite(linha.constData(), 1, static_cast<size_t>(linha.size()),
                                         stdout) == static_cast<size_t>(linha.size()) &&
                             std::fflush(stdout) == 0;
        return escrita ? 0 : 1;
    }
    if (std::strcmp(argv[1], kOpcaoReinicio) == 0 && argc >= 4)
        aguardaFimDoProcesso(argv[2], argv[3]);
    return std::nullopt;
}

struct TAtualizaDiduvu::TDesfecho {
    enum class Tipo { Substituido, JaNoLugar, JaTentada, SemArquivo, FalhaDescompactacao, Falha };
    Tipo tipo;
    // Falha: the reason, shown and logged; FalhaDescompactacao: the error, logged.
    QString motivo;
};

TAtualizaDiduvu::TAtualizaDiduvu(TSQLConnection& p_Conexao)
    : FConexao(p_Conexao), FPastaPrograma(PastaAplicacao()),
      gv_Atualizar_Arquivo(QFileInfo(QCoreApplication::applicationFilePath()).fileName()),
      gv_PastaTemp(FPastaPrograma + QStringLiteral("TEMP/")),
      gv_ArquivoZip(trocaExtensao(gv_Atualizar_Arquivo, QStringLiteral(".ZIP"))) {}

QString TAtualizaDiduvu::RetornaVersaoModulo(TSQLConnection& p_Conexao,
                                             const QString& p_Executavel) {
    const TAberturaConexao aberta(p_Conexao);
    TSQLQuery consulta(p_Conexao,
                       QStringLiteral("SELECT V.VERSAO FROM UC_VERSAO V JOIN UC_MODULOS M ON "
                                      "(V.UC_IDMODULO = M.UC_IDMODULO) WHERE M.NOMEEXECUTAVEL = "
                                      ":EXECUTAVEL"));
    consulta.ParamByName(QStringLiteral("EXECUTAVEL"), p_Executavel.toUpper());
    consulta.Open();
    const QString versao =
        consulta.Eof() ? QString() : consulta.FieldByName(QStringLiteral("VERSAO")).toString();
    consulta.Close();
    return versao;
}

bool TAtualizaDiduvu::VerificaAtualizacao(const QString& p_Executavel) {
    QString registrada;
    try {
        registrada = RetornaVersaoModulo(FConexao, p_Executavel);
        // The running image's version: another terminal may have replaced the file meanwhile.
        if (registrada.isEmpty() || !ComparaVersao(VersaoProgramaEmExecucao(), registrada))
            return false;
    } catch (const std::exception& e) {
        // A version that cannot be read must not keep any terminal from starting.
        GravaLog(
            QStringLiteral("Verificação de atualização do MIRAX DIDUVU (versão registrada "
                           "\"%1\"): %2; o sistema segue na versão %3.")
                .arg(registrada, QString::fromLocal8Bit(e.what()), VersaoProgramaEmExecucao()));
        return false;
    }
    GravaLog(
        QStringLiteral("Acesso ao sistema: FrmPrincipal.FormShow (Existe atualização de versão)"));
    return AtualizaDiduvu(p_Executavel, registrada);
}

bool TAtualizaDiduvu::AtualizaDiduvu(const QString& p_Executavel, const QString& p_Versao) {
    FExecutavel = p_Executavel;
    FVersao = p_Versao;
    // Nothing is asked when another start, here or at another terminal, has settled this
    // version already.
    if (const std::optional<TDesfecho> decidido = sobTrava([this] { return desfechoJaDecidido(); }))
        return conclui(*decidido);
    MostraMensagem(0,
                   QStringLiteral("Existe uma atualização disponível para o MIRAX DIDUVU.\r\n"
                                  "Clique no botão OK para iniciar a atualização"),
                   64);
    // The folder may have changed while the message waited.
    return conclui(*sobTrava([this]() -> std::optional<TDesfecho> {
        if (const std::optional<TDesfecho> decidido = desfechoJaDecidido())
            return decidido;
        return tentaAtualizar();
    }));
}

// Terminals sharing the program folder take turns; the messages wait until the turn is over.
std::optional<TAtualizaDiduvu::TDesfecho> TAtualizaDiduvu::sobTrava(const TDecisao& p_Decisao) {
    const QString arquivo = comExtensao(QStringLiteral(".TRAVA"));
    const TArquivoTrava trava(arquivo, 0666);
    if (trava.fd() < 0)
        return TDesfecho{TDesfecho::Tipo::Falha,
                         QStringLiteral("O arquivo de trava %1 %2.").arg(arquivo, trava.Motivo())};
    if (!travaComEspera(trava.fd(), kEsperaTravaPastaMs))
        return TDesfecho{TDesfecho::Tipo::Falha,
                         QStringLiteral("Outra estação está atualizando o programa da pasta %1.")
                             .arg(FPastaPrograma)};
    return p_Decisao();
}

std::optional<TAtualizaDiduvu::TDesfecho> TAtualizaDiduvu::desfechoJaDecidido() const {
    if (mesmaVersao(VersaoArquivo(caminho(gv_Atualizar_Arquivo), QStringLiteral("BUILD")), FVersao))
        return TDesfecho{TDesfecho::Tipo::JaNoLugar, QString()};
    if (leArquivo(comExtensao(QStringLiteral(".TENTATIVA"))) == FVersao)
        return TDesfecho{TDesfecho::Tipo::JaTentada, QString()};
    return std::nullopt;
}

TAtualizaDiduvu::TDesfecho TAtualizaDiduvu::tentaAtualizar() {
    const std::unique_ptr<TProgressoExibido> progresso =
        MostraProcessando(QStringLiteral("Processando"), false, 0);
    QString resumo;
    if (const std::optional<TDesfecho> falhou = GravaArquivoAtualizacao(resumo))
        return *falhou;
    if (const QString recusa = recusaAssinatura(resumo); !recusa.isEmpty()) {
        QFile::remove(gv_PastaTemp + gv_ArquivoZip);
        return TDesfecho{TDesfecho::Tipo::Falha, recusa};
    }
    // Written before anything else, so that whatever happens next this version is tried once:
    // an archive holding an older build must not restart the program over and over.
    const QString tentativa = comExtensao(QStringLiteral(".TENTATIVA"));
    if (!gravaArquivo(tentativa, FVersao.toUtf8() + '\n')) {
        QFile::remove(gv_PastaTemp + gv_ArquivoZip);
        return TDesfecho{
            TDesfecho::Tipo::Falha,
            QStringLiteral("O registro da tentativa não pôde ser gravado em %1.").arg(tentativa)};
    }
    const TDesfecho desfecho = instalaArquivo();
    if (desfecho.tipo != TDesfecho::Tipo::Substituido)
        QFile::remove(programaNovo());
    return desfecho;
}

std::optional<QString> TAtualizaDiduvu::GravaArquivoRegistrado(TSQLConnection& p_Conexao,
                                                               const QString& p_Executavel,
                                                               const QString& p_Destino) {
    const TAberturaConexao aberta(p_Conexao);
    TSQLQuery consulta(p_Conexao,
                       QStringLiteral("SELECT ARQUIVO FROM UC_VERSAO V JOIN UC_MODULOS M  ON "
                                      "(V.UC_IDMODULO = M.UC_IDMODULO) WHERE M.NOMEEXECUTAVEL = "
                                      ":EXECUTAVEL"));
    consulta.ParamByName(QStringLiteral("EXECUTAVEL"), p_Executavel);
    consulta.Open();
    if (consulta.Eof() || consulta.FieldIsNull(QStringLiteral("ARQUIVO")))
        return std::nullopt;
    TGravacaoResumida gravacao(p_Destino);
    const std::runtime_error naoGravado(
        QStringLiteral("O arquivo %1 não pôde ser gravado.").arg(p_Destino).toStdString());
    if (!gravacao.Aberta())
        throw naoGravado;
    consulta.LeBlob(QStringLiteral("ARQUIVO"), gravacao.Destino());
    consulta.Close();
    if (!gravacao.Conclui())
        throw naoGravado;
    return gravacao.Sha256();
}

std::optional<TAtualizaDiduvu::TDesfecho>
TAtualizaDiduvu::GravaArquivoAtualizacao(QString& p_Sha256) {
    if (!CriaPasta(gv_PastaTemp))
        return TDesfecho{TDesfecho::Tipo::Falha,
                         QStringLiteral("A pasta %1 não pôde ser criada.").arg(gv_PastaTemp)};
    try {
        const std::optional<QString> resumo =
            GravaArquivoRegistrado(FConexao, FExecutavel, gv_PastaTemp + gv_ArquivoZip);
        if (!resumo)
            return TDesfecho{TDesfecho::Tipo::SemArquivo, QString()};
        p_Sha256 = *resumo;
        return std::nullopt;
    } catch (const fb::ErroBanco& e) {
        return TDesfecho{TDesfecho::Tipo::Falha,
                         QStringLiteral("O arquivo da atualização não pôde ser lido do banco de "
                                        "dados: %1")
                             .arg(QString::fromLocal8Bit(e.what()))};
    } catch (const std::exception& e) {
        return TDesfecho{TDesfecho::Tipo::Falha, QString::fromLocal8Bit(e.what())};
    }
}

// With signed updates, only the archive a manifest vouched for replaces the program. Checked
// before the try is recorded, so the archive stored again under a manifest is still tried.
QString TAtualizaDiduvu::recusaAssinatura(const QString& p_Sha256) const {
    try {
        return AtualizacaoAssinada::RecusaArquivoVersao(FConexao, FExecutavel, FVersao, p_Sha256);
    } catch (const std::exception& e) {
        return QStringLiteral("A assinatura do arquivo da atualização não pôde ser conferida no "
                              "banco de dados: %1")
            .arg(QString::fromLocal8Bit(e.what()));
    }
}

TAtualizaDiduvu::TDesfecho TAtualizaDiduvu::instalaArquivo() {
    if (const std::optional<TDesfecho> falhou = DescompactaAtualizacaoDiduvu())
        return *falhou;
    QString motivo = confereProgramaNovo();
    if (motivo.isEmpty())
        motivo = trocaProgramas();
    if (!motivo.isEmpty())
        return TDesfecho{TDesfecho::Tipo::Falha, motivo};
    return TDesfecho{TDesfecho::Tipo::Substituido, QString()};
}

// Only the program's own entry is taken, under the name the program has on disk whatever
// case the archive gives it.
std::optional<TAtualizaDiduvu::TDesfecho> TAtualizaDiduvu::DescompactaAtualizacaoDiduvu() {
    const QString arquivo = gv_PastaTemp + gv_ArquivoZip;
    std::optional<TDesfecho> falhou;
    try {
        TArquivoZip zip(arquivo);
        if (zip.Extrai(gv_Atualizar_Arquivo, gv_PastaTemp, gv_Atualizar_Arquivo) == 0)
            falhou = TDesfecho{TDesfecho::Tipo::Falha,
                               QStringLiteral("O arquivo da atualização não contém o programa %1.")
                                   .arg(gv_Atualizar_Arquivo)};
        else if (!daPermissaoExecucao(programaNovo()))
            falhou = TDesfecho{TDesfecho::Tipo::Falha,
                               QStringLiteral("O programa %1 não pôde ser tornado executável.")
                                   .arg(programaNovo())};
    } catch (const std::runtime_error& e) {
        falhou = TDesfecho{TDesfecho::Tipo::FalhaDescompactacao, QString::fromStdString(e.what())};
    }
    QFile::remove(arquivo);
    return falhou;
}

// Unpacked whole, it must still be this program's build of the recorded version, and run.
QString TAtualizaDiduvu::confereProgramaNovo() const {
    const QString versao = VersaoArquivo(programaNovo(), QStringLiteral("BUILD"));
    if (!mesmaVersao(versao, FVersao))
        return QStringLiteral("O programa recebido é da versão %1, e não da %2.")
            .arg(versao, FVersao);
    if (versaoRespondida(programaNovo(), gv_PastaTemp) != versao)
        return QStringLiteral("O programa recebido não respondeu à consulta de versão.");
    return QString();
}

// The running program's file may be renamed over while it runs: one rename puts the new
// program in its place, so the path always holds a complete program.
QString TAtualizaDiduvu::trocaProgramas() const {
    const QString programa = caminho(gv_Atualizar_Arquivo);
    const QString anterior = comExtensao(QStringLiteral(".OLD"));
    if (!ArquivoSistema::CopiaArquivo(programa, anterior, true))
        return QStringLiteral("O programa atual não pôde ser guardado em %1.").arg(anterior);
    if (!ArquivoSistema::Renomeia(programaNovo(), programa, true))
        return QStringLiteral("O programa novo não pôde ser posto em %1.").arg(programa);
    return QString();
}

bool TAtualizaDiduvu::conclui(const TDesfecho& p_Desfecho) {
    const QString segue =
        QStringLiteral("; o sistema segue na versão %1.").arg(VersaoProgramaEmExecucao());
    switch (p_Desfecho.tipo) {
    case TDesfecho::Tipo::Substituido:
        GravaLog(inicioLog() +
                 QStringLiteral("programa substituído; o anterior ficou em %1.")
                     .arg(trocaExtensao(gv_Atualizar_Arquivo, QStringLiteral(".OLD"))));
        // Announced once the successor is on its way; it waits for this process to end.
        if (!ExecutaBatAtualizacao())
            return false;
        MensagemSimples(QStringLiteral("Transferência completa. O sistema será reinicializado."));
        return true;
    case TDesfecho::Tipo::JaNoLugar:
        GravaLog(inicioLog() + QStringLiteral("o programa da pasta já está nesta versão."));
        return ExecutaBatAtualizacao();
    case TDesfecho::Tipo::JaTentada:
        GravaLog(inicioLog() + QStringLiteral("já tentada nesta pasta") + segue);
        return false;
    case TDesfecho::Tipo::SemArquivo:
        GravaLog(inicioLog() + QStringLiteral("nenhum arquivo registrado") + segue);
        return false;
    case TDesfecho::Tipo::FalhaDescompactacao:
        GravaLog(inicioLog() + QStringLiteral("falha na descompactação: ") + p_Desfecho.motivo +
                 segue);
        MensagemSistema(QStringLiteral("Falha na descompactação do arquivo"), IconeSistema::Erro);
        return false;
    case TDesfecho::Tipo::Falha:
        registraFalha(p_Desfecho.motivo);
        return false;
    }
    return false;
}

// The batch file's part: a copy of the new program, in a session of its own and before any
// window, waits for this process to end and then starts as usual.
bool TAtualizaDiduvu::ExecutaBatAtualizacao() {
    const QString programa = caminho(gv_Atualizar_Arquivo);
    const qint64 pid = QCoreApplication::applicationPid();
    QStringList argumentos{QString::fromLatin1(kOpcaoReinicio), QString::number(pid),
                           QString::fromLatin1(inicioDoProcesso(pid))};
    // The successor runs as this copy does, with its window or without.
    if (QCoreApplication::arguments().contains(QLatin1String("--sem-janela")))
        argumentos << QStringLiteral("--sem-janela");
    if (!QProcess::startDetached(programa, argumentos, FPastaPrograma)) {
        registraFalha(QStringLiteral("O programa %1 não pôde ser iniciado.").arg(programa));
        return false;
    }
    GravaLog(inicioLog() + QStringLiteral("reiniciando."));
    return true;
}

void TAtualizaDiduvu::registraFalha(const QString& p_Motivo) {
    const QString atual = VersaoProgramaEmExecucao();
    GravaLog(inicioLog() + QStringLiteral("não aplicada: ") + p_Motivo +
             QStringLiteral(" O sistema segue na versão %1.").arg(atual));
    MostraMensagem(0,
                   QStringLiteral("Não foi possível atualizar o MIRAX DIDUVU para a versão %1.\r\n")
                           .arg(FVersao) +
                       p_Motivo +
                       QStringLiteral("\r\nO sistema continuará na versão %1.").arg(atual),
                   48);
}

QString TAtualizaDiduvu::inicioLog() const {
    return QStringLiteral("Atualização do MIRAX DIDUVU para a versão %1: ").arg(FVersao);
}

QString TAtualizaDiduvu::caminho(const QString& p_Nome) const {
    return ArquivoSistema::Junta(FPastaPrograma, p_Nome);
}

QString TAtualizaDiduvu::comExtensao(const QString& p_Extensao) const {
    return caminho(trocaExtensao(gv_Atualizar_Arquivo, p_Extensao));
}
