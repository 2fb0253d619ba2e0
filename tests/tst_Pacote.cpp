/*
 * Runs dpkg, the deployment command and the deployed program as child processes, and judges them
 * by exit code, output and the files left on disk. Both tests need the path in FDeb and root, so
 * initTestCase skips the whole run without them and first removes a package left installed. Each
 * test installs the package for itself and works in a temporary home built by ambienteDe. The
 * first ends by checking that removal leaves nothing behind, the second removes the package
 * through a scope guard. The started copy's logs reach cleanup through FLog.
 */
#include "tests/support/untPastaSuiteTeste.h"
#include "tests/support/untProgramaTeste.h"
#include "versao_programa.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>
#include <csignal>
#include <sys/stat.h>
#include <unistd.h>

// The Debian package as an administrator uses it: installed with dpkg, deployed into a suite
// folder, the deployed program run without windows against the test server, and removed
// leaving nothing of its own. The package comes from scripts/pacote (scripts/test builds it and
// names it in MIRAX_PACOTE).

namespace {
const QString kPacote = QStringLiteral("mirax-diduvu");

struct Saida {
    // A process that crashed or was killed reports -1, which no exit code on Linux (0 to 255) can
    // equal.
    int codigo = -1;
    QByteArray texto;
};

Saida executa(const QString& p_Programa, const QStringList& p_Argumentos,
              const QProcessEnvironment& p_Ambiente = QProcessEnvironment::systemEnvironment()) {
    QProcess processo;
    processo.setProcessEnvironment(p_Ambiente);
    // Error output lands in the same text, so a failed check can print the reason the command
    // gave.
    processo.setProcessChannelMode(QProcess::MergedChannels);
    processo.start(p_Programa, p_Argumentos);
    // Five minutes at most. A process still running then is killed, which counts as a crash and so
    // gives -1.
    if (!processo.waitForFinished(300000))
        processo.kill();
    // Waits for a killed process to end before its status is read; for one that has already
    // finished it returns at once.
    processo.waitForFinished();
    return {processo.exitStatus() == QProcess::NormalExit ? processo.exitCode() : -1,
            processo.readAll()};
}

bool instalado() {
    const Saida estado =
        executa(QStringLiteral("dpkg-query"),
                {QStringLiteral("-W"), QStringLiteral("-f=${db:Status-Status}"), kPacote});
    // The exit code must be looked at first, because for an unknown package the text holds
    // dpkg-query's error message. Any other state counts as installed, including config-files, so
    // a removal that left configuration files behind would still be seen here.
    return estado.codigo == 0 && !estado.texto.isEmpty() && estado.texto != "not-installed";
}

QStringList arquivosDoPacote() {
    QStringList arquivos;
    // The listing also names directories, which packages share, so only files are kept. It works
    // only while the package is installed.
    const Saida lista = executa(QStringLiteral("dpkg"), {QStringLiteral("-L"), kPacote});
    for (const QByteArray& linha : lista.texto.split('\n'))
        if (QFileInfo(QString::fromUtf8(linha)).isFile())
            arquivos << QString::fromUtf8(linha);
    return arquivos;
}

// A home of its own, so the deployment writes none of the tester's files.
QProcessEnvironment ambienteDe(const QString& p_Casa, const PastaSuiteTeste* p_Suite = nullptr) {
    QProcessEnvironment ambiente =
        p_Suite ? p_Suite->ambientePrograma() : QProcessEnvironment::systemEnvironment();
    ambiente.insert(QStringLiteral("HOME"), p_Casa);
    // If set, it would take the place of .config under the home given here.
    ambiente.remove(QStringLiteral("XDG_CONFIG_HOME"));
    // Without a suite the user must have no settings, so a value inherited from the tester is
    // taken out.
    if (!p_Suite)
        ambiente.remove(QStringLiteral("MIRAX_DIDUVU_IMPLANTACAO"));
    // Takes away the display and any platform choice of the tester's session, so a program that
    // needed a window system would fail here.
    for (const char* variavel : {"QT_QPA_PLATFORM", "DISPLAY", "WAYLAND_DISPLAY"})
        ambiente.remove(QString::fromLatin1(variavel));
    return ambiente;
}
} // namespace

class TstPacote : public QObject {
    Q_OBJECT

    QString FDeb;
    QByteArray FLog;

private slots:
    // Runs after the test function has returned, when its scope guard has already filled FLog. A
    // failure before that guard exists prints an empty log.
    void cleanup() {
        if (QTest::currentTestFailed())
            qWarning().noquote() << "log:" << FLog;
    }
    void initTestCase() {
        FDeb = qEnvironmentVariable("MIRAX_PACOTE");
        if (FDeb.isEmpty())
            QSKIP("MIRAX_PACOTE não foi definido: scripts/test constrói o pacote e o define.");
        if (::geteuid() != 0)
            QSKIP("Instalar com dpkg pede root.");
        QVERIFY2(QFile::exists(FDeb), qPrintable(FDeb));
        // A run cut short earlier may have left it installed.
        if (instalado())
            QCOMPARE(executa(QStringLiteral("dpkg"), {QStringLiteral("-r"), kPacote}).codigo, 0);
    }

    void instalaImplantaRodaRemove() {
        // Loaded on first use, out of sight of the scan of the program's libraries.
        const Saida dependencias = executa(QStringLiteral("dpkg-deb"),
                                           {QStringLiteral("-f"), FDeb, QStringLiteral("Depends")});
        for (const char* pacote : {"libcurl4", "libzip4", "libssl3"})
            QVERIFY2(dependencias.texto.contains(pacote), dependencias.texto.constData());
        const Saida instalacao = executa(QStringLiteral("dpkg"), {QStringLiteral("-i"), FDeb});
        QVERIFY2(instalacao.codigo == 0, instalacao.texto.constData());
        // Taken now because dpkg can no longer name the files once the package is removed; the
        // loop at the end checks each of them.
        const QStringList arquivos = arquivosDoPacote();
        QVERIFY(arquivos.contains(QStringLiteral("/usr/lib/mirax-diduvu/MIRAX_DIDUVU")));
        QVERIFY(arquivos.contains(QStringLiteral("/usr/lib/systemd/user/mirax-diduvu@.service")));

        // Deployed into the suite folder, which keeps its settings file.
        PastaSuiteTeste suite;
        QTemporaryDir casa;
        const QString pasta = QDir(suite.pasta()).absolutePath();
        const Saida implantacao = executa(QStringLiteral("mirax-diduvu-implantar"), {pasta},
                                          ambienteDe(casa.path(), &suite));
        QVERIFY2(implantacao.codigo == 0, implantacao.texto.constData());
        const QString programa = pasta + QStringLiteral("/MIRAX_DIDUVU");
        QVERIFY(QFileInfo(programa).isExecutable());

        const Saida versao = executa(programa, {QStringLiteral("--versao")});
        QCOMPARE(versao.codigo, 0);
        QCOMPARE(versao.texto.trimmed(), QByteArray(MIRAX_VERSAO_PROGRAMA));

        // Started by the package's launcher, without windows, against the test server, up to
        // the load of its backup settings from the database.
        QProcess copia;
        copia.setProcessEnvironment(ambienteDe(casa.path(), &suite));
        copia.setProcessChannelMode(QProcess::MergedChannels);
        copia.start(QStringLiteral("mirax-diduvu"), {QStringLiteral("--sem-janela")});
        QVERIFY(copia.waitForStarted());
        const QString logs = pasta + QStringLiteral("/LOG");
        // Declared after the process and the log path, so it runs before they are destroyed, also
        // when a failed check returns early.
        const auto anota = qScopeGuard([&] { FLog = TodosOsArquivos(logs) + copia.readAll(); });
        QTRY_VERIFY_WITH_TIMEOUT(TodosOsArquivos(logs).contains("CarregarDadosBackup"), 60000);
        ::kill(static_cast<pid_t>(copia.processId()), SIGTERM);
        QVERIFY(copia.waitForFinished(60000));
        // A process ended by the signal itself would count as crashed. A normal exit with code 0
        // shows that the program caught SIGTERM and closed down on its own.
        QCOMPARE(copia.exitStatus(), QProcess::NormalExit);
        QCOMPARE(copia.exitCode(), 0);
        QVERIFY(TodosOsArquivos(logs).contains("SEM JANELA - FINALIZADO"));

        const Saida remocao = executa(QStringLiteral("dpkg"), {QStringLiteral("-r"), kPacote});
        QVERIFY2(remocao.codigo == 0, remocao.texto.constData());
        QVERIFY(!instalado());
        for (const QString& arquivo : arquivos)
            QVERIFY2(!QFileInfo::exists(arquivo), qPrintable(arquivo));
        // dpkg keeps a directory that is not empty, so a file written there after the installation
        // would show up here.
        QVERIFY(!QFileInfo::exists(QStringLiteral("/usr/lib/mirax-diduvu")));
    }

    // A user with no deployment settings gets the template, readable by that user only; the
    // folder deployed last is the one the launcher starts.
    void implantacaoSemConfiguracao() {
        const Saida instalacao = executa(QStringLiteral("dpkg"), {QStringLiteral("-i"), FDeb});
        QVERIFY2(instalacao.codigo == 0, instalacao.texto.constData());
        // A failed check returns from the test at once; the guard removes the package on that way
        // out too.
        const auto remove = qScopeGuard([] {
            executa(QStringLiteral("dpkg"), {QStringLiteral("-r"), kPacote});
        });
        QTemporaryDir casa, pasta;
        const Saida implantacao = executa(QStringLiteral("mirax-diduvu-implantar"), {pasta.path()},
                                          ambienteDe(casa.path()));
        QVERIFY2(implantacao.codigo == 0, implantacao.texto.constData());
        const QString modelo =
            casa.filePath(QStringLiteral(".config/MIRAX_DIDUVU/implantacao.ini"));
        QFile arquivo(modelo);
        QVERIFY(arquivo.open(QIODevice::ReadOnly));
        // Matching up to the line break proves that the key is there and its value empty.
        QVERIFY(arquivo.readAll().contains("SenhaAdministradorFirebird=\r\n"));
        struct stat info;
        QCOMPARE(::stat(QFile::encodeName(modelo).constData(), &info), 0);
        // The mask keeps the setuid, setgid and sticky bits in the comparison, so the mode must be
        // exactly read and write for the owner.
        QCOMPARE(info.st_mode & 07777, 0600u);
        QFile lembrete(casa.filePath(QStringLiteral(".config/MIRAX_DIDUVU/pasta")));
        QVERIFY(lembrete.open(QIODevice::ReadOnly));
        // The remembered path has its symbolic links resolved, so the expected one is made
        // canonical too.
        QCOMPARE(lembrete.readAll().trimmed(), QDir(pasta.path()).canonicalPath().toUtf8());

        // A folder that does not exist gives 1, a call without a folder gives 2.
        QCOMPARE(executa(QStringLiteral("mirax-diduvu-implantar"), {casa.filePath("nao-existe")},
                         ambienteDe(casa.path()))
                     .codigo,
                 1);
        QCOMPARE(
            executa(QStringLiteral("mirax-diduvu-implantar"), {}, ambienteDe(casa.path())).codigo,
            2);
    }
};

QTEST_GUILESS_MAIN(TstPacote)
#include "tst_Pacote.moc"
