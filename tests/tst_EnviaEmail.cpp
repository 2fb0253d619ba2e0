/*
 * Sends mail through TEnviaEmail and EnviaEmailDiduvu to a local SMTP test server, then compares
 * what that server recorded with what the caller asked for. EnviaEmailDiduvu takes its account
 * from the global TConfiguracaoImplantacao, while a TEnviaEmail gets its account from the test
 * itself. The tests share one STARTTLS server, one temporary application folder and the variable
 * MIRAX_SMTP_CAINFO. The server, the log and the global account are reset before each test; the
 * variable is not, so a test that changes it restores it. Failures are read from the raised error,
 * the recorded dialog and the log file.
 */
#include "base/app/untConfiguracaoImplantacao.h"
#include "base/app/untLib_Funcoes.h"
#include "base/app/untLib_Rede.h"
#include "base/app/untRelogio.h"
#include "base/app/untTarefa.h"
#include "base/platform/Windows1252.h"
#include "engines/backup/untDiduvuEmail.h"
#include "engines/backup/untEnviaEmail.h"
#include "tests/support/untGravadorMensagens.h"
#include "tests/support/untServidorSmtpTeste.h"

#include <QDir>
#include <QFile>
#include <QTcpServer>
#include <QTemporaryDir>
#include <QTest>
#include <memory>

namespace {
const QString kRemetente = QStringLiteral("suporte@quorvante.com.br");
const QString kSenha = QStringLiteral("S3nh@-Supor7e");
const QString kDestino = QStringLiteral("destino@exemplo.com.br");

// Every line break is first reduced to a lone LF and only then widened, so an existing CRLF does
// not gain a second CR. For example "a\rb\r\nc" becomes "a\nb\nc" and then "a\r\nb\r\nc". The
// parameter is a copy, so the caller's text stays as it was.
QString comCRLF(QString p_Texto) {
    p_Texto.replace(QStringLiteral("\r\n"), QStringLiteral("\n")).replace(u'\r', u'\n');
    return p_Texto.replace(QStringLiteral("\n"), QStringLiteral("\r\n"));
}

// Builds the closing line from this machine's real address and name, so relatorioChega can compare
// a whole body on any computer. The spacing and the cut at 20 characters must match
// MontaCorpoEmailDiduvu, which corpoDoRelatorio checks with fixed values.
QString linhaIdentificacao() {
    return QStringLiteral("Email enviado pelo computador: IP: ") + RetornaIP() +
           QStringLiteral("   ") + RetornaMacAddress() + QStringLiteral(" : ") +
           RetornaNomeComputador().left(20);
}

// What a send that failed left behind: the error text, or empty when nothing was raised.
template <typename Envio> QString erroDe(Envio p_Envio) {
    // Only ErroEnviaEmail is turned into text; an exception of another type passes through and
    // fails the test that made the call.
    try {
        p_Envio();
    } catch (const ErroEnviaEmail& e) {
        return QString::fromUtf8(e.what());
    }
    return {};
}
} // namespace

// Qt Test runs initTestCase once, then init before each test function and again before each data
// row. Tests may therefore change the global account freely, but rely on the server started in
// initTestCase staying up until the object is destroyed.
class TstEnviaEmail : public QObject {
    Q_OBJECT

    std::unique_ptr<ServidorSmtpTeste> FServidor;
    // Serves as the application folder, so the log is written here, and also holds the attachment
    // files. It is deleted with the test object.
    QTemporaryDir FPasta;

    // The password is a parameter so that a row can configure one the server refuses.
    // EmailSuporteAutenticacao keeps its default here; falhaDoEnvioAvisaSemASenha sets it on the
    // returned copy.
    static TConfiguracaoImplantacao conta(quint16 p_Porta, const QString& p_Senha) {
        TConfiguracaoImplantacao c;
        c.EmailSuporteSMTP = QStringLiteral("127.0.0.1");
        c.EmailSuporteEndereco = kRemetente;
        c.EmailSuporteSenha = p_Senha;
        c.EmailSuportePorta = QString::number(p_Porta);
        return c;
    }

    // Gives the account straight to one TEnviaEmail, without the global configuration.
    // DefineContaEmail comes before InicializaEmail, and the recipient, subject and attachments
    // are set by the caller afterwards.
    void defineConta(TEnviaEmail& p_Email, const QString& p_Remetente = kRemetente) const {
        p_Email.DefineContaEmail(QStringLiteral("127.0.0.1"), p_Remetente, QString(), kSenha,
                                 QString(), QString::number(FServidor->porta()),
                                 QStringLiteral("S"));
        p_Email.InicializaEmail();
    }

    // The QFile is destroyed on return, which flushes and closes it, so the content is complete on
    // disk before the caller attaches the path.
    QString arquivo(const QString& p_Nome, const QByteArray& p_Conteudo) const {
        const QString caminho = FPasta.filePath(p_Nome);
        QFile f(caminho);
        f.open(QIODevice::WriteOnly | QIODevice::Truncate);
        f.write(p_Conteudo);
        return caminho;
    }

    // The name follows the application's clock, not the system date directly: 22 December 2026
    // gives Log_22122026.txt. The bytes are decoded as Windows-1252, without which the accented
    // messages would not match. A log that does not exist reads as empty text.
    QString logDeHoje() const {
        QFile log(FPasta.filePath(QStringLiteral("LOG/Log_") +
                                  Relogio::agora().toString(QStringLiteral("ddMMyyyy")) +
                                  QStringLiteral(".txt")));
        return log.open(QIODevice::ReadOnly) ? Windows1252::decodifica(log.readAll()) : QString();
    }

    // A port of 127.0.0.1 where nothing listens.
    static quint16 portaSemServidor() {
        // Listening without a port number makes the system pick a free one. The socket closes when
        // the function returns, so a connection to that port finds no listener.
        QTcpServer ocupa;
        ocupa.listen(QHostAddress::LocalHost);
        return ocupa.serverPort();
    }

    // Looks at login attempts as well as messages, so it also proves that the send stopped before
    // the password was offered. A failed check returns from this helper alone, which is why
    // callers make it their last step.
    void nadaFoiEnviado(const ServidorSmtpTeste& p_Servidor) const {
        QVERIFY(p_Servidor.mensagens().empty());
        QCOMPARE(p_Servidor.autenticacoes().size(), 0);
    }

    static void chegouPorTls(const ServidorSmtpTeste::Mensagem& p_Mensagem,
                             const QString& p_Remetente) {
        // The sender of the message and the login must be the same account, and the connection
        // must have been encrypted with TLS 1.2 or 1.3; an unencrypted delivery fails on the
        // version text, which is printed.
        QCOMPARE(p_Mensagem.dados["remetente"].toString(), p_Remetente);
        QCOMPARE(p_Mensagem.dados["login"].toString(), p_Remetente);
        QCOMPARE(p_Mensagem.dados["mecanismo"].toString(), QStringLiteral("LOGIN"));
        const QString tls = p_Mensagem.dados["tls"].toString();
        QVERIFY2(tls == QLatin1String("TLSv1.2") || tls == QLatin1String("TLSv1.3"),
                 qPrintable(tls));
    }

private slots:
    // The server is started before its certificate is exported and before init asks for its port.
    // The application folder must be set before the first send, since logDeHoje looks for the log
    // under FPasta.
    void initTestCase() {
        FServidor = std::make_unique<ServidorSmtpTeste>(ServidorSmtpTeste::Seguranca::StartTls,
                                                        kRemetente, kSenha);
        FServidor->inicia();
        // Makes the sender accept the test server's certificate. The row "certificado
        // desconhecido" removes this variable and expects the connection to be refused.
        qputenv("MIRAX_SMTP_CAINFO", FServidor->certificado().toLocal8Bit());
        DefinePastaAplicacao(FPasta.path());
    }

    // The log folder is removed so that a line found in it was written by the current row. The
    // account is defined again because the failure tests replace it with a wrong port, password or
    // sender.
    void init() {
        FServidor->limpa();
        QDir(FPasta.filePath(QStringLiteral("LOG"))).removeRecursively();
        TConfiguracaoImplantacao::Define(conta(FServidor->porta(), kSenha));
    }

    // Implicit TLS is expected for gmail and r7 alone, whatever the letter case, and the other
    // senders must get mandatory TLS. Authentication "N" does not relax that. The last row has
    // "gmail.com" before the @, so a plain search for that text in the address would choose the
    // wrong mode.
    void segurancaPorRemetente_data() {
        QTest::addColumn<QString>("email");
        QTest::addColumn<QString>("autenticacao");
        QTest::addColumn<TModoTls>("modoTls");
        const auto implicito = TModoTls::Implicito;
        const auto exigido = TModoTls::Exigido;
        QTest::newRow("gmail") << "backup@gmail.com"
                               << "S" << implicito;
        QTest::newRow("hotmail") << "backup@hotmail.com"
                                 << "S" << exigido;
        QTest::newRow("outlook") << "backup@outlook.com"
                                 << "S" << exigido;
        QTest::newRow("outlook, autenticação N") << "backup@outlook.com"
                                                 << "N" << exigido;
        QTest::newRow("quorvante (conta de suporte)") << kRemetente << "S" << exigido;
        QTest::newRow("yahoo") << "backup@yahoo.com.br"
                               << "S" << exigido;
        QTest::newRow("r7") << "backup@r7.com"
                            << "S" << implicito;
        QTest::newRow("bol") << "backup@bol.com.br"
                             << "S" << exigido;
        QTest::newRow("texto contido: @bolsa") << "backup@bolsa.com.br"
                                               << "S" << exigido;
        QTest::newRow("domínio em maiúsculas") << "BACKUP@GMAIL.COM"
                                               << "S" << implicito;
        QTest::newRow("outro domínio, autenticação S") << "backup@empresa.com.br"
                                                       << "S" << exigido;
        QTest::newRow("outro domínio, autenticação N") << "backup@empresa.com.br"
                                                       << "N" << exigido;
        QTest::newRow("gmail sem arroba") << "gmail.com@empresa.com.br"
                                          << "S" << exigido;
    }

    void segurancaPorRemetente() {
        QFETCH(QString, email);
        QFETCH(QString, autenticacao);
        QFETCH(TModoTls, modoTls);
        TEnviaEmail envio;
        // The port is 587 in every row, including those that expect implicit TLS, so the mode has
        // to come from the sender's domain. Nothing is sent: Seguranca is already settled once the
        // account is defined.
        envio.DefineContaEmail("smtp.exemplo.com.br", email, "", "x", "", "587", autenticacao);
        QCOMPARE(envio.Seguranca().ModoTls, modoTls);
        QCOMPARE(envio.Seguranca().MecanismoLogin, QStringLiteral("LOGIN"));
        QCOMPARE(envio.Seguranca().VersaoMinimaTls, TVersaoTls::Tls12);
    }

    // A lone CR inside the message is kept at this stage; only the transport turns it into CRLF.
    // The computer name is cut to 20 characters, so "CAIXA-PRINCIPAL-01-SALA-2" ends as
    // "CAIXA-PRINCIPAL-01-S".
    void corpoDoRelatorio() {
        QCOMPARE(MontaCorpoEmailDiduvu("Erro ao tentar fazer backup\rErro: falhou", "10.0.0.5",
                                       "00-1A-2B-3C-4D-5E", "CAIXA-PRINCIPAL-01-SALA-2"),
                 QStringLiteral("Erro ao tentar fazer backup\rErro: falhou\r\n\r\n"
                                "Email enviado pelo computador: IP: 10.0.0.5   "
                                "00-1A-2B-3C-4D-5E : CAIXA-PRINCIPAL-01-S"));
    }

    void relatorioChega_data() {
        QTest::addColumn<QString>("assunto");
        QTest::addColumn<QString>("mensagem");
        QTest::addColumn<QString>("assuntoRecebido");
        QTest::newRow("backup concluído")
            << "BACKUP MIRAX - 22/12/2026 10:00:00"
            << QStringLiteral("Backup concluído com sucesso!\r\nArquivo criado: "
                              "C:\\Sistema\\MIRAX_SEG.FBK")
            << "BACKUP MIRAX - 22/12/2026 10:00:00";
        // SMTP ends the message data at a line holding a single dot, so the sender has to escape
        // that line or the text after it would be lost. The accented characters all exist in
        // ISO-8859-1, the charset the test expects.
        QTest::newRow("acentos e linha só com ponto")
            << QStringLiteral("ERRO - BACKUP MIRAX - Não concluído")
            << QStringLiteral("Erro ao tentar fazer backup\rErro: conexão recusada\r\n.\r\n"
                              "ÀÉÍÓÚ àéíóú ç ñ ü ª º")
            << QStringLiteral("ERRO - BACKUP MIRAX - Não concluído");
        // Accented text this long has to be encoded and split over several header lines; the
        // receiver must get back the same subject, with no character lost at a split.
        const QString longo = QStringLiteral("ERRO - BACKUP INCREMENTAL MIRAX - cópia não gerada "
                                             "na pasta de destino às 10:00, verifique a "
                                             "configuração e o espaço disponível no disco");
        QTest::newRow("assunto longo acentuado") << longo << "Texto" << longo;
        // The line break must become one space, which leaves "Bcc:" as part of the subject. If it
        // were sent as it is, the rest would become a header of its own.
        QTest::newRow("assunto com quebra de linha") << "Aviso\r\nBcc: intruso@exemplo.com"
                                                     << "Texto"
                                                     << "Aviso Bcc: intruso@exemplo.com";
    }

    void relatorioChega() {
        QFETCH(QString, assunto);
        QFETCH(QString, mensagem);
        QFETCH(QString, assuntoRecebido);
        EnviaEmailDiduvu(kDestino, assunto, mensagem);

        // The local copy keeps the list alive, since m below refers to an element inside it.
        const auto mensagens = FServidor->mensagens();
        QCOMPARE(mensagens.size(), size_t(1));
        const ServidorSmtpTeste::Mensagem& m = mensagens.front();
        chegouPorTls(m, kRemetente);
        QCOMPARE(m.destinatarios(), QStringList{kDestino});
        QCOMPARE(m.assunto(), assuntoRecebido);
        QVERIFY(m.cabecalho("From").value(0).contains("<" + kRemetente + ">"));
        QVERIFY(m.cabecalho("To").value(0).contains("<" + kDestino + ">"));
        QVERIFY(m.cabecalho("Bcc").isEmpty());
        const QJsonObject texto = m.parteTexto();
        QCOMPARE(texto["tipo"].toString(), QStringLiteral("text/plain"));
        QCOMPARE(texto["charset"].toString(), QStringLiteral("iso-8859-1"));
        // The message is normalised before comparing because its rows mix CR and CRLF, while the
        // received body has CRLF throughout.
        QCOMPARE(texto["texto"].toString(),
                 comCRLF(mensagem) + QStringLiteral("\r\n\r\n") + linhaIdentificacao());
    }

    void copiaOcultaSoNoEnvelopeEAnexos() {
        // The pattern runs through all 256 byte values 156 times and then 64 bytes more, so NUL,
        // CR and LF are present and any text conversion of the attachment would show.
        QByteArray binario;
        for (int i = 0; i < 40000; ++i)
            binario.append(char(i % 256));
        const QString backup = arquivo(QStringLiteral("MIRAX_SEG.FBK"), binario);
        const QString relatorio =
            arquivo(QStringLiteral("relatorio.txt"), QByteArray("linha 1\r\n.\r\nfim\r\n"));
        TEnviaEmail envio;
        defineConta(envio);
        envio.setEmailDestinatario(kDestino);
        envio.setNomeDestinatario(QStringLiteral("Destino"));
        envio.setEmailCopia(QStringLiteral("copia@exemplo.com.br"));
        envio.setEmailCopiaOculta(QStringLiteral("oculta@exemplo.com.br"));
        envio.setAssunto(QStringLiteral("Backup"));
        envio.setCorpo(QStringLiteral("Segue o backup."));
        // The empty and the blank entry must be dropped rather than treated as unreadable files;
        // after the send, Anexos holds just the two real paths, in the given order.
        envio.setAnexos({QString(), relatorio, QStringLiteral(" "), backup});
        QVERIFY(envio.EnviarEmail(false));
        QCOMPARE(envio.Anexos(), (QStringList{relatorio, backup}));

        const auto mensagens = FServidor->mensagens();
        QCOMPARE(mensagens.size(), size_t(1));
        const ServidorSmtpTeste::Mensagem& m = mensagens.front();
        // The blind copy must be among the envelope recipients to be delivered, yet its address
        // may appear nowhere in the raw message, which the search for "oculta@" checks beyond the
        // missing Bcc header.
        QCOMPARE(m.destinatarios(), (QStringList{kDestino, QStringLiteral("copia@exemplo.com.br"),
                                                 QStringLiteral("oculta@exemplo.com.br")}));
        QCOMPARE(m.cabecalho("To"), QStringList{"Destino <" + kDestino + ">"});
        QCOMPARE(m.cabecalho("Cc"), QStringList{QStringLiteral("copia@exemplo.com.br")});
        QVERIFY(m.cabecalho("Bcc").isEmpty());
        QVERIFY(!m.bruta.contains("oculta@"));
        QCOMPARE(m.parteTexto()["texto"].toString(), QStringLiteral("Segue o backup."));

        // The list is attached from its last entry to its first.
        const QJsonArray anexos = m.anexos();
        QCOMPARE(anexos.size(), 2);
        QCOMPARE(anexos[0]["arquivo"].toString(), QStringLiteral("MIRAX_SEG.FBK"));
        QCOMPARE(QByteArray::fromBase64(anexos[0]["dados"].toString().toLatin1()), binario);
        QCOMPARE(anexos[1]["arquivo"].toString(), QStringLiteral("relatorio.txt"));
        QCOMPARE(QByteArray::fromBase64(anexos[1]["dados"].toString().toLatin1()),
                 QByteArray("linha 1\r\n.\r\nfim\r\n"));
    }

    void destinatarioEmBrancoNaoEnvia_data() {
        QTest::addColumn<QString>("destinatario");
        QTest::newRow("vazio") << "";
        QTest::newRow("espaços") << "   ";
        QTest::newRow("tabulação e quebra de linha") << "\t \r\n";
    }

    // Here a blank recipient means that no report is wanted: the call returns quietly. The same
    // empty address set on a TEnviaEmail raises an error, as enderecoInvalidoNaoEnvia shows.
    void destinatarioEmBrancoNaoEnvia() {
        QFETCH(QString, destinatario);
        EnviaEmailDiduvu(destinatario, "BACKUP MIRAX", "Backup concluído com sucesso!");
        nadaFoiEnviado(*FServidor);
    }

    // Spaces around the address must neither block the report nor reach the server: the recorded
    // recipient equals kDestino exactly.
    void destinatarioComEspacosUsadoComoEsta() {
        EnviaEmailDiduvu("  " + kDestino + "  ", "BACKUP MIRAX", "Backup concluído com sucesso!");
        const auto mensagens = FServidor->mensagens();
        QCOMPARE(mensagens.size(), size_t(1));
        QCOMPARE(mensagens.front().destinatarios(), QStringList{kDestino});
        QVERIFY(mensagens.front().cabecalho("To").value(0).contains("<" + kDestino + ">"));
    }

    // One bad address stops the whole message, even when the main recipient is good. The second
    // row would add a recipient through a command of its own, and the third would close the
    // address early and append a delivery option.
    void enderecoInvalidoNaoEnvia_data() {
        QTest::addColumn<QString>("destinatario");
        QTest::addColumn<QString>("copia");
        QTest::addColumn<QString>("copiaOculta");
        QTest::newRow("sem destinatário") << ""
                                          << ""
                                          << "";
        QTest::newRow("comando no destinatário") << kDestino + "\r\nRCPT TO:<intruso@exemplo.com>"
                                                 << ""
                                                 << "";
        QTest::newRow("fim de endereço na cópia") << kDestino << "copia@exemplo.com> NOTIFY=NEVER"
                                                  << "";
        QTest::newRow("espaço na cópia oculta") << kDestino << ""
                                                << "oculta @exemplo.com.br";
    }

    void enderecoInvalidoNaoEnvia() {
        QFETCH(QString, destinatario);
        QFETCH(QString, copia);
        QFETCH(QString, copiaOculta);
        TEnviaEmail envio;
        defineConta(envio);
        envio.setEmailDestinatario(destinatario);
        envio.setEmailCopia(copia);
        envio.setEmailCopiaOculta(copiaOculta);
        QVERIFY(!erroDe([&] { envio.EnviarEmail(false); }).isEmpty());
        nadaFoiEnviado(*FServidor);
    }

    // The file is checked before login, so a missing attachment costs no connection with the
    // password, and the error names the file.
    void anexoIlegivelNaoEnvia() {
        TEnviaEmail envio;
        defineConta(envio);
        envio.setEmailDestinatario(kDestino);
        envio.setAnexos({FPasta.filePath(QStringLiteral("nao-existe.fbk"))});
        QVERIFY(erroDe([&] { envio.EnviarEmail(false); }).contains("nao-existe.fbk"));
        nadaFoiEnviado(*FServidor);
    }

    // The global account set by init is not picked up by a bare TEnviaEmail. Without
    // DefineContaEmail the send returns false instead of raising, so erroDe is not needed.
    void semContaNaoEnvia() {
        TEnviaEmail envio;
        envio.setEmailDestinatario(kDestino);
        QVERIFY(!envio.EnviarEmail(false));
        nadaFoiEnviado(*FServidor);
    }

    // A report that cannot go out is told to the user and logged, naming the server and the
    // recipient, and the backup that sent it goes on. A server that offers no TLS never gets
    // the password, whatever the sender's domain.
    void falhaDoEnvioAvisaSemASenha_data() {
        QTest::addColumn<QString>("servidor");
        QTest::addColumn<QString>("remetente");
        QTest::addColumn<QString>("autenticacao");
        QTest::addColumn<QString>("senha");
        QTest::addColumn<bool>("confiaNoCertificado");
        QTest::addColumn<QString>("motivo");
        QTest::addColumn<int>("autenticacoes");
        const QString semStartTls =
            QStringLiteral("O servidor SMTP <servidor> não oferece STARTTLS: sem conexão "
                           "criptografada a senha da conta não é enviada.");
        QTest::newRow("servidor fora do ar")
            << "fora do ar" << kRemetente << "S" << kSenha << true
            << "Não foi possível conectar ao servidor SMTP <servidor>." << 0;
        // The one row that expects a login attempt: TLS is already up and the server itself
        // refuses the password. In the others the failure comes earlier, so the count stays at 0.
        QTest::newRow("senha recusada")
            << "STARTTLS" << kRemetente << "S" << QStringLiteral("Err4da-S3nh@") << true
            << "O servidor SMTP <servidor> recusou o login da conta " + kRemetente + "." << 1;
        QTest::newRow("certificado desconhecido")
            << "STARTTLS" << kRemetente << "S" << kSenha << false
            << "O certificado do servidor SMTP <servidor> não foi reconhecido." << 0;
        QTest::newRow("sem STARTTLS: conta de suporte")
            << "sem TLS" << kRemetente << "S" << kSenha << true << semStartTls << 0;
        QTest::newRow("sem STARTTLS: outro domínio, autenticação S")
            << "sem TLS"
            << "backup@empresa.com.br"
            << "S" << kSenha << true << semStartTls << 0;
        QTest::newRow("sem STARTTLS: outro domínio, autenticação N")
            << "sem TLS"
            << "backup@empresa.com.br"
            << "N" << kSenha << true << semStartTls << 0;
        QTest::newRow("TLS implícito: servidor sem TLS")
            << "sem TLS"
            << "backup@gmail.com"
            << "S" << kSenha << true
            << "Não foi possível abrir uma conexão criptografada (TLS) com o servidor SMTP "
               "<servidor>."
            << 0;
    }

    void falhaDoEnvioAvisaSemASenha() {
        QFETCH(QString, servidor);
        QFETCH(QString, remetente);
        QFETCH(QString, autenticacao);
        QFETCH(QString, senha);
        QFETCH(bool, confiaNoCertificado);
        QFETCH(QString, motivo);
        QFETCH(int, autenticacoes);
        // Declared outside the if so that the server without TLS lives until the final checks,
        // which read it through recebe. In the "fora do ar" row recebe stays on the shared server,
        // which must have received nothing.
        std::unique_ptr<ServidorSmtpTeste> semTls;
        const ServidorSmtpTeste* recebe = FServidor.get();
        if (servidor == QLatin1String("sem TLS")) {
            semTls = std::make_unique<ServidorSmtpTeste>(ServidorSmtpTeste::Seguranca::SemTls,
                                                         remetente, kSenha);
            semTls->inicia();
            recebe = semTls.get();
        }
        const quint16 porta =
            servidor == QLatin1String("fora do ar") ? portaSemServidor() : recebe->porta();
        TConfiguracaoImplantacao c = conta(porta, senha);
        c.EmailSuporteEndereco = remetente;
        c.EmailSuporteAutenticacao = autenticacao;
        TConfiguracaoImplantacao::Define(c);
        // The value is saved here and put back straight after the send, before the first check,
        // because a failed check leaves the function and later tests would run without the
        // certificate.
        const QByteArray autoridades = qgetenv("MIRAX_SMTP_CAINFO");
        if (!confiaNoCertificado)
            qunsetenv("MIRAX_SMTP_CAINFO");

        // Has to exist before the send so that the warning is recorded instead of shown.
        GravadorMensagens gravador;
        const QString erro =
            erroDe([] { EnviaEmailDiduvu(kDestino, "BACKUP MIRAX", "Backup concluído"); });
        qputenv("MIRAX_SMTP_CAINFO", autoridades);
        QCOMPARE(erro, QString());

        const QString texto = QString(motivo).replace(
            QStringLiteral("<servidor>"), QStringLiteral("127.0.0.1 (porta %1)").arg(porta));
        QCOMPARE(gravador.mensagens().size(), size_t(1));
        const MensagemExibida& aviso = gravador.mensagens().front();
        QCOMPARE(aviso.tipo, MensagemExibida::Tipo::Dialogo);
        QCOMPARE(aviso.tipoMensagem, 48);
        QCOMPARE(aviso.texto, QStringLiteral("Não foi possível enviar o e-mail \"BACKUP MIRAX\" "
                                             "para ") +
                                  kDestino + QStringLiteral(".\r\n") + texto);
        const QString log = logDeHoje();
        QVERIFY2(log.contains(QStringLiteral("ERRO AO ENVIAR EMAIL PARA ") + kDestino +
                              QStringLiteral(": ") + texto),
                 qPrintable(log));
        // Searches for both the configured and the correct password, each as plain text and in
        // Base64, the form in which the LOGIN mechanism carries it.
        for (const QString& segredo : {senha, QString::fromLatin1(senha.toUtf8().toBase64()),
                                       kSenha, QString::fromLatin1(kSenha.toUtf8().toBase64())}) {
            QVERIFY2(!aviso.texto.contains(segredo), qPrintable(aviso.texto));
            QVERIFY2(!log.contains(segredo), qPrintable(log));
        }
        QVERIFY(recebe->mensagens().empty());
        QCOMPARE(recebe->autenticacoes().size(), autenticacoes);
    }

    // A backup on a worker sends its mail there: the warning still reaches the thread of the
    // windows and its message seam.
    void falhaDoEnvioNumaThreadDeTrabalho() {
        // A port without a listener gives a failure that needs no server setup; only the thread
        // that sends differs from the "fora do ar" row.
        TConfiguracaoImplantacao::Define(conta(portaSemServidor(), kSenha));
        GravadorMensagens gravador;
        Tarefa::Aguarda([] {
            EnviaEmailDiduvu(kDestino, QStringLiteral("BACKUP MIRAX"), QStringLiteral("ok"));
        });
        QCOMPARE(gravador.mensagens().size(), size_t(1));
        QCOMPARE(gravador.mensagens().front().tipoMensagem, 48);
        QVERIFY(gravador.mensagens().front().texto.startsWith(
            QStringLiteral("Não foi possível enviar o e-mail \"BACKUP MIRAX\" para ") + kDestino));
    }

    void outrasSegurancas_data() {
        QTest::addColumn<ServidorSmtpTeste::Seguranca>("seguranca");
        QTest::addColumn<QString>("remetente");
        QTest::newRow("TLS implícito: gmail")
            << ServidorSmtpTeste::Seguranca::TlsImplicito << "backup@gmail.com";
        QTest::newRow("TLS implícito: r7")
            << ServidorSmtpTeste::Seguranca::TlsImplicito << "backup@r7.com";
        QTest::newRow("outro domínio: STARTTLS oferecido")
            << ServidorSmtpTeste::Seguranca::StartTls << "backup@empresa.com.br";
    }

    void outrasSegurancas() {
        QFETCH(ServidorSmtpTeste::Seguranca, seguranca);
        QFETCH(QString, remetente);
        // Each row needs its own server, because the shared one speaks STARTTLS and accepts only
        // kRemetente. The variable then points to this server's certificate for the length of the
        // send.
        ServidorSmtpTeste servidor(seguranca, remetente, kSenha);
        servidor.inicia();
        qputenv("MIRAX_SMTP_CAINFO", servidor.certificado().toLocal8Bit());
        TEnviaEmail envio;
        envio.DefineContaEmail("127.0.0.1", remetente, "", kSenha, "",
                               QString::number(servidor.porta()), "S");
        envio.InicializaEmail();
        envio.setEmailDestinatario(kDestino);
        envio.setAssunto(QStringLiteral("Relatório"));
        const QString erro = erroDe([&] { envio.EnviarEmail(false); });
        // Restored before the error is compared, so a failing row does not leave the following
        // tests with this server's certificate.
        qputenv("MIRAX_SMTP_CAINFO", FServidor->certificado().toLocal8Bit());
        QCOMPARE(erro, QString());

        const auto mensagens = servidor.mensagens();
        QCOMPARE(mensagens.size(), size_t(1));
        chegouPorTls(mensagens.front(), remetente);
        QCOMPARE(mensagens.front().assunto(), QStringLiteral("Relatório"));
    }
};

// Runs the tests with a QCoreApplication, so no display is required. The .moc file is included
// below because the Q_OBJECT class is declared in this source file and not in a header.
QTEST_GUILESS_MAIN(TstEnviaEmail)
#include "tst_EnviaEmail.moc"
