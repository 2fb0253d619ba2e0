/*
 * Each test here builds an archive in a fresh modules folder, runs DescompactaArquivo on it and
 * compares what is left: the executable's contents, the full folder listing and the messages
 * shown. Archives come from two makers: the zip tool where the stored entry names matter, and
 * Python's zipfile where the recorded mode or a run of zeros matters. The old executable holds
 * "antigo" and the packed one "novo", so one read tells which of them is in place. Where messages
 * are checked, the recorder is created after the archive is ready and just before the call.
 */
#include "base/update/untLib_Arquivos.h"
#include "tests/support/untGravadorMensagens.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>
#include <QtEndian>
#include <stdexcept>
#include <sys/stat.h>

namespace {
const QString Executavel = QStringLiteral("MODULO.EXE");
// Name under which a successful extraction keeps the executable it replaces, unless a file of that
// name is already there.
const QString Anterior = QStringLiteral("MODULO.Old");
const QString Arquivo = QStringLiteral("modulo.zip");

// Stored name and contents of each entry of an archive.
using Entradas = QList<QPair<QString, QByteArray>>;

// Creates the parent folders first, so a path such as "pasta/sub/MODULO.EXE" can be given
// directly. A failed check marks the test as failed but returns from this helper, not from its
// caller.
void escreve(const QString& p_Caminho, const QByteArray& p_Conteudo) {
    QDir().mkpath(QFileInfo(p_Caminho).path());
    QFile f(p_Caminho);
    QVERIFY2(f.open(QIODevice::WriteOnly | QIODevice::Truncate), qPrintable(p_Caminho));
    // The file is flushed and closed when f goes out of scope, so whatever opens it next sees the
    // whole contents.
    QCOMPARE(f.write(p_Conteudo), p_Conteudo.size());
}

// A file that cannot be opened gives the marker "<ausente>", which keeps it distinct from an empty
// one. The data rows use the same marker for a file that must not exist.
QByteArray le(const QString& p_Caminho) {
    QFile f(p_Caminho);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<ausente>");
}

QStringList conteudoDa(const QString& p_Pasta) {
    // Hidden and System bring in dot files and broken links, so leftovers of those kinds also make
    // a listing comparison fail.
    QStringList nomes = QDir(p_Pasta).entryList(QDir::AllEntries | QDir::Hidden | QDir::System |
                                                QDir::NoDotAndDotDot);
    // Case-sensitive order, the same that the expected lists get from sort(): "MODULO.EXE",
    // "MODULO.Old", "modulo.zip".
    nomes.sort();
    return nomes;
}

// One entry of an archive made by Python's zipfile, which records exactly the given Unix mode
// (file type bits included) or, without one, MS-DOS attributes as Windows tools do.
struct EntradaPython {
    QString nome;
    int modo = -1; // -1: made on MS-DOS
    QByteArray dados;
    // The zeros follow dados in the entry and are written in whole blocks of 65536, so use a
    // multiple of that: 8 << 20 gives 128 blocks.
    qint64 zeros = 0; // written as so many zero bytes instead of dados
};

// The entries travel to the script as JSON in one command-line argument, with dados in base64 so
// that arbitrary bytes survive the trip. Large contents should therefore use zeros, which are
// generated inside the script.
void compactaComPython(const QString& p_Destino, const QList<EntradaPython>& p_Entradas) {
    QJsonArray entradas;
    for (const EntradaPython& e : p_Entradas)
        entradas << QJsonObject{{"nome", e.nome},
                                {"modo", e.modo},
                                {"dados", QString::fromLatin1(e.dados.toBase64())},
                                {"zeros", e.zeros}};
    // The Unix mode goes in the upper 16 bits of the external attributes: 0100755 is 0x81ED and is
    // stored as 0x81ED0000. A negative mode takes the MS-DOS branch, which records no Unix mode.
    const QString script = QStringLiteral(R"(
import base64, json, sys, zipfile
with zipfile.ZipFile(sys.argv[1], "w", zipfile.ZIP_DEFLATED) as z:
    for e in json.loads(sys.argv[2]):
        info = zipfile.ZipInfo(e["nome"], (2024, 1, 2, 3, 4, 6))
        info.compress_type = zipfile.ZIP_DEFLATED
        if e["modo"] < 0:
            info.create_system, info.external_attr = 0, 0x20
        else:
            info.create_system, info.external_attr = 3, e["modo"] << 16
        with z.open(info, "w") as f:
            f.write(base64.b64decode(e["dados"]))
            for _ in range(e["zeros"] // 65536):
                f.write(bytes(65536))
)");
    QProcess python;
    // Error output joins standard output, so the failure message below carries Python's traceback.
    python.setProcessChannelMode(QProcess::MergedChannels);
    python.start(QStringLiteral("/usr/bin/python3"),
                 {QStringLiteral("-c"), script, p_Destino,
                  QString::fromUtf8(QJsonDocument(entradas).toJson(QJsonDocument::Compact))});
    // False on a timeout or when the program could not start, so the exit code is read only from a
    // finished run.
    QVERIFY(python.waitForFinished(60000));
    QVERIFY2(python.exitCode() == 0, python.readAll().constData());
}

// The process's umask for one scope.
class UmaskTeste {
public:
    // umask() returns the mask it replaces, which the destructor puts back. The mask belongs to
    // the whole process, so the scope should hold little more than the call under test.
    explicit UmaskTeste(mode_t p_Mascara) : FAnterior(::umask(p_Mascara)) {}
    ~UmaskTeste() { ::umask(FAnterior); }
    // A copy would restore the mask a second time, at the end of another scope.
    UmaskTeste(const UmaskTeste&) = delete;
    UmaskTeste& operator=(const UmaskTeste&) = delete;

private:
    mode_t FAnterior;
};

// Text that compresses, but not to nothing.
QByteArray executavelGrande() {
    // The same text on each run, "0 7919 15838 ...", ending between 300000 and 300005 bytes. That
    // is long enough for damage in the middle to fall well inside the entry's data.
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
        // Three levels leave room for names that climb: "../../x/MODULO.EXE" lands in preparo/a/x,
        // still inside the preparation folder.
        const QString base = FTemp->filePath(QStringLiteral("preparo/a/b/c"));
        QDir(FTemp->filePath(QStringLiteral("preparo"))).removeRecursively();
        QVERIFY(QDir().mkpath(base));
        QStringList nomes;
        for (const auto& [nome, conteudo] : p_Entradas) {
            const QString caminho = QDir::cleanPath(base + u'/' + nome);
            escreve(caminho, conteudo);
            if (p_Permissoes)
                QVERIFY(QFile::setPermissions(caminho, p_Permissoes));
            // The name is kept as given, not as the cleaned path, since zip must store the "../"
            // itself.
            nomes << nome;
        }
        QProcess zip;
        // The names are relative, so zip finds the files just written only from this folder.
        zip.setWorkingDirectory(base);
        zip.setProcessChannelMode(QProcess::MergedChannels);
        zip.start(QStringLiteral("zip"),
                  QStringList{QStringLiteral("-q")} + p_Opcoes + QStringList{p_Destino} + nomes);
        QVERIFY(zip.waitForFinished(60000));
        QVERIFY2(zip.exitCode() == 0, zip.readAll().constData());
    }

    QString modulo(const QString& p_Nome) const { return FModulos + u'/' + p_Nome; }

private slots:
    // Runs before each data row as well as each plain test, so no row sees files left by another.
    void init() {
        FTemp = new QTemporaryDir();
        FSuite = FTemp->filePath(QStringLiteral("suite"));
        FModulos = FSuite + QStringLiteral("/modulos");
        QVERIFY(QDir().mkpath(FModulos));
        escreve(modulo(Executavel), "antigo");
    }

    // Deleting the QTemporaryDir removes the whole tree with it.
    void cleanup() {
        delete FTemp;
        FTemp = nullptr;
    }

    // In each row the entry is found by its last name component, whatever its folder or letter
    // case, and must come out as MODULO.EXE in the modules folder.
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
        // An existing .Old is kept: "mais antigo" stays, and the replaced "antigo" is not saved.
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
        // An exact listing: neither the archive's subfolders nor its other entries, such as
        // OUTRO.EXE, may appear.
        QCOMPARE(conteudoDa(FModulos), esperado);
        // If stored paths were followed, "../MODULO.EXE" would land in this folder and
        // "../../x/MODULO.EXE" in the one above, checked next.
        QCOMPARE(conteudoDa(FSuite), QStringList{"modulos"});
        QCOMPARE(conteudoDa(FTemp->path()), (QStringList{"preparo", "suite"}));
    }

    // Whatever modes the archive records, a module comes out as a plain file of 0644, or 0755
    // when it was executable, never set-uid or set-gid, and within the umask.
    void modoDoExecutavel_data() {
        // The expected mode is 0755 or 0644 with the umask's bits taken off: 0744 counts as
        // executable, and 0755 under 077 leaves 0700; 0666 gives 0644, which under 027 leaves
        // 0640.
        QTest::addColumn<int>("modoArmazenado");
        QTest::addColumn<int>("umask");
        QTest::addColumn<int>("esperado");
        QTest::newRow("0777") << 0100777 << 022 << 0755;
        QTest::newRow("0666") << 0100666 << 022 << 0644;
        QTest::newRow("set-uid 04755") << 0104755 << 022 << 0755;
        QTest::newRow("set-gid 02711") << 0102711 << 022 << 0755;
        QTest::newRow("0750") << 0100750 << 022 << 0755;
        QTest::newRow("0600") << 0100600 << 022 << 0644;
        QTest::newRow("só as permissões, sem o tipo") << 0755 << 022 << 0755;
        QTest::newRow("0744 sob umask 077") << 0100744 << 077 << 0700;
        QTest::newRow("0666 sob umask 027") << 0100666 << 027 << 0640;
        QTest::newRow("feito no Windows") << -1 << 022 << 0644;
    }

    void modoDoExecutavel() {
        QFETCH(int, modoArmazenado);
        QFETCH(int, umask);
        QFETCH(int, esperado);
        compactaComPython(modulo(Arquivo), {{Executavel, modoArmazenado, "novo"}});
        {
            // Covers the extraction alone; the archive was made under the process's usual mask.
            const UmaskTeste mascara(static_cast<mode_t>(umask));
            QVERIFY(DescompactaArquivo(FModulos, Executavel, Arquivo));
        }
        QCOMPARE(le(modulo(Executavel)), QByteArray("novo"));
        struct stat info;
        // lstat does not follow links, so a symbolic link in the module's place would fail the
        // regular file check.
        QCOMPARE(::lstat(QFile::encodeName(modulo(Executavel)).constData(), &info), 0);
        QVERIFY(S_ISREG(info.st_mode));
        // The mask 07777 keeps the set-uid, set-gid and sticky bits in the comparison along with
        // the permissions.
        QCOMPARE(int(info.st_mode & 07777), esperado);
    }

    // Zeros that compress a thousandfold but stay a size a module may have.
    void muitoCompressivelAbaixoDoLimite() {
        compactaComPython(modulo(Arquivo), {{Executavel, 0100755, "MZ", 8 << 20}});
        QVERIFY(DescompactaArquivo(FModulos, Executavel, Arquivo));
        // The two bytes of "MZ" plus 8 MiB of zeros, 8388610 bytes in all.
        QCOMPARE(QFileInfo(modulo(Executavel)).size(), 2 + (8 << 20));
    }

    void falhaDevolveOExecutavel_data() {
        QTest::addColumn<QString>("caso");
        QTest::addColumn<QString>("mensagem");
        // <pasta> stands for the modules folder, whose path is not known yet: the data function
        // runs before init creates it. The test fills it in when comparing.
        const QString falha = QStringLiteral("Falha na descompactação do arquivo em\r<pasta>\r"
                                             "Entre em contato com o Suporte Quorvante.");
        QTest::newRow("arquivo ausente") << "ausente"
                                         << "Arquivo não localizado:\r<pasta>/modulo.zip";
        QTest::newRow("dados comprimidos corrompidos") << "corrompido" << falha;
        QTest::newRow("dados armazenados corrompidos") << "corrompido-0" << falha;
        QTest::newRow("sem a entrada do executável") << "sem-entrada" << falha;
        QTest::newRow("link simbólico") << "link" << falha;
        QTest::newRow("bomba de compactação") << "bomba" << falha;
    }

    void falhaDevolveOExecutavel() {
        QFETCH(QString, caso);
        QFETCH(QString, mensagem);
        // Both damaged cases start with this word, and the "-0" ending makes zip store the data
        // uncompressed. "ausente" matches no branch, so no archive is made for it.
        if (caso.startsWith(QStringLiteral("corrompido"))) {
            compacta(modulo(Arquivo), {{"MODULO.EXE", executavelGrande()}},
                     caso.endsWith(QStringLiteral("-0")) ? QStringList{QStringLiteral("-0")}
                                                         : QStringList());
            // Damage the middle of the entry's data, after its local header.
            QByteArray zip = le(modulo(Arquivo));
            QCOMPARE(qFromLittleEndian<quint32>(zip.constData()), quint32(0x04034B50));
            // The local header has 30 fixed bytes, then the name and the extra field, whose
            // lengths are at offsets 26 and 28. With the 10 letters of MODULO.EXE the data starts
            // at 40 plus the extra field.
            const qsizetype dados = 30 + qFromLittleEndian<quint16>(zip.constData() + 26) +
                                    qFromLittleEndian<quint16>(zip.constData() + 28);
            const quint32 tamanho = qFromLittleEndian<quint32>(zip.constData() + 18);
            // XOR with a nonzero value changes each of the 16 bytes for certain while all lengths
            // stay the same. In the stored case the data can still be read through, so the entry's
            // checksum is what gives the damage away.
            for (qsizetype i = dados + tamanho / 2; i < dados + tamanho / 2 + 16; ++i)
                zip[i] = static_cast<char>(zip[i] ^ 0x5A);
            escreve(modulo(Arquivo), zip);
        } else if (caso == QLatin1String("sem-entrada")) {
            compacta(modulo(Arquivo), {{"OUTRO.EXE", "o"}});
        } else if (caso == QLatin1String("link")) {
            // The mode's type bits mark a symbolic link, and the entry's data is then the link's
            // target.
            compactaComPython(modulo(Arquivo), {{Executavel, 0120777, "/etc/passwd"}});
        } else if (caso == QLatin1String("bomba")) {
            // 64 MiB from about 64 KiB.
            compactaComPython(modulo(Arquivo), {{Executavel, 0100755, "MZ", 64 << 20}});
        }
        GravadorMensagens gravador;
        QVERIFY(!DescompactaArquivo(FModulos, Executavel, Arquivo));
        const auto caixas = gravador.doTipo(MensagemExibida::Tipo::CaixaSistema);
        // Exactly one box, checked before the first one is read.
        QCOMPARE(caixas.size(), size_t(1));
        // replace() edits in place, so it works on a copy of the fetched text.
        QCOMPARE(caixas[0].texto, QString(mensagem).replace(QStringLiteral("<pasta>"), FModulos));
        QCOMPARE(caixas[0].titulo, QStringLiteral("MIRAX Update"));
        QCOMPARE(caixas[0].icone, IconeSistema::Erro);
        QCOMPARE(le(modulo(Executavel)), QByteArray("antigo"));
        QStringList esperado{Executavel};
        if (caso != QLatin1String("ausente"))
            esperado << Arquivo;
        esperado.sort();
        // After a failure no MODULO.Old and no partly written file may remain, while the archive
        // stays where it was.
        QCOMPARE(conteudoDa(FModulos), esperado);
    }

    // A file that is no zip at all takes another path than the failures above: the exception
    // reaches the caller and no box is shown, yet the executable is still intact.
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
