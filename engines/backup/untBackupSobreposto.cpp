#include "engines/backup/untBackupSobreposto.h"

#include "base/database/untFbCliente.h"
#include "base/database/untFluxoServico.h"
#include "base/platform/untArquivoSistema.h"
#include "base/platform/untDescritor.h"
#include "engines/update/untResumoSha256.h"

#include <QElapsedTimer>
#include <QScopeGuard>
#include <QSysInfo>
#include <algorithm>
#include <cerrno>
#include <condition_variable>
#include <cstring>
#include <deque>
#include <fcntl.h>
#include <mutex>
#include <optional>
#include <stdexcept>
#include <unistd.h>
#include <utility>

namespace {
constexpr qsizetype kBloco = qsizetype(1) << 20;
// Blocks read ahead of a restore that is slower for a while.
constexpr std::size_t kBlocosEmEspera = 32;
// How long the reader waits, at the end of what the server has written so far, for more.
constexpr int kEsperaPorMaisMs = 2;
} // namespace

bool ServidorNesteComputador(const QString& p_Host) {
    const QString host = p_Host.trimmed();
    return host.compare(QLatin1String("localhost"), Qt::CaseInsensitive) == 0 ||
           host == QLatin1String("127.0.0.1") || host == QLatin1String("::1") ||
           host.compare(QSysInfo::machineHostName(), Qt::CaseInsensitive) == 0;
}

// The blocks the reader hands to the restore, in order. A restore that gives up lets the reader
// go on: what it would have received is dropped.
class TBackupSobreposto::TFila {
public:
    void Poe(const QByteArray& p_Bloco) {
        std::unique_lock trava(FTrava);
        espera(trava, FEsperaPoe, [&] { return FDesistiu || FBlocos.size() < kBlocosEmEspera; });
        if (FDesistiu)
            return;
        FBlocos.push_back(p_Bloco);
        FAviso.notify_all();
    }
    void Termina() {
        const std::lock_guard trava(FTrava);
        FFim = true;
        FAviso.notify_all();
    }
    void Desiste() {
        const std::lock_guard trava(FTrava);
        FDesistiu = true;
        FBlocos.clear();
        FAviso.notify_all();
    }
    // The next block; none at the end of the stream.
    std::optional<QByteArray> Tira() {
        std::unique_lock trava(FTrava);
        espera(trava, FEsperaTira, [&] { return FFim || !FBlocos.empty(); });
        if (FBlocos.empty())
            return std::nullopt;
        QByteArray bloco = std::move(FBlocos.front());
        FBlocos.pop_front();
        FAviso.notify_all();
        return bloco;
    }
    // How long Poe waited for room and Tira for a block, in milliseconds.
    std::pair<qint64, qint64> Esperas() {
        const std::lock_guard trava(FTrava);
        return {FEsperaPoe, FEsperaTira};
    }

private:
    template <typename Pronto>
    void espera(std::unique_lock<std::mutex>& p_Trava, qint64& p_Total, Pronto p_Pronto) {
        if (p_Pronto())
            return;
        QElapsedTimer tempo;
        tempo.start();
        FAviso.wait(p_Trava, p_Pronto);
        p_Total += tempo.elapsed();
    }

    std::mutex FTrava;
    std::condition_variable FAviso;
    std::deque<QByteArray> FBlocos;
    bool FFim = false;
    bool FDesistiu = false;
    qint64 FEsperaPoe = 0;
    qint64 FEsperaTira = 0;
};

struct TBackupSobreposto::TLido {
    TFluxoBackup Fluxo;
    QString Erro; // the file could not be read
};

namespace {
// The restore's input in the pieces the service asks for, from the blocks as they come.
class TEntradaRestauracao {
public:
    explicit TEntradaRestauracao(std::function<std::optional<QByteArray>()> p_Proximo)
        : FProximo(std::move(p_Proximo)) {}
    qsizetype Fornece(char* p_Destino, qsizetype p_Maximo) {
        if (FPosicao >= FBloco.size()) {
            std::optional<QByteArray> proximo = FProximo();
            if (!proximo)
                return 0;
            FBloco = std::move(*proximo);
            FPosicao = 0;
        }
        const qsizetype tamanho = std::min(p_Maximo, FBloco.size() - FPosicao);
        std::memcpy(p_Destino, FBloco.constData() + FPosicao, std::size_t(tamanho));
        FPosicao += tamanho;
        return tamanho;
    }

private:
    std::function<std::optional<QByteArray>()> FProximo;
    QByteArray FBloco;
    qsizetype FPosicao = 0;
};
} // namespace

TBackupSobreposto::TBackupSobreposto(const QString& p_Arquivo, TRestauracaoTeste p_Restauracao,
                                     std::function<QByteArray(const QByteArray&, bool)> p_Gancho)
    : FArquivo(p_Arquivo), FGancho(std::move(p_Gancho)),
      FParaRestauracao(std::make_unique<TFila>()) {
    FInicio.start();
    TFila* fila = FParaRestauracao.get();
    p_Restauracao.Alimenta = [this, fila](fb::Servico& p_Servico,
                                          const std::function<void(const QString&)>& p_Linha) {
        // A restore that stopped takes nothing more; the backup goes on to its end.
        const auto desiste = qScopeGuard([this, fila] {
            fila->Desiste();
            FFimRestauracao = decorrido();
        });
        TEntradaRestauracao entrada([this, fila] {
            std::optional<QByteArray> bloco = fila->Tira();
            if (!bloco)
                FFimEntrada = decorrido();
            return bloco;
        });
        fb::AlimentaEntrada(
            p_Servico,
            [&](char* p_Destino, qsizetype p_Maximo) {
                return entrada.Fornece(p_Destino, p_Maximo);
            },
            p_Linha);
    };
    FRestauracao = std::make_unique<Tarefa::TEmAndamento<TVerificacaoBackup>>(
        [this, restauracao = std::move(p_Restauracao)] {
            TVerificacaoBackup verificacao = VerificaRestauracao(restauracao);
            FFimContagem = decorrido();
            return verificacao;
        });
}

TBackupSobreposto::~TBackupSobreposto() {
    // Whatever stopped the backup, the restore's input ends so that it can end.
    FParaRestauracao->Termina();
}

void TBackupSobreposto::distribui(const QByteArray& p_Bloco, TFluxoBackup& p_Fluxo,
                                  TResumoSha256& p_Resumo) {
    if (p_Bloco.isEmpty())
        return;
    p_Resumo.Adiciona(p_Bloco.constData(), std::size_t(p_Bloco.size()));
    p_Fluxo.Tamanho += p_Bloco.size();
    FParaRestauracao->Poe(p_Bloco);
}

// The file as the server writes it: each block once, from the page cache, as soon as it is
// there, until the backup has ended and the end of the file is reached.
TBackupSobreposto::TLido TBackupSobreposto::segueArquivo() {
    TLido lido;
    const auto fim = qScopeGuard([this] { FParaRestauracao->Termina(); });
    std::optional<TDescritor> arquivo;
    TResumoSha256 resumo;
    QByteArray bloco(kBloco, Qt::Uninitialized);
    for (off_t posicao = 0;;) {
        // Read before the next attempt: what the server wrote before it ended is then read.
        const bool terminou = FBackupTerminou;
        if (!arquivo) {
            const int fd =
                ::open(ArquivoSistema::Nativo(FArquivo).constData(), O_RDONLY | O_CLOEXEC);
            if (fd >= 0)
                arquivo.emplace(fd);
            else if (terminou)
                return lido; // a backup that never made its file failed
            else
                Tarefa::Pausa(kEsperaPorMaisMs);
            continue;
        }
        const ssize_t n = ::pread(arquivo->fd(), bloco.data(), std::size_t(kBloco), posicao);
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0) {
            lido.Erro = QStringLiteral("Não foi possível ler o arquivo %1: %2")
                            .arg(FArquivo, QString::fromLocal8Bit(std::strerror(errno)));
            return lido;
        }
        if (n > 0) {
            posicao += n;
            const QByteArray parte(bloco.constData(), qsizetype(n));
            distribui(FGancho ? FGancho(parte, false) : parte, lido.Fluxo, resumo);
        } else if (terminou) {
            break;
        } else {
            Tarefa::Pausa(kEsperaPorMaisMs);
        }
    }
    if (FGancho)
        distribui(FGancho({}, true), lido.Fluxo, resumo);
    lido.Fluxo.Sha256 = resumo.Valor().toHex();
    return lido;
}

TFluxoBackup TBackupSobreposto::Executa(const std::function<void()>& p_Backup) {
    TLido lido;
    {
        Tarefa::TEmAndamento<TLido> leitor([this] { return segueArquivo(); });
        const auto terminou = qScopeGuard([this] { FBackupTerminou = true; });
        p_Backup();
        FFimBackup = decorrido();
        FBackupTerminou = true;
        lido = leitor.Resultado();
        FFimLeitura = decorrido();
    }
    if (!lido.Erro.isEmpty())
        throw std::runtime_error(lido.Erro.toStdString());
    return lido.Fluxo;
}

TVerificacaoBackup TBackupSobreposto::Verificacao() {
    return FRestauracao->Resultado();
}

TFasesSobreposicao TBackupSobreposto::Fases() const {
    const auto [leituraEsperou, restauracaoEsperou] = FParaRestauracao->Esperas();
    return {FFimBackup,   FFimLeitura,    FFimEntrada,       FFimRestauracao,
            FFimContagem, leituraEsperou, restauracaoEsperou};
}

QString TFasesSobreposicao::Texto() const {
    return QStringLiteral("backup em %1 ms, arquivo lido em %2 ms, entrada da restauração até %3 "
                          "ms, restauração até %4 ms, contagem até %5 ms; a leitura esperou a "
                          "restauração %6 ms, a restauração esperou a leitura %7 ms")
        .arg(Backup)
        .arg(Leitura)
        .arg(Entrada)
        .arg(Restauracao)
        .arg(Contagem)
        .arg(LeituraEsperou)
        .arg(RestauracaoEsperou);
}
