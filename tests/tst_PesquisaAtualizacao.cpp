/*
 * Runs the update search against a test FTP server and test databases, then checks what it leaves
 * behind: the page's lines, the slots of the update object, the logs, the messages shown and the
 * local client version file. The server and the environment are created once and shared. Before
 * each data row init() puts databases, published files, module folder and logs back to one
 * baseline; a test then changes what its case needs and calls pesquisa(), which gathers the
 * outcome in a Resultado. Expected slots and sections are written as short strings, so that order
 * and gaps can be compared as lists.
 */
#include "base/app/untLib_Funcoes.h"
#include "base/app/untRelogio.h"
#include "base/platform/Windows1252.h"
#include "base/platform/untIniFile.h"
#include "engines/update/untConexoesAtualizacao.h"
#include "tests/support/untAmbienteAtualizacaoTeste.h"
#include "tests/support/untGravadorMensagens.h"

#include <QDir>
#include <QFile>
#include <QScopeGuard>
#include <QTest>
#include <memory>

namespace {
// The fixed clock of the tests, which pesquisa() finds again in the client file as 21/12/2026 and
// 09:05:07. The one-digit hour, minute and second show that zeros are filled in.
const QDateTime kAgora(QDate(2026, 12, 21), QTime(9, 5, 7));
const QString kVersoes = QStringLiteral("/httpdocs/norvel_2012/versao_e_modulos_norvel_2012.ini");
const QString kCliente = QStringLiteral("/httpdocs/versao_cliente/00000000000191.ini");
// Must stay equal to the last part of kCliente: the tests publish under that path and read the
// local copy under this name.
const QString kArquivoCliente = QStringLiteral("00000000000191.ini");
// The accents matter: a version file decoded with the wrong character set would not contain this
// key, which is how the UTF-8 case proves its point.
const QString kUltima = QStringLiteral("\u00DAltimaVers\u00E3o");
// Start of the text for a server failure, the same in the message box and in the log. Its breaks
// are lone carriage returns, so it still counts as a single line where the tests count CRLF pairs.
const QString kTextoServidor =
    QStringLiteral("Servidor de atualizações não disponível no momento.\rVerifique sua conexão "
                   "com a internet ou tente mais tarde.\r\rMensagem recebida:\r");

// The maker's legacy modules, as the tests deploy them.
const char* const kModulosLegados =
    "[MODULO1]\r\nNOME=ESCRITURA\r\nPALAVRA_CHAVE=ESCRIT\r\n"
    "COLUNA_VERSAOBD=VERSAO_ESCRITURA\r\nEXECUTAVEL=ESCRITURA.EXE\r\n"
    "[MODULO2]\r\nNOME=PROCURA\xC7\xC3O\r\nPALAVRA_CHAVE=PROCURA\r\n"
    "COLUNA_VERSAOBD=VERSAO_PROCURACAO\r\n"
    "EXECUTAVEL=PROCURACAO.EXE\r\n"
    "[MODULO3]\r\nNOME=FIRMA\r\nPALAVRA_CHAVE=FIRMA\r\n"
    "FRAGMENTO=RECON\r\nCOLUNA_VERSAOBD=VERSAO_FIRMA\r\n"
    "EXECUTAVEL=FIRMA.EXE\r\n"
    "[MODULO4]\r\nNOME=CAIXA\r\nCOLUNA_VERSAOBD=VERSAO_CAIXA\r\n"
    "EXECUTAVEL=CAIXA.EXE\r\nSEMPRE_VERIFICADO=S\r\n"
    "[MODULO5]\r\nNOME=TESTAMENTO\r\nPALAVRA_CHAVE=TESTAM\r\n"
    "COLUNA_VERSAOBD=VERSAO_TESTAMENTO\r\n"
    "EXECUTAVEL=TESTAMENTO.EXE\r\nNUNCA_OFERECIDO=S\r\n"
    "[MODULO6]\r\nNOME=PROTESTO\r\n"
    "COLUNA_VERSAOBD=VERSAO_DE_PROTESTO\r\n"
    "EXECUTAVEL=PROTESTO.EXE\r\n";

// The version file: the NORVEL line's header, the database version and one section per
// "SECAO=versao" entry.
QString arquivoVersoes(const QString& p_VersaoBanco, const QStringList& p_Modulos,
                       const QString& p_Id = QStringLiteral("MIRAX")) {
    QString texto = QStringLiteral("[NORVEL]\r\nID=%1\r\n[BANCO_MIRAX]\r\n%2=%3\r\n")
                        .arg(p_Id, kUltima, p_VersaoBanco);
    for (const QString& m : p_Modulos)
        texto += u'[' + m.section(u'=', 0, 0) + QStringLiteral("]\r\n") + kUltima + u'=' +
                 m.section(u'=', 1) + QStringLiteral("\r\n");
    return texto;
}

// Measured against the versions set by init() and registraModulos(): the first two entries and
// ESCRITURA.EXE are to be offered, FINANCEIRO.EXE and CAIXA.EXE equal what is installed, and
// INATIVO.EXE is newer but belongs to an inactive module.
const QStringList kPublicados{"MIRAX_DIDUVU=1.0.0.2",   "ESTOQUE.EXE=1.0.0.0",
                              "FINANCEIRO.EXE=2.0.0.1", "INATIVO.EXE=9.0.0.0",
                              "ESCRITURA.EXE=2.1.0.8",  "CAIXA.EXE=4.0.0.0"};

// Writes down each picture request as "name:list:index". Two objects can share one list, which
// then also keeps the order of the requests between them.
class ImagemGravada : public TImagemAtualizacao {
public:
    ImagemGravada(QString p_Nome, QStringList& p_Registro)
        : FNome(std::move(p_Nome)), FRegistro(p_Registro) {}
    void MostraImagem(const QString& p_Lista, int p_Indice) override {
        FRegistro << FNome + u':' + p_Lista + u':' + QString::number(p_Indice);
    }

private:
    QString FNome;
    // A reference to the caller's list, which must outlive this object.
    QStringList& FRegistro;
};

// Outcome of one call to pesquisa(). The defaults are what remains when the search throws before
// it returns: achou stays false.
struct Resultado {
    bool achou = false;
    // True when the search ended in ErroAtualizacaoInformado, which the tests expect in
    // interactive failures and not in background ones.
    bool informado = false;
    QStringList linhas;
    QStringList imagens;
    quint32 bytes = 0;
};

// The sections of the client version file other than the database's and the customer's own,
// each as "SECAO=versao", in file order.
QStringList secoesModulos(const QString& p_Arquivo) {
    // A missing file gives an empty list, so the callers cannot tell it from a file without module
    // sections.
    QFile f(p_Arquivo);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    // The ini object supplies the values, while the raw text below supplies the order of the
    // sections.
    const TIniFile ini(p_Arquivo);
    QStringList secoes;
    for (const QString& linha : Windows1252::decodifica(f.readAll()).split(QStringLiteral("\r\n")))
        if (linha.startsWith(u'[') && linha != QLatin1String("[BDMIRAX]") &&
            linha != QLatin1String("[CLIENTE]")) {
            // Drops the brackets: "[CAIXA]" has 7 characters, and the 5 from position 1 are CAIXA.
            const QString secao = linha.mid(1, linha.size() - 2);
            // A section with an empty version and one without the key look the same here, for
            // instance "ESTOQUE=".
            secoes << secao + u'=' + ini.ReadString(secao, QStringLiteral("versao"), QString());
        }
    return secoes;
}
} // namespace

// QTest calls the private slots; the methods above them are helpers. A failed QVERIFY or QCOMPARE
// inside a helper returns from that helper alone: the row is marked as failed, but the calling
// test goes on.
class TstPesquisaAtualizacao : public QObject {
    Q_OBJECT

    std::unique_ptr<ServidorFtpTeste> FServidor;
    // Built from the server, hence declared after it, so that it is destroyed first.
    // cleanupTestCase() keeps the same order.
    std::unique_ptr<AmbienteAtualizacaoTeste> FAmbiente;

    const BancoTeste& principal() const { return FAmbiente->suite().principal(); }
    // Dereferences the pointer without a check, so the suite must have a user database.
    const BancoTeste& usuario() const { return *FAmbiente->suite().usuario(); }
    TMIRAXUpdate& update() { return FAmbiente->update(); }
    // The closing slash is part of the value, which initTestCase() also writes into
    // dbxconnections.ini.
    QString pastaModulos() const { return FAmbiente->suite().pasta() + QStringLiteral("modulos/"); }
    // The two parts are simply joined, so FPASTA_UPDATE must end with a separator.
    QString clienteLocal() { return update().FPASTA_UPDATE + kArquivoCliente; }

    // Replaces the version file on the server. Windows-1252 is the usual encoding; p_Utf8 is for
    // the case that checks the other one.
    void publica(const QString& p_Texto, bool p_Utf8 = false) {
        FServidor->grava(kVersoes, p_Utf8 ? p_Texto.toUtf8() : Windows1252::codifica(p_Texto));
    }

    // Replaces the whole legacy list. Each entry is "name|executable", and the ids count from 1 in
    // the order given; the positions expected by modulosLegados() follow that order. An empty list
    // leaves the table empty.
    void defineModulosLegados(const QStringList& p_Linhas) {
        usuario().executa(QStringLiteral("DELETE FROM MODULO"));
        int id = 0;
        // The two texts go into one arg() call, which fills both in a single pass; a percent sign
        // in the name is then not taken for the place of the executable.
        for (const QString& linha : p_Linhas)
            usuario().executa(
                QStringLiteral("INSERT INTO MODULO (IDMODULO, NOMEMODULO, "
                               "NOMEEXECUTAVEL) VALUES (%1, %2, %3)")
                    .arg(++id)
                    .arg(TextoSQL(linha.section(u'|', 0, 0)), TextoSQL(linha.section(u'|', 1))));
    }

    // Leaves the module folder with exactly these files. They are empty, since the tests depend on
    // whether an executable exists and not on its contents.
    void defineExecutaveis(const QStringList& p_Arquivos) {
        QDir pasta(pastaModulos());
        // This removes the folder itself too, so it has to be made again before files can be
        // created in it.
        pasta.removeRecursively();
        QDir().mkpath(pasta.path());
        for (const QString& nome : p_Arquivos) {
            QFile f(pasta.filePath(nome));
            QVERIFY(f.open(QIODevice::WriteOnly));
        }
    }

    // Registers one module and its version record. p_IdVersao is the number the search is expected
    // to hand back in FARRAY_ID_VERSAO.
    void registra(int p_Id, const QString& p_Nome, const QString& p_Executavel,
                  const QString& p_Status, int p_IdVersao, const QVariant& p_Versao) {
        principal().executa(QStringLiteral("INSERT INTO UC_MODULOS (UC_IDMODULO, NOMEMODULO, "
                                           "NOMEEXECUTAVEL, STATUS) VALUES (%1, %2, %3, %4)")
                                .arg(p_Id)
                                .arg(TextoSQL(p_Nome), TextoSQL(p_Executavel), TextoSQL(p_Status)));
        // A null p_Versao is written as SQL NULL and not as an empty text; it means that no
        // version has been recorded yet.
        principal().executa(
            QStringLiteral("INSERT INTO UC_VERSAO (ID_VERSAO, UC_IDMODULO, VERSAO) VALUES (%1, "
                           "%2, %3)")
                .arg(p_IdVersao)
                .arg(p_Id)
                .arg(p_Versao.isNull() ? QStringLiteral("NULL") : TextoSQL(p_Versao.toString())));
    }

    // The registered modules: the program's own (registered last), one without an archive
    // version, one up to date, one inactive and one the server does not publish.
    void registraModulos() {
        registra(2, QStringLiteral("ESTOQUE"), QStringLiteral("ESTOQUE.EXE"), "A", 20, QVariant());
        registra(3, QStringLiteral("FINANCEIRO"), QStringLiteral("FINANCEIRO.EXE"), "A", 21,
                 "2.0.0.1");
        registra(4, QStringLiteral("INATIVO"), QStringLiteral("INATIVO.EXE"), "I", 22, "1.0.0.0");
        registra(5, QStringLiteral("SEMPUBLICACAO"), QStringLiteral("SEMPUB.EXE"), "A", 23,
                 "1.0.0.0");
        // It has the highest id and is inserted last, yet the page must show it first; an order by
        // id or by insertion would fail the test.
        registra(50, QStringLiteral("DIDUVU"), QStringLiteral("MIRAX_DIDUVU"), "A", 24, "1.0.0.1");
    }

    // Runs one search and turns its result, lines, pictures and byte count into a Resultado. Both
    // pictures are handed over in either mode, so that a background search can be seen to leave
    // them alone.
    Resultado pesquisa(bool p_Interativo) {
        Resultado r;
        ImagemGravada conectando(QStringLiteral("conectando"), r.imagens);
        ImagemGravada verificando(QStringLiteral("verificando"), r.imagens);
        // Just the error already shown to the user is expected here. Another exception passes
        // through and fails the test.
        try {
            r.achou = TMIRAXUpdate::ExisteAtualizacaoDisponivel(
                FAmbiente->ftp(), update(), r.linhas, p_Interativo, &conectando, &verificando,
                TMIRAXUpdate::kImagensConexao, r.bytes);
        } catch (const ErroAtualizacaoInformado&) {
            r.informado = true;
        }
        return r;
    }

    // Checks the three flags and the first slot of both arrays, so a failed or empty search cannot
    // leave an offer from before.
    void nadaAtualizar() {
        QVERIFY(!update().TEM_ATUALIZACAO_BANCO());
        QVERIFY(!update().TEM_ATUALIZACAO_MODULO());
        QVERIFY(!update().TEM_ATUALIZACAO_MODULO_LEGADO());
        QCOMPARE(update().FARRAY_ATUALIZACOES[0], QString());
        QCOMPARE(update().FARRAY_ATUALIZACOES_LEGADO[0], QString());
    }

    QString arquivoTabela() const {
        return FAmbiente->suite().pasta() + QStringLiteral("MIRAX_MODULOS_LEGADOS.INI");
    }

    // The file object closes on return, so the new table is on disk before a search reads it.
    void escreveTabela(const QByteArray& p_Conteudo) {
        QFile tabela(arquivoTabela());
        QVERIFY(tabela.open(QIODevice::WriteOnly | QIODevice::Truncate));
        QCOMPARE(tabela.write(p_Conteudo), p_Conteudo.size());
    }

private slots:
    // The server must be running before the environment is built from it, and the suite's folder
    // must be known before the table and the ini entry are written there.
    void initTestCase() {
        FServidor = std::make_unique<ServidorFtpTeste>();
        FServidor->inicia();
        FAmbiente = std::make_unique<AmbienteAtualizacaoTeste>(*FServidor);
        escreveTabela(kModulosLegados);
        // Points this entry at the folder that defineExecutaveis() fills.
        TIniFile(FAmbiente->suite().pasta() + QStringLiteral("dbxconnections.ini"))
            .WriteString(QStringLiteral("NORVEL"), QStringLiteral("Servidor Aplica\u00E7\u00E3o"),
                         pastaModulos());
    }

    void cleanupTestCase() {
        FAmbiente.reset();
        FServidor.reset();
    }

    // Each row starts from the same installation and server.
    void init() {
        Relogio::define(kAgora);
        // A row of falhasServidor() may have killed the server.
        if (!FServidor->ativo())
            FServidor->inicia();
        // Comes after a possible restart, so the environment is set to the server that is running
        // now.
        FAmbiente->usaServidor(*FServidor);
        // The handler of the cut transfer kills the server on progress; left in place, it would do
        // so in the next row as well.
        FAmbiente->ftp().OnWork = nullptr;
        // Version records carry the id of their module, so they are removed before the modules.
        principal().executa(QStringLiteral("DELETE FROM UC_VERSAO"));
        principal().executa(QStringLiteral("DELETE FROM UC_MODULOS"));
        principal().executa(
            QStringLiteral("UPDATE VERSAOBD SET VERSAOBANCO = '1.4.27', VERSAO_ESCRITURA = "
                           "'2.1.0.7', VERSAO_PROCURACAO = '3.0.0.1', VERSAO_FIRMA = '1.0.0.5', "
                           "VERSAO_CAIXA = '4.0.0.0', VERSAO_TESTAMENTO = '1.0.0.0'"));
        // The name is recognised by the keyword ESCRIT, so the search must use ESCRITURA.EXE from
        // the legacy table and not the escrit.exe given here.
        defineModulosLegados({QStringLiteral("Escrituras|escrit.exe")});
        // Both files exist, because a missing executable is by itself a reason to offer a module.
        defineExecutaveis({QStringLiteral("ESCRITURA.EXE"), QStringLiteral("CAIXA.EXE")});
        publica(arquivoVersoes(QStringLiteral("1.5.0"), kPublicados));
        // The byte F3 is the accented o of Windows-1252, which pesquisa() expects back as Unicode.
        FServidor->grava(kCliente, "[CLIENTE]\r\nNOME=Cart\xF3rio Teste\r\n");
        // Removes version files downloaded by an earlier row; otherwise a search that fetched
        // nothing could still find them.
        QDir(update().FPASTA_UPDATE).removeRecursively();
        // The logs are emptied last, so that lines caused by this preparation do not enter the
        // tests' counts.
        FAmbiente->limpaLogs();
        FServidor->limpaLog();
    }

    // Runs after a failed row too, so the fixed time does not outlast the row.
    void cleanup() { Relogio::define(QDateTime()); }

    // A search of the NORVEL line: the page's lines (the database, the program's own module
    // first, the legacy modules last), the slots, the step pictures, and, interactively, the
    // customer's client version file fetched and brought up to date.
    void pesquisa_data() {
        QTest::addColumn<bool>("passivo");
        QTest::addColumn<bool>("interativo");
        QTest::newRow("passivo") << true << true;
        QTest::newRow("ativo") << false << true;
        QTest::newRow("em segundo plano") << true << false;
    }

    void pesquisa() {
        QFETCH(bool, passivo);
        QFETCH(bool, interativo);
        registraModulos();
        FAmbiente->ftp().Passive = passivo;
        // Where libcurl cannot encrypt active data connections, active mode goes without TLS.
        FAmbiente->ftp().SemTls = !passivo && !TClienteFtp::CifraDadosAtivos();
        GravadorMensagens mensagens;

        const Resultado r = pesquisa(interativo);

        QVERIFY(r.achou);
        // The legacy line shows the name from the module table, ESCRITURA, and not "Escrituras"
        // from the list. FINANCEIRO, INATIVO, SEMPUBLICACAO and CAIXA are absent, each for a
        // reason of its own.
        QCOMPARE(r.linhas, (QStringList{"Existem atualizações de Banco de Dados - NORVEL:",
                                        "Atualizar da versão: 1.4.27 para: 1.5.0", " ",
                                        "MÓDULO DIDUVU - Atualizar para versão: 1.0.0.2", " ",
                                        "MÓDULO ESTOQUE - Atualizar para versão: 1.0.0.0", " ",
                                        "MÓDULO ESCRITURA - Atualizar para versão: 2.1.0.8"}));
        TMIRAXUpdate& u = update();
        QVERIFY(u.TEM_ATUALIZACAO_BANCO() && u.TEM_ATUALIZACAO_MODULO() &&
                u.TEM_ATUALIZACAO_MODULO_LEGADO());
        QCOMPARE(u.FVERSAOBANCOLOCAL, QStringLiteral("1.4.27"));
        QCOMPARE(u.FVERSAOBANCOINTERNET, QStringLiteral("1.5.0"));
        // Offers fill the registered slots from 0 without gaps, and the first empty name ends
        // them.
        QCOMPARE((QStringList{u.FARRAY_ATUALIZACOES[0], u.FARRAY_VERSOESMODULOS[0],
                              u.FARRAY_ATUALIZACOES[1], u.FARRAY_VERSOESMODULOS[1],
                              u.FARRAY_ATUALIZACOES[2]}),
                 (QStringList{"MIRAX_DIDUVU", "1.0.0.2", "ESTOQUE.EXE", "1.0.0.0", ""}));
        // The version record ids given in registraModulos(), in slot order: 24 for the program's
        // own module and 20 for ESTOQUE.
        QCOMPARE(u.FARRAY_ID_VERSAO[0], 24);
        QCOMPARE(u.FARRAY_ID_VERSAO[1], 20);
        QCOMPARE((QStringList{u.FARRAY_ATUALIZACOES_LEGADO[0], u.FARRAY_VERSOESMODULOS_LEGADO[0],
                              u.FARRAY_ATUALIZACOES_LEGADO[1]}),
                 (QStringList{"ESCRITURA.EXE", "2.1.0.8", ""}));
        QVERIFY(!u.FARQUIVOSCRIPT);
        // The search must close both database connections and the FTP session itself, since the
        // test closes none of them.
        QVERIFY(!ConexoesAtualizacao::Principal().Connected());
        QVERIFY(!ConexoesAtualizacao::Usuario()->Connected());
        QVERIFY(!FAmbiente->ftp().Connected());
        QVERIFY(mensagens.mensagens().empty());
        const QString log = FServidor->log();
        // EPSV is the FTP command for a passive data connection and EPRT the one for an active
        // connection, where |1| means IPv4. Each must appear exactly when its mode is chosen.
        QCOMPARE(log.contains(QLatin1String("\"EPSV\"")), passivo);
        QCOMPARE(log.contains(QLatin1String("\"EPRT |1|")), !passivo);

        const TIniFile cliente(clienteLocal());
        // In the background the customer's file is not fetched, so no bytes are counted and no
        // name is found. The local file still receives the legacy sections, but not those of the
        // registered modules.
        if (!interativo) {
            QVERIFY(r.imagens.isEmpty());
            QCOMPARE(r.bytes, quint32(0));
            // The "-" default shows that the key is missing; an empty value would come back as an
            // empty text.
            QCOMPARE(cliente.ReadString(QStringLiteral("CLIENTE"), QStringLiteral("NOME"), "-"),
                     QStringLiteral("-"));
            QCOMPARE(secoesModulos(clienteLocal()),
                     (QStringList{"ESCRITURA=2.1.0.7", "CAIXA=4.0.0.0"}));
            return;
        }
        QCOMPARE(r.imagens, (QStringList{"conectando:ImageListAtualizacaoConexao:1",
                                         "verificando:ImageListAtualizacaoConexao:0",
                                         "verificando:ImageListAtualizacaoConexao:1"}));
        // The count covers the customer's file alone; the bytes of the version file are not part
        // of it.
        QCOMPARE(r.bytes, quint32(FServidor->le(kCliente).size()));
        QCOMPARE(cliente.ReadString(QStringLiteral("CLIENTE"), QStringLiteral("NOME"), QString()),
                 QStringLiteral("Cart\u00F3rio Teste"));
        QCOMPARE(cliente.ReadString(QStringLiteral("BDMIRAX"), QStringLiteral("versao"), "-"),
                 QStringLiteral("1.4.27"));
        QCOMPARE(secoesModulos(clienteLocal()),
                 (QStringList{"DIDUVU=1.0.0.1", "ESTOQUE=", "ESCRITURA=2.1.0.7", "CAIXA=4.0.0.0"}));
        for (const QString& secao : {QStringLiteral("BDMIRAX"), QStringLiteral("DIDUVU")}) {
            QCOMPARE(cliente.ReadString(secao, QStringLiteral("data"), QString()),
                     QStringLiteral("21/12/2026"));
            QCOMPARE(cliente.ReadString(secao, QStringLiteral("hora"), QString()),
                     QStringLiteral("09:05:07"));
        }
    }

    // Published and installed versions alike: nothing to update, and the answer says so.
    void nadaNovo() {
        // Equals the baseline of init(): database 1.4.27 and ESCRITURA 2.1.0.7. No module is
        // registered in this test, so nothing else can be offered.
        publica(arquivoVersoes(QStringLiteral("1.4.27"), {"ESCRITURA.EXE=2.1.0.7"}));
        GravadorMensagens mensagens;
        const Resultado r = pesquisa(true);
        QVERIFY(!r.achou);
        // Finding nothing is not a failure, even interactively: no exception and no message, just
        // a false result.
        QVERIFY(!r.informado);
        QVERIFY(r.linhas.isEmpty());
        QVERIFY(mensagens.mensagens().empty());
        nadaAtualizar();
    }

    // What the server or its files do wrong: interactively the box and nothing else; in the
    // background one line of the server log and no window. A UTF-8 version file is read as
    // such. The password shows nowhere.
    void falhasServidor_data() {
        QTest::addColumn<QString>("caso");
        QTest::addColumn<bool>("interativo");
        QTest::addColumn<QString>("motivo");
        // The text in caso is also the key that falhasServidor() compares to prepare the fault, so
        // both places must change together. In motivo is the start of the reason that follows
        // kTextoServidor; an empty one marks the case in which the search must succeed.
        const struct {
            const char* caso;
            const char* motivo;
        } casos[] = {
            {"servidor fora do ar", "Não foi possível conectar ao servidor FTP: 127.0.0.1:"},
            {"senha errada", "O servidor FTP recusou o usuário ou a senha"},
            {"arquivo de versões ausente",
             "Arquivo não encontrado no servidor FTP: versao_e_modulos_norvel_2012.ini"},
            {"arquivo cortado na transferência",
             "A transferência foi interrompida antes do fim: versao_e_modulos_norvel_2012.ini"},
            {"outro ID",
             "O arquivo de versões versao_e_modulos_norvel_2012.ini não é do sistema NORVEL "
             "(ID = \"OUTRO\")."},
            {"versão que não é número",
             "O arquivo de versões publica uma versão inválida: [BANCO_MIRAX] "
             "\u00DAltimaVers\u00E3o=1.5.x"},
            {"versão que as regras não ordenam depois da instalada",
             "O arquivo de versões publica a versão 1.100.00 do banco de dados, que as regras de "
             "versão não ordenam depois da instalada (1.99.99)."},
            {"módulo com versão que não é número",
             "O arquivo de versões publica uma versão inválida: [ESCRITURA.EXE] "
             "\u00DAltimaVers\u00E3o=2.1.0.8 beta"},
            {"arquivo UTF-8", ""},
        };
        // Nine cases in two modes give 18 rows. The literals are read as UTF-8 so that their
        // accents match the comparisons in the test.
        for (const auto& c : casos)
            for (const bool interativo : {true, false})
                QTest::addRow("%s, %s", c.caso, interativo ? "interativo" : "segundo plano")
                    << QString::fromUtf8(c.caso) << interativo << QString::fromUtf8(c.motivo);
    }

    void falhasServidor() {
        QFETCH(QString, caso);
        QFETCH(bool, interativo);
        QFETCH(QString, motivo);
        // A local version file from an earlier run that would offer everything.
        QDir().mkpath(update().FPASTA_UPDATE);
        // The folder was removed by init() and has just been made again for this file.
        QFile antigo(update().FPASTA_UPDATE + update().FARQUIVO_DOWNLOAD);
        QVERIFY(antigo.open(QIODevice::WriteOnly));
        // Offers 9.0.0 over the installed 1.4.27: if a failed download fell back to this copy,
        // r.achou would be true and the test would fail.
        antigo.write(Windows1252::codifica(arquivoVersoes(QStringLiteral("9.0.0"), kPublicados)));
        // Closed before the search, so that the contents are on disk when it runs.
        antigo.close();
        if (caso == QStringLiteral("servidor fora do ar"))
            FServidor->mata();
        else if (caso == QStringLiteral("senha errada"))
            FAmbiente->ftp().Password = QStringLiteral("Outra#Senha");
        else if (caso == QStringLiteral("arquivo de versões ausente"))
            FServidor->remove(kVersoes);
        else if (caso == QStringLiteral("arquivo cortado na transferência")) {
            // One gibibyte, so the transfer is still under way when the handler below kills the
            // server. A small file could arrive whole before that.
            FServidor->gravaGrande(kVersoes, qint64(1) << 30);
            // Waits for the first bytes, so the failure is a cut transfer and not a refused
            // connection.
            FAmbiente->ftp().OnWork = [this](TModoTransferencia, qint64 feitos) {
                if (feitos > 0)
                    FServidor->mata();
            };
        } else if (caso == QStringLiteral("outro ID"))
            publica(arquivoVersoes(QStringLiteral("1.5.0"), kPublicados, QStringLiteral("OUTRO")));
        else if (caso == QStringLiteral("versão que não é número"))
            publica(arquivoVersoes(QStringLiteral("1.5.x"), kPublicados));
        else if (caso == QStringLiteral("versão que as regras não ordenam depois da instalada")) {
            // Number by number 1.100.00 is above 1.99.99, but the version rules do not order it
            // so. The installed version has to be raised for the published one to meet that limit.
            principal().executa(QStringLiteral("UPDATE VERSAOBD SET VERSAOBANCO = '1.99.99'"));
            publica(arquivoVersoes(QStringLiteral("1.100.00"), kPublicados));
        } else if (caso == QStringLiteral("módulo com versão que não é número"))
            publica(arquivoVersoes(QStringLiteral("1.5.0"), {"ESCRITURA.EXE=2.1.0.8 beta"}));
        else if (caso == QStringLiteral("arquivo UTF-8"))
            publica(arquivoVersoes(QStringLiteral("1.5.0"), {}), true);
        GravadorMensagens mensagens;

        const Resultado r = pesquisa(interativo);

        const QString logServidor = FAmbiente->log(true);
        // The password is looked for before the early return further down, so the check covers
        // each row, the successful ones included.
        const QString segredo = ServidorFtpTeste::senha();
        QVERIFY(!FAmbiente->log().contains(segredo) && !logServidor.contains(segredo));
        QVERIFY(!mensagens.textos().join(u'\n').contains(segredo));
        QVERIFY(!FServidor->log().contains(segredo));
        QVERIFY(!ConexoesAtualizacao::Principal().Connected());
        // The UTF-8 case: the file is valid, so the update is found and neither a message nor a
        // server log line appears.
        if (motivo.isEmpty()) {
            QVERIFY(r.achou);
            // value() gives an empty text when the list is too short, so a missing line shows up
            // as a failed comparison and not as an access out of range.
            QCOMPARE(r.linhas.value(1), QStringLiteral("Atualizar da versão: 1.4.27 para: 1.5.0"));
            QVERIFY(mensagens.mensagens().empty());
            QCOMPARE(logServidor, QString());
            return;
        }
        QVERIFY(!r.achou);
        QVERIFY(r.linhas.isEmpty());
        nadaAtualizar();
        if (interativo) {
            // Interactively the failure arrives as an exception after the box was shown; in the
            // background the search returns false without throwing.
            QVERIFY(r.informado);
            QCOMPARE(mensagens.mensagens().size(), std::size_t(1));
            const MensagemExibida& m = mensagens.mensagens().front();
            QCOMPARE(m.tipo, MensagemExibida::Tipo::CaixaSistema);
            QCOMPARE(m.icone, IconeSistema::Aviso);
            QCOMPARE(m.titulo, QStringLiteral("MIRAX"));
            // Just the start is compared, since the text may go on with details that vary, such as
            // what follows the colon after the server's address.
            QVERIFY2(m.texto.startsWith(kTextoServidor + motivo), qPrintable(m.texto));
            QCOMPARE(logServidor, QString());
            return;
        }
        QVERIFY(!r.informado);
        QVERIFY(mensagens.mensagens().empty());
        // One CRLF means one log line; the breaks inside the message are lone carriage returns and
        // do not count.
        QCOMPARE(logServidor.count(QStringLiteral("\r\n")), 1);
        // The first ten characters of the line come before the message and are not compared.
        QVERIFY2(logServidor.mid(10).startsWith(kTextoServidor + motivo), qPrintable(logServidor));
    }

    // The legacy module table over the rows of MODULO: names recognised by keyword, the entry
    // never offered, the one always checked, a missing executable offered with equal versions,
    // and what the table or the list hold that cannot be used.
    void modulosLegados_data() {
        // The lists use three forms: modulos is "name|executable", publicados and secoes are
        // "SECTION=version", and posicoes is "slot=executable@version" with slots counted from 1.
        // An empty logado means that the log is not checked.
        QTest::addColumn<QStringList>("modulos");
        QTest::addColumn<QStringList>("executaveis");
        QTest::addColumn<QStringList>("publicados");
        QTest::addColumn<QStringList>("linhas");
        QTest::addColumn<QStringList>("posicoes");
        QTest::addColumn<QStringList>("secoes");
        QTest::addColumn<QString>("logado");
        QTest::newRow("palavras-chave")
            << QStringList{"Escritura de Procura\u00E7\u00E3o|esc.exe",
                           "Procura\u00E7\u00F5es|proc.exe", "Firma Reconhecida|f.exe",
                           "Abertura de Firma|abf.exe"}
            << QStringList{"ESCRITURA.EXE", "PROCURACAO.EXE", "FIRMA.EXE", "CAIXA.EXE", "ABF.EXE"}
            << QStringList{"ESCRITURA.EXE=2.1.0.8", "PROCURACAO.EXE=3.0.0.2", "FIRMA.EXE=1.0.0.5",
                           "CAIXA.EXE=4.0.0.0", "ABF.EXE=1.0.0.0"}
            << QStringList{"MÓDULO ESCRITURA - Atualizar para versão: 2.1.0.8",
                           "MÓDULO PROCURA\u00C7\u00C3O - Atualizar para versão: 3.0.0.2",
                           "MÓDULO Abertura de Firma - Atualizar para versão: 1.0.0.0"}
            << QStringList{"1=ESCRITURA.EXE@2.1.0.8", "2=PROCURACAO.EXE@3.0.0.2",
                           "4=abf.EXE@1.0.0.0"}
            << QStringList{"ESCRITURA=2.1.0.7", "PROCURA\u00C7\u00C3O=3.0.0.1", "FIRMA=1.0.0.5",
                           "ABERTURA DE FIRMA=", "CAIXA=4.0.0.0"}
            << "";
        QTest::newRow("nunca oferecido e sempre verificado")
            << QStringList{"Testamentos|t.exe", "Escrituras|e.exe"} << QStringList{"ESCRITURA.EXE"}
            << QStringList{"TESTAMENTO.EXE=9.0.0.0", "ESCRITURA.EXE=2.1.0.8", "CAIXA.EXE=4.0.0.0"}
            << QStringList{"MÓDULO ESCRITURA - Atualizar para versão: 2.1.0.8",
                           "MÓDULO CAIXA - Atualizar para versão: 4.0.0.0"}
            << QStringList{"2=ESCRITURA.EXE@2.1.0.8", "3=CAIXA.EXE@4.0.0.0"}
            << QStringList{"ESCRITURA=2.1.0.7", "CAIXA=4.0.0.0"} << "";
        QTest::newRow("executável ausente com versões iguais")
            << QStringList{"Procura\u00E7\u00F5es|p.exe"} << QStringList{"CAIXA.EXE"}
            << QStringList{"PROCURACAO.EXE=3.0.0.1", "CAIXA.EXE=4.0.0.0"}
            << QStringList{"MÓDULO PROCURA\u00C7\u00C3O - Atualizar para versão: 3.0.0.1"}
            << QStringList{"1=PROCURACAO.EXE@3.0.0.1"}
            << QStringList{"PROCURA\u00C7\u00C3O=3.0.0.1", "CAIXA=4.0.0.0"} << "";
        // Without a published version a module gets neither an offer nor a section in the client
        // file, and that includes CAIXA, the one always checked.
        QTest::newRow("nada publicado")
            << QStringList{"Escrituras|e.exe", "Sem Tabela|st.exe"}
            << QStringList{"ESCRITURA.EXE", "CAIXA.EXE", "ST.EXE"} << QStringList{} << QStringList{}
            << QStringList{} << QStringList{} << "";
        // The entry is found by its name, but VERSAOBD lacks the column it gives, so the module is
        // left out and the log says which column.
        QTest::newRow("coluna fora do catálogo")
            << QStringList{"PROTESTO|pr.exe"} << QStringList{"CAIXA.EXE"}
            << QStringList{"PROTESTO.EXE=1.0.0.0"} << QStringList{} << QStringList{}
            << QStringList{} << "a coluna VERSAO_DE_PROTESTO não existe em VERSAOBD";
        // One name and one executable contain path parts. Both modules are published, so it is the
        // names that keep them out and not a missing version.
        QTest::newRow("nomes que não são simples")
            << QStringList{"../../etc|x.exe", "Outro|..\\evil.exe"} << QStringList{"CAIXA.EXE"}
            << QStringList{"x.EXE=1.0.0.0", "..\\evil.EXE=1.0.0.0"} << QStringList{}
            << QStringList{} << QStringList{} << "Módulo legado ignorado";
    }

    void modulosLegados() {
        QFETCH(QStringList, modulos);
        QFETCH(QStringList, executaveis);
        QFETCH(QStringList, publicados);
        QFETCH(QStringList, linhas);
        QFETCH(QStringList, posicoes);
        QFETCH(QStringList, secoes);
        QFETCH(QString, logado);
        defineModulosLegados(modulos);
        defineExecutaveis(executaveis);
        // The database version equals the installed one, so r.achou depends on the legacy modules
        // alone.
        publica(arquivoVersoes(QStringLiteral("1.4.27"), publicados));
        // With no customer file on the server an interactive search still has to succeed and write
        // the local sections.
        FServidor->remove(kCliente);

        const Resultado r = pesquisa(true);

        QCOMPARE(r.achou, !linhas.isEmpty());
        QCOMPARE(r.linhas, linhas);
        QCOMPARE(update().TEM_ATUALIZACAO_MODULO_LEGADO(), !linhas.isEmpty());
        QStringList ocupados;
        // Empty slots are skipped but the number of each filled one is kept, so the gaps stay
        // visible: 1, 2 and 4 in the first row.
        for (int i = 0; i < TMIRAXUpdate::kSlotsLegados; ++i)
            if (!update().FARRAY_ATUALIZACOES_LEGADO[std::size_t(i)].isEmpty())
                ocupados << QStringLiteral("%1=%2@%3")
                                .arg(i + 1)
                                .arg(update().FARRAY_ATUALIZACOES_LEGADO[std::size_t(i)],
                                     update().FARRAY_VERSOESMODULOS_LEGADO[std::size_t(i)]);
        QCOMPARE(ocupados, posicoes);
        QCOMPARE(secoesModulos(clienteLocal()), secoes);
        if (!logado.isEmpty())
            QVERIFY2(FAmbiente->log().contains(logado), qPrintable(FAmbiente->log()));
    }

    // A column the table names must be in the catalogue as written there: one created with a
    // quoted mixed-case name is another column, which the version write could not reach.
    void colunaDeCaixaMistaNaoCasa() {
        // Firebird stores an unquoted name in capitals and a quoted one as written, so this is not
        // VERSAO_DE_PROTESTO. The column stays in the test database afterwards; init() does not
        // drop it.
        principal().executa(QStringLiteral(
            "ALTER TABLE VERSAOBD ADD \"Versao_De_Protesto\" VARCHAR(20) DEFAULT '1.0.0.0'"));
        defineModulosLegados({QStringLiteral("PROTESTO|pr.exe")});
        defineExecutaveis({QStringLiteral("CAIXA.EXE")});
        // The module is published, so a match that ignored case could lead to an offer.
        publica(arquivoVersoes(QStringLiteral("1.4.27"), {QStringLiteral("PROTESTO.EXE=1.0.0.1")}));
        FServidor->remove(kCliente);
        pesquisa(true);
        QVERIFY(!update().TEM_ATUALIZACAO_MODULO_LEGADO());
        QVERIFY2(FAmbiente->log().contains(
                     QStringLiteral("a coluna VERSAO_DE_PROTESTO não existe em VERSAOBD")),
                 qPrintable(FAmbiente->log()));
    }

    // Without a usable legacy module table no name of the list can be matched: none is offered
    // (each would fail at its version write), the rest of the discovery goes on, and each
    // search says why once, naming the file, in the log and for the Updates page.
    void semTabelaDeModulosLegados_data() {
        QTest::addColumn<QByteArray>("tabela");
        QTest::addColumn<bool>("interativo");
        // The table exists, but its single entry has a path in its name and cannot be used; that
        // must count the same as having no table.
        const QByteArray invalida = "[MODULO1]\r\nNOME=..\\ESCRITURA\r\nCOLUNA_VERSAOBD=VERSAO_"
                                    "ESCRITURA\r\nEXECUTAVEL=ESCRITURA.EXE\r\n";
        for (const bool interativo : {true, false}) {
            const char* modo = interativo ? "interativo" : "segundo plano";
            QTest::addRow("ausente, %s", modo) << QByteArray() << interativo;
            QTest::addRow("sem módulo válido, %s", modo) << invalida << interativo;
        }
    }

    void semTabelaDeModulosLegados() {
        QFETCH(QByteArray, tabela);
        QFETCH(bool, interativo);
        // Restores the table even when a check below returns early. init() does not write it, so
        // later rows would otherwise run without it.
        const auto restaura = qScopeGuard([this] { escreveTabela(kModulosLegados); });
        // An empty array stands for the case in which the file does not exist.
        if (tabela.isEmpty())
            QVERIFY(QFile::remove(arquivoTabela()));
        else
            escreveTabela(tabela);
        defineModulosLegados(
            {QStringLiteral("Escrituras|escrit.exe"), QStringLiteral("Caixa|caixa.exe")});
        // With a usable table, missing executables would lead to offers; here the lack of a table
        // must outweigh that.
        defineExecutaveis({});
        // Publishes both ESCRITURA.EXE and escrit.EXE, so neither the name from the table nor the
        // one from the list may turn into an offer.
        publica(
            arquivoVersoes(QStringLiteral("1.5.0"),
                           {"ESCRITURA.EXE=2.1.0.8", "escrit.EXE=2.1.0.8", "CAIXA.EXE=4.0.0.0"}));
        GravadorMensagens mensagens;

        const Resultado r = pesquisa(interativo);

        QVERIFY(r.achou);
        // The database offer is still made, and its closing separator line stays although no
        // module follows.
        QCOMPARE(r.linhas, (QStringList{"Existem atualizações de Banco de Dados - NORVEL:",
                                        "Atualizar da versão: 1.4.27 para: 1.5.0", " "}));
        QVERIFY(!update().TEM_ATUALIZACAO_MODULO_LEGADO());
        QCOMPARE(update().FARRAY_ATUALIZACOES_LEGADO[0], QString());
        const QString aviso = update().FAVISO_MODULOS_LEGADOS;
        QVERIFY2(aviso.contains(arquivoTabela()), qPrintable(aviso));
        // The log must contain the very text kept for the page, once per search.
        QCOMPARE(FAmbiente->log().count(aviso), 1);
        QVERIFY(mensagens.mensagens().empty());
        // CAIXA is missing as well, because it is the table that says to check it always.
        QCOMPARE(secoesModulos(clienteLocal()), QStringList());

        // The next search with the table says nothing of it.
        escreveTabela(kModulosLegados);
        // The log is not emptied between the two searches, so a count that stays at 1 proves that
        // the second one added no warning.
        pesquisa(interativo);
        QCOMPARE(update().FAVISO_MODULOS_LEGADOS, QString());
        QCOMPARE(FAmbiente->log().count(aviso), 1);
    }

    // More modules to update than the object holds: the discovery stops with a log line and,
    // interactively, a message; nothing is left to update.
    void limitesDosSlots_data() {
        QTest::addColumn<bool>("legados");
        QTest::addColumn<bool>("interativo");
        QTest::addColumn<QString>("texto");
        // The rows of a table come in the database's order: which module is left out varies.
        const QString registrados = QStringLiteral(
            "A atualização comporta no máximo 30 módulos registrados a atualizar: o módulo M");
        const QString legados = QStringLiteral(
            "A atualização comporta no máximo 20 módulos legados a atualizar: o módulo Modulo ");
        QTest::newRow("registrados, interativo") << false << true << registrados;
        QTest::newRow("registrados, segundo plano") << false << false << registrados;
        QTest::newRow("legados, interativo") << true << true << legados;
        QTest::newRow("legados, segundo plano") << true << false << legados;
    }

    void limitesDosSlots() {
        QFETCH(bool, legados);
        QFETCH(bool, interativo);
        QFETCH(QString, texto);
        QStringList publicados;
        QStringList lista;
        // One more than the 30 registered modules that fit.
        for (int n = 1; n <= 31; ++n) {
            const QString m = QStringLiteral("M%1").arg(n, 2, 10, QLatin1Char('0'));
            // The legacy rows publish nothing. Positions in the list use up the legacy slots, so
            // the number of entries alone is enough to pass the limit.
            if (legados) {
                lista << QStringLiteral("Modulo %1|%2.exe").arg(n, 2, 10, QLatin1Char('0')).arg(m);
                continue;
            }
            // A NULL version makes each of these modules one to update as soon as the server
            // publishes it.
            registra(100 + n, QStringLiteral("M%1").arg(n), m + QStringLiteral(".EXE"), "A",
                     200 + n, QVariant());
            publicados << m + QStringLiteral(".EXE=1.0.0.0");
        }
        // Takes 21 entries, one more than the 20 that fit. In the rows for registered modules the
        // list is empty, which clears the legacy table.
        defineModulosLegados(lista.mid(0, 21));
        publica(arquivoVersoes(QStringLiteral("1.4.27"), publicados));
        GravadorMensagens mensagens;

        const Resultado r = pesquisa(interativo);

        // Passing the limit discards the whole search, including the modules that did fit.
        QVERIFY(!r.achou);
        QVERIFY(r.linhas.isEmpty());
        nadaAtualizar();
        // The reason is logged in both modes; the message box is for the interactive one alone.
        QVERIFY2(FAmbiente->log().contains(texto), qPrintable(FAmbiente->log()));
        if (interativo) {
            QVERIFY(r.informado);
            QCOMPARE(mensagens.textos().size(), 1);
            QVERIFY(mensagens.textos()[0].startsWith(texto));
            // The middle of the message names a module that varies with the database's row order,
            // so just the two ends are compared.
            QVERIFY(mensagens.textos()[0].endsWith(
                QStringLiteral(" não coube.\rEntre em contato com o suporte da QUORVANTE.")));
        } else {
            QVERIFY(mensagens.mensagens().empty());
            // The background search leaves its reason in the server log, as a single line.
            QCOMPARE(FAmbiente->log(true).count(QStringLiteral("\r\n")), 1);
            QVERIFY(FAmbiente->log(true).contains(texto));
        }
    }
};

QTEST_GUILESS_MAIN(TstPesquisaAtualizacao)
#include "tst_PesquisaAtualizacao.moc"
