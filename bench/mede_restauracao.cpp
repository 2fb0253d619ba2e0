// Times one restore of a point into a new file through the program, for bench/restauracao, and
// the count of the restored tables that ends it.
//   mede_restauracao <new database file> <backup file>
//   mede_restauracao <new database file> <level 0> <level 1> ... (an incremental chain)
// The Firebird password comes from ISC_PASSWORD, never from the command line.

#include "base/app/untLib_Mensagem.h"
#include "engines/restore/untRestauraPonto.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <cstdio>

namespace {
// Notes when the count of the restored tables begins: the reference tools count nothing.
class TRelatorSilencioso : public TRelatorRestauracao {
public:
    explicit TRelatorSilencioso(const QElapsedTimer& p_Tempo) : FTempo(p_Tempo) {}
    void Linha(const QString& p_Linha) override {
        if (p_Linha.startsWith(QLatin1String("Contando os registros")))
            InicioContagem = FTempo.elapsed();
    }
    void Progresso(int) override {}
    bool Cancelado() const override { return false; }
    qint64 InicioContagem = -1;

private:
    const QElapsedTimer& FTempo;
};
} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments().mid(1);
    if (args.size() < 2) {
        std::fprintf(stderr, "uso: mede_restauracao <novo banco> <backup | nível 0 ...>\n");
        return 2;
    }
    SeamMensagens::instala([](const MensagemExibida& m) {
        std::fprintf(stderr, "%s\n", qPrintable(m.texto));
        return 0;
    });
    TParametrosRestauracao p;
    p.Host = QStringLiteral("127.0.0.1");
    p.Senha = qEnvironmentVariable("ISC_PASSWORD");
    p.Destino = args[0];
    p.Ponto.Arquivos = args.mid(1);
    p.Ponto.Arquivo = p.Ponto.Arquivos.last();
    if (p.Ponto.Arquivos.size() > 1) {
        p.Ponto.Tipo = TTipoPonto::Incremental;
        p.Ponto.Nivel = static_cast<int>(p.Ponto.Arquivos.size()) - 1;
    }
    QElapsedTimer tempo;
    TRelatorSilencioso relator(tempo);
    tempo.start();
    const TResultadoRestauracao r = RestauraPonto(p, relator);
    const qint64 ms = tempo.elapsed();
    if (r.Estado != TResultadoRestauracao::TEstado::Restaurado) {
        std::fprintf(stderr, "a restauração falhou: %s\n", qPrintable(r.Mensagem));
        return 1;
    }
    std::printf("programa_restauracao_ms=%lld contagem_ms=%lld\n", ms,
                relator.InicioContagem < 0 ? 0LL : ms - relator.InicioContagem);
    return 0;
}
