#include "tests/support/untGravadorMensagens.h"
#include "update/untLib_Arquivos.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>
#include <QtEndian>
#include <stdexcept>

namespace {
const QString Executavel = QStringLiteral("MODULO.EXE");
const QString Anterior = QStringLiteral("MODULO.Old");
const QString Arquivo = QStringLiteral("modulo.zip");

// Stored name and contents of each entry of an archive.
using Entradas = QList<QPair<QString, QByteArray>>;

void escreve(const QString& p_Caminho, const QByteArray& p_Conteudo) {
    QDir().mkpath(QFileInfo(p_Caminho).path());
    QFile f(p_Caminho);
    QVERIFY2(f.open(QIODevice::WriteOnly | QIODevice::Truncate), qPrintable(p_Caminho));
    QCOMPARE(f.write(p_Conteudo), p_Conteudo.size());
}

QByteArray le(const QString& p_Caminho) {
    QFile f(p_Caminho);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<ausente>");
}

QStringList conteudoDa(const QString& p_Pasta) {
    QStringList nomes = QDir(p_Pasta).entryList(QDir::AllEntries | QDir::Hidden | QDir::System |
                                                QDir::NoDotAndDotDot);
    nomes.sort();
    return nomes;
}

// Text that compresses, but not to nothing.
QByteArray executavelGrande() {
    QByteArray dados;
    for (int i = 0; dados.size() < 300000; ++i)
        dados += QByteArray::number(i * 7919 % 100003) + ' ';
    return dados;
}
} // namespace

class TstDescompactaArquivo : public QObject {
    Q_OBJECT

    QTemporaryDir* FTemp = nullptr;
    QString FSuite;   // the folder above the modules' folder, which must stay as it is
    QString FModulos; // the modules' folder

    // An archive made by the zip tool whose entries are stored under exactly the given names
    // ("../X" included): each file is placed where its name leads from a folder three levels
    // down and zip is run there.
    void compacta(const QString& p_Destino, const Entradas& p_Entradas,
                  const QStringList& p_Opcoes = QStringList(),
                  QFile::Permissions p_Permissoes = QFile::Permissions()) {
        const QString base = FTemp->filePath(QStringLiteral("preparo/a/b/c"));
        QDir(FTemp->filePath(QStringLiteral("preparo"))).removeRecursively();
        QVERIFY(QDir().mkpath(base));
        QStringList nomes;
        for (const auto& [nome, conteudo] : p_Entradas) {
            const QString caminho = QDir::cleanPath(base + u'/' + nome);
            escreve(caminho, conteudo);
            if (p_Permissoes)
                QVERIFY(QFile::setPermissions(caminho, p_Permissoes));
            nomes << nome;
        }
        QProcess zip;
        zip.setWorkingDirectory(base);
        zip.setProcessChannelMode(QProcess::MergedChannels);
        zip.start(QStringLiteral("zip"),
                  QStringList{QStringLiteral("-q")} + p_Opcoes + QStringList{p_Destino} + nomes);
        QVERIFY(zip.waitForFinished(60000));
        QVERIFY2(zip.exitCode() == 0, zip.readAll().constData());
    }

    QString modulo(const QString& p_Nome) const { return FModulos + u'/' + p_Nome; }

private slots:
    void init() {
        FTemp = new QTemporaryDir();
        FSuite = FTemp->filePath(QStringLiteral("suite"));
        FModulos = FSuite + QStringLiteral("/modulos");
        QVERIFY(QDir().mkpath(FModulos));
        escreve(modulo(Executavel), "antigo");
    }

    void cleanup() {
        delete FTemp;
        FTemp = nullptr;
    }

    void substituiOExecutavel_data() {
        QTest::addColumn<Entradas>("entradas");
        QTest::addColumn<bool>("comExecutavel");
        QTest::addColumn<QByteArray>("anteriorExistente");
        QTest::addColumn<QByteArray>("anteriorDepois");
        const QByteArray ausente("<ausente>");
        QTest::newRow("na raiz") << Entradas{{"MODULO.EXE", "novo"}} << true << ausente
                                 << QByteArray("antigo");
        QTest::newRow("em subpastas") << Entradas{{"pasta/sub/MODULO.EXE", "novo"}} << true
                                      << ausente << QByteArray("antigo");
        QTest::newRow("com ../") << Entradas{{"../MODULO.EXE", "novo"}} << true << ausente
                                 << QByteArray("antigo");
        QTest::newRow("com ../../x/")
            << Entradas{{"../../x/MODULO.EXE", "novo"}} << true << ausente << QByteArray("antigo");
        QTest::newRow("entre outros")
            << Entradas{{"OUTRO.EXE", "o"}, {"MODULO.EXE", "novo"}, {"LEIAME.TXT", "l"}} << true
            << ausente << QByteArray("antigo");
        QTest::newRow("nome em minúsculas")
            << Entradas{{"dir/modulo.exe", "novo"}} << true << ausente << QByteArray("antigo");
        QTest::newRow(".Old já existe") << Entradas{{"MODULO.EXE", "novo"}} << true
                                        << QByteArray("mais antigo") << QByteArray("mais antigo");
        QTest::newRow("sem executável anterior")
            << Entradas{{"MODULO.EXE", "novo"}} << false << ausente << ausente;
    }

    void substituiOExecutavel() {
        QFETCH(Entradas, entradas);
        QFETCH(bool, comExecutavel);
        QFETCH(QByteArray, anteriorExistente);
        QFETCH(QByteArray, anteriorDepois);
        if (!comExecutavel)
            QVERIFY(QFile::remove(modulo(Executavel)));
        if (anteriorExistente != "<ausente>")
            escreve(modulo(Anterior), anteriorExistente);
        compacta(modulo(Arquivo), entradas);
        GravadorMensagens gravador;
        QVERIFY(DescompactaArquivo(FModulos, Executavel, Arquivo));
        QVERIFY(gravador.mensagens().empty());
        QCOMPARE(le(modulo(Executavel)), QByteArray("novo"));
        QCOMPARE(le(modulo(Anterior)), anteriorDepois);
        QStringList esperado{Executavel, Arquivo};
        if (anteriorDepois != "<ausente>")
            esperado << Anterior;
        esperado.sort();
        QCOMPARE(conteudoDa(FModulos), esperado);
        QCOMPARE(conteudoDa(FSuite), QStringList{"modulos"});
        QCOMPARE(conteudoDa(FTemp->path()), (QStringList{"preparo", "suite"}));
    }

    // An archive made on Unix records the permission bits, which the unpacked file takes.
    void guardaAsPermissoesDoArquivo() {
        const QFile::Permissions permissoes = QFile::ReadOwner | QFile::WriteOwner |
                                              QFile::ExeOwner | QFile::ReadGroup | QFile::ExeGroup;
        compacta(modulo(Arquivo), {{"MODULO.EXE", "novo"}}, {}, permissoes);
        QVERIFY(DescompactaArquivo(FModulos, Executavel, Arquivo));
        QCOMPARE(
            QFileInfo(modulo(Executavel)).permissions() & ~QFile::Permissions(0xF000),
            QFileInfo(FTemp->filePath(QStringLiteral("preparo/a/b/c/MODULO.EXE"))).permissions() &
                ~QFile::Permissions(0xF000));
    }

    void falhaDevolveOExecutavel_data() {
        QTest::addColumn<QString>("caso");
        QTest::addColumn<QString>("mensagem");
        const QString falha = QStringLiteral("Falha na descompactação do arquivo em\r<pasta>\r"
                                             "Entre em contato com o Suporte Quorvante.");
        QTest::newRow("arquivo ausente") << "ausente"
                                         << "Arquivo não localizado:\r<pasta>/modulo.zip";
        QTest::newRow("dados comprimidos corrompidos") << "corrompido" << falha;
        QTest::newRow("dados armazenados corrompidos") << "corrompido-0" << falha;
        QTest::newRow("sem a entrada do executável") << "sem-entrada" << falha;
    }

    void falhaDevolveOExecutavel() {
        QFETCH(QString, caso);
        QFETCH(QString, mensagem);
        if (caso.startsWith(QStringLiteral("corrompido"))) {
            compacta(modulo(Arquivo), {{"MODULO.EXE", executavelGrande()}},
                     caso.endsWith(QStringLiteral("-0")) ? QStringList{QStringLiteral("-0")}
                                                         : QStringList());
            // Damage the middle of the entry's data, after its local header.
            QByteArray zip = le(modulo(Arquivo));
            QCOMPARE(qFromLittleEndian<quint32>(zip.constData()), quint32(0x04034B50));
            const qsizetype dados = 30 + qFromLittleEndian<quint16>(zip.constData() + 26) +
                                    qFromLittleEndian<quint16>(zip.constData() + 28);
            const quint32 tamanho = qFromLittleEndian<quint32>(zip.constData() + 18);
            for (qsizetype i = dados + tamanho / 2; i < dados + tamanho / 2 + 16; ++i)
                zip[i] = static_cast<char>(zip[i] ^ 0x5A);
            escreve(modulo(Arquivo), zip);
        } else if (caso == QLatin1String("sem-entrada")) {
            compacta(modulo(Arquivo), {{"OUTRO.EXE", "o"}});
        }
        GravadorMensagens gravador;
        QVERIFY(!DescompactaArquivo(FModulos, Executavel, Arquivo));
        const auto caixas = gravador.doTipo(MensagemExibida::Tipo::CaixaSistema);
        QCOMPARE(caixas.size(), size_t(1));
        QCOMPARE(caixas[0].texto, QString(mensagem).replace(QStringLiteral("<pasta>"), FModulos));
        QCOMPARE(caixas[0].titulo, QStringLiteral("MIRAX Update"));
        QCOMPARE(caixas[0].icone, IconeSistema::Erro);
        QCOMPARE(le(modulo(Executavel)), QByteArray("antigo"));
        QStringList esperado{Executavel};
        if (caso != QLatin1String("ausente"))
            esperado << Arquivo;
        esperado.sort();
        QCOMPARE(conteudoDa(FModulos), esperado);
    }

    void arquivoQueNaoEZipPassaOErroAdiante() {
        escreve(modulo(Arquivo), "isto não é um arquivo zip");
        GravadorMensagens gravador;
        QVERIFY_THROWS_EXCEPTION(std::runtime_error,
                                 DescompactaArquivo(FModulos, Executavel, Arquivo));
        QVERIFY(gravador.mensagens().empty());
        QCOMPARE(le(modulo(Executavel)), QByteArray("antigo"));
        QCOMPARE(conteudoDa(FModulos), (QStringList{Executavel, Arquivo}));
    }
};

QTEST_GUILESS_MAIN(TstDescompactaArquivo)
#include "tst_DescompactaArquivo.moc"
