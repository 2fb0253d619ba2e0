#include "base/platform/untTravaPasta.h"
#include "tests/support/untArquivoEspecial.h"
#include "tests/support/untOutroUsuario.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>
#include <cerrno>
#include <fcntl.h>
#include <memory>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

// The one copy per suite folder and terminal: where its lock file lives, who may make, open or
// hold it, what the lock does with a file it cannot trust, and that it cleans up after itself.

namespace {
const QString kTerminal = QStringLiteral("00-11-22-33-44-55 : ESTACAO");

// A suite folder with the permission bits and owners a row asks for, below a folder every
// user may pass through.
class PastaSuite {
public:
    explicit PastaSuite(mode_t p_Modo = 0755) {
        ::chmod(QFile::encodeName(FRaiz.path()).constData(), 0711);
        FPasta = FRaiz.filePath(QStringLiteral("MIRAX/"));
        QDir().mkpath(FPasta);
        ::chmod(QFile::encodeName(FPasta).constData(), p_Modo);
    }
    const QString& pasta() const { return FPasta; }
    QString trava() const { return TTravaPasta::ArquivoTrava(FPasta, kTerminal); }
    // Another path of this machine, outside the suite folder.
    QString fora(const QString& p_Nome) const { return FRaiz.filePath(p_Nome); }

private:
    QTemporaryDir FRaiz;
    QString FPasta;
};

QString registraComo(const QString& p_Pasta) {
    TTravaPasta trava(p_Pasta, kTerminal);
    if (trava.Registra())
        return QStringLiteral("registrada");
    return (trava.OutraCopia() ? QStringLiteral("outra cópia: ") : QStringLiteral("recusa: ")) +
           trava.MensagemRecusa();
}

struct stat estado(const QString& p_Caminho) {
    struct stat info {};
    ::lstat(QFile::encodeName(p_Caminho).constData(), &info);
    return info;
}

// Puts at the lock's name what a row names; as p_Outro, "nobody" makes it.
bool prepara(const QString& p_Tipo, const PastaSuite& p_Suite, bool p_Outro) {
    const QString trava = p_Suite.trava();
    const auto faz = [&]() -> bool {
        if (p_Tipo == QStringLiteral("fifo"))
            return CriaArquivoEspecial(ArquivoEspecial::Fifo, trava);
        if (p_Tipo == QStringLiteral("pasta"))
            return CriaArquivoEspecial(ArquivoEspecial::Pasta, trava);
        if (p_Tipo == QStringLiteral("link quebrado"))
            return CriaArquivoEspecial(ArquivoEspecial::LinkQuebrado, trava);
        const QString alvo =
            p_Tipo == QStringLiteral("link") ? p_Suite.pasta() + QStringLiteral("alvo") : trava;
        QFile arquivo(alvo);
        if (!arquivo.open(QIODevice::WriteOnly) ||
            !arquivo.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner))
            return false;
        if (p_Tipo == QStringLiteral("link"))
            return QFile::link(alvo, trava);
        if (p_Tipo == QStringLiteral("dois nomes"))
            return ::link(QFile::encodeName(trava).constData(),
                          QFile::encodeName(p_Suite.pasta() + QStringLiteral("outro-nome"))
                              .constData()) == 0;
        return p_Tipo == QStringLiteral("arquivo");
    };
    if (!p_Outro)
        return faz();
    return OutroUsuario::executa([&] { return faz() ? QStringLiteral("ok") : QString(); }) ==
           QStringLiteral("ok");
}
} // namespace

class TstTravaPasta : public QObject {
    Q_OBJECT

private slots:
    // The file exists while its copy holds it and only then; a copy refused meanwhile leaves
    // it to the holder.
    void arquivoSoEnquantoTravada() {
        PastaSuite suite;
        {
            TTravaPasta primeira(suite.pasta(), kTerminal);
            QVERIFY(primeira.Registra());
            QVERIFY(QFileInfo(suite.trava()).isFile());
            QVERIFY(QFileInfo(suite.trava()).isHidden());
            {
                TTravaPasta segunda(suite.pasta(), kTerminal);
                QVERIFY(!segunda.Registra());
                QVERIFY(segunda.OutraCopia());
            }
            QVERIFY(QFileInfo::exists(suite.trava()));
            QCOMPARE(registraComo(suite.pasta()).left(12), QStringLiteral("outra cópia:"));
        }
        QVERIFY(!QFileInfo::exists(suite.trava()));
        QCOMPARE(registraComo(suite.pasta()), QStringLiteral("registrada"));
        QVERIFY(!QFileInfo::exists(suite.trava()));
    }

    // What is at the lock's name is taken only as a regular file of one name that a user who may
    // write the folder made; anything else stops the start, naming the file, and is left as it
    // was. A FIFO is refused at once, not waited on.
    void arquivoEncontrado_data() {
        QTest::addColumn<QString>("tipo");
        QTest::addColumn<int>("modoPasta");
        QTest::addColumn<bool>("deOutroUsuario");
        QTest::addColumn<bool>("pastaDoOutro");
        QTest::addColumn<QString>("motivo");
        const QString comum = QStringLiteral("não é um arquivo comum");
        const QString link = QStringLiteral("é um link simbólico");
        const QString deOutro =
            QStringLiteral("pertence a outro usuário (nobody), e todos podem gravar na pasta");
        QTest::newRow("fifo") << "fifo" << 0755 << false << false << comum;
        QTest::newRow("pasta") << "pasta" << 0755 << false << false << "é uma pasta";
        QTest::newRow("link quebrado") << "link quebrado" << 0755 << false << false << link;
        QTest::newRow("link para um arquivo") << "link" << 0755 << false << false << link;
        QTest::newRow("dois nomes")
            << "dois nomes" << 0755 << false << false << "tem mais de um nome";
        QTest::newRow("fifo de outro usuário") << "fifo" << 0777 << true << false << comum;
        QTest::newRow("link de outro usuário") << "link" << 01777 << true << false << link;
        QTest::newRow("de outro usuário, pasta aberta a todos")
            << "arquivo" << 0777 << true << false << deOutro;
        QTest::newRow("de outro usuário, pasta aberta a todos com sticky")
            << "arquivo" << 01777 << true << false << deOutro;
        QTest::newRow("deixado por uma cópia encerrada à força")
            << "arquivo" << 0755 << false << false << QString();
        QTest::newRow("de outro usuário, pasta só de quem a grava")
            << "arquivo" << 0755 << true << false << QString();
        QTest::newRow("do dono de uma pasta aberta a todos")
            << "arquivo" << 0777 << true << true << QString();
    }

    void arquivoEncontrado() {
        QFETCH(QString, tipo);
        QFETCH(int, modoPasta);
        QFETCH(bool, deOutroUsuario);
        QFETCH(bool, pastaDoOutro);
        QFETCH(QString, motivo);
        if ((deOutroUsuario || pastaDoOutro) && !OutroUsuario::disponivel())
            QSKIP("só o root passa o arquivo a outro usuário");
        PastaSuite suite(static_cast<mode_t>(modoPasta));
        if (pastaDoOutro)
            QVERIFY(OutroUsuario::entrega(suite.pasta()));
        if (deOutroUsuario && modoPasta == 0755) {
            QVERIFY(prepara(tipo, suite, false));
            QVERIFY(OutroUsuario::entrega(suite.trava()));
        } else {
            QVERIFY(prepara(tipo, suite, deOutroUsuario));
        }
        const struct stat antes = estado(suite.trava());

        const QString resultado = registraComo(suite.pasta());
        if (motivo.isEmpty()) {
            QCOMPARE(resultado, QStringLiteral("registrada"));
            QVERIFY(!QFileInfo::exists(suite.trava()));
            return;
        }
        QVERIFY2(resultado.startsWith(QStringLiteral("recusa: ")) &&
                     resultado.contains(
                         QStringLiteral("o arquivo de trava %1 %2").arg(suite.trava(), motivo)),
                 qPrintable(resultado));
        const struct stat depois = estado(suite.trava());
        QCOMPARE(depois.st_ino, antes.st_ino);
        QCOMPARE(depois.st_mode, antes.st_mode);
    }

    // A new lock file opens to those who may write the folder and to nobody else, so that a
    // stranger cannot hold it, not even once a killed copy left it behind.
    void arquivoNovoSoParaQuemGravaAPasta_data() {
        QTest::addColumn<int>("modoPasta");
        QTest::addColumn<bool>("grupoDoOutro");
        QTest::addColumn<int>("modoArquivo");
        QTest::addColumn<bool>("outroAbre");
        QTest::newRow("pasta só do dono") << 0755 << false << 0600 << false;
        QTest::newRow("pasta de um grupo sem o outro usuário") << 0775 << false << 0660 << false;
        QTest::newRow("pasta do grupo do outro usuário") << 0775 << true << 0660 << true;
        QTest::newRow("pasta aberta a todos") << 0777 << false << 0666 << true;
    }

    void arquivoNovoSoParaQuemGravaAPasta() {
        QFETCH(int, modoPasta);
        QFETCH(bool, grupoDoOutro);
        QFETCH(int, modoArquivo);
        QFETCH(bool, outroAbre);
        if (!OutroUsuario::disponivel())
            QSKIP("só o root passa o teste a outro usuário");
        PastaSuite suite(static_cast<mode_t>(modoPasta));
        const gid_t grupo = grupoDoOutro ? OutroUsuario::gid() : 0;
        QVERIFY(::chown(QFile::encodeName(suite.pasta()).constData(), 0, grupo) == 0);
        const mode_t mascara = ::umask(077);
        TTravaPasta trava(suite.pasta(), kTerminal);
        const bool registrou = trava.Registra();
        ::umask(mascara);
        QVERIFY(registrou);
        const struct stat info = estado(suite.trava());
        QCOMPARE(static_cast<int>(info.st_mode & 07777), modoArquivo);
        QCOMPARE(info.st_gid, grupo);
        const QString tentativa = OutroUsuario::executa([&] {
            const int fd = ::open(QFile::encodeName(suite.trava()).constData(),
                                  O_RDONLY | O_NONBLOCK | O_CLOEXEC);
            if (fd >= 0)
                ::close(fd);
            return fd >= 0 ? QStringLiteral("abriu") : QStringLiteral("negado");
        });
        QCOMPARE(tentativa, outroAbre ? QStringLiteral("abriu") : QStringLiteral("negado"));
    }

    // A user who may not create or open the lock file is refused, naming the file, and does not
    // run unguarded.
    void semAcessoAoArquivo_data() {
        QTest::addColumn<bool>("pastaDoOutro");
        QTest::addColumn<QString>("motivo");
        QTest::newRow("arquivo de outro usuário, só dele")
            << true << "não pode ser aberto para gravação por este usuário";
        QTest::newRow("pasta em que não grava")
            << false << "não pode ser criado: este usuário não grava na pasta";
    }

    void semAcessoAoArquivo() {
        QFETCH(bool, pastaDoOutro);
        QFETCH(QString, motivo);
        if (!OutroUsuario::disponivel())
            QSKIP("só o root passa o teste a outro usuário");
        PastaSuite suite;
        if (pastaDoOutro) {
            QVERIFY(OutroUsuario::entrega(suite.pasta()));
            QVERIFY(prepara(QStringLiteral("arquivo"), suite, false));
        }
        const QString resultado =
            OutroUsuario::executa([&] { return registraComo(suite.pasta()); });
        QVERIFY2(resultado.startsWith(QStringLiteral("recusa: ")) &&
                     resultado.contains(
                         QStringLiteral("o arquivo de trava %1 %2").arg(suite.trava(), motivo)),
                 qPrintable(resultado));
    }

    // The holder is named only when it runs this program: any other process holding the file is
    // still another copy as far as the lock can tell, but not one to name.
    void donoDaTrava_data() {
        QTest::addColumn<QString>("dono");
        QTest::newRow("esta cópia") << "esta cópia";
        QTest::newRow("outro programa") << "outro programa";
        QTest::newRow("outro programa de um usuário que grava na pasta") << "outro usuário";
    }

    void donoDaTrava() {
        QFETCH(QString, dono);
        if (dono == QStringLiteral("outro usuário") && !OutroUsuario::disponivel())
            QSKIP("só o root passa o teste a outro usuário");
        PastaSuite suite(0775);
        std::unique_ptr<TTravaPasta> propria;
        QProcess outro;
        if (dono == QStringLiteral("esta cópia")) {
            propria = std::make_unique<TTravaPasta>(suite.pasta(), kTerminal);
            QVERIFY(propria->Registra());
        } else {
            QStringList argumentos{QStringLiteral("-n"), suite.trava(), QStringLiteral("sleep"),
                                   QStringLiteral("600")};
            QString programa = QStringLiteral("flock");
            if (dono == QStringLiteral("outro usuário")) {
                QVERIFY(::chown(QFile::encodeName(suite.pasta()).constData(), 0,
                                OutroUsuario::gid()) == 0);
                argumentos = QStringList{QStringLiteral("--reuid=%1").arg(OutroUsuario::uid()),
                                         QStringLiteral("--regid=%1").arg(OutroUsuario::gid()),
                                         QStringLiteral("--clear-groups"), programa} +
                             argumentos;
                programa = QStringLiteral("setpriv");
            }
            outro.start(programa, argumentos);
            QVERIFY(outro.waitForStarted());
        }
        QTRY_VERIFY(registraComo(suite.pasta()).startsWith(QStringLiteral("outra cópia: ")));
        const QString esperado = dono == QStringLiteral("esta cópia")
                                     ? QStringLiteral("(com janela, processo %1)")
                                           .arg(QCoreApplication::applicationPid())
                                     : QStringLiteral("(com ou sem janela)");
        QVERIFY2(registraComo(suite.pasta()).contains(esperado),
                 qPrintable(registraComo(suite.pasta())));
        outro.kill();
        outro.waitForFinished();
    }

    // Copies that start and end over and over never hold the folder at the same time, and none
    // finds the file of another in a state it refuses.
    void copiasQueDisputamNuncaJuntas() {
        PastaSuite suite;
        const QByteArray marca = QFile::encodeName(suite.fora(QStringLiteral("dentro")));
        std::vector<pid_t> copias;
        for (int i = 0; i < 3; ++i) {
            const pid_t filho = ::fork();
            if (filho == 0) {
                for (int vez = 0; vez < 500; ++vez) {
                    TTravaPasta trava(suite.pasta(), kTerminal);
                    if (!trava.Registra()) {
                        if (!trava.OutraCopia()) {
                            qWarning("%s", qPrintable(trava.MensagemRecusa()));
                            ::_exit(2);
                        }
                        continue;
                    }
                    if (::mkdir(marca.constData(), 0700) != 0)
                        ::_exit(1);
                    ::usleep(50);
                    ::rmdir(marca.constData());
                }
                ::_exit(0);
            }
            QVERIFY(filho > 0);
            copias.push_back(filho);
        }
        QList<int> saidas;
        for (const pid_t copia : copias) {
            int situacao = 0;
            saidas << (::waitpid(copia, &situacao, 0) == copia && WIFEXITED(situacao)
                           ? WEXITSTATUS(situacao)
                           : -1);
        }
        // 1: two copies at once; 2: a refusal of the lock file.
        QCOMPARE(saidas, QList<int>(copias.size(), 0));
        QVERIFY(!QFileInfo::exists(suite.trava()));
    }
};

QTEST_GUILESS_MAIN(TstTravaPasta)
#include "tst_TravaPasta.moc"
