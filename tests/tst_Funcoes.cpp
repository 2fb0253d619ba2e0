/*
 * Tests the application's helper functions and the loading of its deployment settings, using
 * temporary folders and a clock the tests set themselves. Data-driven tests take their cases from
 * the slot of the same name ending in _data, and plain ones set up their own files, events or
 * process. The application folder and the clock are shared by the whole process: initTestCase
 * points the first at FPasta, a test that moves it points it back, and cleanup clears the second.
 * The refusal tests build a bad settings file, turn the thrown error into text and look in it for
 * the path and the reason.
 */
#include "base/app/untConfiguracaoImplantacao.h"
#include "base/app/untLib_Funcoes.h"
#include "base/app/untRelogio.h"
#include "tests/support/untArquivoEspecial.h"
#include "tests/support/untOutroUsuario.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

namespace {
// Counts the mouse events and the other events it receives.
class Receptor : public QObject {
public:
    // Returning true marks the event as handled. Types outside the two groups go on to QObject, so
    // its own internal events still work and are not counted.
    bool event(QEvent* p_Evento) override {
        switch (p_Evento->type()) {
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonRelease:
        case QEvent::MouseButtonDblClick:
        case QEvent::MouseMove:
        case QEvent::Wheel:
            ++mouse;
            return true;
        case QEvent::User:
            ++outros;
            return true;
        default:
            return QObject::event(p_Evento);
        }
    }
    // Deliveries counted, not posts: an event dropped from the queue before delivery leaves both
    // counters alone.
    int mouse = 0;
    int outros = 0;
};

// A file that is missing or cannot be opened gives an empty array, the same as an empty file, so a
// comparison with expected bytes fails in both cases.
QByteArray conteudo(const QString& caminho) {
    QFile f(caminho);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// A settings file with one key. Its value is also the word the refusal tests look for in the error
// text, to show that the password does not leak into a message.
const QByteArray kImplantacao("[IMPLANTACAO]\r\nSenhaAdministradorFirebird=segredo\r\n");

// The chain stops at the first failure, and a short write counts as one. QFile opens the file with
// default permissions, so they are narrowed to the owner's read and write after the content is in.
bool escreveSomenteDono(const QString& caminho, const QByteArray& bytes) {
    QFile f(caminho);
    return f.open(QIODevice::WriteOnly) && f.write(bytes) == bytes.size() &&
           f.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
}

// Puts at caminho what the row names, in place of a settings file; false when it could not.
bool preparaImplantacao(const QString& tipo, const QString& caminho) {
    if (tipo == QStringLiteral("pasta"))
        return CriaArquivoEspecial(ArquivoEspecial::Pasta, caminho);
    if (tipo == QStringLiteral("fifo"))
        return CriaArquivoEspecial(ArquivoEspecial::Fifo, caminho);
    if (tipo == QStringLiteral("link quebrado"))
        return CriaArquivoEspecial(ArquivoEspecial::LinkQuebrado, caminho);
    // The target is a file that would be accepted by itself, so a refusal of this row can come
    // from nothing but the link.
    if (tipo == QStringLiteral("link para arquivo bom"))
        return escreveSomenteDono(caminho + QStringLiteral(".real"), kImplantacao) &&
               QFile::link(caminho + QStringLiteral(".real"), caminho);
    // The file is written while it still belongs to this user and handed over afterwards, with the
    // same content and permissions as an acceptable one.
    if (tipo == QStringLiteral("de outro usuário"))
        return escreveSomenteDono(caminho, kImplantacao) && OutroUsuario::entrega(caminho);
    // For "ausente" there is nothing to create, which counts as success. An unknown name gives
    // false, so a mistyped row fails its test instead of passing as a missing file.
    return tipo == QStringLiteral("ausente");
}

// The refusal's text, or empty when the file was accepted.
QString recusaDe(const std::function<void()>& carrega) {
    // Another type of exception is not caught here and fails the test, so it cannot pass for a
    // refusal.
    try {
        carrega();
    } catch (const ErroConfiguracaoImplantacao& e) {
        return QString::fromStdString(e.what());
    }
    return QString();
}

// Sets (or, with an empty value, removes) a variable for one test.
class VariavelAmbiente {
public:
    // The old value and whether the variable existed are read in the initializer list, before the
    // body changes the environment.
    VariavelAmbiente(const char* nome, const QString& valor)
        : FNome(nome), FAntes(qgetenv(nome)), FTinha(qEnvironmentVariableIsSet(nome)) {
        if (valor.isEmpty())
            qunsetenv(nome);
        else
            qputenv(nome, valor.toLocal8Bit());
    }
    // qgetenv gives an empty array both for an unset variable and for one set to nothing. FTinha
    // tells the two apart, so that an unset variable ends unset again.
    ~VariavelAmbiente() {
        if (FTinha)
            qputenv(FNome, FAntes);
        else
            qunsetenv(FNome);
    }
    // A copy would restore the variable a second time when it is destroyed, perhaps after another
    // test had set it.
    VariavelAmbiente(const VariavelAmbiente&) = delete;
    VariavelAmbiente& operator=(const VariavelAmbiente&) = delete;

private:
    // The pointer is kept without copying the text, so the name must outlive the object. The
    // callers pass string literals.
    const char* FNome;
    QByteArray FAntes;
    bool FTinha;
};
} // namespace

class TstFuncoes : public QObject {
    Q_OBJECT

    QTemporaryDir FPasta;

private slots:
    void initTestCase() { DefinePastaAplicacao(FPasta.path()); }
    // Runs after each test, also a failed one, so a fixed time does not reach the next test.
    void cleanup() { Relogio::define(QDateTime()); }

    void logDoDiaEmCrLf() {
        Relogio::define(QDateTime(QDate(2013, 5, 21), QTime(14, 3, 9)));
        // With no second argument the line is logged, just as with "S".
        GravaLog(QStringLiteral("Acesso ao sistema: ação"));
        Relogio::define(QDateTime(QDate(2013, 5, 21), QTime(23, 59, 59)));
        GravaLog(QStringLiteral("MIRAX DIDUVU - SISTEMA FINALIZADO"), QStringLiteral("S"));
        // The third argument sends the line to the Log_Srv file, leaving the ordinary log of the
        // day without it.
        GravaLog(QStringLiteral("servidor"), QStringLiteral("S"), true);
        const QString pasta = FPasta.filePath(QStringLiteral("LOG/"));
        // The file name holds the day as ddMMyyyy, so 21 May 2013 gives 21052013. The text is
        // stored in Latin-1: "çã" becomes the two bytes E7 E3, where UTF-8 would take four. The
        // closing message is followed by a separator line of three spaces.
        QCOMPARE(conteudo(pasta + QStringLiteral("Log_21052013.txt")),
                 QByteArray("14:03:09  Acesso ao sistema: a\xE7\xE3o\r\n"
                            "23:59:59  MIRAX DIDUVU - SISTEMA FINALIZADO\r\n   \r\n"));
        QCOMPARE(conteudo(pasta + QStringLiteral("Log_Srv21052013.txt")),
                 QByteArray("23:59:59  servidor\r\n"));
    }

    void logInativoNaoCriaNada() {
        QTemporaryDir outra;
        DefinePastaAplicacao(outra.path());
        GravaLog(QStringLiteral("x"), QStringLiteral("N"));
        // The switch is case-sensitive: a lower-case "s" logs nothing, like "N".
        GravaLog(QStringLiteral("x"), QStringLiteral("s"));
        QVERIFY(!QDir(outra.filePath(QStringLiteral("LOG"))).exists());
        // The folder set above is deleted together with outra when this test ends, so later tests
        // need the shared one back.
        DefinePastaAplicacao(FPasta.path());
    }

    void logSemPermissaoLevantaErro() {
        QTemporaryDir outra;
        QFile bloqueio(outra.filePath(QStringLiteral("LOG")));
        QVERIFY(bloqueio.open(QIODevice::WriteOnly)); // a file where the folder should be
        bloqueio.close();
        DefinePastaAplicacao(outra.path());
        // The log folder cannot be created over a file of the same name, and the caller gets an
        // exception instead of a silently lost line.
        QVERIFY_THROWS_EXCEPTION(std::runtime_error, GravaLog(QStringLiteral("x")));
        DefinePastaAplicacao(FPasta.path());
    }

    void formataDataHoraBanco_data() {
        QTest::addColumn<QDateTime>("momento");
        QTest::addColumn<QString>("esperado");
        QTest::newRow("exemplo") << QDateTime(QDate(2013, 5, 21), QTime(14, 3, 9))
                                 << "2013/05/21 14:03:09";
        // Midnight keeps its time part, and months and hours below ten keep their leading zero.
        QTest::newRow("meia-noite")
            << QDateTime(QDate(2024, 1, 31), QTime(0, 0, 0)) << "2024/01/31 00:00:00";
        QTest::newRow("fim do ano")
            << QDateTime(QDate(1999, 12, 31), QTime(23, 59, 59)) << "1999/12/31 23:59:59";
    }

    void formataDataHoraBanco() {
        QFETCH(QDateTime, momento);
        QFETCH(QString, esperado);
        QCOMPARE(FormataDataHoraBanco(momento), esperado);
    }

    void horaParaDecimal_data() {
        QTest::addColumn<QString>("hora");
        QTest::addColumn<double>("esperado");
        QTest::addColumn<bool>("erro");
        // Minutes become a fraction of an hour: 08:30 is 8 + 30/60 = 8.5, and 23:45 is 23 + 45/60
        // = 23.75.
        QTest::newRow("08:30") << "08:30" << 8.5 << false;
        // Two blanks on each side of the colon are an hour field left empty and count as zero. A
        // half-filled field and an empty string are errors instead.
        QTest::newRow("campo vazio") << "  :  " << 0.0 << false;
        QTest::newRow("23:45") << "23:45" << 23.75 << false;
        QTest::newRow("00:00") << "00:00" << 0.0 << false;
        QTest::newRow("letras") << "ab:cd" << 0.0 << true;
        QTest::newRow("meio vazio") << "08:  " << 0.0 << true;
        QTest::newRow("vazio") << "" << 0.0 << true;
    }

    void horaParaDecimal() {
        QFETCH(QString, hora);
        QFETCH(double, esperado);
        QFETCH(bool, erro);
        if (erro) {
            QVERIFY_THROWS_EXCEPTION(std::invalid_argument, HoraParaDecimal(hora));
            return;
        }
        QCOMPARE(HoraParaDecimal(hora), esperado);
    }

    // The mouse input waiting in the queue goes at once, the rest of the queue stays there
    // unserved, and the mouse input that comes later is delivered.
    void descartaMouseDaFila() {
        Receptor receptor;
        // Plain QEvent objects are enough, because Receptor looks at the type alone. The queue
        // takes ownership of each posted event.
        for (QEvent::Type tipo :
             {QEvent::MouseButtonPress, QEvent::MouseButtonRelease, QEvent::MouseButtonDblClick,
              QEvent::MouseMove, QEvent::Wheel, QEvent::User})
            QCoreApplication::postEvent(&receptor, new QEvent(tipo));
        DescartaMensagensMouse();
        // Still zero after the discard: the User event was neither delivered nor counted while the
        // mouse events were being removed.
        QCOMPARE(receptor.outros, 0);
        QCoreApplication::postEvent(&receptor, new QEvent(QEvent::MouseButtonPress));
        // QTRY_COMPARE runs the event loop until the User event arrives. The later press is behind
        // it in the queue and goes out in the same pass.
        QTRY_COMPARE(receptor.outros, 1);
        // One, not six: the five events posted before the discard were dropped, and the press
        // posted after it got through.
        QCOMPARE(receptor.mouse, 1);
    }

    void processoAtivoIgnoraCaixa() {
        QTemporaryDir pasta;
        // The process id makes the name unique to this run, so a process left by something else
        // cannot match it.
        const QString nome = QStringLiteral("fbteste_%1").arg(QCoreApplication::applicationPid());
        const QString executavel = pasta.filePath(nome);
        QVERIFY(QFile::copy(QStringLiteral("/bin/sleep"), executavel));
        // The executable already exists here but is not running, so a file by that name is not
        // enough.
        QVERIFY(!ProcessoAtivo(nome.toUpper()));
        QProcess processo;
        processo.start(executavel, {QStringLiteral("30")});
        QVERIFY(processo.waitForStarted());
        QVERIFY(ProcessoAtivo(nome.toUpper()));
        QVERIFY(ProcessoAtivo(nome));
        processo.kill();
        // Waiting also collects the ended child, which would otherwise stay in the process table
        // as a zombie after the kill.
        processo.waitForFinished();
        QVERIFY(!ProcessoAtivo(nome));
    }

    void tipoSistema_data() {
        QTest::addColumn<QString>("pasta");
        QTest::addColumn<QString>("tipo");
        QTest::newRow("norvel") << "/srv/Norvel/"
                                << "NORVEL";
        // When several names occur in the path, a fixed order decides and not their position:
        // NORVEL wins over TABRIM, and PRYNE wins over NORVEL. Case does not matter, and a path
        // with none of the names gives an empty text.
        QTest::newRow("norvel e tabrim") << "/srv/TABRIM/NORVEL/"
                                         << "NORVEL";
        QTest::newRow("pryne primeiro") << "/srv/NORVEL_PRYNE/"
                                        << "PRYNE";
        QTest::newRow("zuqa") << "/opt/zuqa/"
                              << "ZUQA";
        QTest::newRow("nenhum") << "/opt/mirax/"
                                << "";
    }

    void tipoSistema() {
        QFETCH(QString, pasta);
        QFETCH(QString, tipo);
        QCOMPARE(TipoSistemaDaPasta(pasta), tipo);
    }

    void implantacaoLegivelPorOutrosERecusada() {
        QTemporaryDir pasta;
        const QString caminho = pasta.filePath(QStringLiteral("implantacao.ini"));
        QFile f(caminho);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write("[IMPLANTACAO]\r\nSenhaAdministradorFirebird=segredo\r\n");
        f.close();
        QFile::setPermissions(caminho, QFileDevice::ReadOwner | QFileDevice::WriteOwner |
                                           QFileDevice::ReadOther);
        try {
            TConfiguracaoImplantacao::Carrega(caminho);
            QFAIL("um arquivo legível por outros foi aceito");
        } catch (const ErroConfiguracaoImplantacao& e) {
            const QString texto = QString::fromStdString(e.what());
            // The message must say which file was refused without quoting what is in it.
            QVERIFY(texto.contains(caminho));
            QVERIFY(!texto.contains(QStringLiteral("segredo")));
        }
        // Same file, same content, with just the others' read permission gone: its acceptance now
        // shows that this permission was the cause.
        QFile::setPermissions(caminho, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
        TConfiguracaoImplantacao::Carrega(caminho);
        QCOMPARE(TConfiguracaoImplantacao::Atual().SenhaAdministradorFirebird,
                 QStringLiteral("segredo"));
        // The key is not in the file, so this is the default value.
        QCOMPARE(TConfiguracaoImplantacao::Atual().NomeProcessoFirebird,
                 QStringLiteral("firebird"));
    }

    void implantacaoIlegivelERecusada_data() {
        QTest::addColumn<QString>("tipo");
        QTest::addColumn<QString>("motivo");
        QTest::newRow("pasta") << "pasta"
                               << "é uma pasta";
        QTest::newRow("fifo") << "fifo"
                              << "não é um arquivo comum";
        QTest::newRow("link quebrado") << "link quebrado"
                                       << "é um link simbólico";
        // Owner and permissions are checked on the file named, not on where a link leads.
        QTest::newRow("link para arquivo bom") << "link para arquivo bom"
                                               << "é um link simbólico";
        QTest::newRow("ausente") << "ausente"
                                 << "o arquivo não existe";
        QTest::newRow("de outro usuário") << "de outro usuário"
                                          << "pertence a outro usuário (nobody)";
    }

    void implantacaoIlegivelERecusada() {
        QFETCH(QString, tipo);
        QFETCH(QString, motivo);
        // Handing a file over needs root, so this row is skipped for an ordinary user while the
        // other rows still run.
        if (tipo == QStringLiteral("de outro usuário") && !OutroUsuario::disponivel())
            QSKIP("só o root dá o arquivo a outro usuário");
        QTemporaryDir pasta;
        const QString caminho = pasta.filePath(QStringLiteral("implantacao.ini"));
        QVERIFY(preparaImplantacao(tipo, caminho));
        const QString texto = recusaDe([&] { TConfiguracaoImplantacao::Carrega(caminho); });
        QVERIFY2(texto.contains(caminho) && texto.contains(motivo), qPrintable(texto));
        QVERIFY(!texto.contains(QStringLiteral("segredo")));
    }

    // Root reads every file, so the unreadable file is tried by another user.
    void implantacaoSemPermissaoDeLeituraERecusada() {
        if (!OutroUsuario::disponivel())
            QSKIP("só o root passa o teste a outro usuário");
        QTemporaryDir pasta;
        // QTemporaryDir gives access to its owner alone. The execute permission for others lets
        // the second user reach the file inside, so that the refusal concerns the file and not the
        // folder.
        QVERIFY(
            QFile::setPermissions(pasta.path(), QFileDevice::ReadOwner | QFileDevice::WriteOwner |
                                                    QFileDevice::ExeOwner | QFileDevice::ExeOther));
        const QString caminho = pasta.filePath(QStringLiteral("implantacao.ini"));
        QVERIFY(escreveSomenteDono(caminho, kImplantacao));
        QVERIFY(OutroUsuario::entrega(caminho));
        // Even the owner loses read access. The file belongs to the user who tries it, so the
        // ownership check has nothing to object to and the reading itself fails.
        QVERIFY(QFile::setPermissions(caminho, QFileDevice::Permissions()));
        const QString texto = OutroUsuario::executa(
            [&] { return recusaDe([&] { TConfiguracaoImplantacao::Carrega(caminho); }); });
        QVERIFY2(texto.contains(caminho) && texto.contains(QStringLiteral("sem permissão de "
                                                                          "leitura")),
                 qPrintable(texto));
    }

    // The file at the default place is optional; a file named by the variable is not.
    void implantacaoPadrao_data() {
        QTest::addColumn<bool>("nomeado");
        QTest::addColumn<QString>("tipo");
        QTest::addColumn<QString>("recusa");
        QTest::addColumn<QString>("senha");
        // An empty recusa means that the load must succeed, and senha is then the password
        // expected afterwards.
        QTest::newRow("padrão ausente") << false << "ausente" << QString() << QString();
        QTest::newRow("padrão presente") << false << "arquivo" << QString() << "segredo";
        QTest::newRow("padrão é pasta") << false << "pasta"
                                        << "é uma pasta" << QString();
        QTest::newRow("padrão é link quebrado") << false << "link quebrado"
                                                << "é um link simbólico" << QString();
        QTest::newRow("nomeado ausente") << true << "ausente"
                                         << "o arquivo não existe" << QString();
        QTest::newRow("nomeado presente") << true << "arquivo" << QString() << "segredo";
    }

    void implantacaoPadrao() {
        QFETCH(bool, nomeado);
        QFETCH(QString, tipo);
        QFETCH(QString, recusa);
        QFETCH(QString, senha);
        QTemporaryDir pasta;
        // The default place is MIRAX_DIDUVU/implantacao.ini under the configuration folder, which
        // XDG_CONFIG_HOME redirects to the temporary one below.
        const QString caminho =
            nomeado ? pasta.filePath(QStringLiteral("nomeado.ini"))
                    : pasta.filePath(QStringLiteral("MIRAX_DIDUVU/implantacao.ini"));
        QVERIFY(QDir().mkpath(QFileInfo(caminho).path()));
        if (tipo == QStringLiteral("arquivo"))
            QVERIFY(escreveSomenteDono(caminho, kImplantacao));
        else
            QVERIFY(preparaImplantacao(tipo, caminho));
        const VariavelAmbiente configuracao("XDG_CONFIG_HOME", pasta.path());
        // An empty value removes the variable, so one set on the developer's machine cannot turn a
        // default row into a named one.
        const VariavelAmbiente arquivo("MIRAX_DIDUVU_IMPLANTACAO", nomeado ? caminho : QString());
        // A marker left by an earlier load. With the default file missing, the expected password
        // is empty and not "anterior", so the load must replace the old settings with defaults.
        TConfiguracaoImplantacao anterior;
        anterior.SenhaAdministradorFirebird = QStringLiteral("anterior");
        TConfiguracaoImplantacao::Define(anterior);

        const QString texto = recusaDe([] { TConfiguracaoImplantacao::CarregaPadrao(); });
        if (!recusa.isEmpty()) {
            QVERIFY2(texto.contains(caminho) && texto.contains(recusa), qPrintable(texto));
            return;
        }
        QVERIFY2(texto.isEmpty(), qPrintable(texto));
        QCOMPARE(TConfiguracaoImplantacao::Atual().SenhaAdministradorFirebird, senha);
        QCOMPARE(TConfiguracaoImplantacao::Atual().NomeProcessoFirebird,
                 QStringLiteral("firebird"));
    }
};

// No window is needed, but the event queue and the process id need the QCoreApplication that this
// macro creates.
QTEST_GUILESS_MAIN(TstFuncoes)
#include "tst_Funcoes.moc"
