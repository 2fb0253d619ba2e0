#include "app/untLib_Funcoes.h"
#include "database/untDMLocal_Server.h"
#include "database/untFirebird.h"
#include "platform/untIniFile.h"
#include "platform/untProcesso.h"
#include "tests/support/untBancoTeste.h"
#include "tests/support/untGravadorMensagens.h"

#include <QDir>
#include <QTemporaryDir>
#include <QTest>

namespace {
// A suite folder under a path that names the product line, holding its connection file.
QString criaPasta(QTemporaryDir& raiz, const QString& subpasta) {
    const QString pasta = raiz.filePath(subpasta) + u'/';
    QDir().mkpath(pasta);
    return pasta;
}

void escreveCliente(const QString& pasta, const QString& servidor, const QString& banco) {
    TIniFile ini(pasta + QStringLiteral("MIRAX_CLIENTE.INI"));
    ini.WriteString(QStringLiteral("CLIENTE"), QStringLiteral("SERVIDOR"), servidor);
    ini.WriteString(QStringLiteral("CLIENTE"), QStringLiteral("BANCO"), banco);
}

const QString kSenhaErrada = QStringLiteral("Sentinela#Senha#Errada#7431");
} // namespace

class TstFirebird : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() {
        ServidorFirebirdTeste::configuraImplantacao();
        SeamEncerramento::instalaExcecao(true);
    }

    void init() { TFirebird::SetCaminhoBancoAtual(QString()); }

    void textoDeConexao_data() {
        QTest::addColumn<QString>("subpasta");
        QTest::addColumn<QString>("cliente");
        QTest::addColumn<QString>("dbx");
        QTest::addColumn<QString>("esperado");
        const QString dbx = QStringLiteral("[NORVEL]\r\nDatabase=srvn:C:\\N\\MIRAX.FDB\r\n"
                                           "[TABRIM]\r\nDatabase=srvt:/dados/TABRIM.FDB\r\n"
                                           "[PRYNE]\r\nDatabase=srvp:MIRAX\r\n[ZUQA]\r\n"
                                           "Database=srvz:D:\\Z\\MIRAX.FDB\r\n");
        QTest::newRow("cliente vence dbx")
            << "Sistemas/NORVEL"
            << "[CLIENTE]\r\nSERVIDOR=srv\r\nBANCO=C:\\MIRAX\\DADOS\\MIRAX.FDB" << dbx
            << "srv:C:\\MIRAX\\DADOS\\MIRAX.FDB";
        QTest::newRow("cliente sem chaves") << "X"
                                            << "[CLIENTE]\r\n"
                                            << QString() << ":";
        QTest::newRow("dbx TABRIM")
            << "tabrim/sistema" << QString() << dbx << "srvt:/dados/TABRIM.FDB";
        QTest::newRow("dbx NORVEL") << "Norvel" << QString() << dbx << "srvn:C:\\N\\MIRAX.FDB";
        QTest::newRow("dbx PRYNE antes de NORVEL")
            << "PRYNE_NORVEL" << QString() << dbx << "srvp:MIRAX";
        QTest::newRow("dbx ZUQA") << "zuqa" << QString() << dbx << "srvz:D:\\Z\\MIRAX.FDB";
        QTest::newRow("dbx sem tipo") << "OUTRO" << QString() << dbx << "";
    }

    void textoDeConexao() {
        QFETCH(QString, subpasta);
        QFETCH(QString, cliente);
        QFETCH(QString, dbx);
        QFETCH(QString, esperado);
        QTemporaryDir raiz;
        const QString pasta = criaPasta(raiz, subpasta);
        auto grava = [&](const QString& nome, const QString& conteudo) {
            if (conteudo.isEmpty())
                return;
            QFile f(pasta + nome);
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write(conteudo.toLatin1());
        };
        grava(QStringLiteral("MIRAX_CLIENTE.INI"), cliente);
        grava(QStringLiteral("dbxconnections.ini"), dbx);
        QCOMPARE(TFirebird::LeCaminhoBanco(pasta), esperado);
    }

    void bancoUsuario_data() {
        QTest::addColumn<QString>("principal");
        QTest::addColumn<QString>("usuario");
        QTest::newRow("barra invertida") << "srv:C:\\MIRAX\\DADOS\\MIRAX.FDB"
                                         << "srv:C:\\MIRAX\\DADOS\\USUARIO.FDB";
        QTest::newRow("barra") << "srv:/dados/mirax.fdb"
                               << "srv:/dados/USUARIO.FDB";
        QTest::newRow("alias") << "srv:MIRAX"
                               << "srv:USUARIO";
        QTest::newRow("alias minúsculo fica") << "srv:mirax"
                                              << "srv:mirax";
        QTest::newRow("mistura, última barra") << "srv:C:\\a/b\\MIRAX.FDB"
                                               << "srv:C:\\a/b\\USUARIO.FDB";
    }

    void bancoUsuario() {
        QFETCH(QString, principal);
        QFETCH(QString, usuario);
        QCOMPARE(TFirebird::CaminhoBancoUsuario(principal), usuario);
    }

    void semArquivoDeConexaoEncerra() {
        QTemporaryDir raiz;
        GravadorMensagens gravador;
        TSQLConnection conexao;
        bool encerrou = false;
        try {
            TFirebird::CriaConexao(conexao, QStringLiteral("ISO8859_1"), false, raiz.path() + u'/',
                                   true);
        } catch (const SeamEncerramento::ProcessoEncerrado&) {
            encerrou = true;
        }
        QVERIFY(encerrou);
        QCOMPARE(gravador.mensagens().size(), std::size_t(1));
        const MensagemExibida& m = gravador.mensagens().front();
        QCOMPARE(m.tipo, MensagemExibida::Tipo::CaixaSistema);
        QCOMPARE(m.icone, IconeSistema::Erro);
        QCOMPARE(m.texto, QStringLiteral("Arquivo de conexão não localizado."));
    }

    void conectaNosDoisBancosEReiniciaComCarregar() {
        BancoTeste principal;
        QTemporaryDir raiz;
        const QString pasta = criaPasta(raiz, QStringLiteral("NORVEL"));
        const QString dirBanco = principal.pasta();
        // The user database lives beside the main one, as USUARIO.FDB.
        escreveCliente(pasta, QStringLiteral("127.0.0.1"), principal.caminho());
        GravadorMensagens gravador;

        TSQLConnection conexao;
        QVERIFY(TFirebird::CriaConexao(conexao, QStringLiteral("ISO8859_1"), false, pasta, true));
        QCOMPARE(conexao.Params.size(), 17);
        QCOMPARE(conexao.Params.at(6), QStringLiteral("Database=127.0.0.1:") + principal.caminho());
        QCOMPARE(conexao.Params.at(16), QStringLiteral("ServerCharSet=ISO8859_1"));
        QVERIFY(TFirebird::DesconectaBanco(conexao));
        QVERIFY(!conexao.Connected());

        TSQLConnection usuario;
        TFirebird::CriaConexao(usuario, QStringLiteral("ISO8859_1"), true, pasta, false);
        QCOMPARE(usuario.ParamValue(QStringLiteral("Database")),
                 QStringLiteral("127.0.0.1:") + dirBanco + QStringLiteral("USUARIO.FDB"));

        TSQLConnection semReinicio;
        TFirebird::CriaConexao(semReinicio, QStringLiteral("ISO8859_1"), false, pasta, false);
        QVERIFY(semReinicio.ParamValue(QStringLiteral("Database"))
                    .endsWith(QStringLiteral("USUARIO.FDB")));

        TFirebird::SetCaminhoBancoAtual(QStringLiteral("CARREGAR"));
        TSQLConnection reiniciada;
        QVERIFY(
            TFirebird::CriaConexao(reiniciada, QStringLiteral("ISO8859_1"), false, pasta, true));
        QCOMPARE(reiniciada.ParamValue(QStringLiteral("Database")), principal.textoConexao());
        QVERIFY(gravador.doTipo(MensagemExibida::Tipo::Dialogo).size() == 0);
    }

    // What the server itself reports about the attachment and its transaction.
    void conexaoUsaDialetoIsolamentoECharset() {
        BancoTeste banco;
        TSQLConnection conexao;
        TFirebird::ConfiguraConexao(conexao, banco.textoConexao(), QStringLiteral("ISO8859_1"));
        conexao.Open();
        conexao.StartTransaction();
        TSQLQuery q(
            conexao,
            QStringLiteral("SELECT A.MON$CHARACTER_SET_ID AS CS, T.MON$ISOLATION_MODE AS ISO, "
                           "T.MON$LOCK_TIMEOUT AS ESPERA, A.MON$USER AS USUARIO "
                           "FROM MON$ATTACHMENTS A JOIN MON$TRANSACTIONS T ON "
                           "T.MON$ATTACHMENT_ID = A.MON$ATTACHMENT_ID "
                           "WHERE A.MON$ATTACHMENT_ID = CURRENT_CONNECTION "
                           "AND T.MON$TRANSACTION_ID = CURRENT_TRANSACTION"));
        q.Open();
        QVERIFY(!q.Eof());
        QCOMPARE(q.FieldByName(QStringLiteral("CS")).toInt(), 21); // ISO8859_1
        QCOMPARE(q.FieldByName(QStringLiteral("ISO")).toInt(), 2); // read committed, record version
        QCOMPARE(q.FieldByName(QStringLiteral("ESPERA")).toInt(), -1); // waits for locks
        QCOMPARE(q.FieldByName(QStringLiteral("USUARIO")).toString().trimmed(),
                 QStringLiteral("SYSDBA"));
        q.Close();
        TSQLQuery dialeto(conexao, QStringLiteral("SELECT MON$SQL_DIALECT FROM MON$DATABASE"));
        dialeto.Open();
        QCOMPARE(dialeto.FieldByName(QStringLiteral("MON$SQL_DIALECT")).toInt(), 3);
        dialeto.Close();
        conexao.Commit();
    }

    void senhaErradaMostraMensagem2SemASenha() {
        BancoTeste banco;
        ServidorFirebirdTeste::configuraImplantacao(kSenhaErrada);
        GravadorMensagens gravador;
        TSQLConnection conexao;
        TFirebird::ConfiguraConexao(conexao, banco.textoConexao(), QStringLiteral("ISO8859_1"));
        const bool abriu = TFirebird::ConectaBanco(conexao, true);
        ServidorFirebirdTeste::configuraImplantacao();
        QVERIFY(!abriu);
        QCOMPARE(gravador.mensagens().size(), std::size_t(1));
        const MensagemExibida& m = gravador.mensagens().front();
        QCOMPARE(m.numero, 2);
        QCOMPARE(m.tipoMensagem, 16);
        QCOMPARE(m.tempoEspera, 8000);
        QVERIFY(m.texto.startsWith(
            QStringLiteral(
                "Não foi possível criar uma conexão com o Firebird para o banco de dados em:\r\n") +
            banco.textoConexao() + QStringLiteral("\r\nErro ocorrido:\r\n")));
        QVERIFY2(m.texto.contains(QStringLiteral("password")), qPrintable(m.texto));
        QVERIFY(!m.texto.contains(kSenhaErrada));
    }

    void hostInalcancavelNaoDerruba() {
        GravadorMensagens gravador;
        TSQLConnection conexao;
        TFirebird::ConfiguraConexao(conexao, QStringLiteral("127.0.0.1/3059:/nao/existe.fdb"),
                                    QStringLiteral("ISO8859_1"));
        QVERIFY(!TFirebird::ConectaBanco(conexao, true));
        QCOMPARE(gravador.mensagens().size(), std::size_t(1));
        QVERIFY(!TFirebird::ConectaBanco(conexao, false));
        QCOMPARE(gravador.mensagens().size(), std::size_t(1));
    }

    void geradorEHoraDoServidor() {
        BancoTeste banco;
        TDMLocal_Server dm;
        TFirebird::ConfiguraConexao(dm.SQLCon_Local_Server, banco.textoConexao(),
                                    QStringLiteral("ISO8859_1"));
        dm.SQLCon_Local_Server.Open();
        GravadorMensagens gravador;

        QCOMPARE(dm.RetornaValorGenerator(QStringLiteral("ID_UCBACKUP_GEN"), 1), 1);
        QCOMPARE(dm.RetornaValorGenerator(QStringLiteral("ID_UCBACKUP_GEN"), 5), 6);
        QCOMPARE(dm.RetornaValorGenerator(QStringLiteral("ID_UCBACKUP_GEN"), 0), 6);
        // Known only to the suite's procedure: the first form fails silently.
        QCOMPARE(dm.RetornaValorGenerator(QStringLiteral("CODTABELIONATO_GEN"), 1), 1);
        QCOMPARE(dm.RetornaValorGenerator(QStringLiteral("CODTABELIONATO_GEN"), 1), 2);
        QVERIFY(gravador.mensagens().empty());

        QCOMPARE(dm.RetornaValorGenerator(QStringLiteral("NAO_EXISTE_GEN"), 1), 0);
        QCOMPARE(dm.RetornaValorGenerator(QStringLiteral("X') ; DROP TABLE CODIGOS; --"), 1), 0);
        QCOMPARE(
            gravador.textos(),
            QStringList({QStringLiteral("Generator não existe no banco de dados: NAO_EXISTE_GEN"),
                         QStringLiteral("Generator não existe no banco de dados: X') ; DROP "
                                        "TABLE CODIGOS; --")}));
        QCOMPARE(banco.valor(QStringLiteral("SELECT COUNT(*) FROM CODIGOS")).toInt(), 1);

        const QDateTime servidor = dm.RetornaData_HoraServidor();
        QVERIFY(qAbs(servidor.secsTo(QDateTime::currentDateTime())) < 60);
        dm.SQLCon_Local_Server.Close();
    }
};

QTEST_GUILESS_MAIN(TstFirebird)
#include "tst_Firebird.moc"
