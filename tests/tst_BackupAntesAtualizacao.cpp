/*
 * Runs BackupAntesDaAtualizacao against a test database and checks the returned path, the files
 * left in the folder, the log and the messages shown. The tests share one AmbienteBackupTeste,
 * built before the first and dropped after the last, so cleanup() puts settings back between them.
 * A GravadorMensagens is created before the call it has to observe. An empty return is the sign of
 * a failed or refused backup.
 */
#include "base/app/untConfiguracaoImplantacao.h"
#include "engines/app/untNucleoDiduvu.h"
#include "engines/backup/untBackUp.h"
#include "engines/update/untBackupAntesAtualizacao.h"
#include "tests/support/untAmbienteBackupTeste.h"
#include "tests/support/untGravadorMensagens.h"
#include "tests/support/untImplantacaoTeste.h"
#include "tests/support/untMontagemTmpfs.h"

#include <QDir>
#include <QFile>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QTest>
#include <memory>

namespace {
// A fixed instant, so the order of the file times does not depend on the clock.
const QDateTime kOntem(QDate(2026, 12, 20), QTime(10, 0));

// File names carry the version with underscores, while the call under test receives it with dots:
// "1.4.27" must end up as nome("1_4_27").
QString nome(const char* p_Versao) {
    return QStringLiteral("MIRAX_ANTES_ATUALIZACAO_%1.FBK").arg(QLatin1String(p_Versao));
}

// A file the folder holds, modified p_Dias after kOntem.
void escreve(const QString& p_Caminho, int p_Dias) {
    QFile f(p_Caminho);
    // A check that fails here returns from escreve only; the calling test is marked as failed but
    // runs on.
    QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    QCOMPARE(f.write("backup anterior"), qint64(15));
    QVERIFY(f.setFileTime(kOntem.addDays(p_Dias), QFileDevice::FileModificationTime));
}
} // namespace

// The full backup before a database update, and the older ones it leaves in the download folder.
class TstBackupAntesAtualizacao : public QObject {
    Q_OBJECT

    std::unique_ptr<AmbienteBackupTeste> FAmbiente;

    // Changes a copy of the current settings and installs it whole, so the other deployment
    // settings keep their values.
    static void defineManter(int p_Manter) {
        TConfiguracaoImplantacao c = TConfiguracaoImplantacao::Atual();
        c.BackupsAntesAtualizacao = p_Manter;
        TConfiguracaoImplantacao::Define(c);
    }

    // A site whose history has no backup to say how big the next one is.
    void semHistorico() const {
        // Firebird's catalogue is asked first because a DELETE on a table that does not exist
        // would fail.
        const BancoTeste& banco = FAmbiente->suite().principal();
        if (banco
                .valor(QStringLiteral("SELECT COUNT(*) FROM RDB$RELATIONS WHERE "
                                      "RDB$RELATION_NAME = 'UC_BACKUP_HISTORICO'"))
                .toInt() > 0)
            banco.executa(QStringLiteral("DELETE FROM UC_BACKUP_HISTORICO"));
    }

private slots:
    void initTestCase() { FAmbiente = std::make_unique<AmbienteBackupTeste>(); }

    // Runs after each data row, failed ones included, so what retencao changes on the shared
    // engine does not reach the next row. The 3 matches the default that quantosFicam expects.
    void cleanup() {
        defineManter(3);
        FAmbiente->motor().Configuracao.VerificarRestauracao = true;
        ConfiguraBackupLinux(FAmbiente->motor(), FAmbiente->suite().pasta());
    }

    void cleanupTestCase() { FAmbiente.reset(); }

    // The newest by the version their names carry stay, the new one always among them: the
    // files' times (here the other way round) and the names' text order do not count. Nothing
    // goes before a backup proven by its restore, and names that carry no version are not
    // touched.
    void retencao_data() {
        QTest::addColumn<QStringList>("existentes");
        QTest::addColumn<QString>("versao");
        QTest::addColumn<int>("manter");
        QTest::addColumn<bool>("verificar");
        QTest::addColumn<bool>("falha");
        QTest::addColumn<QStringList>("ficam");
        // Sorted as text, 1_4_9 would come after 1_4_27 and stay; compared as numbers it is the
        // oldest and goes first.
        const QStringList quatro{nome("1_4_9"), nome("1_4_24"), nome("1_4_25"), nome("1_4_26")};
        QTest::newRow("os três mais novos")
            << quatro << "1.4.27" << 3 << true << false
            << QStringList{nome("1_4_25"), nome("1_4_26"), nome("1_4_27")};
        QTest::newRow("só o novo")
            << quatro << "1.4.27" << 1 << true << false << QStringList{nome("1_4_27")};
        QTest::newRow("nenhum vale um")
            << quatro << "1.4.27" << 0 << true << false << QStringList{nome("1_4_27")};
        QTest::newRow("sem restauração de teste")
            << quatro << "1.4.27" << 1 << false << false << quatro + QStringList{nome("1_4_27")};
        QTest::newRow("backup que falhou") << quatro << "1.4.27" << 1 << true << true << quatro;
        // The new 1.4.20 is the lowest version yet takes one of the three places, so 1_4_24 goes
        // and only 1_4_25 and 1_4_26 stay beside it.
        QTest::newRow("banco voltado a uma versão anterior")
            << QStringList{nome("1_4_24"), nome("1_4_25"), nome("1_4_26")} << "1.4.20" << 3 << true
            << false << QStringList{nome("1_4_20"), nome("1_4_25"), nome("1_4_26")};
        // The new backup takes the name of an existing one, so there are still three files and
        // none is removed.
        QTest::newRow("mesma versão outra vez")
            << QStringList{nome("1_4_25"), nome("1_4_26"), nome("1_4_27")} << "1.4.27" << 3 << true
            << false << QStringList{nome("1_4_25"), nome("1_4_26"), nome("1_4_27")};
        // No version, an extra ending and another prefix: none of these uses up a place, so with
        // one to keep only 1_4_26 goes.
        const QStringList alheios{nome("copia"), nome("1_4_26") + QStringLiteral(".bak"),
                                  QStringLiteral("OUTRO.FBK")};
        QTest::newRow("nomes sem versão") << alheios + QStringList{nome("1_4_26")} << "1.4.27" << 1
                                          << true << false << alheios + QStringList{nome("1_4_27")};
    }

    void retencao() {
        QFETCH(QStringList, existentes);
        QFETCH(QString, versao);
        QFETCH(int, manter);
        QFETCH(bool, verificar);
        QFETCH(bool, falha);
        QFETCH(QStringList, ficam);
        const QString pasta = FAmbiente->novoDestino() + u'/';
        // The first name gets the latest time: of four files, 1_4_9 is dated four days after
        // kOntem and 1_4_26 one day.
        for (int i = 0; i < existentes.size(); ++i)
            escreve(pasta + existentes[i], int(existentes.size()) - i);
        defineManter(manter);
        FAmbiente->motor().Configuracao.VerificarRestauracao = verificar;
        // Without the server folder the backup cannot succeed, which gives the failure row its
        // case.
        if (falha)
            FAmbiente->motor().PastaServidor.clear();
        // Cleared after the set-up, so the removal lines looked for below come from this run.
        FAmbiente->limpaLog();
        GravadorMensagens gravador;
        TListaLogAtualizacao log;

        const QString backup = BackupAntesDaAtualizacao(&FAmbiente->motor(), versao, pasta, log);

        QCOMPARE(backup.isEmpty(), falha);
        QCOMPARE(gravador.textos().join(u'|').contains(
                     QStringLiteral("O backup do banco de dados não foi concluído")),
                 falha);
        // Both lists are sorted the same way, so only their contents are compared.
        QStringList encontrados = QDir(pasta).entryList(QDir::Files);
        encontrados.sort();
        ficam.sort();
        QCOMPARE(encontrados, ficam);
        for (const QString& e : existentes)
            if (!ficam.contains(e))
                QVERIFY(FAmbiente->log().contains(
                    QStringLiteral("Backup anterior à atualização removido: ") + pasta + e));
    }

    // How many stay is a deployment setting: 3 unless the file gives a number.
    void quantosFicam_data() {
        QTest::addColumn<QByteArray>("linha");
        QTest::addColumn<int>("manter");
        QTest::newRow("ausente") << QByteArray() << 3;
        QTest::newRow("5") << QByteArray("BackupsAntesAtualizacao=5\r\n") << 5;
        QTest::newRow("não é número") << QByteArray("BackupsAntesAtualizacao=tres\r\n") << 3;
    }

    void quantosFicam() {
        QFETCH(QByteArray, linha);
        QFETCH(int, manter);
        const TConfiguracaoImplantacao anterior = TConfiguracaoImplantacao::Atual();
        // Puts the whole settings back even when the comparison below fails and returns early.
        const auto volta = qScopeGuard([&] { TConfiguracaoImplantacao::Define(anterior); });
        CarregaImplantacaoTeste(linha);
        QCOMPARE(TConfiguracaoImplantacao::Atual().BackupsAntesAtualizacao, manter);
    }

    // Without a history the newest backup of the folder is the size to make room for: the run
    // stops before the server starts, naming the folder, and the folder keeps what it had.
    void espacoPeloBackupAnterior() {
        semHistorico();
        const QString pasta = FAmbiente->novoDestino() + QStringLiteral("/UPDATE");
        std::unique_ptr<MontagemTmpfs> montagem;
        MONTA_TMPFS_OU_PULA(montagem, pasta, QStringLiteral("100m"));
        const QString anterior = pasta + u'/' + nome("1_4_26");
        {
            // resize() gives the file a length of 1 GiB without writing data, which is how it fits
            // in a 100 MB tmpfs. The block closes it before the run.
            QFile f(anterior);
            QVERIFY(f.open(QIODevice::WriteOnly));
            QVERIFY(f.resize(qint64(1) << 30));
        }
        GravadorMensagens gravador;
        TListaLogAtualizacao log;

        QVERIFY(BackupAntesDaAtualizacao(&FAmbiente->motor(), QStringLiteral("1.4.27"), pasta, log)
                    .isEmpty());

        const QString texto = gravador.textos().join(u'|');
        // The space asked for is more than the 1 GiB of the earlier backup: a margin is added to
        // its size.
        QVERIFY2(texto.contains(QStringLiteral("Espaço insuficiente em ") + pasta) &&
                     texto.contains(QStringLiteral("necessários 1,16 GiB.")),
                 qPrintable(texto));
        QCOMPARE(QDir(pasta).entryList(QDir::Files), QStringList{nome("1_4_26")});
        QCOMPARE(QFileInfo(anterior).size(), qint64(1) << 30);
    }

    // Before the start-up has made the engine, the update is refused like a failed backup,
    // with nothing written.
    void semMotorNaoAtualiza() {
        const QString pasta = FAmbiente->novoDestino() + QStringLiteral("/UPDATE");
        GravadorMensagens gravador;
        TListaLogAtualizacao log;

        QVERIFY(BackupAntesDaAtualizacao(nullptr, QStringLiteral("1.4.27"), pasta, log).isEmpty());

        QVERIFY2(gravador.textos().join(u'|').contains(
                     QStringLiteral("O backup do banco de dados não foi concluído")),
                 qPrintable(gravador.textos().join(u'|')));
        QCOMPARE(log.Linhas().back().Texto,
                 QStringLiteral("Backup do banco de dados não concluído"));
        // The list is also empty if the folder was never created, so both outcomes count as
        // nothing written.
        QVERIFY(QDir(pasta).entryList(QDir::Files).isEmpty());
    }
};

// The tests need no GUI application. The .moc is included because the Q_OBJECT class is defined in
// this .cpp.
QTEST_GUILESS_MAIN(TstBackupAntesAtualizacao)
#include "tst_BackupAntesAtualizacao.moc"
