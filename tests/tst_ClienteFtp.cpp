#include "base/app/untLib_Funcoes.h"
#include "base/app/untRelogio.h"
#include "base/app/untTarefa.h"
#include "base/platform/Windows1252.h"
#include "engines/update/untClienteFtp.h"
#include "tests/support/untArquivoTeste.h"
#include "tests/support/untServidorFtpFalhoTeste.h"
#include "tests/support/untServidorFtpTeste.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QRandomGenerator>
#include <QSet>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>
#include <QTimer>
#include <memory>

namespace {
const QString kPasta = QStringLiteral("/httpdocs/norvel_2012");

// The fixed seed makes the bytes the same on every run, so a failure can be repeated. It also
// makes a shorter result the beginning of a longer one: aleatorio(10) equals the first 10 bytes of
// aleatorio(100000).
QByteArray aleatorio(int p_Tamanho) {
    QByteArray dados(p_Tamanho, Qt::Uninitialized);
    QRandomGenerator gerador(7);
    for (char& c : dados)
        c = static_cast<char>(gerador.bounded(256));
    return dados;
}

QByteArray sha256(const QByteArray& p_Dados) {
    return QCryptographicHash::hash(p_Dados, QCryptographicHash::Sha256);
}

// Today's log of the program folder the tests set.
QString logDoDia() {
    // The folder and "LOG/" are joined without a separator, so PastaAplicacao() has to end in one.
    // A log that cannot be opened gives an empty text, in which any count of lines is 0.
    QFile f(PastaAplicacao() + QStringLiteral("LOG/Log_") +
            Relogio::agora().toString(QStringLiteral("ddMMyyyy")) + QStringLiteral(".txt"));
    return f.open(QIODevice::ReadOnly) ? Windows1252::decodifica(f.readAll()) : QString();
}

// QDir::Hidden is required because the names start with a dot; without it the list would be empty
// on Linux even with leftovers in the folder, and the checks built on it would prove nothing.
QStringList temporarios(const QString& p_Pasta) {
    return QDir(p_Pasta).entryList({QStringLiteral(".mirax-*")}, QDir::Files | QDir::Hidden);
}

// The account of the server, and every text the client gives its caller.
struct ClienteTeste {
    // The callbacks set in the constructor capture this, so an object must stay where it was built
    // and not be copied or moved. ultimo keeps -1 until the first progress call, which tells "no
    // progress" from "0 bytes done".
    TClienteFtp ftp;
    QStringList textos;
    QList<qint64> inicios;
    qint64 ultimo = -1;
    int fins = 0;

    // TLS with the server's certificate trusted, or plain FTP for a server without TLS.
    explicit ClienteTeste(const ServidorFtpTeste& p_Servidor, bool p_Passivo = true) {
        ftp.Host = QStringLiteral("127.0.0.1");
        ftp.Port = p_Servidor.porta();
        ftp.Username = ServidorFtpTeste::usuario();
        ftp.Password = ServidorFtpTeste::senha();
        ftp.Passive = p_Passivo;
        // The choice follows the server, so the client never asks for TLS where none is offered.
        // Only a TLS server has its certificate handed over as the authority file.
        ftp.SemTls = !p_Servidor.tls();
        if (p_Servidor.tls())
            ftp.ArquivoAutoridades = p_Servidor.certificado();
        ftp.OnStatus = [this](const QString& t) { textos << t; };
        ftp.OnWorkBegin = [this](TModoTransferencia, qint64 total) { inicios << total; };
        ftp.OnWork = [this](TModoTransferencia, qint64 feitos) { ultimo = feitos; };
        ftp.OnWorkEnd = [this](TModoTransferencia) { ++fins; };
    }

    // The request's error text, empty when it succeeded.
    template <typename F> QString falha(F p_Pedido) {
        try {
            p_Pedido();
        } catch (const ErroFtp& e) {
            // Only ErroFtp is turned into text; any other exception leaves falha and fails the
            // test. The text also joins textos, so the later search for the password covers the
            // errors as well as the status lines.
            textos << QString::fromUtf8(e.what());
            return textos.last();
        }
        return QString();
    }
};

// Returns the server it was given, so that a constructor's initializer list can start it in the
// same expression that builds the client. ClienteTeste reads porta() while being built, hence the
// start comes first.
const ServidorFtpTeste& iniciado(ServidorFtpTeste& p_Servidor) {
    p_Servidor.inicia();
    return p_Servidor;
}

// A download over an older copy: a server of the tests' own, a folder of the test's own where
// the destination p_Nome holds "anterior", and a client of that server.
struct DownloadSobreAnterior {
    explicit DownloadSobreAnterior(const QString& p_Nome)
        : destino(local.filePath(p_Nome)), cliente(iniciado(servidor)) {
        escreve(destino, "anterior");
    }

    // The order of these members matters: they are built from top to bottom, destino needs local,
    // and cliente needs a started servidor. They are destroyed in reverse, the client before the
    // folder and the server. The tests also unpack them by position.
    ServidorFtpTeste servidor;
    QTemporaryDir local;
    const QString destino;
    ClienteTeste cliente;
};
} // namespace

// One program folder serves all the tests of the class, while servers, clients and download
// folders belong to a single test or row.
class TstClienteFtp : public QObject {
    Q_OBJECT
    QTemporaryDir FPrograma;

private slots:
    // The log lines go to a program folder of the test's own.
    void initTestCase() { DefinePastaAplicacao(FPrograma.path()); }
    // Runs while FPrograma still exists, so the setting stops pointing at the folder before the
    // member's destructor deletes it.
    void cleanupTestCase() { DefinePastaAplicacao(QString()); }
    void init() { QFile::remove(FPrograma.filePath(QStringLiteral("LOG"))); }

    // Each mode, in plain FTP and with TLS required by the server: the session logs in once,
    // sizes, downloads and uploads byte for byte and reports the transfers' progress.
    void transferencias_data() {
        // The column names must be the ones given to QFETCH, with the same types; the four rows
        // are all the combinations of the two flags.
        QTest::addColumn<bool>("passivo");
        QTest::addColumn<bool>("tls");
        QTest::newRow("passivo") << true << false;
        QTest::newRow("ativo") << false << false;
        QTest::newRow("passivo com TLS") << true << true;
        QTest::newRow("ativo com TLS") << false << true;
    }

    void transferencias() {
        QFETCH(bool, passivo);
        QFETCH(bool, tls);
        ServidorFtpTeste servidor(tls ? ServidorFtpTeste::Seguranca::TlsExigido
                                      : ServidorFtpTeste::Seguranca::SemTls);
        servidor.inicia();
        // 3 * 1024 * 1024 + 17 is 3145745 bytes: several megabytes, so the data comes in many
        // pieces, and an odd length, so the last piece cannot be a full block of an even size.
        const QByteArray dados = aleatorio(3 * 1024 * 1024 + 17);
        servidor.grava(kPasta + QStringLiteral("/modulo.zip"), dados);
        QTemporaryDir local;
        ClienteTeste cliente(servidor, passivo);
        if (tls && !passivo && !TClienteFtp::CifraDadosAtivos()) {
            // This libcurl cannot encrypt active data connections: refused before any traffic.
            const QString erro = cliente.falha([&] { cliente.ftp.Connect(); });
            QVERIFY2(erro.startsWith(QStringLiteral("O modo ativo do FTP não pode ser usado")),
                     qPrintable(erro));
            QVERIFY(!cliente.ftp.Connected());
            // An empty connection record in the server's log shows that the refusal came from the
            // client alone, before it opened even the control connection.
            QVERIFY(!servidor.log().contains(QStringLiteral("CONNECT:")));
            return;
        }

        cliente.ftp.Connect();
        QVERIFY(cliente.ftp.Connected());
        cliente.ftp.ChangeDir(kPasta);
        QCOMPARE(cliente.ftp.RetrieveCurrentDir(), kPasta);
        QCOMPARE(cliente.ftp.Size(QStringLiteral("modulo.zip")), qint64(dados.size()));
        // A file that does not exist is an answer here and not an error: Size returns -1 and the
        // session goes on, as the download that follows shows.
        QCOMPARE(cliente.ftp.Size(QStringLiteral("nao_existe.zip")), qint64(-1));

        const QString baixado = local.filePath(QStringLiteral("modulo.zip"));
        // The last argument is false, which forbids replacing a local file. This call works
        // because the destination is still free.
        cliente.ftp.Get(QStringLiteral("modulo.zip"), baixado, false);
        QVERIFY(conteudo(baixado) == dados);
        // Checked before the second Get, so the figures belong to one download: one start with the
        // total of 3145745 bytes, a last progress equal to that total and one end.
        QCOMPARE(cliente.inicios, QList<qint64>{dados.size()});
        QCOMPARE(cliente.ultimo, qint64(dados.size()));
        QCOMPARE(cliente.fins, 1);
        // The same call again must raise, since the destination now exists and replacing it was
        // not allowed.
        QVERIFY(
            !cliente.falha([&] { cliente.ftp.Get(QStringLiteral("modulo.zip"), baixado, false); })
                 .isEmpty());

        const QByteArray enviado = aleatorio(200000);
        escreve(local.filePath(QStringLiteral("cliente.ini")), enviado);
        cliente.ftp.ChangeDir(QStringLiteral("/httpdocs/versao_cliente"));
        cliente.ftp.Put(local.filePath(QStringLiteral("cliente.ini")),
                        QStringLiteral("00000000000191.ini"));
        // Reads the upload back from the server's side, so a fault in Get could not hide a fault
        // in Put.
        QVERIFY(servidor.le(QStringLiteral("/httpdocs/versao_cliente/00000000000191.ini")) ==
                enviado);
        cliente.ftp.Disconnect();
        QVERIFY(!cliente.ftp.Connected());

        // One login for the whole session, every data connection encrypted with TLS, and
        // nothing secret in what the client said.
        QCOMPARE(servidor.log().count(QStringLiteral("OK LOGIN")), 1);
        // PROT P is the FTP command that asks for encrypted data connections. Comparing with tls
        // checks both ways: present in the TLS rows, absent in the plain ones.
        QCOMPARE(servidor.log().contains(QStringLiteral("\"PROT P\"")), tls);
        // The warning is written once per plain session, not once per transfer, and not at all
        // under TLS. The port in the text ties the line to this row's server.
        QCOMPARE(logDoDia().count(QStringLiteral("Conexão sem TLS com o servidor de atualizações "
                                                 "127.0.0.1:%1 (ServidorAtualizacaoSemTls=S): o "
                                                 "usuário, a senha e os arquivos trafegaram sem "
                                                 "criptografia.")
                                      .arg(servidor.porta())),
                 tls ? 0 : 1);
        QVERIFY(!cliente.textos.join(u'\n').contains(ServidorFtpTeste::senha()));
        QVERIFY(temporarios(local.path()).isEmpty());
    }

    // Each fault raises with the reason, and nothing is left half done.
    void falhas_data() {
        QTest::addColumn<QString>("caso");
        QTest::addColumn<QString>("texto");
        QTest::newRow("servidor fora do ar")
            << "fora"
            << "Não foi possível conectar ao servidor FTP: 127.0.0.1:";
        QTest::newRow("senha errada") << "senha"
                                      << "O servidor FTP recusou o usuário ou a senha";
        QTest::newRow("pasta inexistente")
            << "pasta"
            << "Pasta inacessível no servidor FTP: /httpdocs/nao_existe";
        QTest::newRow("arquivo inexistente")
            << "arquivo"
            << "Arquivo não encontrado no servidor FTP: nao_existe.ini";
        QTest::newRow("certificado sem confiança")
            << "certificado"
            << "Falha na conexão segura (TLS) com o servidor FTP";
        QTest::newRow("nome com pasta")
            << "nome"
            << "Nome de arquivo inválido para o servidor de atualizações";
    }

    void falhas() {
        QFETCH(QString, caso);
        QFETCH(QString, texto);
        ServidorFtpTeste servidor(caso == QLatin1String("certificado")
                                      ? ServidorFtpTeste::Seguranca::TlsExigido
                                      : ServidorFtpTeste::Seguranca::SemTls);
        servidor.inicia();
        QTemporaryDir local;
        const QString destino = local.filePath(QStringLiteral("x.ini"));
        ClienteTeste cliente(servidor);
        // The server dies only after the client was built, so the client holds a port that was
        // real and now has nobody listening.
        if (caso == QLatin1String("fora"))
            servidor.mata();
        // The constructor had set the server's certificate; clearing it leaves the client with a
        // TLS server whose certificate it has no reason to trust.
        if (caso == QLatin1String("certificado"))
            cliente.ftp.ArquivoAutoridades.clear();
        if (caso == QLatin1String("senha"))
            cliente.ftp.Password = QStringLiteral("Errada#123");
        // Some faults appear in Connect and others only in the folder change or the download, so
        // the second step runs only when the first gave no error. If neither raises, erro stays
        // empty and the comparison with texto fails.
        QString erro = cliente.falha([&] { cliente.ftp.Connect(); });
        if (erro.isEmpty())
            erro = cliente.falha([&] {
                cliente.ftp.ChangeDir(caso == QLatin1String("pasta")
                                          ? QStringLiteral("/httpdocs/nao_existe")
                                          : kPasta);
                cliente.ftp.Get(caso == QLatin1String("nome") ? QStringLiteral("../x.ini")
                                                              : QStringLiteral("nao_existe.ini"),
                                destino, true);
            });
        QVERIFY2(erro.startsWith(texto), qPrintable(erro));
        // Nothing stood at the destination before, so even an empty file here would mean that the
        // failed request created it.
        QVERIFY(!QFile::exists(destino));
        QVERIFY(temporarios(local.path()).isEmpty());
        QVERIFY(!erro.contains(ServidorFtpTeste::senha()));
        // In the "senha" row the client's password differs from the server's, so both have to be
        // searched for: neither the right one nor the one that was typed may show up in the
        // message.
        QVERIFY(!erro.contains(cliente.ftp.Password));
    }

    // A server of the tests' own that announces, cuts, lies or drips: each fault is refused
    // with its reason, the file already there stays as it was and nothing is left behind; with
    // the size and hash the caller expects, those decide whatever the server announces. The
    // password never goes out in the clear, whatever the server answers to AUTH TLS.
    void servidorQueFalha_data() {
        // falhas are the options that tell the server how to misbehave; a row without options for
        // a step leaves that step as usual. An empty texto means that the download must succeed.
        QTest::addColumn<QStringList>("falhas");
        QTest::addColumn<bool>("passivo");
        QTest::addColumn<bool>("comEsperado");
        QTest::addColumn<QString>("texto");
        const QString recusaTls = QStringLiteral("O servidor FTP recusou a conexão segura (TLS)");
        QTest::newRow("500 ao AUTH TLS, passivo")
            << QStringList{"--auth", "recusa"} << true << false << recusaTls;
        // The expected text depends on the libcurl in use. Where active data connections cannot be
        // encrypted, the client refuses the mode before it ever hears the server's 500.
        QTest::newRow("500 ao AUTH TLS, ativo")
            << QStringList{"--auth", "recusa"} << false << false
            << (TClienteFtp::CifraDadosAtivos()
                    ? recusaTls
                    : QStringLiteral("O modo ativo do FTP não pode ser usado com esta versão"));
        QTest::newRow("TLS aceito e quebrado")
            << QStringList{"--auth", "quebra"} << true << false
            << "Falha na conexão segura (TLS) com o servidor FTP";
        // With no SIZE, no size in the opening reply and a 226 after half the bytes, nothing would
        // reveal the cut, so a download of unknown size is refused even if it seems to end well.
        QTest::newRow("sem SIZE e 226 antes do fim")
            << QStringList{"--size", "recusa", "--abertura", "sem", "--dados", "metade"} << true
            << false
            << "O servidor de atualizações não informou o tamanho de modulo.zip: sem ele não há "
               "como saber se o arquivo chegou inteiro.";
        // The file has 300000 bytes and SIZE announces half, 150000. The server sends all of it,
        // so the download goes past the announced size and stops being acceptable.
        QTest::newRow("SIZE que diminui o arquivo")
            << QStringList{"--size", "metade", "--abertura", "sem"} << true << false
            << "O arquivo modulo.zip recebido do servidor de atualizações passa do tamanho que "
               "ele anunciou, 150000 bytes.";
        // Here the opening 150 reply still tells the true 300000 while SIZE tells 150000. The
        // client does not choose between them; the disagreement itself is the error.
        QTest::newRow("SIZE e 150 que divergem")
            << QStringList{"--size", "metade"} << true << false
            << "O servidor de atualizações anunciou dois tamanhos para modulo.zip: 150000 e "
               "300000 bytes.";
        QTest::newRow("226 antes do fim")
            << QStringList{"--dados", "metade"} << true << false
            << "Transferência incompleta de modulo.zip: recebidos 150000 de 300000 bytes.";
        QTest::newRow("gotejando") << QStringList{"--dados", "gotejando"} << true << false
                                   << "O servidor FTP não respondeu a tempo ou transferiu devagar "
                                      "demais: modulo.zip";
        // The same server as in "sem SIZE e 226 antes do fim", but the caller knows the size: the
        // 150000 bytes received are compared with the expected 300000 and the message changes
        // accordingly.
        QTest::newRow("226 antes do fim, com o esperado")
            << QStringList{"--size", "recusa", "--abertura", "sem", "--dados", "metade"} << true
            << true
            << "O arquivo modulo.zip recebido do servidor de atualizações não tem o tamanho "
               "esperado: 150000 bytes em vez de 300000.";
        // SIZE still announces 150000, yet the download of 300000 bytes succeeds, because the
        // caller's size replaces the announced one.
        QTest::newRow("SIZE que diminui o arquivo, com o esperado")
            << QStringList{"--size", "metade", "--abertura", "sem"} << true << true << "";
        QTest::newRow("sem anúncio, com o esperado")
            << QStringList{"--size", "recusa", "--abertura", "sem"} << true << true << "";
        // This row and the next show that one announcement is enough, whichever of the two replies
        // carries it.
        QTest::newRow("tamanho só no SIZE")
            << QStringList{"--abertura", "sem"} << true << false << "";
        QTest::newRow("tamanho só no 150")
            << QStringList{"--size", "recusa"} << true << false << "";
    }

    void servidorQueFalha() {
        QFETCH(QStringList, falhas);
        QFETCH(bool, passivo);
        QFETCH(bool, comEsperado);
        QFETCH(QString, texto);
        ServidorFtpFalhoTeste servidor(falhas);
        const QByteArray dados = aleatorio(300000);
        servidor.grava(kPasta + QStringLiteral("/modulo.zip"), dados);
        servidor.inicia();
        QTemporaryDir local;
        const QString destino = local.filePath(QStringLiteral("modulo.zip"));
        escreve(destino, "anterior");
        TClienteFtp ftp;
        ftp.Host = QStringLiteral("127.0.0.1");
        ftp.Port = servidor.porta();
        ftp.Username = ServidorFtpTeste::usuario();
        ftp.Password = ServidorFtpTeste::senha();
        ftp.Passive = passivo;
        ftp.ArquivoAutoridades = servidor.certificado();
        ftp.SegundosLento = 2;
        QList<qint64> inicios;
        ftp.OnWorkBegin = [&](TModoTransferencia, qint64 total) { inicios << total; };
        // The default TArquivoEsperado stands for "nothing expected", which leaves the server's
        // announcements to decide.
        const TArquivoEsperado esperado =
            comEsperado ? TArquivoEsperado{dados.size(), sha256(dados)} : TArquivoEsperado{};

        QString erro;
        // The first ErroFtp skips the remaining calls, so erro tells the fault met first.
        // Disconnect stays outside the block and runs in the failing rows too.
        try {
            ftp.Connect();
            ftp.ChangeDir(kPasta);
            ftp.Get(QStringLiteral("modulo.zip"), destino, true, esperado);
        } catch (const ErroFtp& e) {
            erro = QString::fromUtf8(e.what());
        }
        ftp.Disconnect();

        const QStringList comandos = servidor.comandos();
        // The server prefixes with "TLS " the commands that came encrypted. Any other line must
        // hold neither USER, PASS nor the password, and this is checked in the rows that succeed
        // as well.
        for (const QString& c : comandos)
            QVERIFY2(c.startsWith(QLatin1String("TLS ")) ||
                         !(c.contains(QLatin1String("USER")) || c.contains(QLatin1String("PASS")) ||
                           c.contains(ServidorFtpTeste::senha())),
                     qPrintable(c));
        QVERIFY(temporarios(local.path()).isEmpty());
        if (texto.isEmpty()) {
            QVERIFY2(erro.isEmpty(), qPrintable(erro));
            QVERIFY(conteudo(destino) == dados);
            // The total told to the caller is the true 300000 even in the row where SIZE said
            // 150000.
            QCOMPARE(inicios, QList<qint64>{dados.size()});
            return;
        }
        QVERIFY2(erro.startsWith(texto), qPrintable(erro));
        QCOMPARE(conteudo(destino), QByteArray("anterior"));
    }

    // The size and hash the caller expects decide, against a server that announces the truth.
    void arquivoEsperado_data() {
        // The difference is added to the real 100000 bytes, so -1 expects 99999 and 1 expects
        // 100001.
        QTest::addColumn<qint64>("diferencaTamanho");
        QTest::addColumn<bool>("outroResumo");
        QTest::addColumn<bool>("semResumo");
        QTest::addColumn<QString>("texto");
        QTest::newRow("tamanho e SHA-256 certos") << qint64(0) << false << false << "";
        QTest::newRow("só o tamanho, certo") << qint64(0) << false << true << "";
        // One byte too many and one byte too few give different messages: the first is noticed as
        // the data goes past 99999, the second only when the transfer ends short of 100001.
        QTest::newRow("tamanho menor que o arquivo")
            << qint64(-1) << false << false
            << "O arquivo modulo.zip recebido do servidor de atualizações passa do tamanho "
               "esperado, 99999 bytes.";
        QTest::newRow("tamanho maior que o arquivo")
            << qint64(1) << false << true
            << "O arquivo modulo.zip recebido do servidor de atualizações não tem o tamanho "
               "esperado: 100000 bytes em vez de 100001.";
        // The size is right, so only the hash can refuse this file; it is taken from the first 10
        // bytes of the data.
        QTest::newRow("SHA-256 de outro arquivo")
            << qint64(0) << true << false
            << "O arquivo modulo.zip recebido do servidor de atualizações não confere com o "
               "esperado (SHA-256 diferente).";
    }

    void arquivoEsperado() {
        QFETCH(qint64, diferencaTamanho);
        QFETCH(bool, outroResumo);
        QFETCH(bool, semResumo);
        QFETCH(QString, texto);
        DownloadSobreAnterior download(QStringLiteral("modulo.zip"));
        // The names bind to the members by position, so they must follow the order of declaration
        // in DownloadSobreAnterior.
        auto& [servidor, local, destino, cliente] = download;
        const QByteArray dados = aleatorio(100000);
        servidor.grava(kPasta + QStringLiteral("/modulo.zip"), dados);
        TArquivoEsperado esperado{dados.size() + diferencaTamanho,
                                  sha256(outroResumo ? dados.left(10) : dados)};
        // An empty hash means that the size alone is checked.
        if (semResumo)
            esperado.Sha256.clear();
        cliente.ftp.Connect();
        cliente.ftp.ChangeDir(kPasta);

        const QString erro = cliente.falha(
            [&] { cliente.ftp.Get(QStringLiteral("modulo.zip"), destino, true, esperado); });

        // falha gives an empty text on success, so this one comparison covers both outcomes, and
        // the whole message has to match rather than its beginning.
        QCOMPARE(erro, texto);
        QCOMPARE(conteudo(destino), texto.isEmpty() ? dados : QByteArray("anterior"));
        QVERIFY(temporarios(local.path()).isEmpty());
    }

    // The server dies mid-transfer: the download raises and the old file stays as it was.
    void transferenciaCortada() {
        DownloadSobreAnterior download(QStringLiteral("grande.zip"));
        auto& [servidor, local, destino, cliente] = download;
        // 1 << 30 is 1 GiB, large enough for the first progress call to come long before the end.
        servidor.gravaGrande(kPasta + QStringLiteral("/grande.zip"), qint64(1) << 30);
        // Replaces the handler that ClienteTeste had set, so ultimo is not updated here. The
        // server is killed only once bytes have arrived; at 0 the test would show a failed start
        // and not a cut transfer.
        cliente.ftp.OnWork = [&](TModoTransferencia, qint64 feitos) {
            if (feitos > 0)
                servidor.mata();
        };
        cliente.ftp.Connect();
        cliente.ftp.ChangeDir(kPasta);
        const QString erro =
            cliente.falha([&] { cliente.ftp.Get(QStringLiteral("grande.zip"), destino, true); });
        QVERIFY2(!erro.isEmpty(), "um arquivo incompleto foi aceito");
        QCOMPARE(conteudo(destino), QByteArray("anterior"));
        QVERIFY(temporarios(local.path()).isEmpty());
    }

    // A progress handler that fails stops the download: the request raises the handler's error
    // and the old file stays. Asked on the thread of the windows or on a worker, the progress is
    // told on the thread that asked.
    void progressoQueFalha_data() {
        QTest::addColumn<bool>("noWorker");
        QTest::newRow("na thread das janelas") << false;
        QTest::newRow("num worker") << true;
    }

    void progressoQueFalha() {
        QFETCH(bool, noWorker);
        DownloadSobreAnterior download(QStringLiteral("grande.zip"));
        auto& [servidor, local, destino, cliente] = download;
        servidor.gravaGrande(kPasta + QStringLiteral("/grande.zip"), qint64(64) << 20);
        QSet<QThread*> threadsDoProgresso;
        cliente.ftp.OnWork = [&](TModoTransferencia, qint64 p_Feitos) {
            // The thread is noted before the throw, so the call that fails is counted too.
            threadsDoProgresso << QThread::currentThread();
            if (p_Feitos > 0)
                throw std::runtime_error("o manipulador falhou");
        };
        QThread* pediu = nullptr;
        QString erro;
        const auto baixa = [&] {
            pediu = QThread::currentThread();
            try {
                cliente.ftp.Connect();
                cliente.ftp.ChangeDir(kPasta);
                cliente.ftp.Get(QStringLiteral("grande.zip"), destino, true);
            } catch (const std::runtime_error& e) {
                erro = QString::fromUtf8(e.what());
            }
            cliente.ftp.Disconnect();
        };

        // baixa uses the test's locals by reference and the checks below read them, so the work
        // must be over when Aguarda returns.
        if (noWorker)
            Tarefa::Aguarda(baixa);
        else
            baixa();

        QCOMPARE(erro, QStringLiteral("o manipulador falhou"));
        // Equality with a set of one thread says two things: the progress was told at least once,
        // and never from a thread other than the one that called Get.
        QCOMPARE(threadsDoProgresso, QSet<QThread*>{pediu});
        QCOMPARE(pediu == QThread::currentThread(), !noWorker);
        QCOMPARE(conteudo(destino), QByteArray("anterior"));
        QVERIFY(temporarios(local.path()).isEmpty());
    }

    // While a transfer runs the caller's events keep flowing; a request made from one of them
    // is refused and the transfer goes on to its end.
    void pedidoDuranteTransferencia() {
        ServidorFtpTeste servidor;
        servidor.inicia();
        // 128 << 20 is 134217728 bytes, which gives the timer time to fire during the transfer.
        const qint64 tamanho = qint64(128) << 20;
        servidor.gravaGrande(kPasta + QStringLiteral("/grande.zip"), tamanho);
        QTemporaryDir local;
        ClienteTeste cliente(servidor);
        cliente.ftp.Connect();
        cliente.ftp.ChangeDir(kPasta);
        int disparos = 0;
        QStringList recusas;
        QTimer timer;
        // Each shot tries the two ways to disturb the session: a Disconnect, which must have no
        // effect, and a Size, which must raise.
        QObject::connect(&timer, &QTimer::timeout, [&] {
            ++disparos;
            cliente.ftp.Disconnect();
            recusas << cliente.falha([&] { cliente.ftp.Size(QStringLiteral("grande.zip")); });
        });
        // An interval of 0 fires whenever events are processed. Get runs on this same thread, so
        // the timer can only fire if Get itself keeps processing events.
        timer.start(0);
        cliente.ftp.Get(QStringLiteral("grande.zip"), local.filePath(QStringLiteral("g.zip")),
                        true);
        timer.stop();
        QVERIFY(disparos > 0);
        // One refusal with this exact text for each shot, so no Size slipped through and none
        // failed for another reason.
        QCOMPARE(recusas.count(QStringLiteral(
                     "Já existe uma transferência em andamento com o servidor de atualizações.")),
                 disparos);
        QCOMPARE(QFileInfo(local.filePath(QStringLiteral("g.zip"))).size(), tamanho);
        // The refusal lasts only as long as the transfer: the same request now works, and the
        // single CONNECT: in the log shows that it used the original connection.
        QCOMPARE(cliente.ftp.Size(QStringLiteral("grande.zip")), tamanho);
        QCOMPARE(servidor.log().count(QStringLiteral("CONNECT:")), 1);
    }
};

// The guiless main creates a QCoreApplication, enough for timers and events without a display. The
// .moc is included below because the Q_OBJECT class is defined in this source.
QTEST_GUILESS_MAIN(TstClienteFtp)
#include "tst_ClienteFtp.moc"
