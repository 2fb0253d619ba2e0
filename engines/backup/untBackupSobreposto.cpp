#include "engines/backup/untBackupSobreposto.h"

#include "base/database/untFbCliente.h"
#include "base/database/untFluxoServico.h"
#include "base/platform/untArquivoSistema.h"
#include "base/platform/untDescritor.h"
#include "engines/update/untResumoSha256.h"

#include <QScopeGuard>
#include <QSysInfo>
#include <cerrno>
#include <condition_variable>
#include <cstring>
#include <deque>
#include <fcntl.h>
#include <ibase.h>
#include <mutex>
#include <optional>
#include <stdexcept>
#include <unistd.h>

namespace {
// Blocks waiting for a consumer that is slower than the backup for a while (64 KiB each).
constexpr std::size_t kBlocosEmEspera = 256;

SeamFluxoBackup::Gancho& gancho() {
    static SeamFluxoBackup::Gancho instalado;
    return instalado;
}

bool escreveTudo(int p_Fd, const QByteArray& p_Bloco) {
    const char* dados = p_Bloco.constData();
    std::size_t resta = std::size_t(p_Bloco.size());
    while (resta > 0) {
        const ssize_t n = ::write(p_Fd, dados, resta);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        dados += n;
        resta -= std::size_t(n);
    }
    return true;
}
} // namespace

bool ServidorNesteComputador(const QString& p_Host) {
    const QString host = p_Host.trimmed();
    return host.compare(QLatin1String("localhost"), Qt::CaseInsensitive) == 0 ||
           host == QLatin1String("127.0.0.1") || host == QLatin1String("::1") ||
           host.compare(QSysInfo::machineHostName(), Qt::CaseInsensitive) == 0;
}

// The blocks the reader hands to one consumer, in order. A consumer that gives up lets the
// reader go on: what it would have received is dropped.
class TBackupSobreposto::TFila {
public:
    void Poe(const QByteArray& p_Bloco) {
        std::unique_lock trava(FTrava);
        FAviso.wait(trava, [&] { return FDesistiu || FBlocos.size() < kBlocosEmEspera; });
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
        FAviso.wait(trava, [&] { return FFim || !FBlocos.empty(); });
        if (FBlocos.empty())
            return std::nullopt;
        QByteArray bloco = std::move(FBlocos.front());
        FBlocos.pop_front();
        FAviso.notify_all();
        return bloco;
    }

private:
    std::mutex FTrava;
    std::condition_variable FAviso;
    std::deque<QByteArray> FBlocos;
    bool FFim = false;
    bool FDesistiu = false;
};

struct TBackupSobreposto::TGravado {
    TFluxoBackup Fluxo;
    QString Erro; // the file could not be written
};

namespace {
// The restore's input in the pieces the service asks for, from the blocks as they come.
class TEntradaRestauracao {
public:
    explicit TEntradaRestauracao(std::function<std::optional<QByteArray>()> p_Proximo)
        : FProximo(std::move(p_Proximo)) {}
    QByteArray Fornece(qsizetype p_Maximo) {
        if (FPosicao >= FBloco.size()) {
            std::optional<QByteArray> proximo = FProximo();
            if (!proximo)
                return {};
            FBloco = std::move(*proximo);
            FPosicao = 0;
        }
        const QByteArray parte = FBloco.mid(FPosicao, p_Maximo);
        FPosicao += parte.size();
        return parte;
    }

private:
    std::function<std::optional<QByteArray>()> FProximo;
    QByteArray FBloco;
    qsizetype FPosicao = 0;
};
} // namespace

TBackupSobreposto::TBackupSobreposto(const QString& p_Banco, const QString& p_Arquivo,
                                     TRestauracaoTeste p_Restauracao)
    : FBanco(p_Banco), FArquivo(p_Arquivo), FHost(p_Restauracao.Host), FSenha(p_Restauracao.Senha),
      FParaArquivo(std::make_unique<TFila>()), FParaRestauracao(std::make_unique<TFila>()) {
    TFila* fila = FParaRestauracao.get();
    p_Restauracao.Alimenta = [fila](fb::Servico& p_Servico,
                                    const std::function<void(const QString&)>& p_Linha) {
        // A restore that stopped takes nothing more; the backup goes on to its end.
        const auto desiste = qScopeGuard([fila] { fila->Desiste(); });
        TEntradaRestauracao entrada([fila] { return fila->Tira(); });
        fb::AlimentaEntrada(
            p_Servico, [&](qsizetype p_Maximo) { return entrada.Fornece(p_Maximo); }, p_Linha);
    };
    FRestauracao = std::make_unique<Tarefa::TEmAndamento<TVerificacaoBackup>>(
        [restauracao = std::move(p_Restauracao)] { return VerificaRestauracao(restauracao); });
}

TBackupSobreposto::~TBackupSobreposto() {
    // Whatever stopped the stream, the restore's input ends so that it can end.
    FParaRestauracao->Termina();
}

// The file on its own thread: written and hashed block by block, then flushed. A file that
// fails takes nothing more and is removed by the caller.
TBackupSobreposto::TGravado TBackupSobreposto::grava() {
    TGravado gravado;
    const auto erro = [&](const char* p_Passo) {
        gravado.Erro = QStringLiteral("Não foi possível %1 o arquivo %2: %3")
                           .arg(QString::fromLatin1(p_Passo), FArquivo,
                                QString::fromLocal8Bit(std::strerror(errno)));
        FParaArquivo->Desiste();
        return gravado;
    };
    const TDescritor arquivo(::open(ArquivoSistema::Nativo(FArquivo).constData(),
                                    O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644));
    if (arquivo.fd() < 0)
        return erro("criar");
    TResumoSha256 resumo;
    while (const std::optional<QByteArray> bloco = FParaArquivo->Tira()) {
        if (!escreveTudo(arquivo.fd(), *bloco))
            return erro("gravar");
        resumo.Adiciona(bloco->constData(), std::size_t(bloco->size()));
        gravado.Fluxo.Tamanho += bloco->size();
    }
    if (::fsync(arquivo.fd()) != 0)
        return erro("gravar");
    gravado.Fluxo.Sha256 = resumo.Valor().toHex();
    return gravado;
}

void TBackupSobreposto::distribui(const QByteArray& p_Bloco) {
    if (p_Bloco.isEmpty())
        return;
    FParaArquivo->Poe(p_Bloco);
    FParaRestauracao->Poe(p_Bloco);
    FDistribuidos += p_Bloco.size();
}

TFluxoBackup TBackupSobreposto::Executa(const std::function<void(qint64)>& p_Progresso) {
    Tarefa::TEmAndamento<TGravado> arquivo([this] { return grava(); });
    std::optional<fb::ErroBanco> erroBackup;
    try {
        fb::Servico servico(FHost, QStringLiteral("SYSDBA"), FSenha);
        servico.inicia(isc_action_svc_backup,
                       {{isc_spb_dbname, FBanco}, {isc_spb_bkp_file, fb::kSaidaServico}});
        QByteArray bloco;
        while (fb::ProximoBlocoSaida(servico, bloco)) {
            distribui(gancho() ? gancho()(bloco, false) : bloco);
            if (p_Progresso)
                p_Progresso(FDistribuidos);
        }
        if (gancho())
            distribui(gancho()({}, true));
    } catch (const fb::ErroBanco& e) {
        erroBackup = e;
    }
    FParaArquivo->Termina();
    FParaRestauracao->Termina();
    const TGravado gravado = arquivo.Resultado();
    if (erroBackup)
        throw *erroBackup;
    if (!gravado.Erro.isEmpty())
        throw std::runtime_error(gravado.Erro.toStdString());
    return gravado.Fluxo;
}

TVerificacaoBackup TBackupSobreposto::Verificacao() {
    return FRestauracao->Resultado();
}

namespace SeamFluxoBackup {
void instala(Gancho p_Gancho) {
    gancho() = std::move(p_Gancho);
}

void remove() {
    gancho() = nullptr;
}
} // namespace SeamFluxoBackup
