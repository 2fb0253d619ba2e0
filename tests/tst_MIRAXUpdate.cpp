/*
 * Checks how the updater decides what concerns this installation and what it records about it: the
 * product line, the customer's version file, the update server, the database version and the file
 * names. One FTP server, started once and filled with a version file for each line that has
 * updates, serves all the tests, while each test that needs a suite builds its own around it. The
 * clock is fixed before every test and released after it. Several tests also look at the
 * connections afterwards, because the updater's calls differ in whether they leave the main one
 * open.
 */
#include "base/app/untConfiguracaoImplantacao.h"
#include "base/app/untLib_Funcoes.h"
#include "base/app/untRelogio.h"
#include "base/platform/Windows1252.h"
#include "base/platform/untIniFile.h"
#include "engines/update/untConexoesAtualizacao.h"
#include "engines/update/untRegrasAtualizacao.h"
#include "tests/support/untAmbienteAtualizacaoTeste.h"

#include <QDir>
#include <QFile>
#include <QTest>
#include <memory>

namespace {
// Hour, minute and second have one digit each, so a missing leading zero would show in the
// recorded time 09:05:07.
const QDateTime kAgora(QDate(2026, 12, 21), QTime(9, 5, 7));

// A version file that publishes the database version 1.5.0 of a product line.
QByteArray arquivoVersoes(const QString& p_Sistema, const QString& p_TagBanco) {
    // The updater looks for the version under the second section, the line's database tag. The
    // file is encoded in Windows-1252, where each accented letter of the key is a single byte; the
    // escapes keep the text independent of the encoding of this source.
    return Windows1252::codifica(QStringLiteral("[%1]\r\nID=MIRAX\r\n[%2]\r\n"
                                                "\u00DAltimaVers\u00E3o=1.5.0\r\n")
                                     .arg(p_Sistema, p_TagBanco));
}

// Writes one row of the parameter table. With p_Nulo the column becomes a real NULL and p_Valor is
// ignored, which lets the tests tell a value never recorded from an empty one.
void defineCampo(const BancoTeste& p_Banco, int p_Linha, const QString& p_Valor, bool p_Nulo) {
    p_Banco.executa(QStringLiteral("UPDATE PARAMETRO_SISTEMA SET CAMPO_VAR = %1 WHERE "
                                   "ID_PARAMETRO = %2")
                        .arg(p_Nulo ? QStringLiteral("NULL") : TextoSQL(p_Valor))
                        .arg(p_Linha));
}
} // namespace

// The server is shared by all tests and its log keeps growing, so a test that reads the log has to
// clear it first.
class TstMIRAXUpdate : public QObject {
    Q_OBJECT

    std::unique_ptr<ServidorFtpTeste> FServidor;

private slots:
    // The folders, file names and tags here have to agree with the fields listed in
    // linhasDeProduto_data(). With any of them different, the search would find no version to
    // compare.
    void initTestCase() {
        FServidor = std::make_unique<ServidorFtpTeste>();
        FServidor->inicia();
        FServidor->grava(QStringLiteral("/httpdocs/norvel_2012/versao_e_modulos_norvel_2012.ini"),
                         arquivoVersoes(QStringLiteral("NORVEL"), QStringLiteral("BANCO_MIRAX")));
        // This line's file lies directly in /httpdocs, not in a folder of its own, and its tag has
        // an accent that must survive the encoding.
        FServidor->grava(
            QStringLiteral("/httpdocs/versao_e_modulos_tabrim.ini"),
            arquivoVersoes(QStringLiteral("TABRIM"), QStringLiteral("BANCO_T\u00C1BRIM")));
        FServidor->grava(QStringLiteral("/httpdocs/zuqa/versao_e_modulos_zuqa.ini"),
                         arquivoVersoes(QStringLiteral("ZUQA"), QStringLiteral("BANCO_ZUQA")));
    }

    // Qt Test calls init() and cleanup() around every data row, also when the row fails, so the
    // fixed time does not reach past the test that needed it.
    void init() { Relogio::define(kAgora); }
    void cleanup() { Relogio::define(QDateTime()); }

    // The product line comes from the folder's path: its fields, and what a search of its
    // server folder finds. Lines without a server folder contact nobody.
    void linhasDeProduto_data() {
        QTest::addColumn<QString>("pasta");
        QTest::addColumn<QStringList>("campos");
        // Six empty fields, as many as the test compares. mid(1) drops the first to make room for
        // a name: PRYNE is known as a product line, but its other five fields stay empty.
        const QStringList semAtualizacoes{"", "", "", "", "", ""};
        QTest::newRow("PRYNE") << "PRYNE" << (QStringList{"PRYNE"} + semAtualizacoes.mid(1));
        QTest::newRow("nenhuma") << "OUTRO" << semAtualizacoes;
        QTest::newRow("NORVEL") << "NORVEL"
                                << QStringList{"NORVEL",        "BANCO_MIRAX",
                                               "BDMIRAX",       "/httpdocs/norvel_2012",
                                               "script_mirax_", "versao_e_modulos_norvel_2012.ini"};
        QTest::newRow("TABRIM") << "TABRIM"
                                << QStringList{"TABRIM",         "BANCO_T\u00C1BRIM",
                                               "BDTABRIM",       "/httpdocs",
                                               "script_tabrim_", "versao_e_modulos_tabrim.ini"};
        // The folder is in lower case and the line is still recognised, with its name in upper
        // case.
        QTest::newRow("ZUQA") << "zuqa" << QStringList{"ZUQA",         "BANCO_ZUQA",
                                                       "BDZUQA",       "/httpdocs/zuqa",
                                                       "script_zuqa_", "versao_e_modulos_zuqa.ini"};
        // When the path names two lines, a single one supplies all six fields. PRYNE wins here, so
        // the row has no server folder although NORVEL has one. In both combined rows the expected
        // winner is also the first name in the path.
        QTest::newRow("PRYNE e NORVEL")
            << "PRYNE/NORVEL" << (QStringList{"PRYNE"} + semAtualizacoes.mid(1));
        QTest::newRow("NORVEL e TABRIM")
            << "NORVEL/TABRIM" << QStringList{"NORVEL",        "BANCO_MIRAX",
                                              "BDMIRAX",       "/httpdocs/norvel_2012",
                                              "script_mirax_", "versao_e_modulos_norvel_2012.ini"};
    }

    void linhasDeProduto() {
        QFETCH(QString, pasta);
        QFETCH(QStringList, campos);
        const bool comUsuario = campos[0] == QLatin1String("NORVEL");
        AmbienteAtualizacaoTeste ambiente(*FServidor, pasta, comUsuario);
        TMIRAXUpdate& u = ambiente.update();
        QCOMPARE((QStringList{u.FSISTEMA, u.FTAG_BANCO, u.FTAG_BD_AQUIVOCLIENTE, u.FPASTA_FTP,
                              u.FNOME_SCRIPT_FTP, u.FARQUIVO_DOWNLOAD}),
                 campos);
        // These two do not depend on the product line: they are the same even in the rows without
        // updates.
        QCOMPARE(u.FPASTA_ARQUIVO_VERSAO_CLIEENTE, QStringLiteral("/httpdocs/versao_cliente"));
        QCOMPARE(u.FPASTA_UPDATE, ambiente.suite().pasta() + QStringLiteral("UPDATE/"));

        // Starting the test suite may already have used the server; from here the log holds only
        // the traffic of the search.
        FServidor->limpaLog();
        QStringList linhas;
        quint32 bytes = 0;
        // The result says whether there is something to update, and linhas receives the text meant
        // for the user.
        const bool achou = TMIRAXUpdate::ExisteAtualizacaoDisponivel(
            ambiente.ftp(), u, linhas, false, nullptr, nullptr, TMIRAXUpdate::kImagensConexao,
            bytes);
        // The rows whose line has no server folder end here. An empty server log proves that no
        // connection was even tried, which the negative answer alone would not.
        if (u.FPASTA_FTP.isEmpty()) {
            QVERIFY(!achou);
            QVERIFY(linhas.isEmpty());
            QCOMPARE(FServidor->log(), QString());
            return;
        }
        QVERIFY(achou);
        // The test database is at 1.0.0 and the files publish 1.5.0, which gives a heading, one
        // step and a separating line with a single blank.
        QCOMPARE(linhas, (QStringList{QStringLiteral("Existem atualizações de Banco de Dados - ") +
                                          u.FSISTEMA + u':',
                                      QStringLiteral("Atualizar da versão: 1.0.0 para: 1.5.0"),
                                      QStringLiteral(" ")}));
        // The search has to read the database version for the comparison, and must close the
        // connection again when it is done.
        QVERIFY(!ConexoesAtualizacao::Principal().Connected());
    }

    void logAtivo_data() {
        QTest::addColumn<QByteArray>("servidorIni");
        QTest::addColumn<QString>("logAtivo");
        // In this row the file is not created at all. Both a missing file and a missing key leave
        // the log off.
        QTest::newRow("sem arquivo") << QByteArray() << "N";
        QTest::newRow("sem chave") << QByteArray("[GERAL]\r\nOUTRA=S\r\n") << "N";
        QTest::newRow("ligado") << QByteArray("[GERAL]\r\nLOG_ATIVO=S\r\n") << "S";
    }

    void logAtivo() {
        QFETCH(QByteArray, servidorIni);
        QFETCH(QString, logAtivo);
        AmbienteAtualizacaoTeste ambiente(*FServidor);
        if (!servidorIni.isEmpty()) {
            // The file is closed, and its content written out, when f leaves this block. That has
            // to happen before the object below is built, since its constructor is what reads the
            // setting.
            QFile f(ambiente.suite().pasta() + QStringLiteral("MIRAX_SERVIDOR.INI"));
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write(servidorIni);
        }
        QCOMPARE(TMIRAXUpdate().FLOG_ATIVO, logAtivo);
    }

    // The customer's own client version file; the deployment's name only where the databases
    // record no identifier, and nothing that is not a plain file name.
    void carregaParametros_data() {
        // identificador is what the database records and pesquisa the name set in the deployment;
        // arquivo is the name that must result, and logado a fragment of the message, if one is
        // due.
        QTest::addColumn<QVariant>("identificador");
        QTest::addColumn<QString>("pesquisa");
        QTest::addColumn<QString>("arquivo");
        QTest::addColumn<QString>("logado");
        QTest::newRow("identificador") << QVariant("00000000000191") << ""
                                       << "00000000000191.ini"
                                       << "";
        // The recorded identifier wins over the configured name, and its outer blanks are removed
        // before the extension is added.
        QTest::newRow("identificador e configuração")
            << QVariant(" 00000000000191 ") << "12345678000195.ini"
            << "00000000000191.ini"
            << "";
        QTest::newRow("sem identificador") << QVariant() << "12345678000195.ini"
                                           << "12345678000195.ini"
                                           << "";
        QTest::newRow("sem identificador nem configuração") << QVariant() << ""
                                                            << ""
                                                            << "";
        // The configured name may not lead out of its folder. It is dropped with a message, and no
        // file name is left.
        QTest::newRow("configuração fora do formato") << QVariant() << "../todos.ini"
                                                      << ""
                                                      << "ArquivoVersaoClientePesquisa ignorado";
        // A bad identifier is refused with a message of its own, different from the one for a bad
        // configuration.
        QTest::newRow("identificador com pasta") << QVariant("../../httpdocs/x") << ""
                                                 << ""
                                                 << "Arquivo de versão do cliente recusado";
        // Besides being no file name, this text would put a section of its own into any INI file
        // it was written to.
        QTest::newRow("identificador com quebra de linha")
            << QVariant("0001\r\n[X]") << ""
            << ""
            << "Arquivo de versão do cliente recusado";
    }

    void carregaParametros() {
        QFETCH(QVariant, identificador);
        QFETCH(QString, pesquisa);
        QFETCH(QString, arquivo);
        QFETCH(QString, logado);
        AmbienteAtualizacaoTeste ambiente(*FServidor);
        // Row 1 of the parameters holds the customer's identifier. A null QVariant is stored as
        // NULL, the case where the configured name may step in.
        defineCampo(ambiente.suite().principal(), 1, identificador.toString(),
                    identificador.isNull());
        // Changes one field in a copy of the current configuration and puts the whole back, so the
        // other deployment settings stay as the environment made them.
        TConfiguracaoImplantacao c = TConfiguracaoImplantacao::Atual();
        c.ArquivoVersaoClientePesquisa = pesquisa;
        TConfiguracaoImplantacao::Define(c);
        // Preparing the environment may write messages too; from here the log belongs to the call
        // under test.
        ambiente.limpaLogs();
        TMIRAXUpdate u;
        // A name left from an earlier load. Where the row expects none, the call has to clear it,
        // or the updater would go on with another customer's file.
        u.FARQUIVO_VERSAO_CLIENTE = QStringLiteral("anterior.ini");
        // Opened on purpose, so that the check below shows the call closing this connection as
        // well as the main one.
        ConexoesAtualizacao::Usuario()->Open();
        TMIRAXUpdate::CarregaParametros(u, QString());
        QCOMPARE(u.ARQUIVO_VERSAO_CLIENTE(), arquivo);
        QVERIFY(!ConexoesAtualizacao::Principal().Connected());
        QVERIFY(!ConexoesAtualizacao::Usuario()->Connected());
        // Where no message is expected the log must be completely empty, so an unforeseen warning
        // also fails the row.
        if (logado.isEmpty())
            QCOMPARE(ambiente.log(), QString());
        else
            QVERIFY2(ambiente.log().contains(logado), qPrintable(ambiente.log()));
    }

    // gravado is the terminal recorded as update server and terminal the one that asks.
    void servidorAtualizacao_data() {
        QTest::addColumn<QVariant>("gravado");
        QTest::addColumn<QString>("terminal");
        QTest::addColumn<bool>("eh");
        const QString id = QStringLiteral("00:1A:2B:3C:4D:5E : CAIXA-01");
        QTest::newRow("igual") << QVariant(id) << id << true;
        // The blanks differ on the two sides, so both texts have to be trimmed before they are
        // compared.
        QTest::newRow("brancos em volta") << QVariant("  " + id + "  ") << " " + id << true;
        // Upper and lower case count: the same identifier in lower case is another terminal.
        QTest::newRow("outra caixa") << QVariant(id.toLower()) << id << false;
        QTest::newRow("nulo") << QVariant() << id << false;
        // The whole text has to match; an identifier that merely begins with the recorded one is
        // not enough.
        QTest::newRow("outro terminal") << QVariant(id) << id + "2" << false;
    }

    void servidorAtualizacao() {
        QFETCH(QVariant, gravado);
        QFETCH(QString, terminal);
        QFETCH(bool, eh);
        AmbienteAtualizacaoTeste ambiente(*FServidor);
        // Row 6 of the parameters holds the update server.
        defineCampo(ambiente.suite().principal(), 6, gravado.toString(), gravado.isNull());
        QCOMPARE(TMIRAXUpdate::Este_Eh_Servidor_Atualizacao(terminal), eh);
        QVERIFY(!ConexoesAtualizacao::Principal().Connected());
    }

    // A row that does not exist has to give the same answer as a NULL: this terminal is not the
    // update server.
    void servidorAtualizacaoSemLinha() {
        AmbienteAtualizacaoTeste ambiente(*FServidor);
        ambiente.suite().principal().executa(
            QStringLiteral("DELETE FROM PARAMETRO_SISTEMA WHERE ID_PARAMETRO = 6"));
        QVERIFY(!TMIRAXUpdate::Este_Eh_Servidor_Atualizacao(QStringLiteral("x")));
    }

    // The version is returned with the main connection left open, unlike the search and the
    // parameter calls above, so whoever asks for it has to close it. An empty version table gives
    // an empty text and not an error.
    void retornaVersaoBanco() {
        AmbienteAtualizacaoTeste ambiente(*FServidor);
        QCOMPARE(TMIRAXUpdate::RetornaVersaoBanco(), QStringLiteral("1.0.0"));
        QVERIFY(ConexoesAtualizacao::Principal().Connected());
        ambiente.suite().principal().executa(QStringLiteral("DELETE FROM VERSAOBD"));
        QCOMPARE(TMIRAXUpdate::RetornaVersaoBanco(), QString());
        ConexoesAtualizacao::Principal().Close();
    }

    // A run on a worker reads the database through an attachment of its own, made from the
    // program's parameters; the program's connection is left as it was, and is this thread's
    // again once the run is over.
    void rodadaComConexaoPropria() {
        AmbienteAtualizacaoTeste ambiente(*FServidor);
        TSQLConnection& programa = ConexoesAtualizacao::Principal();
        // Closed first to make the later check mean something: RetornaVersaoBanco leaves the
        // connection it used open, so had the run used the program's own, it would be found
        // connected.
        programa.Close();
        // Only the address is kept for the comparison afterwards. The run's connection need not
        // exist any more by then, so the pointer must not be followed outside the lambda, and the
        // parameters are copied while still inside.
        const TSQLConnection* daRodada = nullptr;
        QStringList parametros;
        // Inside the lambda, Principal() answers with the run's own connection; NumaRodada hands
        // back what the lambda returns.
        const QString versao = ConexoesAtualizacao::NumaRodada([&] {
            daRodada = &ConexoesAtualizacao::Principal();
            parametros = daRodada->Params;
            return TMIRAXUpdate::RetornaVersaoBanco();
        });
        QCOMPARE(versao, QStringLiteral("1.0.0"));
        QVERIFY(daRodada != &programa);
        QCOMPARE(parametros, programa.Params);
        QVERIFY(!programa.Connected());
        // With the run over, the same call has to lead to the program's connection again, the very
        // object and not an equal one.
        QCOMPARE(&ConexoesAtualizacao::Principal(), &programa);
    }

    // The section is the item up to its first dot, letters a to z in upper case; anything that
    // could break the file out of its section is refused.
    void gravaVersaoCliente_data() {
        // An empty secao marks the items that must be refused.
        QTest::addColumn<QString>("item");
        QTest::addColumn<QString>("secao");
        QTest::newRow("arquivo") << "contab.zip"
                                 << "CONTAB";
        QTest::newRow("nome sem ponto") << "PROCURA\u00C7\u00C3O"
                                        << "PROCURA\u00C7\u00C3O";
        // The plain letters become upper case while the accented one stays as it is: the section
        // is found again only if it is written by exactly this rule.
        QTest::newRow("minúsculas acentuadas") << "m\u00F3dulo.x"
                                               << "M\u00F3DULO";
        QTest::newRow("com pasta") << "../contab.zip"
                                   << "";
        // Written as it stands, this item would close its section header and open a second section
        // [Y].
        QTest::newRow("com colchete") << "X]\r\n[Y"
                                      << "";
    }

    void gravaVersaoCliente() {
        QFETCH(QString, item);
        QFETCH(QString, secao);
        AmbienteAtualizacaoTeste ambiente(*FServidor);
        TMIRAXUpdate& u = ambiente.update();
        // The rest of the test looks for this file, whose name comes from the identifier the
        // environment records by default.
        QCOMPARE(u.ARQUIVO_VERSAO_CLIENTE(), QStringLiteral("00000000000191.ini"));
        // Without the folder, an accepted item has to create it again, and a refused one cannot be
        // hidden by a file from before.
        QDir(u.FPASTA_UPDATE).removeRecursively();
        u.GravaVersaoCliente(item, QStringLiteral("2.1.0.7"));
        const TIniFile arquivo(u.FPASTA_UPDATE + u.ARQUIVO_VERSAO_CLIENTE());
        // A refusal must leave no file behind, not even an empty one, and must say so in the log.
        if (secao.isEmpty()) {
            QVERIFY(!arquivo.Existe());
            QVERIFY(ambiente.log().contains(QStringLiteral("Item não gravado")));
            return;
        }
        QCOMPARE(arquivo.ReadString(secao, QStringLiteral("versao"), QString()),
                 QStringLiteral("2.1.0.7"));
        // Date and time come from the fixed clock, written as day/month/year and with two digits
        // in each part of the time.
        QCOMPARE(arquivo.ReadString(secao, QStringLiteral("data"), QString()),
                 QStringLiteral("21/12/2026"));
        QCOMPARE(arquivo.ReadString(secao, QStringLiteral("hora"), QString()),
                 QStringLiteral("09:05:07"));
    }

    // A download folder that cannot be made leaves the program folder as download folder.
    void pastaUpdateImpossivel() {
        AmbienteAtualizacaoTeste ambiente(*FServidor);
        const QString pasta = ambiente.suite().pasta();
        QVERIFY(QDir(pasta + QStringLiteral("UPDATE")).removeRecursively());
        // A plain file takes the folder's name, so creating the folder has to fail on any platform
        // and for any user.
        QFile bloqueio(pasta + QStringLiteral("UPDATE"));
        QVERIFY(bloqueio.open(QIODevice::WriteOnly));
        bloqueio.close();
        QCOMPARE(TMIRAXUpdate::PastaUpdate(), pasta);
        // The constructor must arrive at the same fallback as the static method.
        QCOMPARE(TMIRAXUpdate().FPASTA_UPDATE, pasta);
    }

    // A simple name stands for a file directly in the folder it is joined to. Both kinds of slash
    // are refused on every platform, as are a drive, wildcards, section brackets and line breaks,
    // because these names go into paths and INI files.
    void regrasDeNomes_data() {
        QTest::addColumn<QString>("nome");
        QTest::addColumn<bool>("simples");
        QTest::newRow("executável") << "ESCRITURA.EXE" << true;
        QTest::newRow("acentos e espaço") << "PROCURA\u00C7\u00C3O P\u00DABLICA" << true;
        QTest::newRow("vazio") << "" << false;
        QTest::newRow("pasta") << "a/b.ini" << false;
        QTest::newRow("pasta do Windows") << "a\\b.ini" << false;
        QTest::newRow("acima") << ".." << false;
        // No slash here, but the drive letter would still lead away from the intended folder.
        QTest::newRow("unidade") << "C:x.exe" << false;
        QTest::newRow("curinga") << "*.exe" << false;
        QTest::newRow("seção") << "[X]" << false;
        QTest::newRow("quebra de linha") << "a\r\nb" << false;
        // Only blanks at the ends are refused; the one inside the accented name above is accepted.
        QTest::newRow("branco à volta") << " a.exe" << false;
    }

    void regrasDeNomes() {
        QFETCH(QString, nome);
        QFETCH(bool, simples);
        QCOMPARE(EhNomeArquivoSimples(nome), simples);
    }

    // Just the last extension is replaced, so "Caixa.v2.exe" keeps its ".v2", whereas
    // GravaVersaoCliente cuts its section at the first dot. Only A to Z become lower case: an
    // accented capital stays a capital, and so must the name of the file on the server.
    void arquivoZip_data() {
        QTest::addColumn<QString>("executavel");
        QTest::addColumn<QString>("arquivo");
        QTest::newRow("exe") << "ESCRITURA.EXE"
                             << "escritura.zip";
        QTest::newRow("sem extensão") << "MIRAX_DIDUVU"
                                      << "mirax_diduvu.zip";
        QTest::newRow("dois pontos") << "Caixa.v2.exe"
                                     << "caixa.v2.zip";
        QTest::newRow("acento fica") << "PROCURA\u00C7\u00C3O.EXE"
                                     << "procura\u00C7\u00C3o.zip";
    }

    void arquivoZip() {
        QFETCH(QString, executavel);
        QFETCH(QString, arquivo);
        QCOMPARE(NomeArquivoZip(executavel), arquivo);
    }
};

// Nothing here needs a window, so a QCoreApplication is enough and the tests run without a
// display. The moc code follows because the class is defined in this .cpp file.
QTEST_GUILESS_MAIN(TstMIRAXUpdate)
#include "tst_MIRAXUpdate.moc"
