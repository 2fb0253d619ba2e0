#include "app/untConfiguracaoImplantacao.h"
#include "app/untLib_Rede.h"
#include "backup/untDiduvuEmail.h"
#include "backup/untEnviaEmail.h"
#include "tests/support/untServidorSmtpTeste.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTest>
#include <memory>

namespace {
const QString kRemetente = QStringLiteral("suporte@quorvante.com.br");
const QString kSenha = QStringLiteral("S3nh@-Supor7e");
const QString kDestino = QStringLiteral("destino@exemplo.com.br");

QString comCRLF(QString p_Texto) {
    p_Texto.replace(QStringLiteral("\r\n"), QStringLiteral("\n")).replace(u'\r', u'\n');
    return p_Texto.replace(QStringLiteral("\n"), QStringLiteral("\r\n"));
}

QString linhaIdentificacao() {
    return QStringLiteral("Email enviado pelo computador: IP: ") + RetornaIP() +
           QStringLiteral("   ") + RetornaMacAddress() + QStringLiteral(" : ") +
           RetornaNomeComputador().left(20);
}

// What a send that failed left behind: the error text, or empty when nothing was raised.
template <typename Envio> QString erroDe(Envio p_Envio) {
    try {
        p_Envio();
    } catch (const ErroEnviaEmail& e) {
        return QString::fromUtf8(e.what());
    }
    return {};
}
} // namespace

class TstEnviaEmail : public QObject {
    Q_OBJECT

    std::unique_ptr<ServidorSmtpTeste> FServidor;
    QTemporaryDir FPasta;

    static TConfiguracaoImplantacao conta(quint16 p_Porta, const QString& p_Senha) {
        TConfiguracaoImplantacao c;
        c.EmailSuporteSMTP = QStringLiteral("127.0.0.1");
        c.EmailSuporteEndereco = kRemetente;
        c.EmailSuporteSenha = p_Senha;
        c.EmailSuportePorta = QString::number(p_Porta);
        return c;
    }

    void defineConta(TEnviaEmail& p_Email, const QString& p_Remetente = kRemetente) const {
        p_Email.DefineContaEmail(QStringLiteral("127.0.0.1"), p_Remetente, QString(), kSenha,
                                 QString(), QString::number(FServidor->porta()),
                                 QStringLiteral("S"));
        p_Email.InicializaEmail();
    }

    QString arquivo(const QString& p_Nome, const QByteArray& p_Conteudo) const {
        const QString caminho = FPasta.filePath(p_Nome);
        QFile f(caminho);
        f.open(QIODevice::WriteOnly | QIODevice::Truncate);
        f.write(p_Conteudo);
        return caminho;
    }

    void nadaFoiEnviado(const ServidorSmtpTeste& p_Servidor) const {
        QVERIFY(p_Servidor.mensagens().empty());
        QCOMPARE(p_Servidor.autenticacoes().size(), 0);
    }

    static void chegouPorTls(const ServidorSmtpTeste::Mensagem& p_Mensagem,
                             const QString& p_Remetente) {
        QCOMPARE(p_Mensagem.dados["remetente"].toString(), p_Remetente);
        QCOMPARE(p_Mensagem.dados["login"].toString(), p_Remetente);
        QCOMPARE(p_Mensagem.dados["mecanismo"].toString(), QStringLiteral("LOGIN"));
        const QString tls = p_Mensagem.dados["tls"].toString();
        QVERIFY2(tls == QLatin1String("TLSv1.2") || tls == QLatin1String("TLSv1.3"),
                 qPrintable(tls));
    }

private slots:
    void initTestCase() {
        FServidor = std::make_unique<ServidorSmtpTeste>(ServidorSmtpTeste::Seguranca::StartTls,
                                                        kRemetente, kSenha);
        FServidor->inicia();
        qputenv("MIRAX_SMTP_CAINFO", FServidor->certificado().toLocal8Bit());
    }

    void init() {
        FServidor->limpa();
        TConfiguracaoImplantacao::Define(conta(FServidor->porta(), kSenha));
    }

    void segurancaPorRemetente_data() {
        QTest::addColumn<QString>("email");
        QTest::addColumn<QString>("autenticacao");
        QTest::addColumn<TModoTls>("modoTls");
        const auto implicito = TModoTls::Implicito;
        const auto exigido = TModoTls::Exigido;
        const auto quandoOferecido = TModoTls::QuandoOferecido;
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
                                                       << "S" << quandoOferecido;
        QTest::newRow("outro domínio, autenticação N") << "backup@empresa.com.br"
                                                       << "N" << quandoOferecido;
        QTest::newRow("gmail sem arroba") << "gmail.com@empresa.com.br"
                                          << "S" << quandoOferecido;
    }

    void segurancaPorRemetente() {
        QFETCH(QString, email);
        QFETCH(QString, autenticacao);
        QFETCH(TModoTls, modoTls);
        TEnviaEmail envio;
        envio.DefineContaEmail("smtp.exemplo.com.br", email, "", "x", "", "587", autenticacao);
        QCOMPARE(envio.Seguranca().ModoTls, modoTls);
        QCOMPARE(envio.Seguranca().MecanismoLogin, QStringLiteral("LOGIN"));
        QCOMPARE(envio.Seguranca().VersaoMinimaTls, TVersaoTls::Tls12);
    }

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
        QTest::newRow("acentos e linha só com ponto")
            << QStringLiteral("ERRO - BACKUP MIRAX - Não concluído")
            << QStringLiteral("Erro ao tentar fazer backup\rErro: conexão recusada\r\n.\r\n"
                              "ÀÉÍÓÚ àéíóú ç ñ ü ª º")
            << QStringLiteral("ERRO - BACKUP MIRAX - Não concluído");
        const QString longo = QStringLiteral("ERRO - BACKUP INCREMENTAL MIRAX - cópia não gerada "
                                             "na pasta de destino às 10:00, verifique a "
                                             "configuração e o espaço disponível no disco");
        QTest::newRow("assunto longo acentuado") << longo << "Texto" << longo;
        QTest::newRow("assunto com quebra de linha") << "Aviso\r\nBcc: intruso@exemplo.com"
                                                     << "Texto"
                                                     << "Aviso Bcc: intruso@exemplo.com";
    }

    void relatorioChega() {
        QFETCH(QString, assunto);
        QFETCH(QString, mensagem);
        QFETCH(QString, assuntoRecebido);
        EnviaEmailDiduvu(kDestino, assunto, mensagem);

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
        QCOMPARE(texto["texto"].toString(),
                 comCRLF(mensagem) + QStringLiteral("\r\n\r\n") + linhaIdentificacao());
    }

    void copiaOcultaSoNoEnvelopeEAnexos() {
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
        envio.setAnexos({QString(), relatorio, QStringLiteral(" "), backup});
        QVERIFY(envio.EnviarEmail(false));
        QCOMPARE(envio.Anexos(), (QStringList{relatorio, backup}));

        const auto mensagens = FServidor->mensagens();
        QCOMPARE(mensagens.size(), size_t(1));
        const ServidorSmtpTeste::Mensagem& m = mensagens.front();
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

    void destinatarioEmBrancoNaoEnvia() {
        QFETCH(QString, destinatario);
        EnviaEmailDiduvu(destinatario, "BACKUP MIRAX", "Backup concluído com sucesso!");
        nadaFoiEnviado(*FServidor);
    }

    void destinatarioComEspacosUsadoComoEsta() {
        EnviaEmailDiduvu("  " + kDestino + "  ", "BACKUP MIRAX", "Backup concluído com sucesso!");
        const auto mensagens = FServidor->mensagens();
        QCOMPARE(mensagens.size(), size_t(1));
        QCOMPARE(mensagens.front().destinatarios(), QStringList{kDestino});
        QVERIFY(mensagens.front().cabecalho("To").value(0).contains("<" + kDestino + ">"));
    }

    void loginRecusadoChegaAoChamador() {
        const QString senhaErrada = QStringLiteral("Err4da-S3nh@");
        TConfiguracaoImplantacao::Define(conta(FServidor->porta(), senhaErrada));
        const QString erro = erroDe([] { EnviaEmailDiduvu(kDestino, "BACKUP MIRAX", "Texto"); });
        QVERIFY(!erro.isEmpty());
        QVERIFY2(!erro.contains(senhaErrada), qPrintable(erro));
        QVERIFY2(!erro.contains(QString::fromLatin1(senhaErrada.toUtf8().toBase64())),
                 qPrintable(erro));
        QVERIFY(FServidor->mensagens().empty());
        QCOMPARE(FServidor->autenticacoes().size(), 1);
    }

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

    void anexoIlegivelNaoEnvia() {
        TEnviaEmail envio;
        defineConta(envio);
        envio.setEmailDestinatario(kDestino);
        envio.setAnexos({FPasta.filePath(QStringLiteral("nao-existe.fbk"))});
        QVERIFY(erroDe([&] { envio.EnviarEmail(false); }).contains("nao-existe.fbk"));
        nadaFoiEnviado(*FServidor);
    }

    void semContaNaoEnvia() {
        TEnviaEmail envio;
        envio.setEmailDestinatario(kDestino);
        QVERIFY(!envio.EnviarEmail(false));
        nadaFoiEnviado(*FServidor);
    }

    void certificadoDesconhecidoRecusado() {
        const QByteArray autoridades = qgetenv("MIRAX_SMTP_CAINFO");
        qunsetenv("MIRAX_SMTP_CAINFO");
        const QString erro = erroDe([] { EnviaEmailDiduvu(kDestino, "BACKUP MIRAX", "Texto"); });
        qputenv("MIRAX_SMTP_CAINFO", autoridades);
        QVERIFY(!erro.isEmpty());
        nadaFoiEnviado(*FServidor);
    }

    // The support domain's row requires STARTTLS: a server without it never sees the password.
    void servidorSemTlsNaoRecebeASenha() {
        ServidorSmtpTeste semTls(ServidorSmtpTeste::Seguranca::SemTls, kRemetente, kSenha);
        semTls.inicia();
        TConfiguracaoImplantacao::Define(conta(semTls.porta(), kSenha));
        QVERIFY(!erroDe([] { EnviaEmailDiduvu(kDestino, "BACKUP MIRAX", "Texto"); }).isEmpty());
        nadaFoiEnviado(semTls);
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
        qputenv("MIRAX_SMTP_CAINFO", FServidor->certificado().toLocal8Bit());
        QCOMPARE(erro, QString());

        const auto mensagens = servidor.mensagens();
        QCOMPARE(mensagens.size(), size_t(1));
        chegouPorTls(mensagens.front(), remetente);
        QCOMPARE(mensagens.front().assunto(), QStringLiteral("Relatório"));
    }
};

QTEST_GUILESS_MAIN(TstEnviaEmail)
#include "tst_EnviaEmail.moc"
