#include "base/app/untRelogio.h"
#include "engines/app/untNucleoDiduvu.h"
#include "engines/backup/untBackUp.h"
#include "engines/backup/untExclusaoBackups.h"
#include "tests/support/untAmbienteBackupTeste.h"
#include "tests/support/untArquivoTeste.h"
#include "tests/support/untGravadorMensagens.h"
#include "tests/support/untQuedaServidorTeste.h"

#include <QDir>
#include <QFile>
#include <QTest>
#include <atomic>
#include <csignal>
#include <memory>
#include <thread>

// The database server killed while it restores a new backup to verify it. This test stops the
// shared Firebird server, so it runs alone.

namespace {
const QDateTime kSegunda(QDate(2026, 12, 21), QTime(9, 0));
const QString kArquivo = QStringLiteral("ZUQA_SEG.FBK");

bool sucesso(const TResultadoBackup& p_Resultado) {
    return p_Resultado.Mensagem == QLatin1String("Backup finalizado com sucesso!");
}

} // namespace

class TstFalhasBackupRestauracao : public QObject {
    Q_OBJECT

    std::unique_ptr<ContaSuporteTeste> FSmtp;

private slots:
    void initTestCase() {
        FSmtp = std::make_unique<ContaSuporteTeste>();
        Relogio::define(kSegunda);
    }

    void cleanupTestCase() {
        Relogio::define(QDateTime());
        QVERIFY(QuedaServidorTeste::servidorAtende());
    }

    // Killed as soon as the scratch database grows: the backup does not count (error mail, the
    // slot stays due), last week's files stay on the server and in the destination, the scratch
    // database is gone although the server could not drop it, and the next run is good.
    void servidorMortoDuranteARestauracao() {
        QVERIFY(QuedaServidorTeste::servidorAtende());
        AmbienteBackupTeste ambiente(QStringLiteral("ZUQA"), false);
        // The restore of the finished file; the overlapped one dies with the backup's stream
        // (tst_FalhasBackup).
        ambiente.motor().Configuracao.RestauracaoSobreposta = false;
        ambiente.preencheDados(800000);
        FSmtp->configura(ambiente.motor(), QStringLiteral("ti@cliente.com.br"));
        const QString destino = ambiente.novoDestino();
        const SemanaPassada anterior(destino, ambiente.suite().pasta(), kArquivo);
        const QString& noDestino = anterior.NoDestino;
        const QString& noServidor = anterior.NoServidor;
        const QByteArray& semanaPassada = anterior.Md5;
        const pid_t pid = QuedaServidorTeste::processoFirebird();
        QVERIFY(pid > 0);

        std::atomic<bool> fim{false};
        std::atomic<bool> matou{false};
        std::thread assassino([&] {
            const QDir pasta(ambiente.suite().pasta());
            while (!fim) {
                for (const QFileInfo& banco :
                     pasta.entryInfoList({QStringLiteral("VERIFICA_*.FDB")}, QDir::Files))
                    if (!matou && banco.size() > (4 << 20)) {
                        ::kill(pid, SIGKILL);
                        matou = true;
                    }
                std::this_thread::sleep_for(std::chrono::milliseconds(5));
            }
        });
        GravadorMensagens gravador;
        bool erroAoChamador = false;
        TResultadoBackup morto;
        try {
            morto = ambiente.motor().ExecutarBackup(destino, true, QStringLiteral("1"), nullptr);
        } catch (const std::exception&) {
            erroAoChamador = true;
        }
        fim = true;
        assassino.join();
        QVERIFY2(matou, "a restauração terminou antes de o servidor ser morto");
        QVERIFY(!erroAoChamador);
        QVERIFY(!sucesso(morto));
        QVERIFY(!ambiente.exclusao().FazendoBackup());
        QVERIFY2(morto.Mensagem.startsWith(
                     QStringLiteral("Falha na verificação do backup ZUQA_SEG.FBK: a restauração "
                                    "de teste falhou.")),
                 qPrintable(morto.Mensagem));
        const auto mensagens = FSmtp->mensagens();
        QCOMPARE(mensagens.size(), std::size_t(1));
        QVERIFY(mensagens.front().assunto().startsWith(QLatin1String("ERRO - BACKUP MIRAX - ")));
        QCOMPARE(ambiente.bancosDeVerificacao(), QStringList());
        QCOMPARE(RestauracaoTeste::md5(noDestino), semanaPassada);
        QCOMPARE(RestauracaoTeste::md5(noServidor), semanaPassada);

        QVERIFY(QuedaServidorTeste::servidorAtende());
        QVERIFY(ambiente.ultimoBackup(QStringLiteral("ULTIMO_BACKUP_1")).isEmpty());
        const TResultadoBackup seguinte =
            ambiente.motor().ExecutarBackup(destino, true, QStringLiteral("1"), nullptr);
        QVERIFY2(sucesso(seguinte), qPrintable(ambiente.log().right(2000)));
        QCOMPARE(ambiente.bancosDeVerificacao(), QStringList());
        QVERIFY(RestauracaoTeste::md5(noDestino) != semanaPassada);
        QCOMPARE(ambiente.historico().last()["VERIFICADO"].toString(), QStringLiteral("S"));
    }
};

QTEST_MAIN(TstFalhasBackupRestauracao)
#include "tst_FalhasBackupRestauracao.moc"
