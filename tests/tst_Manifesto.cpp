/*
 * Runs the signed update path end to end against a test FTP server and a test database: files are
 * published, optionally signed, searched for and applied, and the database rows then show what was
 * taken. init() brings server, database, download folder and log back to one starting point, and
 * each test then sets the configured keys and decides what gets signed or altered. The search
 * comes before the two apply steps, because all three work on the same TMIRAXUpdate object. The
 * server, the environment, the key pairs and the two archives are built once and shared by the
 * tests. The last tests run the signing tool as a separate process on the server's own folder.
 */
#include "base/app/untConfiguracaoImplantacao.h"
#include "base/app/untRelogio.h"
#include "base/platform/Windows1252.h"
#include "engines/update/untAssinaturaPasta.h"
#include "engines/update/untAtualizaModulos.h"
#include "engines/update/untAtualizacaoAssinada.h"
#include "engines/update/untConexoesAtualizacao.h"
#include "engines/update/untManifesto.h"
#include "tests/support/untAmbienteAtualizacaoTeste.h"
#include "tests/support/untArquivoTeste.h"
#include "tests/support/untArquivosModuloTeste.h"
#include "tests/support/untGravadorMensagens.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>
#include <memory>

namespace {
// The constants are initialised in the order written, so kPasta has to stay above the paths built
// from it. Refusal messages and the tool's output are expected to name files by these same full
// paths.
const QString kPasta = QStringLiteral("/httpdocs/zuqa");
const QString kVersoes = kPasta + QStringLiteral("/versao_e_modulos_zuqa.ini");
const QString kScript = kPasta + QStringLiteral("/script_zuqa_1_0_1.ini");
const QString kArquivo = kPasta + QStringLiteral("/estoque.zip");
const QString kManifesto = kPasta + QStringLiteral("/manifesto.txt");
const QString kAssinatura = kPasta + QStringLiteral("/manifesto.txt.sig");
// A fragment of the log notice about unsigned updates. It is counted in the run without a key and
// must be missing when a signed update is applied.
const QString kSemAssinatura = QStringLiteral("As atualizações não são assinadas");

// Base64 is plain ASCII, so fromLatin1 loses nothing. This is the form in which both the
// configuration and the tool's verifica command take a key.
QString textoChave(const Assinatura::TParChaves& p_Par) {
    return QString::fromLatin1(p_Par.Publica.toBase64());
}

// Starts from the current configuration so that its other settings survive, and clears every key
// slot first, so a shorter list leaves no key behind from an earlier test. An empty list means
// that no key is configured. The list has to fit the slots of ChavePublicaAtualizacao; the tests
// pass two keys at most.
void defineChaves(const QStringList& p_Chaves) {
    TConfiguracaoImplantacao c = TConfiguracaoImplantacao::Atual();
    c.ChavePublicaAtualizacao = {};
    for (qsizetype i = 0; i < p_Chaves.size(); ++i)
        c.ChavePublicaAtualizacao[static_cast<std::size_t>(i)] = p_Chaves[i];
    TConfiguracaoImplantacao::Define(c);
}

// Flips the lowest bit of the middle byte: with 5 bytes, index 2 changes, and 0x61 would become
// 0x60. The length stays the same, so a comparison of sizes cannot notice the change, only one of
// contents or hashes. The content must not be empty.
QByteArray trocaUmByte(QByteArray p_Conteudo) {
    const qsizetype meio = p_Conteudo.size() / 2;
    p_Conteudo[meio] = static_cast<char>(p_Conteudo[meio] ^ 0x01);
    return p_Conteudo;
}

// Standard output is also kept apart from the combined text because gera-chaves prints the public
// key there, and error text mixed into it would spoil the key.
struct TSaida {
    int codigo = -1;
    QString saida;
    QString texto; // standard output and error
};

// Runs the tool and waits up to 60 seconds. A crash gives the code -1, which no test expects, so
// it cannot pass for the tool's own refusal code 1. MIRAX_ASSINATURA has to be a string literal
// defined by the build, since QStringLiteral needs it at compile time.
TSaida ferramenta(const QStringList& p_Argumentos) {
    QProcess processo;
    processo.start(QStringLiteral(MIRAX_ASSINATURA), p_Argumentos);
    processo.waitForFinished(60000);
    // Read once and kept, because reading empties the process buffer and both saida and texto need
    // this text.
    const QString saida = QString::fromLocal8Bit(processo.readAllStandardOutput());
    return {processo.exitStatus() == QProcess::NormalExit ? processo.exitCode() : -1, saida,
            saida + QString::fromLocal8Bit(processo.readAllStandardError())};
}

} // namespace

class TstManifesto : public QObject {
    Q_OBJECT

    std::unique_ptr<ServidorFtpTeste> FServidor;
    // Built from *FServidor, so it is declared after it: members are destroyed in reverse order,
    // and the environment goes before the server it was given.
    std::unique_ptr<AmbienteAtualizacaoTeste> FAmbiente;
    Assinatura::TParChaves FChave;
    Assinatura::TParChaves FNovaChave;
    // This pair's public key is not put into the configuration or handed to the tool, so whatever
    // it signs comes from an unknown key.
    Assinatura::TParChaves FIntrusa;
    QByteArray FZip;
    // Has the same entry name and the same unpacked size as FZip, with other content.
    QByteArray FZipTrocado;

    const BancoTeste& banco() const { return FAmbiente->suite().principal(); }
    TMIRAXUpdate& update() { return FAmbiente->update(); }

    // Writes the version list, the script and the archive, then removes the manifest and its
    // signature. Without the removal, a signature left by the previous test would still stand
    // beside the new files.
    void publica() {
        // The accented key name is encoded with the rest of the list as Windows-1252, one byte per
        // letter. The single arg() call fills both %1 marks.
        const QString u = QStringLiteral("\u00DAltimaVers\u00E3o");
        FServidor->grava(kVersoes, Windows1252::codifica(
                                       QStringLiteral("[ZUQA]\r\nID=MIRAX\r\n[BANCO_ZUQA]\r\n%1="
                                                      "1.0.1\r\n[ESTOQUE.EXE]\r\n%1=1.0.0.1\r\n")
                                           .arg(u)));
        FServidor->grava(kScript, "[1.0.1]\r\nS1_1=UPDATE UC_MODULOS SET STATUS = 'A' |#|@|*|\r\n");
        FServidor->grava(kArquivo, FZip);
        FServidor->remove(kManifesto);
        FServidor->remove(kAssinatura);
    }

    // Signs the server folder as it stands at this moment. A file changed before the call is
    // vouched for, and one changed afterwards no longer matches. The caller picks the sequence, so
    // a test can present an older manifest after a newer one.
    void assina(const Assinatura::TParChaves& p_Chave, qint64 p_Sequencia) {
        AssinaturaPasta::Assina(FServidor->raiz(), p_Chave.Privada, p_Sequencia);
    }

    // RDB$RELATIONS is Firebird's own list of tables, where unquoted names are kept in upper case,
    // so the name must be passed in upper case. COUNT returns a row even when nothing matches, so
    // a missing table gives 0 and not an empty result.
    bool existeTabela(const QString& p_Tabela) const {
        return banco()
                   .valor(QStringLiteral("SELECT COUNT(*) FROM RDB$RELATIONS WHERE "
                                         "RDB$RELATION_NAME = '%1'")
                              .arg(p_Tabela))
                   .toInt() > 0;
    }

    // Both false means that the search ended normally and found nothing; informado means that it
    // stopped on an error the user was already told about.
    struct TPesquisa {
        bool achou = false;
        bool informado = false;
    };

    TPesquisa pesquisa(bool p_Interativo = true) { return pesquisa(update(), p_Interativo); }

    // Catches just the error already reported to the user. Any other exception leaves the helper
    // and fails the test, so an unexpected failure is not mistaken for a refusal.
    TPesquisa pesquisa(TMIRAXUpdate& p_Update, bool p_Interativo = true) {
        TPesquisa r;
        QStringList linhas;
        quint32 bytes = 0;
        try {
            r.achou = TMIRAXUpdate::ExisteAtualizacaoDisponivel(
                FAmbiente->ftp(), p_Update, linhas, p_Interativo, nullptr, nullptr,
                TMIRAXUpdate::kImagensConexao, bytes);
        } catch (const ErroAtualizacaoInformado&) {
            // The exception skipped the assignment of the result, so achou is still false here.
            r.informado = true;
        }
        return r;
    }

    bool aplicaBanco() { return aplicaBanco(update()); }
    bool aplicaModulos() { return aplicaModulos(update()); }

    bool aplicaBanco(TMIRAXUpdate& p_Update) {
        TListaLogAtualizacao log;
        quint32 bytes = 0;
        return TMIRAXUpdate::AtualizaBancoDeDados(p_Update, FAmbiente->ftp(), log, false, bytes);
    }

    bool aplicaModulos(TMIRAXUpdate& p_Update) {
        TListaLogAtualizacao log;
        quint32 bytes = 0;
        return TMIRAXUpdate::AtualizaModulos(p_Update, FAmbiente->ftp(), log, false, bytes,
                                             nullptr);
    }

    QString versaoBanco() const {
        return banco().valor(QStringLiteral("SELECT VERSAOBANCO FROM VERSAOBD")).toString();
    }

    // Row 20 is the one init() inserts without an archive. A NULL column reads as an empty array,
    // which is how the tests see that nothing was stored.
    QByteArray arquivoGuardado() const {
        return banco()
            .valor(QStringLiteral("SELECT ARQUIVO FROM UC_VERSAO WHERE ID_VERSAO = 20"))
            .toByteArray();
    }

    // The SHA-256 (hex) of the archive the row holds, as a terminal reading it computes it.
    QString resumoGuardado() const {
        return QString::fromLatin1(
            QCryptographicHash::hash(arquivoGuardado(), QCryptographicHash::Sha256).toHex());
    }

    // The database must still hold what init() wrote. A failed QCOMPARE leaves only this helper,
    // and the calling test goes on, though the failure is recorded.
    void naoAplicado() {
        QCOMPARE(versaoBanco(), QStringLiteral("1.0.0"));
        QCOMPARE(banco().valor(QStringLiteral("SELECT VERSAO FROM UC_VERSAO WHERE ID_VERSAO = 20")),
                 QVariant(QStringLiteral("1.0.0.0")));
        QVERIFY(arquivoGuardado().isEmpty());
    }

    // The one refusal the user saw names the file and the reason, and the log keeps it.
    void recusado(const GravadorMensagens& p_Mensagens, const QString& p_Arquivo,
                  const QString& p_Motivo) {
        const QStringList textos = p_Mensagens.textos();
        // Exactly one message is allowed: none would hide the refusal, and two would tell the user
        // twice.
        QCOMPARE(textos.size(), 1);
        // The space after the name ends the match there, so a message about manifesto.txt.sig does
        // not pass for one about manifesto.txt.
        QVERIFY2(textos[0].startsWith(QStringLiteral("Atualização recusada: o arquivo ") +
                                      p_Arquivo + u' '),
                 qPrintable(textos[0]));
        QVERIFY2(textos[0].contains(p_Motivo), qPrintable(textos[0]));
        QVERIFY2(FAmbiente->log().contains(p_Arquivo), qPrintable(FAmbiente->log()));
    }

private slots:
    void initTestCase() {
        FServidor = std::make_unique<ServidorFtpTeste>();
        FServidor->inicia();
        FAmbiente =
            std::make_unique<AmbienteAtualizacaoTeste>(*FServidor, QStringLiteral("ZUQA"), false);
        // The three pairs are generated anew in each run, so no private key has to be kept with
        // the tests.
        FChave = Assinatura::GeraChaves();
        FNovaChave = Assinatura::GeraChaves();
        FIntrusa = Assinatura::GeraChaves();
        FZip = ArquivosModuloTeste::zip({{QStringLiteral("ESTOQUE.EXE"), QByteArray(5000, 'e')}});
        FZipTrocado =
            ArquivosModuloTeste::zip({{QStringLiteral("ESTOQUE.EXE"), QByteArray(5000, 'x')}});
    }

    void cleanupTestCase() {
        FAmbiente.reset();
        FServidor.reset();
    }

    // Every row starts from the same database and server: version 1.0.0 installed, 1.0.1 and
    // the module ESTOQUE 1.0.0.1 published, nothing accepted yet.
    void init() {
        FAmbiente->usaServidor(*FServidor);
        defineChaves({});
        banco().executa(QStringLiteral("UPDATE VERSAOBD SET VERSAOBANCO = '1.0.0'"));
        // Versions carry the id of their module, so they are deleted before the modules and
        // inserted after them.
        banco().executa(QStringLiteral("DELETE FROM UC_VERSAO"));
        banco().executa(QStringLiteral("DELETE FROM UC_MODULOS"));
        banco().executa(QStringLiteral("INSERT INTO UC_MODULOS (UC_IDMODULO, NOMEMODULO, "
                                       "NOMEEXECUTAVEL, STATUS) VALUES (2, 'ESTOQUE', "
                                       "'ESTOQUE.EXE', 'A')"));
        banco().executa(QStringLiteral("INSERT INTO UC_VERSAO (ID_VERSAO, UC_IDMODULO, VERSAO) "
                                       "VALUES (20, 2, '1.0.0.0')"));
        // These tables may not exist yet, and a DELETE on a missing table would fail. Clearing
        // them matters between rows: once a replay row has had sequence 200 accepted, the next
        // row's manifest with sequence 100 would be refused as old.
        for (const QString& tabela :
             {QStringLiteral("UC_MANIFESTO_ATUALIZACAO"), QStringLiteral("UC_VERSAO_ASSINATURA")})
            if (existeTabela(tabela))
                banco().executa(QStringLiteral("DELETE FROM ") + tabela);
        publica();
        // Removes earlier downloads, so that no test can work from a file fetched by the one
        // before.
        QDir(update().FPASTA_UPDATE).removeRecursively();
        FAmbiente->limpaLogs();
    }

    // Without a key the files are taken as they come, as they always were, and the log says
    // once per run that they are not signed. First here: the notice is the run's first.
    void semChaveComoAntes() {
        GravadorMensagens mensagens;
        // Searches silently and then interactively before applying, so that the single notice
        // counted below is one for four calls and not one per call.
        QVERIFY(pesquisa(false).achou);
        QVERIFY(pesquisa().achou);
        QVERIFY(!update().FMANIFESTO);
        QVERIFY(aplicaBanco());
        QVERIFY(aplicaModulos());
        QCOMPARE(versaoBanco(), QStringLiteral("1.0.1"));
        QCOMPARE(arquivoGuardado(), FZip);
        QVERIFY(mensagens.mensagens().empty());
        QCOMPARE(FAmbiente->log().count(kSemAssinatura), 1);
        // init() only empties this table and does not drop it, so the check also depends on this
        // test running before the signed ones.
        QVERIFY(!existeTabela(QStringLiteral("UC_MANIFESTO_ATUALIZACAO")));
    }

    // An empty arquivo marks a row whose update must be accepted. Otherwise arquivo is the file
    // the refusal must name, motivo is a part of its text, and caso picks what the test does to
    // the server or the keys.
    void caminhoAssinado_data() {
        QTest::addColumn<QString>("caso");
        QTest::addColumn<QString>("arquivo");
        QTest::addColumn<QString>("motivo");
        QTest::newRow("manifesto bom") << "bom"
                                       << ""
                                       << "";
        QTest::newRow("um byte trocado num script")
            << "script" << kScript << "o SHA-256 difere do manifesto";
        QTest::newRow("arquivo de módulo trocado")
            << "arquivo" << kArquivo << "difere do manifesto";
        QTest::newRow("assinado por uma chave desconhecida")
            << "intrusa" << kManifesto << "assinado por uma chave desconhecida";
        QTest::newRow("manifesto antigo reapresentado")
            << "reapresentado" << kManifesto << "sequência 100, anterior à 200";
        QTest::newRow("manifesto antigo reapresentado a outro terminal")
            << "outro terminal" << kManifesto << "sequência 100, anterior à 200";
        QTest::newRow("manifesto ausente com chave configurada")
            << "ausente" << kManifesto << "o servidor não publica este arquivo";
        QTest::newRow("segunda chave depois da troca") << "nova chave"
                                                       << ""
                                                       << "";
    }

    // The search proves the manifest and every file the update would use before anything of
    // it can run; only what it vouches for is applied, and stored with its hash.
    void caminhoAssinado() {
        QFETCH(QString, caso);
        QFETCH(QString, arquivo);
        QFETCH(QString, motivo);
        defineChaves({textoChave(FChave)});
        const Assinatura::TParChaves* chave = &FChave;
        if (caso == QLatin1String("intrusa"))
            chave = &FIntrusa;
        // Both keys are configured while the server already signs with the second, as in the
        // middle of a key change. The second slot must be accepted like the first.
        if (caso == QLatin1String("nova chave")) {
            defineChaves({textoChave(FChave), textoChave(FNovaChave)});
            chave = &FNovaChave;
        }
        // Leaving the folder unsigned with a key configured is the missing manifest case.
        if (caso != QLatin1String("ausente"))
            assina(*chave, 100);
        // The change comes after signing, so the manifest still holds the hash of the original
        // script.
        if (caso == QLatin1String("script"))
            FServidor->grava(kScript, trocaUmByte(FServidor->le(kScript)));
        if (caso == QLatin1String("arquivo"))
            FServidor->grava(kArquivo, FZipTrocado);
        // Keeps the pair signed with sequence 100, lets a search accept sequence 200, then puts
        // the old pair back. Manifest and signature return together, so the signature is still
        // good and the sequence alone can cause the refusal.
        if (caso == QLatin1String("reapresentado") || caso == QLatin1String("outro terminal")) {
            const QByteArray antigo = FServidor->le(kManifesto);
            const QByteArray antigaAssinatura = FServidor->le(kAssinatura);
            assina(FChave, 200);
            QVERIFY(pesquisa().achou);
            FServidor->grava(kManifesto, antigo);
            FServidor->grava(kAssinatura, antigaAssinatura);
        }
        // Another terminal shares nothing with the first but the database.
        std::unique_ptr<TMIRAXUpdate> outro;
        if (caso == QLatin1String("outro terminal")) {
            // With the folder gone and a new update object, only the database can still tell that
            // sequence 200 was accepted.
            QDir(update().FPASTA_UPDATE).removeRecursively();
            outro = std::make_unique<TMIRAXUpdate>();
        }
        TMIRAXUpdate& terminal = outro ? *outro : update();
        // The log is cleared and the recorder started after the preparing search, so that what is
        // counted below belongs to the search under test.
        FAmbiente->limpaLogs();
        GravadorMensagens mensagens;

        const TPesquisa r = pesquisa(terminal);

        if (!arquivo.isEmpty()) {
            QVERIFY(r.informado);
            recusado(mensagens, arquivo, motivo);
            QVERIFY(!terminal.TEM_ATUALIZACAO_BANCO() && !terminal.TEM_ATUALIZACAO_MODULO());
            QVERIFY(!terminal.FMANIFESTO);
            // Even called regardless of the refusal, the update steps take nothing unproved.
            aplicaBanco(terminal);
            aplicaModulos(terminal);
            naoAplicado();
            return;
        }
        // A second terminal exists just in a refused row, so from here update() is the object that
        // did the search.
        QVERIFY(r.achou);
        QVERIFY(mensagens.mensagens().empty());
        QVERIFY(aplicaBanco());
        QVERIFY(aplicaModulos());
        QCOMPARE(versaoBanco(), QStringLiteral("1.0.1"));
        QCOMPARE(arquivoGuardado(), FZip);
        QCOMPARE(banco().valor(QStringLiteral("SELECT SEQUENCIA FROM UC_MANIFESTO_ATUALIZACAO")),
                 QVariant(qint64(100)));
        // Joins hash and sequence in one value, 64 hex digits followed by :100, so a single
        // comparison proves that both were stored for this archive.
        QCOMPARE(banco()
                     .valor(QStringLiteral("SELECT SHA256 || ':' || SEQUENCIA FROM "
                                           "UC_VERSAO_ASSINATURA WHERE ID_VERSAO = 20"))
                     .toString(),
                 QString::fromLatin1(
                     QCryptographicHash::hash(FZip, QCryptographicHash::Sha256).toHex() + ":100"));
        QVERIFY(mensagens.mensagens().empty());
        QVERIFY(!FAmbiente->log().contains(kSemAssinatura));
    }

    // A file changed on the server after the search is refused where the update fetches it:
    // the script runs no part, the archive is not stored.
    void trocadoDepoisDaPesquisa_data() {
        QTest::addColumn<QString>("arquivo");
        QTest::newRow("script") << kScript;
        QTest::newRow("arquivo de módulo") << kArquivo;
    }

    void trocadoDepoisDaPesquisa() {
        QFETCH(QString, arquivo);
        defineChaves({textoChave(FChave)});
        assina(FChave, 100);
        // This search has to succeed first. It proves the files good, so the later refusal can
        // only come from the apply step checking again what it fetches.
        QVERIFY(pesquisa().achou);
        FServidor->grava(arquivo, trocaUmByte(FServidor->le(arquivo)));
        GravadorMensagens mensagens;

        if (arquivo == kScript) {
            QVERIFY(!aplicaBanco());
            QCOMPARE(versaoBanco(), QStringLiteral("1.0.0"));
        } else {
            QVERIFY(!aplicaModulos());
            QVERIFY(arquivoGuardado().isEmpty());
        }
        recusado(mensagens, arquivo, QStringLiteral("difere do manifesto"));
        // A refused download must not stay in the update folder, where a later step could pick it
        // up. FPASTA_UPDATE is joined directly to the name, so it has to end with a separator.
        QVERIFY(!QFile::exists(update().FPASTA_UPDATE + QFileInfo(arquivo).fileName()));
    }

    // What a terminal decides before it unpacks an archive of UC_VERSAO to replace itself.
    void arquivoDaVersao_data() {
        // An empty recusa means that the archive must be accepted.
        QTest::addColumn<bool>("comChave");
        QTest::addColumn<bool>("gravadoAssinado");
        QTest::addColumn<bool>("alteradoNoBanco");
        QTest::addColumn<QString>("recusa");
        const QString naoConferido = QStringLiteral("não foi conferido com o manifesto");
        QTest::newRow("guardado sob um manifesto") << true << true << false << "";
        QTest::newRow("guardado sem manifesto") << true << false << false << naoConferido;
        QTest::newRow("alterado no banco depois") << true << true << true << "o SHA-256 difere";
        // This archive is both unsigned and altered and still accepted, because without a
        // configured key nothing is checked.
        QTest::newRow("sem chave, como antes") << false << false << true << "";
    }

    void arquivoDaVersao() {
        QFETCH(bool, comChave);
        QFETCH(bool, gravadoAssinado);
        QFETCH(bool, alteradoNoBanco);
        QFETCH(QString, recusa);
        const QString local = update().FPASTA_UPDATE + QStringLiteral("estoque.zip");
        QDir().mkpath(update().FPASTA_UPDATE);
        escreve(local, FZip);
        // The optional carries the sequence of the manifest that vouched for the archive; nullopt
        // stores it as one that no manifest covered. No key is configured yet, so this argument is
        // what marks the row as signed.
        QVERIFY(GravaArquivoVersao(20, QStringLiteral("1.0.0.1"), local,
                                   gravadoAssinado ? std::optional<qint64>(7) : std::nullopt));
        // Writes the other archive straight into the row, past GravaArquivoVersao, so the hash
        // recorded beside it is still that of FZip. The UPDATE needs no WHERE because row 20 is
        // the one init() leaves.
        if (alteradoNoBanco) {
            const std::unique_ptr<fb::Anexo> anexo = banco().anexa();
            fb::Transacao transacao(*anexo);
            fb::Comando comando(*anexo, transacao,
                                QStringLiteral("UPDATE UC_VERSAO SET ARQUIVO = :ARQUIVO"));
            comando.defineParametro(QStringLiteral("ARQUIVO"), FZipTrocado);
            comando.executa();
            // Other connections see the new archive only after the commit, and the check below
            // reads through another one.
            transacao.commit();
        }
        defineChaves(comChave ? QStringList{textoChave(FChave)} : QStringList{});
        // Passes the hash of what the row holds now, which is compared with the one recorded at
        // storing. An empty answer means no objection.
        const QString texto = AtualizacaoAssinada::RecusaArquivoVersao(
            ConexoesAtualizacao::Principal(), QStringLiteral("ESTOQUE.EXE"),
            QStringLiteral("1.0.0.1"), resumoGuardado());
        QVERIFY2(recusa.isEmpty() ? texto.isEmpty() : texto.contains(recusa), qPrintable(texto));
        // Another version than the one stored is never taken for it.
        if (comChave && recusa.isEmpty())
            QVERIFY(!AtualizacaoAssinada::RecusaArquivoVersao(
                         ConexoesAtualizacao::Principal(), QStringLiteral("ESTOQUE.EXE"),
                         QStringLiteral("1.0.0.2"), resumoGuardado())
                         .isEmpty());
    }

    // The maker's tool, as the maker runs it: a key pair, the signed folder, its verification.
    void ferramentaAssinaEVerifica() {
        QTemporaryDir pasta;
        const QString privada = pasta.filePath(QStringLiteral("chave"));
        const TSaida gerada = ferramenta({QStringLiteral("gera-chaves"), privada});
        QCOMPARE(gerada.codigo, 0);
        // Masks out read and write for the owner. Qt reports these as both Owner and User bits, so
        // both are removed, and a bit left over would mean access for the group or others, or an
        // executable key file.
        QCOMPARE(QFileInfo(privada).permissions() &
                     ~(QFile::ReadOwner | QFile::WriteOwner | QFile::ReadUser | QFile::WriteUser),
                 QFileDevice::Permissions());
        const QString publica = gerada.saida.trimmed();
        // The result is dropped because parsing is the check: an exception here fails the test.
        TChavePublica::DeTexto(QStringLiteral("gerada"), publica);
        // The key file now exists, and the tool must stop with 1 and not replace a key in use.
        QCOMPARE(ferramenta({QStringLiteral("gera-chaves"), privada}).codigo, 1);

        const QString raiz = FServidor->raiz();
        QCOMPARE(ferramenta({QStringLiteral("assina"), raiz, privada}).codigo, 0);
        const TSaida verificada = ferramenta({QStringLiteral("verifica"), raiz, publica});
        QVERIFY2(verificada.codigo == 0, qPrintable(verificada.texto));
        const TManifesto m = TManifesto::Le(FServidor->le(kManifesto));
        // The three files are the version list, the script and the archive; the manifest and its
        // signature are not listed in it. The two versions are those of the database and of
        // ESTOQUE.EXE, as the ZUQA section has none.
        QCOMPARE(m.Arquivos.size(), std::size_t(3));
        QCOMPARE(m.Versoes.size(), std::size_t(2));
        QCOMPARE(m.Versoes[0].Secao + u'=' + m.Versoes[0].Versao,
                 QStringLiteral("BANCO_ZUQA=1.0.1"));
        // Signing again never lowers the sequence.
        QCOMPARE(ferramenta({QStringLiteral("assina"), raiz, privada}).codigo, 0);
        QVERIFY(TManifesto::Le(FServidor->le(kManifesto)).Sequencia > m.Sequencia);
    }

    // falha is the path the tool must name. A changed, added or missing file is blamed itself,
    // while a change to the manifest or its key is blamed on the manifest.
    void ferramentaRecusaMudancas_data() {
        QTest::addColumn<QString>("mudanca");
        QTest::addColumn<QString>("falha");
        QTest::newRow("um byte de um script") << "script" << kScript;
        QTest::newRow("um arquivo a mais") << "a mais" << kPasta + "/script_zuqa_1_0_2.ini";
        QTest::newRow("um arquivo a menos") << "a menos" << kArquivo;
        QTest::newRow("a sequência do manifesto") << "sequencia" << kManifesto;
        QTest::newRow("a assinatura de outra chave") << "outra chave" << kManifesto;
        QTest::newRow("uma linha a mais no manifesto") << "linha" << kManifesto;
    }

    void ferramentaRecusaMudancas() {
        QFETCH(QString, mudanca);
        QFETCH(QString, falha);
        assina(FChave, 5);
        // The untouched folder must verify first, so the failure further down can be due only to
        // the change made in between.
        QCOMPARE(
            ferramenta({QStringLiteral("verifica"), FServidor->raiz(), textoChave(FChave)}).codigo,
            0);
        if (mudanca == QLatin1String("script"))
            FServidor->grava(kScript, trocaUmByte(FServidor->le(kScript)));
        if (mudanca == QLatin1String("a mais"))
            FServidor->grava(falha, "[1.0.2]\r\n");
        if (mudanca == QLatin1String("a menos"))
            FServidor->remove(kArquivo);
        // Edits the signed text without signing again, so the signature no longer covers it.
        if (mudanca == QLatin1String("sequencia"))
            FServidor->grava(kManifesto,
                             FServidor->le(kManifesto).replace("sequencia 5", "sequencia 6"));
        // The signature is good in itself and the sequence the same, so the key is the one thing
        // that differs.
        if (mudanca == QLatin1String("outra chave"))
            assina(FIntrusa, 5);
        if (mudanca == QLatin1String("linha"))
            FServidor->grava(kManifesto, FServidor->le(kManifesto) + "versao 9.9.9 BANCO_ZUQA\n");

        const TSaida s =
            ferramenta({QStringLiteral("verifica"), FServidor->raiz(), textoChave(FChave)});
        QCOMPARE(s.codigo, 1);
        // The colon ends the path, so manifesto.txt.sig cannot stand in for manifesto.txt.
        QVERIFY2(s.texto.contains(falha + u':'), qPrintable(s.texto));
    }
};

// Runs on a QCoreApplication, where no widget can be created, so a test that may raise a message
// needs a GravadorMensagens alive at that point.
QTEST_GUILESS_MAIN(TstManifesto)
#include "tst_Manifesto.moc"
