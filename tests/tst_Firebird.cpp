/*
 * Checks how a Firebird connection is put together and opened, from the INI file in a folder to
 * what the server reports about the attachment. The first cases read the database text from sound
 * and damaged files; the later ones open real connections, make them fail, and use generators and
 * the server's clock. TFirebird keeps the current database path between calls, so it is emptied
 * before each case. The end of the process is turned into an exception, which lets a case read the
 * message shown just before it.
 */
#include "base/app/untLib_Funcoes.h"
#include "base/database/untAnexoProprio.h"
#include "base/database/untDMLocal_Server.h"
#include "base/database/untFirebird.h"
#include "base/platform/untIniFile.h"
#include "base/platform/untProcesso.h"
#include "tests/support/untArquivoEspecial.h"
#include "tests/support/untBancoTeste.h"
#include "tests/support/untGravadorMensagens.h"
#include "tests/support/untOutroUsuario.h"

#include <QDir>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>

namespace {
// A suite folder under a path that names the product line, holding its connection file.
QString criaPasta(QTemporaryDir& raiz, const QString& subpasta) {
    // Callers join file names straight onto the result, so the final slash is part of the
    // contract.
    const QString pasta = raiz.filePath(subpasta) + u'/';
    QDir().mkpath(pasta);
    return pasta;
}

// Goes through TIniFile, for cases that need a well-formed file; those that depend on exact bytes
// use grava instead.
void escreveCliente(const QString& pasta, const QString& servidor, const QString& banco) {
    TIniFile ini(pasta + QStringLiteral("MIRAX_CLIENTE.INI"));
    ini.WriteString(QStringLiteral("CLIENTE"), QStringLiteral("SERVIDOR"), servidor);
    ini.WriteString(QStringLiteral("CLIENTE"), QStringLiteral("BANCO"), banco);
}

const QString kSenhaErrada = QStringLiteral("Sentinela#Senha#Errada#7431");

// A short write counts as a failure, so a case never goes on with a truncated file.
bool grava(const QString& caminho, const QByteArray& conteudo) {
    QFile f(caminho);
    return f.open(QIODevice::WriteOnly) && f.write(conteudo) == conteudo.size();
}

// FF FE marks little-endian UTF-16. The text follows in the machine's own byte order, two bytes
// per unit, which agrees with the mark on a little-endian machine: "[" becomes 5B 00.
QByteArray utf16ComMarca(const char16_t* texto) {
    const QString s = QString::fromUtf16(texto);
    return QByteArray("\xFF\xFE") +
           QByteArray(reinterpret_cast<const char*>(s.utf16()), s.size() * 2);
}

// The message of the system box the factory shows before it ends the process, or what
// happened instead.
QString mensagemAoEncerrar(const QString& pasta) {
    // The recorder has to exist before the connection is tried, so that it catches the box shown
    // on the way out.
    GravadorMensagens gravador;
    TSQLConnection conexao;
    try {
        TFirebird::CriaConexao(conexao, QStringLiteral("ISO8859_1"), false, pasta, true);
    } catch (const SeamEncerramento::ProcessoEncerrado&) {
        if (gravador.mensagens().size() == 1 &&
            gravador.mensagens().front().tipo == MensagemExibida::Tipo::CaixaSistema &&
            gravador.mensagens().front().icone == IconeSistema::Erro)
            return gravador.mensagens().front().texto;
        // The angle brackets make this text differ from every expected message, so the comparison
        // fails and prints what was shown instead.
        return QStringLiteral("<encerrou com: %1>").arg(gravador.textos().join(u'|'));
    }
    // Reached when CriaConexao returned normally, whatever its result was.
    return QStringLiteral("<não encerrou; mensagens: %1>").arg(gravador.textos().join(u'|'));
}
} // namespace

class TstFirebird : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() {
        ServidorFirebirdTeste::configuraImplantacao();
        // From here on, ending the process throws ProcessoEncerrado; otherwise the first damaged
        // file would end the whole test run.
        SeamEncerramento::instalaExcecao(true);
    }

    // Qt Test calls this before each test function and each data row. A path left by an earlier
    // case would otherwise be used in place of the one in the new folder's file.
    void init() { TFirebird::SetCaminhoBancoAtual(QString()); }

    void textoDeConexao_data() {
        QTest::addColumn<QString>("subpasta");
        QTest::addColumn<QByteArray>("cliente");
        QTest::addColumn<QByteArray>("dbx");
        QTest::addColumn<QString>("esperado");
        // Each section names a different server, so the expected text shows which section was
        // read.
        const QByteArray dbx("[NORVEL]\r\nDatabase=srvn:C:\\N\\MIRAX.FDB\r\n"
                             "[TABRIM]\r\nDatabase=srvt:/dados/TABRIM.FDB\r\n"
                             "[PRYNE]\r\nDatabase=srvp:MIRAX\r\n[ZUQA]\r\n"
                             "Database=srvz:D:\\Z\\MIRAX.FDB\r\n");
        // The folder's name would select [NORVEL] in the second file, yet the result comes from
        // MIRAX_CLIENTE.INI. Its last line has no line break and must still be read whole.
        QTest::newRow("cliente vence dbx")
            << "Sistemas/NORVEL"
            << QByteArray("[CLIENTE]\r\nSERVIDOR=srv\r\nBANCO=C:\\MIRAX\\DADOS\\MIRAX.FDB") << dbx
            << "srv:C:\\MIRAX\\DADOS\\MIRAX.FDB";
        QTest::newRow("cliente UTF-16 com marca")
            << "X" << utf16ComMarca(u"[CLIENTE]\r\nSERVIDOR=srv\r\nBANCO=C:\\Aç\\M.FDB\r\n")
            << QByteArray() << QStringLiteral("srv:C:\\Aç\\M.FDB");
        // The product line is found in any part of the path and in either case: "tabrim/sistema"
        // selects [TABRIM].
        QTest::newRow("dbx TABRIM")
            << "tabrim/sistema" << QByteArray() << dbx << "srvt:/dados/TABRIM.FDB";
        QTest::newRow("dbx NORVEL") << "Norvel" << QByteArray() << dbx << "srvn:C:\\N\\MIRAX.FDB";
        // When the folder names two lines, PRYNE is taken before NORVEL, so the result is
        // srvp:MIRAX and not the srvn path.
        QTest::newRow("dbx PRYNE antes de NORVEL")
            << "PRYNE_NORVEL" << QByteArray() << dbx << "srvp:MIRAX";
        QTest::newRow("dbx ZUQA") << "zuqa" << QByteArray() << dbx << "srvz:D:\\Z\\MIRAX.FDB";
    }

    void textoDeConexao() {
        QFETCH(QString, subpasta);
        QFETCH(QByteArray, cliente);
        QFETCH(QByteArray, dbx);
        QFETCH(QString, esperado);
        QTemporaryDir raiz;
        const QString pasta = criaPasta(raiz, subpasta);
        // Empty content here means that the file is not created at all, unlike the damaged-file
        // test below, where it means a file of zero bytes.
        if (!cliente.isEmpty())
            QVERIFY(grava(pasta + QStringLiteral("MIRAX_CLIENTE.INI"), cliente));
        if (!dbx.isEmpty())
            QVERIFY(grava(pasta + QStringLiteral("dbxconnections.ini"), dbx));
        QCOMPARE(TFirebird::LeCaminhoBanco(pasta), esperado);
    }

    // A connection file that cannot give the database ends the process with a message that
    // names the file and what is wrong, as a missing file does. {arquivo} and {pasta} stand for
    // the file's and the folder's paths.
    void arquivoDeConexaoDanificadoEncerra_data() {
        QTest::addColumn<QString>("subpasta");
        QTest::addColumn<QString>("arquivo");
        QTest::addColumn<QByteArray>("conteudo");
        QTest::addColumn<int>("especial");
        QTest::addColumn<QString>("mensagem");
        const QString cliente = QStringLiteral("MIRAX_CLIENTE.INI");
        const QString dbx = QStringLiteral("dbxconnections.ini");
        const QString semSecao =
            QStringLiteral("O arquivo de conexão {arquivo} não tem a seção [CLIENTE].");
        auto semValor = [](const char* chave, const char* secao) {
            return QStringLiteral("O arquivo de conexão {arquivo} não tem valor para a chave %1 da "
                                  "seção [%2].")
                .arg(QLatin1String(chave), QLatin1String(secao));
        };
        auto ilegivel = [](const char* motivo) {
            return QStringLiteral("Não foi possível ler o arquivo de conexão {arquivo}: %1.")
                .arg(QString::fromUtf8(motivo));
        };
        // A negative value asks for an ordinary file holding the row's content. Any other value is
        // cast back to ArquivoEspecial, and the content is then ignored.
        const int comum = -1;
        QTest::newRow("vazio") << "NORVEL" << cliente << QByteArray() << comum << semSecao;
        QTest::newRow("sem seção CLIENTE")
            << "NORVEL" << cliente << QByteArray("[OUTRA]\r\nSERVIDOR=srv\r\nBANCO=M.FDB\r\n")
            << comum << semSecao;
        // The length is given because the data starts with a zero byte, where a plain literal
        // would be taken to end.
        QTest::newRow("lixo binário")
            << "NORVEL" << cliente << QByteArray("\x00\x01\xFE\xFF\x80\x9D]=\r\r\n\x1A", 12)
            << comum << semSecao;
        // Dropping the two bytes of the mark leaves a zero after each ASCII character, so the
        // section header is not recognised and the file is reported as having no [CLIENTE].
        QTest::newRow("UTF-16 sem marca")
            << "NORVEL" << cliente << utf16ComMarca(u"[CLIENTE]\r\nSERVIDOR=srv\r\n").mid(2)
            << comum << semSecao;
        // With both keys missing, SERVIDOR is the one reported; BANCO is named once SERVIDOR has a
        // value, as in the next row.
        QTest::newRow("sem chaves") << "NORVEL" << cliente << QByteArray("[CLIENTE]\r\n") << comum
                                    << semValor("SERVIDOR", "CLIENTE");
        QTest::newRow("sem BANCO")
            << "NORVEL" << cliente << QByteArray("[CLIENTE]\r\nSERVIDOR=srv\r\n") << comum
            << semValor("BANCO", "CLIENTE");
        // A value made of a single blank counts as no value.
        QTest::newRow("BANCO vazio")
            << "NORVEL" << cliente << QByteArray("[CLIENTE]\r\nSERVIDOR=srv\r\nBANCO= \r\n")
            << comum << semValor("BANCO", "CLIENTE");
        // The value is not empty, so it passes the check for a missing value and is refused for
        // its control characters instead.
        QTest::newRow("BANCO com controles")
            << "NORVEL" << cliente
            << QByteArray("[CLIENTE]\r\nSERVIDOR=srv\r\nBANCO=C:\\\x01\x02\x1B.FDB\r\n") << comum
            << QStringLiteral("A chave BANCO da seção [CLIENTE] do arquivo de conexão {arquivo} "
                              "tem caracteres ilegíveis.");
        QTest::newRow("pasta") << "NORVEL" << cliente << QByteArray() << int(ArquivoEspecial::Pasta)
                               << ilegivel("é uma pasta");
        QTest::newRow("fifo") << "NORVEL" << cliente << QByteArray() << int(ArquivoEspecial::Fifo)
                              << ilegivel("não é um arquivo comum (é um FIFO, um dispositivo ou "
                                          "um soquete)");
        // A dangling link gets a message of its own, not the one for a file that was not found.
        QTest::newRow("link quebrado")
            << "NORVEL" << cliente << QByteArray() << int(ArquivoEspecial::LinkQuebrado)
            << ilegivel("é um link simbólico para um arquivo que não existe");
        // The folder selects [TABRIM], and the section that does exist is not used in its place.
        QTest::newRow("dbx sem a seção da linha")
            << "TABRIM" << dbx << QByteArray("[NORVEL]\r\nDatabase=srv:M.FDB\r\n") << comum
            << QStringLiteral("O arquivo de conexão {arquivo} não tem a seção [TABRIM].");
        QTest::newRow("dbx sem Database")
            << "NORVEL" << dbx << QByteArray("[NORVEL]\r\nDriverName=FIREBIRD\r\n") << comum
            << semValor("Database", "NORVEL");
        // The folder names none of the four lines, so the process ends even though the file has a
        // usable section: no section is picked by default.
        QTest::newRow("dbx pasta sem linha")
            << "OUTRO" << dbx << QByteArray("[NORVEL]\r\nDatabase=srv:M.FDB\r\n") << comum
            << QStringLiteral("A pasta {pasta} não indica a linha do sistema (PRYNE, NORVEL, "
                              "TABRIM ou ZUQA) cuja seção do arquivo de conexão {arquivo} deve "
                              "ser lida.");
        QTest::newRow("dbx pasta") << "NORVEL" << dbx << QByteArray() << int(ArquivoEspecial::Pasta)
                                   << ilegivel("é uma pasta");
    }

    void arquivoDeConexaoDanificadoEncerra() {
        QFETCH(QString, subpasta);
        QFETCH(QString, arquivo);
        QFETCH(QByteArray, conteudo);
        QFETCH(int, especial);
        QFETCH(QString, mensagem);
        QTemporaryDir raiz;
        const QString pasta = criaPasta(raiz, subpasta);
        const QString caminho = pasta + arquivo;
        if (especial < 0)
            QVERIFY(grava(caminho, conteudo));
        else
            QVERIFY(CriaArquivoEspecial(static_cast<ArquivoEspecial>(especial), caminho));
        // The rows are built before the temporary folder exists, so the real paths are filled in
        // here. The replacement edits its string in place, hence the copy.
        QCOMPARE(mensagemAoEncerrar(pasta), QString(mensagem)
                                                .replace(QStringLiteral("{arquivo}"), caminho)
                                                .replace(QStringLiteral("{pasta}"), pasta));
    }

    // Root reads every file, so the unreadable one is tried by another user.
    void arquivoDeConexaoSemPermissaoEncerra() {
        if (!OutroUsuario::disponivel())
            QSKIP("só o root passa o teste a outro usuário");
        QTemporaryDir raiz;
        // A temporary folder is normally closed to others. Execute permission lets the other user
        // pass through it to the file without being able to list it, so the refusal comes from the
        // file and not from the path.
        QVERIFY(
            QFile::setPermissions(raiz.path(), QFileDevice::ReadOwner | QFileDevice::WriteOwner |
                                                   QFileDevice::ExeOwner | QFileDevice::ExeOther));
        const QString pasta = criaPasta(raiz, QStringLiteral("NORVEL"));
        const QString caminho = pasta + QStringLiteral("MIRAX_CLIENTE.INI");
        QVERIFY(grava(caminho, "[CLIENTE]\r\nSERVIDOR=srv\r\nBANCO=M.FDB\r\n"));
        QVERIFY(QFile::setPermissions(caminho, QFileDevice::ReadOwner));
        // The content is valid, so the missing read permission is the only reason left for the
        // process to end.
        QCOMPARE(OutroUsuario::executa([&] { return mensagemAoEncerrar(pasta); }),
                 QStringLiteral("Não foi possível ler o arquivo de conexão %1: sem permissão de "
                                "leitura.")
                     .arg(caminho));
    }

    // A 1 MB database text is the server's to refuse, but message 2 stays readable.
    void valorEnormeCortadoNaMensagem2() {
        QTemporaryDir raiz;
        const QString pasta = criaPasta(raiz, QStringLiteral("NORVEL"));
        // The length is 7 + 1048576 + 4 = 1048587 characters.
        const QString banco =
            QStringLiteral("/dados/") + QString(1 << 20, u'x') + QStringLiteral(".FDB");
        escreveCliente(pasta, QStringLiteral("127.0.0.1"), banco);
        GravadorMensagens gravador;
        TSQLConnection conexao;
        // The file is well formed, so the process goes on: the failed connection is reported by
        // the return value and one message.
        QVERIFY(!TFirebird::CriaConexao(conexao, QStringLiteral("ISO8859_1"), false, pasta, true));
        QCOMPARE(gravador.mensagens().size(), std::size_t(1));
        const QString texto = gravador.mensagens().front().texto;
        QVERIFY2(texto.size() < 2000, qPrintable(texto.left(2000)));
        QVERIFY(
            texto.startsWith(QStringLiteral("Não foi possível criar uma conexão com o Firebird "
                                            "para o banco de dados em:\r\n127.0.0.1:/dados/xxx")));
        QVERIFY2(
            texto.contains(QStringLiteral("... (cortado; %1 caracteres)").arg(banco.size() + 10)),
            qPrintable(texto));
    }

    void bancoUsuario_data() {
        QTest::addColumn<QString>("principal");
        QTest::addColumn<QString>("usuario");
        QTest::newRow("barra invertida") << "srv:C:\\MIRAX\\DADOS\\MIRAX.FDB"
                                         << "srv:C:\\MIRAX\\DADOS\\USUARIO.FDB";
        // In a path the file name is replaced even in lower case, and always by USUARIO.FDB in
        // capitals.
        QTest::newRow("barra") << "srv:/dados/mirax.fdb"
                               << "srv:/dados/USUARIO.FDB";
        QTest::newRow("alias") << "srv:MIRAX"
                               << "srv:USUARIO";
        // An alias has no folder part and is matched by case: MIRAX becomes USUARIO, while mirax
        // comes back unchanged.
        QTest::newRow("alias minúsculo fica") << "srv:mirax"
                                              << "srv:mirax";
        // The cut is made at the last separator of either kind, so the slash inside "a/b" stays.
        QTest::newRow("mistura, última barra") << "srv:C:\\a/b\\MIRAX.FDB"
                                               << "srv:C:\\a/b\\USUARIO.FDB";
    }

    void bancoUsuario() {
        QFETCH(QString, principal);
        QFETCH(QString, usuario);
        QCOMPARE(TFirebird::CaminhoBancoUsuario(principal), usuario);
    }

    void semArquivoDeConexaoEncerra() {
        // The folder exists but holds neither connection file.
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
        // The parameters are also read by position: index 6 holds the database and index 16, the
        // last of the 17, the server character set. Adding or moving one breaks these checks.
        QCOMPARE(conexao.Params.size(), 17);
        QCOMPARE(conexao.Params.at(6), QStringLiteral("Database=127.0.0.1:") + principal.caminho());
        QCOMPARE(conexao.Params.at(16), QStringLiteral("ServerCharSet=ISO8859_1"));
        QVERIFY(TFirebird::DesconectaBanco(conexao));
        QVERIFY(!conexao.Connected());

        TSQLConnection usuario;
        // The third argument asks for the user database, whose path is derived from the main one
        // in the same file.
        TFirebird::CriaConexao(usuario, QStringLiteral("ISO8859_1"), true, pasta, false);
        QCOMPARE(usuario.ParamValue(QStringLiteral("Database")),
                 QStringLiteral("127.0.0.1:") + dirBanco + QStringLiteral("USUARIO.FDB"));

        TSQLConnection semReinicio;
        // The main database is asked for here, but the path kept from the previous call is still
        // in force, so the user database comes back.
        TFirebird::CriaConexao(semReinicio, QStringLiteral("ISO8859_1"), false, pasta, false);
        QVERIFY(semReinicio.ParamValue(QStringLiteral("Database"))
                    .endsWith(QStringLiteral("USUARIO.FDB")));

        // This word in place of a path makes the next call read the connection file again, which
        // brings back the main database.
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
        // The query looks up its own row in MON$TRANSACTIONS, so the transaction it describes has
        // to be the one opened through the connection.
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
        // This is the dialect of the database itself, not a setting of the attachment.
        QCOMPARE(dialeto.FieldByName(QStringLiteral("MON$SQL_DIALECT")).toInt(), 3);
        dialeto.Close();
        conexao.Commit();
    }

    // Work given an attachment of its own runs on a worker, on another attachment than the
    // caller's, which ends with the work; the work's error reaches the caller.
    void anexoProprioNumWorker() {
        BancoTeste banco;
        TSQLConnection conexao;
        TFirebird::ConfiguraConexao(conexao, banco.textoConexao(), QStringLiteral("ISO8859_1"));
        const TAberturaConexao aberta(conexao);
        // Asks the server for the attachment number, which tells two connections apart even when
        // their parameters are equal.
        const auto anexo = [](TSQLConnection& p_Conexao) {
            TSQLQuery q(p_Conexao,
                        QStringLiteral("SELECT CURRENT_CONNECTION AS ID FROM RDB$DATABASE"));
            q.Open();
            return q.FieldByName(QStringLiteral("ID")).toLongLong();
        };
        QThread* executou = nullptr;

        // The call returns the work's own result, so the work has ended by the next line and may
        // use the local variables by reference.
        const qint64 proprio = NumAnexoProprio(conexao.Params, [&](TSQLConnection& p_Propria) {
            executou = QThread::currentThread();
            // The work receives a connection that it opens itself.
            p_Propria.Open();
            return anexo(p_Propria);
        });

        QVERIFY(executou && executou != QThread::currentThread());
        QVERIFY(proprio != anexo(conexao));
        // The monitoring table lists live attachments, so no row, and thus an invalid value, means
        // that the worker's attachment is gone.
        QVERIFY(!banco
                     .valor(QStringLiteral("SELECT 1 FROM MON$ATTACHMENTS WHERE "
                                           "MON$ATTACHMENT_ID = %1")
                                .arg(proprio))
                     .isValid());
        // The failing statement runs on the worker, yet the exception must arrive here with its
        // type kept, and the caller's connection must stay open.
        QVERIFY_THROWS_EXCEPTION(
            fb::ErroBanco, NumAnexoProprio(conexao.Params, [](TSQLConnection& p_Propria) {
                p_Propria.Open();
                p_Propria.ExecuteDirect(QStringLiteral("DELETE FROM TABELA_QUE_NAO_EXISTE"));
            }));
        QVERIFY(conexao.Connected());
    }

    void senhaErradaMostraMensagem2SemASenha() {
        BancoTeste banco;
        // The wrong password has to be in place before the connection is configured and opened.
        ServidorFirebirdTeste::configuraImplantacao(kSenhaErrada);
        GravadorMensagens gravador;
        TSQLConnection conexao;
        TFirebird::ConfiguraConexao(conexao, banco.textoConexao(), QStringLiteral("ISO8859_1"));
        const bool abriu = TFirebird::ConectaBanco(conexao, true);
        // Put back before the first check: a failed QVERIFY leaves the function at once, and later
        // cases would then run with the wrong password.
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
        // The server's reason must reach the user, though the password that was tried must not.
        QVERIFY2(m.texto.contains(QStringLiteral("password")), qPrintable(m.texto));
        QVERIFY(!m.texto.contains(kSenhaErrada));
    }

    void hostInalcancavelNaoDerruba() {
        GravadorMensagens gravador;
        TSQLConnection conexao;
        // The host/port form aims at a port other than the server's usual 3050.
        TFirebird::ConfiguraConexao(conexao, QStringLiteral("127.0.0.1/3059:/nao/existe.fdb"),
                                    QStringLiteral("ISO8859_1"));
        QVERIFY(!TFirebird::ConectaBanco(conexao, true));
        QCOMPARE(gravador.mensagens().size(), std::size_t(1));
        // With false the failure is silent: the count of messages stays at the one from the first
        // attempt.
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

        // The second argument is the increment, and the value after it is returned: 1 gives 1,
        // then 5 gives 6, and 0 reads the current 6 without moving it.
        QCOMPARE(dm.RetornaValorGenerator(QStringLiteral("ID_UCBACKUP_GEN"), 1), 1);
        QCOMPARE(dm.RetornaValorGenerator(QStringLiteral("ID_UCBACKUP_GEN"), 5), 6);
        QCOMPARE(dm.RetornaValorGenerator(QStringLiteral("ID_UCBACKUP_GEN"), 0), 6);
        // Known only to the suite's procedure: the first form fails silently.
        QCOMPARE(dm.RetornaValorGenerator(QStringLiteral("CODTABELIONATO_GEN"), 1), 1);
        QCOMPARE(dm.RetornaValorGenerator(QStringLiteral("CODTABELIONATO_GEN"), 1), 2);
        // Checked before the unknown names below, to show that falling back to the procedure
        // leaves no message behind.
        QVERIFY(gravador.mensagens().empty());

        // An unknown generator gives 0 and one message, not an exception.
        QCOMPARE(dm.RetornaValorGenerator(QStringLiteral("NAO_EXISTE_GEN"), 1), 0);
        // The text is treated as a name that does not exist; the count of CODIGOS below shows that
        // no part of it ran as a statement.
        QCOMPARE(dm.RetornaValorGenerator(QStringLiteral("X') ; DROP TABLE CODIGOS; --"), 1), 0);
        QCOMPARE(
            gravador.textos(),
            QStringList({QStringLiteral("Generator não existe no banco de dados: NAO_EXISTE_GEN"),
                         QStringLiteral("Generator não existe no banco de dados: X') ; DROP "
                                        "TABLE CODIGOS; --")}));
        QCOMPARE(banco.valor(QStringLiteral("SELECT COUNT(*) FROM CODIGOS")).toInt(), 1);

        const QDateTime servidor = dm.RetornaData_HoraServidor();
        // A minute of tolerance covers the time the query takes and the difference between the two
        // clock readings.
        QVERIFY(qAbs(servidor.secsTo(QDateTime::currentDateTime())) < 60);
        dm.SQLCon_Local_Server.Close();
    }
};

QTEST_GUILESS_MAIN(TstFirebird)
#include "tst_Firebird.moc"
