#include "base/app/untConfiguracaoImplantacao.h"
#include "base/app/untMemoProgresso.h"
#include "base/app/untRelogio.h"
#include "engines/app/untNucleoDiduvu.h"
#include "engines/backup/untBackUp.h"
#include "engines/backup/untExclusaoBackups.h"
#include "tests/support/untAmbienteBackupTeste.h"
#include "tests/support/untExecucaoBackupTeste.h"
#include "tests/support/untGravadorMensagens.h"
#include "tests/support/untMontagemTmpfs.h"
#include "tests/support/untQuedaServidorTeste.h"
#include "tests/support/untServidorSmtpTeste.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QRandomGenerator>
#include <QTest>
#include <QThread>
#include <csignal>
#include <memory>
#include <thread>

// Faults around a full backup: the database server killed in the middle of the service backup,
// and a destination that fills up or is read-only. This test stops the shared Firebird server,
// so it runs alone.

namespace {
// A Monday, to match the SEG in the file name below; the clock is fixed there for the whole class.
const QDateTime kSegunda(QDate(2026, 12, 21), QTime(9, 0));
const QString kArquivo = QStringLiteral("ZUQA_SEG.FBK");
// A digest the server computes, so a large table is compared without reading it out.
const QString kUsuarios =
    QStringLiteral("SELECT COUNT(*), SUM(MOD(HASH(UCIDUSER || '|' || UCLOGIN || '|' || "
                   "UCUSERNAME), 1000000007)) FROM UC_USUARIOS");
constexpr int kRodadas = 5;

using ExecucaoBackupTeste::temporariosEm;
using QuedaServidorTeste::processoFirebird;
using QuedaServidorTeste::servidorAtende;
} // namespace

class TstFalhasBackup : public QObject {
    Q_OBJECT

    std::unique_ptr<ContaSuporteTeste> FSmtp;

    void configuraEmail(TBackUp& p_Motor) const {
        FSmtp->configura(p_Motor, QStringLiteral("ti@cliente.com.br"));
    }

    static bool sucesso(const TResultadoBackup& p_Resultado) {
        return p_Resultado.Mensagem == QLatin1String("Backup finalizado com sucesso!");
    }

private slots:
    void initTestCase() {
        FSmtp = std::make_unique<ContaSuporteTeste>();
        Relogio::define(kSegunda);
    }

    void cleanupTestCase() {
        Relogio::define(QDateTime());
        QVERIFY(servidorAtende());
    }

    void init() { FSmtp->limpa(); }

    // Killed at a random moment of the service backup, every round reports the failure and
    // leaves last week's file in the destination and on the server and no scratch database;
    // the next run is good. The overlapped run is killed in the middle of its stream, with the
    // restore it feeds.
    void servidorMortoDuranteOBackup_data() {
        QTest::addColumn<bool>("sobreposta");
        QTest::newRow("restauração sobreposta") << true;
        QTest::newRow("restauração do arquivo") << false;
    }

    void servidorMortoDuranteOBackup() {
        QFETCH(bool, sobreposta);
        QVERIFY(servidorAtende());
        AmbienteBackupTeste ambiente(QStringLiteral("ZUQA"), false);
        ambiente.motor().Configuracao.RestauracaoSobreposta = sobreposta;
        ambiente.preencheDados(800000);
        configuraEmail(ambiente.motor());
        const QString destino = ambiente.novoDestino();
        const QString noDestino = destino + u'/' + kArquivo;
        const QString noServidor = ambiente.suite().pasta() + kArquivo;
        const QString original = ambiente.suite().principal().textoConexao();
        GravadorMensagens gravador;

        QElapsedTimer duracao;
        duracao.start();
        TMemoLista memo;
        const TResultadoBackup primeiro =
            ambiente.motor().ExecutarBackup(destino, false, QStringLiteral("1"), &memo);
        const qint64 tempoBackup = duracao.elapsed();
        QVERIFY(sucesso(primeiro));
        FSmtp->limpa();

        const quint32 semente = QRandomGenerator::global()->generate();
        qInfo("semente %u, backup em %lld ms", semente, tempoBackup);
        QRandomGenerator sorteio(semente);
        for (int rodada = 0; rodada < kRodadas; ++rodada) {
            const QByteArray resumoDestino = RestauracaoTeste::md5(noDestino);
            const QByteArray resumoServidor = RestauracaoTeste::md5(noServidor);
            QVERIFY(!resumoDestino.isEmpty() && !resumoServidor.isEmpty());
            const QString ultimo = ambiente.ultimoBackup(QStringLiteral("ULTIMO_BACKUP_1"));
            ambiente.suite().principal().executa(
                QStringLiteral("UPDATE UC_USUARIOS SET UCLOGIN = 'rodada %1' WHERE UCIDUSER = 1")
                    .arg(rodada));
            const pid_t pid = processoFirebird();
            QVERIFY(pid > 0);
            // Within the service's part of the run (the copy comes after it).
            const int espera = 30 + sorteio.bounded(std::max<int>(1, int(tempoBackup * 0.5)));
            std::thread assassino([&] {
                std::this_thread::sleep_for(std::chrono::milliseconds(espera));
                ::kill(pid, SIGKILL);
            });
            gravador.limpa();
            memo.Limpa();
            FSmtp->limpa();
            bool erroAoChamador = false;
            TResultadoBackup morto;
            try {
                morto = ambiente.motor().ExecutarBackup(destino, false, QStringLiteral("1"), &memo);
            } catch (const std::exception&) {
                erroAoChamador = true;
            }
            assassino.join();
            qInfo("rodada %d: morto após %d ms%s", rodada, espera,
                  erroAoChamador ? ", erro ao chamador" : "");

            QVERIFY2(!sucesso(morto), qPrintable(memo.Linhas().join('\n')));
            QVERIFY(!ambiente.exclusao().FazendoBackup());
            QVERIFY(erroAoChamador || !gravador.mensagens().empty());
            QVERIFY(erroAoChamador || memo.Linhas().contains(QStringLiteral(
                                          "Erro na execução do Backup do banco MIRAX!")));
            if (!erroAoChamador) {
                const auto mensagens = FSmtp->mensagens();
                QCOMPARE(mensagens.size(), std::size_t(1));
                QVERIFY(mensagens.front().assunto().startsWith(
                    QLatin1String("ERRO - BACKUP MIRAX - ")));
            }
            QCOMPARE(RestauracaoTeste::md5(noDestino), resumoDestino);
            QCOMPARE(RestauracaoTeste::md5(noServidor), resumoServidor);
            QCOMPARE(temporariosEm(destino), QStringList());
            QCOMPARE(ambiente.bancosDeVerificacao(), QStringList());
            QVERIFY(servidorAtende());
            QCOMPARE(ambiente.ultimoBackup(QStringLiteral("ULTIMO_BACKUP_1")), ultimo);

            const TResultadoBackup seguinte =
                ambiente.motor().ExecutarBackup(destino, true, QStringLiteral("1"), nullptr);
            QVERIFY2(sucesso(seguinte), qPrintable(ambiente.log().right(2000)));
            QCOMPARE(temporariosEm(ambiente.suite().pasta()), QStringList());
            ExecucaoBackupTeste::restauraIgual(noDestino, original, kUsuarios);
        }
    }

    // A destination that cannot take the new file keeps last week's file whole and leaves no
    // temporary file; nothing reports success.
    void destinoCheioOuSomenteLeitura_data() {
        QTest::addColumn<bool>("somenteLeitura");
        QTest::newRow("cheio") << false;
        QTest::newRow("somente leitura") << true;
    }

    void destinoCheioOuSomenteLeitura() {
        QFETCH(bool, somenteLeitura);
        QVERIFY(servidorAtende());
        AmbienteBackupTeste ambiente(QStringLiteral("ZUQA"), false);
        // Room enough for last week's file and the margin the run asks for before it starts
        // (64 MiB and a tenth), not for the new backup of about 80 MiB.
        ambiente.preencheDados(1500000);
        configuraEmail(ambiente.motor());
        const QString destino = ambiente.novoDestino() + QStringLiteral("/montado");
        std::unique_ptr<MontagemTmpfs> montagem;
        MONTA_TMPFS_OU_PULA(montagem, destino, QStringLiteral("70m"));
        const QString antigo = destino + u'/' + kArquivo;
        {
            QFile f(antigo);
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write(QByteArray(600 * 1024, 'v'));
        }
        const QByteArray resumo = RestauracaoTeste::md5(antigo);
        if (somenteLeitura && !montagem->somenteLeitura())
            QSKIP("remount não é permitido aqui");
        GravadorMensagens gravador;
        TMemoLista memo;
        const TResultadoBackup resultado =
            ambiente.motor().ExecutarBackup(destino, false, QStringLiteral("1"), &memo);
        QVERIFY(QFileInfo(ambiente.suite().pasta() + kArquivo).size() > 70 * 1024 * 1024);
        QVERIFY(!sucesso(resultado));
        QVERIFY(
            memo.Linhas().contains(QStringLiteral("Erro na execução do Backup do banco MIRAX!")));
        QCOMPARE(RestauracaoTeste::md5(antigo), resumo);
        QCOMPARE(temporariosEm(destino), QStringList());
        QVERIFY(FSmtp->mensagens().empty());
        QVERIFY(ambiente.ultimoBackup(QStringLiteral("ULTIMO_BACKUP_1")).isEmpty());
    }
};

QTEST_MAIN(TstFalhasBackup)
#include "tst_FalhasBackup.moc"
