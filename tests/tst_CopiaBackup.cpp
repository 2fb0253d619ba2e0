#include "engines/backup/untConferenciaCopia.h"
#include "engines/backup/untEspacoBackup.h"
#include "tests/support/untArquivoTeste.h"
#include "tests/support/untDanoArquivoTeste.h"
#include "tests/support/untMontagemTmpfs.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QRandomGenerator>
#include <QStorageInfo>
#include <QTemporaryDir>
#include <QTest>

// The copy of a backup into its destination, checked against its origin while it is written,
// and the room a destination needs for it.
namespace {
// A Sunday: the files of the week before are dated from it.
const QDateTime kDomingo(QDate(2026, 12, 20), QTime(10, 15, 30));

qint64 livreEm(const QString& p_Pasta) {
    return QStorageInfo(p_Pasta).bytesAvailable();
}
} // namespace

class TstCopiaBackup : public QObject {
    Q_OBJECT

private slots:
    // Folders on one file system add up what they will receive; on different ones they do not.
    void espacoPorSistemaDeArquivos_data() {
        QTest::addColumn<bool>("segundaNoMesmo");
        QTest::addColumn<bool>("falta");
        QTest::newRow("mesmo sistema de arquivos") << true << true;
        QTest::newRow("sistemas diferentes") << false << false;
    }

    void espacoPorSistemaDeArquivos() {
        QFETCH(bool, segundaNoMesmo);
        QFETCH(bool, falta);
        QTemporaryDir raiz(QDir::tempPath() + QStringLiteral("/espaco-XXXXXX"));
        const QString montado = raiz.filePath(QStringLiteral("m"));
        std::unique_ptr<MontagemTmpfs> montagem;
        MONTA_TMPFS_OU_PULA(montagem, montado, QStringLiteral("100m"));
        QVERIFY(QDir().mkpath(montado + QStringLiteral("/a")));
        QVERIFY(QDir().mkpath(montado + QStringLiteral("/b")));
        const QString segunda = segundaNoMesmo ? montado + QStringLiteral("/b") : raiz.path();
        constexpr qint64 k20MiB = qint64(20) << 20;
        const std::optional<TFaltaEspaco> resultado =
            VerificaEspacoLivre({{QStringLiteral("A"), montado + QStringLiteral("/a"), k20MiB},
                                 {QStringLiteral("B"), segunda, k20MiB}});
        QCOMPARE(resultado.has_value(), falta);
        if (falta) {
            QCOMPARE(resultado->Pasta, QStringLiteral("A"));
            QCOMPARE(resultado->Necessario, EspacoComMargem(2 * k20MiB));
            QCOMPARE(resultado->Livre, livreEm(montado));
        }
    }

    // The digest is the file's, read whole (more than one block), or nothing without a file.
    void sha256DoArquivo_data() {
        QTest::addColumn<QByteArray>("conteudo");
        QTest::newRow("vazio") << QByteArray();
        QTest::newRow("abc") << QByteArray("abc");
        QTest::newRow("três blocos e meio") << QByteArray((7 << 20) / 2, 'x');
    }

    void sha256DoArquivo() {
        QFETCH(QByteArray, conteudo);
        QTemporaryDir pasta;
        const QString arquivo = pasta.filePath(QStringLiteral("a.FBK"));
        escreve(arquivo, conteudo);
        for (const bool doDisco : {false, true})
            QCOMPARE(Sha256Arquivo(arquivo, doDisco),
                     QCryptographicHash::hash(conteudo, QCryptographicHash::Sha256).toHex());
        QVERIFY(Sha256Arquivo(pasta.filePath(QStringLiteral("nada")), false).isEmpty());
    }

    // A copy stays only when it is the origin; one changed before the check is removed.
    void copiaConferida_data() {
        QTest::addColumn<bool>("altera");
        QTest::newRow("igual") << false;
        QTest::newRow("alterada") << true;
    }

    void copiaConferida() {
        QFETCH(bool, altera);
        QTemporaryDir pasta;
        const QString origem = pasta.filePath(QStringLiteral("o.FBK"));
        const QString copia = pasta.filePath(QStringLiteral("c.FBK.tmp"));
        escreve(origem, QByteArray(3 << 20, 'o'));
        const TCopiaConferida c = CopiaConferida(origem, copia, [&](const QString& p_Copia) {
            if (altera)
                DanoArquivoTeste::alteraNoLugar(p_Copia,
                                                [](QByteArray& dados) { dados[100] = 'X'; });
        });
        QCOMPARE(c.resultado,
                 altera ? TCopiaConferida::Resultado::Difere : TCopiaConferida::Resultado::Copiada);
        QCOMPARE(c.tamanhoCopia, c.tamanhoOrigem);
        QCOMPARE(c.sha256Origem, Sha256Arquivo(origem, false));
        QCOMPARE(c.sha256Copia == c.sha256Origem, !altera);
        QCOMPARE(QFile::exists(copia), !altera);
    }

    // The copy is the origin byte for byte, with its digest, permission bits and modification
    // time, whatever its size against the copier's blocks (none, a part of one, exactly its
    // ring of blocks in flight, more than that with a part at the end).
    void copiaEmBlocos_data() {
        QTest::addColumn<qint64>("tamanho");
        QTest::newRow("vazio") << qint64(0);
        QTest::newRow("um byte") << qint64(1);
        QTest::newRow("dezesseis blocos") << (qint64(16) << 20);
        QTest::newRow("quarenta blocos e meio") << (qint64(81) << 19);
    }

    void copiaEmBlocos() {
        QFETCH(qint64, tamanho);
        QTemporaryDir pasta;
        const QString origem = pasta.filePath(QStringLiteral("o.FBK"));
        const QString copia = pasta.filePath(QStringLiteral("c.FBK.tmp"));
        QByteArray conteudo(tamanho, Qt::Uninitialized);
        QRandomGenerator gerador{quint32(tamanho)};
        for (char& c : conteudo)
            c = char(gerador.generate());
        escreve(origem, conteudo);
        // Writable by all: the copy's bits are the origin's, not what the umask leaves.
        const QFileDevice::Permissions bits = QFileDevice::ReadOwner | QFileDevice::WriteOwner |
                                              QFileDevice::ReadUser | QFileDevice::WriteUser |
                                              QFileDevice::ReadGroup | QFileDevice::WriteGroup |
                                              QFileDevice::ReadOther | QFileDevice::WriteOther;
        QVERIFY(QFile::setPermissions(origem, bits));
        const QDateTime modificado = kDomingo.addDays(-3);
        {
            QFile f(origem);
            QVERIFY(f.open(QIODevice::ReadWrite));
            QVERIFY(f.setFileTime(modificado, QFileDevice::FileModificationTime));
        }
        const TCopiaConferida c = CopiaConferida(origem, copia, {});
        QCOMPARE(c.resultado, TCopiaConferida::Resultado::Copiada);
        const QByteArray sha256 =
            QCryptographicHash::hash(conteudo, QCryptographicHash::Sha256).toHex();
        QCOMPARE(c.sha256Origem, sha256);
        QCOMPARE(c.sha256Copia, sha256);
        QCOMPARE(c.tamanhoCopia, tamanho);
        QFile f(copia);
        QVERIFY(f.open(QIODevice::ReadOnly));
        QVERIFY(f.readAll() == conteudo);
        QCOMPARE(f.permissions(), bits);
        QCOMPARE(f.fileTime(QFileDevice::FileModificationTime), modificado);
    }

    // A copy that does not fit in its destination fails and leaves nothing behind.
    void copiaSemEspaco() {
        QTemporaryDir pasta;
        const QString origem = pasta.filePath(QStringLiteral("o.FBK"));
        escreve(origem, QByteArray(24 << 20, 'o'));
        const QString destino = pasta.filePath(QStringLiteral("pequeno"));
        QVERIFY(QDir().mkpath(destino));
        std::unique_ptr<MontagemTmpfs> montagem;
        MONTA_TMPFS_OU_PULA(montagem, destino, QStringLiteral("8m"));
        const QString copia = destino + QStringLiteral("/c.FBK.tmp");
        const TCopiaConferida c = CopiaConferida(origem, copia, {});
        QCOMPARE(c.resultado, TCopiaConferida::Resultado::Falhou);
        QVERIFY(!QFile::exists(copia));
        QCOMPARE(QDir(destino).entryList(QDir::Files | QDir::Hidden), QStringList());
    }

    // The guess of the next file's size: the newest file of the pattern in any of the folders
    // (an incremental chain's level in the destination and in OLD), whatever the others hold.
    void tamanhoMaisRecente_data() {
        QTest::addColumn<QString>("filtro");
        QTest::addColumn<qint64>("tamanho");
        QTest::newRow("nível 0, o mais novo em OLD") << "ZUQA_0_*.nbk" << qint64(300);
        QTest::newRow("nível 1, só no destino") << "ZUQA_1_*.nbk" << qint64(20);
        QTest::newRow("nível sem arquivo") << "ZUQA_2_*.nbk" << qint64(0);
    }

    void tamanhoMaisRecente() {
        QFETCH(QString, filtro);
        QFETCH(qint64, tamanho);
        QTemporaryDir destino;
        const QString old = destino.filePath(QStringLiteral("OLD"));
        QVERIFY(QDir().mkpath(old));
        const QDateTime ontem = kDomingo.addDays(-1);
        const struct {
            QString caminho;
            qint64 bytes;
            QDateTime quando;
        } arquivos[] = {
            {destino.filePath(QStringLiteral("ZUQA_0_2026_12_19.nbk")), 100, ontem},
            {old + QStringLiteral("/ZUQA_0_2026_12_20.nbk"), 300, kDomingo},
            {old + QStringLiteral("/ZUQA_0_2026_12_18.nbk"), 900, ontem.addDays(-1)},
            {destino.filePath(QStringLiteral("ZUQA_1_2026_12_19.nbk")), 20, ontem},
            {destino.filePath(QStringLiteral("OUTRO_2_2026_12_19.nbk")), 50, kDomingo},
        };
        for (const auto& a : arquivos) {
            escreve(a.caminho, QByteArray(a.bytes, 'n'));
            QFile f(a.caminho);
            QVERIFY(f.open(QIODevice::ReadWrite));
            QVERIFY(f.setFileTime(a.quando, QFileDevice::FileModificationTime));
        }
        QCOMPARE(TamanhoMaisRecente({destino.path(), old, QString()}, {filtro}), tamanho);
    }

    void tamanhoLegivel_data() {
        QTest::addColumn<qint64>("bytes");
        QTest::addColumn<QString>("texto");
        QTest::newRow("zero") << qint64(0) << "0 bytes";
        QTest::newRow("abaixo de 1 KiB") << qint64(1023) << "1023 bytes";
        QTest::newRow("1,5 KiB") << qint64(1536) << "1,5 KiB";
        QTest::newRow("75 MiB") << (qint64(75) << 20) << "75,0 MiB";
        QTest::newRow("1,5 GiB") << (qint64(3) << 29) << "1,50 GiB";
    }

    void tamanhoLegivel() {
        QFETCH(qint64, bytes);
        QFETCH(QString, texto);
        QCOMPARE(TamanhoLegivel(bytes), texto);
    }
};

QTEST_GUILESS_MAIN(TstCopiaBackup)
#include "tst_CopiaBackup.moc"
