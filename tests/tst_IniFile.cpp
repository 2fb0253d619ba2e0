#include "platform/untIniFile.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTest>

class TstIniFile : public QObject {
    Q_OBJECT

    QTemporaryDir FPasta;

    QString escreve(const QByteArray& conteudo) {
        const QString caminho = FPasta.filePath(QStringLiteral("teste.ini"));
        QFile f(caminho);
        f.open(QIODevice::WriteOnly | QIODevice::Truncate);
        f.write(conteudo);
        return caminho;
    }

    static QByteArray le(const QString& caminho) {
        QFile f(caminho);
        f.open(QIODevice::ReadOnly);
        return f.readAll();
    }

private slots:
    void leValores_data() {
        QTest::addColumn<QByteArray>("conteudo");
        QTest::addColumn<QString>("secao");
        QTest::addColumn<QString>("chave");
        QTest::addColumn<QString>("esperado");
        const QByteArray base =
            "[CLIENTE]\r\nSERVIDOR=srv\r\nBANCO=C:\\Sistema\\Dados\\MIRAX.FDB\r\n"
            "[PAR\xC2METROS]\r\nAJUDA=http://x/a;b\r\nNOME = Jo\xE3o \r\n";
        QTest::newRow("barras invertidas") << base << "CLIENTE"
                                           << "BANCO"
                                           << "C:\\Sistema\\Dados\\MIRAX.FDB";
        QTest::newRow("ponto e vírgula no valor") << base << "PARÂMETROS"
                                                  << "AJUDA"
                                                  << "http://x/a;b";
        QTest::newRow("seção acentuada sem caixa") << base << "parâmetros"
                                                   << "nome" << QStringLiteral("João");
        QTest::newRow("chave sem caixa") << base << "cliente"
                                         << "servidor"
                                         << "srv";
        QTest::newRow("chave ausente") << base << "CLIENTE"
                                       << "PORTA"
                                       << "padrao";
        QTest::newRow("seção ausente") << base << "OUTRA"
                                       << "BANCO"
                                       << "padrao";
        QTest::newRow("aspas externas") << QByteArray("[A]\nB=\"x y\"\n") << "A"
                                        << "B"
                                        << "x y";
        QTest::newRow("finais LF") << QByteArray("[A]\nB=1\nC=2") << "A"
                                   << "C"
                                   << "2";
        QTest::newRow("BOM UTF-8") << QByteArray("\xEF\xBB\xBF[A]\r\nB=\xC3\xA7\r\n") << "A"
                                   << "B" << QStringLiteral("ç");
        QTest::newRow("sem seções") << QByteArray("B=1\r\nC=2\r\n") << "A"
                                    << "B"
                                    << "padrao";
        QTest::newRow("NUL no meio") << QByteArray("[A]\r\nB=1\0x\r\nC=2\r\n", 17) << "A"
                                     << "C"
                                     << "2";
        QTest::newRow("lixo binário")
            << QByteArray("\x01\xFF\xFE\x00[\x80]=\r\n\r\r[A]\nB=3", 19) << "A"
            << "B"
            << "3";
        QTest::newRow("linha de 1 MB")
            << (QByteArray("[A]\r\nB=") + QByteArray(1 << 20, 'x') + "\r\nC=fim\r\n") << "A"
            << "C"
            << "fim";
    }

    void leValores() {
        QFETCH(QByteArray, conteudo);
        QFETCH(QString, secao);
        QFETCH(QString, chave);
        QFETCH(QString, esperado);
        const TIniFile ini(escreve(conteudo));
        QCOMPARE(ini.ReadString(secao, chave, QStringLiteral("padrao")), esperado);
    }

    void arquivoAusenteDaOPadrao() {
        const TIniFile ini(FPasta.filePath(QStringLiteral("nao-existe.ini")));
        QVERIFY(!ini.Existe());
        QCOMPARE(ini.ReadString("A", "B", "p"), QStringLiteral("p"));
        QCOMPARE(ini.ReadInteger("A", "B", 7), 7);
    }

    void regravaSemMudancaIdentico() {
        const QByteArray original = "; comentário\r\n[GERAL]\r\nA=C:\\x;y\r\n\r\n[B]\nX = 1\n";
        const QString caminho = escreve(original);
        TIniFile ini(caminho);
        ini.WriteString("geral", "A", "C:\\x;y");
        ini.WriteString("B", "X", "1");
        QCOMPARE(le(caminho), original);
    }

    void gravaPreservaORestante() {
        const QString caminho = escreve("[GERAL]\r\nA=1\r\n\r\n[B]\r\nX=\xE9\r\n");
        TIniFile ini(caminho);
        ini.WriteString("GERAL", "NOVA", QStringLiteral("ação"));
        ini.WriteString("GERAL", "A", "2");
        ini.WriteString("NOVA", "K", "v");
        QCOMPARE(le(caminho),
                 QByteArray("[GERAL]\r\nA=2\r\nNOVA=a\xE7\xE3o\r\n\r\n[B]\r\nX=\xE9\r\n"
                            "[NOVA]\r\nK=v\r\n"));
        QCOMPARE(TIniFile(caminho).ReadString("nova", "k", ""), QStringLiteral("v"));
    }

    void criaArquivoNovo() {
        const QString caminho = FPasta.filePath(QStringLiteral("novo.ini"));
        TIniFile ini(caminho);
        ini.WriteInteger("S", "N", 42);
        QCOMPARE(le(caminho), QByteArray("[S]\r\nN=42\r\n"));
    }
};

QTEST_GUILESS_MAIN(TstIniFile)
#include "tst_IniFile.moc"
