/*
 * Runs the module update from start to finish against a test FTP server, a test database and
 * working folders, and checks what it leaves in each. One server and one environment are built in
 * initTestCase() and shared by the tests; init() puts the tables, folders and server files back to
 * a known start. A typical test fills the update slots, publishes archives on the server or in the
 * download folder, installs a message recorder and calls atualiza(). It then compares the stored
 * archives, the versions, the log list, the messages and the client file on both sides. Other
 * tests call the storing or the upload step directly.
 */
#include "base/app/untLib_Funcoes.h"
#include "base/platform/untIniFile.h"
#include "base/update/untArquivoZip.h"
#include "engines/update/untAtualizaDiduvu.h"
#include "engines/update/untAtualizaModulos.h"
#include "engines/update/untConexoesAtualizacao.h"
#include "tests/support/untAmbienteAtualizacaoTeste.h"
#include "tests/support/untArquivosModuloTeste.h"
#include "tests/support/untGravadorMensagens.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>
#include <memory>
#include <optional>
#include <vector>

namespace {
// Both remote folders end in a slash because file names are appended to them directly.
const QString kPasta = QStringLiteral("/httpdocs/norvel_2012/");
const QString kPastaCliente = QStringLiteral("/httpdocs/versao_cliente/");
// The table of legacy modules the run looks up: it ties ESCRITURA.EXE to the VERSAOBD column
// VERSAO_ESCRITURA. OUTRO.EXE must stay out of it, since legadoParaAposFalhaDeVersao needs a
// module the table does not know.
const char* const kModulosLegados =
    "[MODULO1]\r\nNOME=ESCRITURA\r\nPALAVRA_CHAVE=ESCRIT\r\n"
    "COLUNA_VERSAOBD=VERSAO_ESCRITURA\r\nEXECUTAVEL=ESCRITURA.EXE\r\n";

// A file that cannot be opened reads as empty, just like an empty one, so a comparison of two le()
// results needs a second check on the content.
QByteArray le(const QString& p_Caminho) {
    QFile f(p_Caminho);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// The folder must already exist, since opening a QFile does not create it. A failed check here
// marks the test as failed and returns from this helper.
void escreve(const QString& p_Caminho, const QByteArray& p_Conteudo) {
    QFile f(p_Caminho);
    QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    QCOMPARE(f.write(p_Conteudo), p_Conteudo.size());
}

// Bytes that do not compress, written a megabyte at a time.
void escreveAleatorio(const QString& p_Caminho, qint64 p_Megas) {
    QFile f(p_Caminho);
    QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    // One block of 131072 words of 8 bytes, which is 1 MiB, is refilled for each megabyte, so even
    // a 200 MB file costs only that much memory here.
    std::vector<quint64> bloco((1 << 20) / sizeof(quint64));
    // The start value must not be zero: shifts and XORs of zero give zero, and the file would
    // compress to almost nothing. Being fixed, it yields the same bytes in each run, and since it
    // carries on from block to block the blocks differ.
    quint64 estado = 0x9E3779B97F4A7C15ull;
    for (qint64 m = 0; m < p_Megas; ++m) {
        for (quint64& v : bloco) {
            estado ^= estado << 13;
            estado ^= estado >> 7;
            estado ^= estado << 17;
            v = estado;
        }
        const auto tamanho = static_cast<qint64>(bloco.size() * sizeof(quint64));
        QCOMPARE(f.write(reinterpret_cast<const char*>(bloco.data()), tamanho), tamanho);
    }
}

// Hashes straight from the open file, which is read in pieces, so a large archive is never held
// whole in memory. A file that cannot be read gives an empty string; otherwise the result is
// lowercase hex, the form compared with the SHA256 column.
QString sha256De(const QString& p_Caminho) {
    QFile f(p_Caminho);
    QCryptographicHash resumo(QCryptographicHash::Sha256);
    if (!f.open(QIODevice::ReadOnly) || !resumo.addData(&f))
        return QString();
    return QString::fromLatin1(resumo.result().toHex());
}

// The label must include its colon. A line such as "VmRSS:   51234 kB" loses the label, is trimmed
// and cut at the first space, giving 51234. A missing file or field gives -1.
qint64 campoStatusKB(const char* p_Campo) {
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray& linha : status.readAll().split('\n'))
        if (linha.startsWith(p_Campo))
            return linha.mid(qstrlen(p_Campo)).trimmed().split(' ').value(0).toLongLong();
    return -1;
}

// How much the peak resident memory of this process rose over what it held at construction:
// the peak is reset to the current size first (clear_refs 5), so earlier tests' peaks and
// the sanitizer's own footprint do not count.
class TCrescimentoPico {
public:
    TCrescimentoPico() {
        QFile limpa(QStringLiteral("/proc/self/clear_refs"));
        FZerado = limpa.open(QIODevice::WriteOnly) && limpa.write("5") == 1;
        // QFile buffers the write, so closing it is what hands the value to the kernel. It has to
        // happen before VmRSS is read, or the starting size would be taken ahead of the reset.
        limpa.close();
        FInicialKB = campoStatusKB("VmRSS:");
    }
    // To be checked before MB() is used: without the reset, or with a start size of -1 or 0, the
    // difference would mean nothing.
    bool Medivel() const { return FZerado && FInicialKB > 0; }
    // Whole megabytes, rounded down: a growth of 41983 KB still counts as 40. The peak only rises,
    // so the moment of the call decides which work is included.
    qint64 MB() const { return (campoStatusKB("VmHWM:") - FInicialKB) / 1024; }

private:
    bool FZerado = false;
    qint64 FInicialKB = 0;
};
} // namespace

// Qt Test calls init() before each test and before each row of a _data table, so rows do not see
// each other's changes. The members filled in initTestCase() live through the whole run.
class TstAtualizaModulos : public QObject {
    Q_OBJECT

    std::unique_ptr<ServidorFtpTeste> FServidor;
    std::unique_ptr<AmbienteAtualizacaoTeste> FAmbiente;
    std::unique_ptr<ArquivosModuloTeste> FArquivos;
    QByteArray FDiduvu;    // the program's archive, version 1.0.0.2
    QByteArray FEstoque;   // a registered module's archive
    QByteArray FEscritura; // executable of the legacy module, version 2.1.0.8

    const BancoTeste& banco() const { return FAmbiente->suite().principal(); }
    TMIRAXUpdate& update() { return FAmbiente->update(); }
    QString pastaModulos() const { return FAmbiente->suite().pasta() + QStringLiteral("modulos/"); }
    // The same file name is used locally and on the server, which lets tests compare the two
    // copies byte for byte after an upload.
    QString clienteLocal() { return update().FPASTA_UPDATE + update().ARQUIVO_VERSAO_CLIENTE(); }
    QString clienteServidor() { return kPastaCliente + update().ARQUIVO_VERSAO_CLIENTE(); }

    void registra(int p_Id, const QString& p_Nome, const QString& p_Executavel, int p_IdVersao) {
        banco().executa(QStringLiteral("INSERT INTO UC_MODULOS (UC_IDMODULO, NOMEMODULO, "
                                       "NOMEEXECUTAVEL, STATUS) VALUES (%1, %2, %3, 'A')")
                            .arg(p_Id)
                            .arg(TextoSQL(p_Nome), TextoSQL(p_Executavel)));
        banco().executa(QStringLiteral("INSERT INTO UC_VERSAO (ID_VERSAO, UC_IDMODULO, VERSAO) "
                                       "VALUES (%1, %2, '0.0.0.1')")
                            .arg(p_IdVersao)
                            .arg(p_Id));
    }

    // What UC_VERSAO holds for the row: "versão:bytes" ("-" for no archive).
    QString versaoGuardada(int p_IdVersao) const {
        const QVariant versao = banco().valor(
            QStringLiteral("SELECT VERSAO FROM UC_VERSAO WHERE ID_VERSAO = %1").arg(p_IdVersao));
        // The database counts the bytes, so even the 200 MB archive is not fetched just to learn
        // its size. A null column becomes "-", which keeps it apart from a stored archive of zero
        // bytes.
        const QVariant tamanho = banco().valor(
            QStringLiteral("SELECT OCTET_LENGTH(ARQUIVO) FROM UC_VERSAO WHERE ID_VERSAO = %1")
                .arg(p_IdVersao));
        return versao.toString() + u':' +
               (tamanho.isNull() ? QStringLiteral("-") : tamanho.toString());
    }

    // Brings the whole archive into memory, which suits the small archives only; the large one is
    // compared by size and digest instead.
    QByteArray arquivoGuardado(int p_IdVersao) const {
        return banco()
            .valor(QStringLiteral("SELECT ARQUIVO FROM UC_VERSAO WHERE ID_VERSAO = %1")
                       .arg(p_IdVersao))
            .toByteArray();
    }

    // The three arrays are parallel: one index describes one module, and p_Id must be the
    // ID_VERSAO given to registra(). Tests fill slots from 0 without gaps. The mark is what tells
    // the run that registered modules are waiting.
    void defineSlot(int p_Slot, const QString& p_Executavel, const QString& p_Versao, int p_Id) {
        update().FARRAY_ATUALIZACOES[p_Slot] = p_Executavel;
        update().FARRAY_VERSOESMODULOS[p_Slot] = p_Versao;
        update().FARRAY_ID_VERSAO[p_Slot] = p_Id;
        update().Marca(TEstadoAtualizacao::ModulosPendentes);
    }

    void publica(const QString& p_Arquivo, const QByteArray& p_Conteudo, bool p_Local,
                 const QString& p_PastaLocal) {
        if (p_Local)
            escreve(p_PastaLocal + p_Arquivo, p_Conteudo);
        else
            FServidor->grava(kPasta + p_Arquivo, p_Conteudo);
    }

    // In these tests the result is true when at least one registered module's archive was stored.
    // It is not a sign that all went well: with one empty archive and one good one it is true
    // while ATUALIZACAO_MODULOS_COMPLETA() is false, and a legacy module alone gives false even
    // when complete.
    bool atualiza(bool p_Local, TListaLogAtualizacao& p_Log, QStringList* p_Status = nullptr) {
        quint32 bytes = 0;
        return TMIRAXUpdate::AtualizaModulos(update(), FAmbiente->ftp(), p_Log, p_Local, bytes,
                                             [p_Status](const QString& t) {
                                                 if (p_Status)
                                                     *p_Status << t;
                                             });
    }

    // Hidden files are listed too, so a leftover whose name starts with a dot also breaks the
    // exact comparisons. Sorting by name gives them a fixed order.
    QStringList arquivos(const QString& p_Pasta) const {
        return QDir(p_Pasta).entryList(QDir::Files | QDir::Hidden, QDir::Name);
    }

private slots:
    void initTestCase() {
        FServidor = std::make_unique<ServidorFtpTeste>();
        // The server has to be running before the environment is built from it.
        FServidor->inicia();
        FAmbiente = std::make_unique<AmbienteAtualizacaoTeste>(*FServidor);
        escreve(FAmbiente->suite().pasta() + QStringLiteral("MIRAX_MODULOS_LEGADOS.INI"),
                kModulosLegados);
        // Points the application server entry at the modules folder, which is where the run
        // replaces the legacy executables.
        TIniFile(FAmbiente->suite().pasta() + QStringLiteral("dbxconnections.ini"))
            .WriteString(QStringLiteral("NORVEL"), QStringLiteral("Servidor Aplica\u00E7\u00E3o"),
                         pastaModulos());
        FArquivos = std::make_unique<ArquivosModuloTeste>();
        FDiduvu = ArquivosModuloTeste::zip(
            {{QStringLiteral("MIRAX_DIDUVU"), FArquivos->executavel(QStringLiteral("1.0.0.2"))},
             {QStringLiteral("LEIAME.TXT"), QByteArray("novidades")}});
        FEstoque =
            ArquivosModuloTeste::zip({{QStringLiteral("ESTOQUE.EXE"), QByteArray(200000, 'e')}});
        FEscritura = FArquivos->executavel(QStringLiteral("2.1.0.8"));
    }

    void cleanupTestCase() {
        // The environment was built from the server, so it goes first.
        FAmbiente.reset();
        FServidor.reset();
    }

    void init() {
        // Has to come first: servidorCaiDuranteArquivo and envioInterrompido kill the server, and
        // the steps below remove and store files on it.
        FAmbiente->retoma(*FServidor);
        update().LimpaAtualizacoes();
        // Version rows go before the modules they refer to, so none is left pointing at a deleted
        // module.
        banco().executa(QStringLiteral("DELETE FROM UC_VERSAO"));
        banco().executa(QStringLiteral("DELETE FROM UC_MODULOS"));
        banco().executa(QStringLiteral("UPDATE VERSAOBD SET VERSAO_ESCRITURA = '2.1.0.7'"));
        // The ids 20 and 24 given here are the ID_VERSAO values the tests pass to defineSlot() and
        // GravaArquivoVersao().
        registra(2, QStringLiteral("ESTOQUE"), QStringLiteral("ESTOQUE.EXE"), 20);
        registra(50, QStringLiteral("DIDUVU"), QStringLiteral("MIRAX_DIDUVU"), 24);
        // Removing recursively deletes the folder itself, hence the mkpath after it. Files left
        // from an earlier test would break the checks that list a folder's exact content.
        QDir(update().FPASTA_UPDATE).removeRecursively();
        QDir().mkpath(update().FPASTA_UPDATE);
        QDir(pastaModulos()).removeRecursively();
        QDir().mkpath(pastaModulos());
        // A recognisable content, so a test can tell the old executable from the new one and find
        // it again in the .Old file.
        escreve(pastaModulos() + QStringLiteral("ESCRITURA.EXE"), "anterior");
        for (const char* a : {"mirax_diduvu.zip", "estoque.zip", "escritura.zip"})
            FServidor->remove(kPasta + QLatin1String(a));
        // Tests in which nothing may be uploaded look for exactly this content afterwards.
        FServidor->grava(clienteServidor(), "[CLIENTE]\r\nNOME=anterior\r\n");
        // What the discovery left: the customer's file, brought up to date in this run.
        QFile::remove(clienteLocal());
        // Besides creating the local file, this counts as writing it in the current run, without
        // which UploadVersaoCliente() declines to send it, as envioSoDestaExecucao shows.
        update().GravaVersaoCliente(QStringLiteral("BDMIRAX"), QStringLiteral("1.5.1"));
        FAmbiente->limpaLogs();
    }

    // Registered archives from the server or the download folder: stored byte for byte with
    // their versions, gone from the folder afterwards, and the client file sent back.
    void registrados_data() {
        QTest::addColumn<bool>("local");
        QTest::newRow("internet") << false;
        QTest::newRow("local") << true;
    }

    void registrados() {
        QFETCH(bool, local);
        // The archive name follows from the executable in the slot: lower case, with the extension
        // replaced by .zip or added. MIRAX_DIDUVU is looked for as mirax_diduvu.zip and
        // ESTOQUE.EXE as estoque.zip.
        defineSlot(0, QStringLiteral("MIRAX_DIDUVU"), QStringLiteral("1.0.0.2"), 24);
        defineSlot(1, QStringLiteral("ESTOQUE.EXE"), QStringLiteral("1.0.0.0"), 20);
        publica(QStringLiteral("mirax_diduvu.zip"), FDiduvu, local, update().FPASTA_UPDATE);
        publica(QStringLiteral("estoque.zip"), FEstoque, local, update().FPASTA_UPDATE);
        // Created before the run so that the messages shown during it are recorded instead of
        // missed.
        GravadorMensagens mensagens;
        TListaLogAtualizacao log;
        QStringList status;

        QVERIFY(atualiza(local, log, &status));
        QVERIFY(update().ATUALIZACAO_MODULOS_COMPLETA());

        QVERIFY2(mensagens.mensagens().empty(), qPrintable(mensagens.textos().join(u'\n')));
        QCOMPARE(arquivoGuardado(24), FDiduvu);
        QCOMPARE(arquivoGuardado(20), FEstoque);
        QCOMPARE(versaoGuardada(24).section(u':', 0, 0), QStringLiteral("1.0.0.2"));
        QCOMPARE(versaoGuardada(20).section(u':', 0, 0), QStringLiteral("1.0.0.0"));
        // Both modes log the same lines, even though local archives are not downloaded. The
        // leading digit is 1 here and 0 for the download that brings an empty archive in
        // arquivoVazioNoServidor.
        QCOMPARE(LinhasLog(log),
                 (QStringList{"1 Fazendo download do arquivo mirax_diduvu.zip",
                              "1 Gravando arquivo mirax_diduvu.zip no Banco de Dados",
                              "1 Fazendo download do arquivo estoque.zip",
                              "1 Gravando arquivo estoque.zip no Banco de Dados"}));
        QCOMPARE(status, (QStringList{"Aguarde...", "Aguarde..."}));
        QCOMPARE(arquivos(update().FPASTA_UPDATE), QStringList{update().ARQUIVO_VERSAO_CLIENTE()});
        QCOMPARE(FServidor->le(clienteServidor()), le(clienteLocal()));
        // Equality alone would also hold for two empty reads; the section written by init() proves
        // that the real client file arrived.
        QVERIFY(FServidor->le(clienteServidor()).contains("[BDMIRAX]"));
        QVERIFY(!FAmbiente->ftp().Connected());
        QVERIFY(!ConexoesAtualizacao::Principal().Connected());
    }

    // A 200 MB archive goes into UC_VERSAO and back out into a file in segments: over storing
    // it (every entry read against its CRC first), reading it back and unpacking its module,
    // the process's peak memory grows by at most 40 MB, and what comes out is what went in,
    // with the SHA-256 recorded beside it.
    void arquivoGrandeEmPartes() {
        QTemporaryDir pasta;
        const QString modulo = pasta.filePath(QStringLiteral("ESTOQUE.EXE"));
        escreveAleatorio(modulo, 200);
        const QString zip = pasta.filePath(QStringLiteral("estoque.zip"));
        ArquivosModuloTeste::zipDeArquivo(zip, QStringLiteral("ESTOQUE.EXE"), modulo);
        const QString resumoZip = sha256De(zip);
        const QString resumoModulo = sha256De(modulo);
        // The digest was taken before, so the original is no longer needed and its 200 MB of disk
        // are freed for the copies that follow.
        QVERIFY(QFile::remove(modulo));
        const QString lido = pasta.filePath(QStringLiteral("lido.zip"));
        const QString saida = pasta.filePath(QStringLiteral("saida"));
        QVERIFY(QDir().mkpath(saida));
        GravadorMensagens mensagens;

        // Built only after the files are made and hashed, so the memory used in preparing them
        // belongs to the starting size and not to the measured growth.
        const TCrescimentoPico pico;
        QVERIFY(pico.Medivel());
        QVERIFY2(GravaArquivoVersao(20, QStringLiteral("1.0.0.0"), zip),
                 qPrintable(mensagens.textos().join(u'\n')));
        const std::optional<QString> resumoLido = TAtualizaDiduvu::GravaArquivoRegistrado(
            ConexoesAtualizacao::Principal(), QStringLiteral("ESTOQUE.EXE"), lido);
        TArquivoZip arquivoLido(lido);
        arquivoLido.Verifica();
        QCOMPARE(arquivoLido.Extrai(QStringLiteral("ESTOQUE.EXE"), saida), 1);
        // Read before the checks below, because their own work could raise the peak.
        const qint64 crescimento = pico.MB();

        QVERIFY2(crescimento <= 40, qPrintable(QStringLiteral("%1 MB").arg(crescimento)));
        QCOMPARE(versaoGuardada(20), QStringLiteral("1.0.0.0:%1").arg(QFileInfo(zip).size()));
        // The digest recorded on storing, the one returned on reading back and the one computed
        // from the file read back must all equal that of the archive first given.
        QCOMPARE(banco()
                     .valor(QStringLiteral("SELECT SHA256 FROM UC_VERSAO_ASSINATURA WHERE "
                                           "ID_VERSAO = 20"))
                     .toString(),
                 resumoZip);
        QCOMPARE(resumoLido, std::optional(resumoZip));
        QCOMPARE(sha256De(lido), resumoZip);
        QCOMPARE(sha256De(QDir(saida).filePath(QStringLiteral("ESTOQUE.EXE"))), resumoModulo);
        QVERIFY(!ConexoesAtualizacao::Principal().Connected());
    }

    // Archives that must not reach UC_VERSAO: one whose entry fails its CRC, this program's
    // archive carrying another version or lacking the program, and a row that is not there.
    void arquivoRecusado_data() {
        QTest::addColumn<int>("id");
        QTest::addColumn<QString>("versao");
        QTest::addColumn<QByteArray>("conteudo");
        QTest::addColumn<QString>("motivo");
        QTest::newRow("CRC") << 20 << "1.0.0.0"
                             << ArquivosModuloTeste::corrompeDados(ArquivosModuloTeste::zip(
                                    {{QStringLiteral("ESTOQUE.EXE"), QByteArray(1000, 'e')}}, true))
                             << "CRC";
        QTest::newRow("programa de outra versão") << 24 << "1.0.0.3" << FDiduvu
                                                  << "O programa MIRAX_DIDUVU do arquivo x.zip tem "
                                                     "a versão 1.0.0.2, não a versão 1.0.0.3";
        // The same archive is accepted for row 20; it fails here because row 24 belongs to this
        // program, which the archive does not contain.
        QTest::newRow("sem o programa")
            << 24 << "1.0.0.2" << FEstoque << "O arquivo x.zip não contém o programa MIRAX_DIDUVU";
        // init() registers only the version rows 20 and 24, so 99 matches nothing.
        QTest::newRow("sem registro")
            << 99 << "1.0.0.0" << FEstoque << "Não existe registro com ID_VERSAO = 99 em UC_VERSAO";
        // Only the file's name is expected in the message, so the row does not depend on how the
        // archive reader words its error.
        QTest::newRow("não é zip") << 20 << "1.0.0.0" << QByteArray("isto não é um zip") << "x.zip";
    }

    void arquivoRecusado() {
        QFETCH(int, id);
        QFETCH(QString, versao);
        QFETCH(QByteArray, conteudo);
        QFETCH(QString, motivo);
        QTemporaryDir pasta;
        const QString arquivo = pasta.filePath(QStringLiteral("x.zip"));
        escreve(arquivo, conteudo);
        GravadorMensagens mensagens;

        QVERIFY(!GravaArquivoVersao(id, versao, arquivo));

        // Checked before the first message is taken: with an empty list the QCOMPARE leaves the
        // test here, and the index below is never reached.
        QCOMPARE(mensagens.mensagens().size(), std::size_t(1));
        const QString texto = mensagens.mensagens()[0].texto;
        QVERIFY2(
            texto.startsWith(QStringLiteral("Não foi possível atualizar a versão do módulo \r")) &&
                texto.contains(motivo, Qt::CaseInsensitive),
            qPrintable(texto));
        // Both rows are checked whatever id was used, so a refusal that touched the wrong row
        // would show as well.
        QCOMPARE(versaoGuardada(20), QStringLiteral("0.0.0.1:-"));
        QCOMPARE(versaoGuardada(24), QStringLiteral("0.0.0.1:-"));
        QVERIFY(!ConexoesAtualizacao::Principal().Connected());
    }

    // The server dies while an archive comes down: nothing stored, nothing left behind, and
    // the run ends with its message instead of passing the error on.
    void servidorCaiDuranteArquivo() {
        defineSlot(0, QStringLiteral("ESTOQUE.EXE"), QStringLiteral("1.0.0.0"), 20);
        // At 1 GiB the transfer is still under way when the callback below kills the server.
        FServidor->gravaGrande(kPasta + QStringLiteral("estoque.zip"), qint64(1) << 30);
        // Waiting for feitos above zero makes the failure fall in the middle of the archive, and
        // ativo() keeps later calls from killing a dead server. The lambda uses only members, so
        // it holds no reference to this test's locals.
        FAmbiente->ftp().OnWork = [&](TModoTransferencia, qint64 feitos) {
            if (feitos > 0 && FServidor->ativo())
                FServidor->mata();
        };
        GravadorMensagens mensagens;
        TListaLogAtualizacao log;

        QVERIFY(!atualiza(false, log));
        QVERIFY(!update().ATUALIZACAO_MODULOS_COMPLETA());

        QCOMPARE(versaoGuardada(20), QStringLiteral("0.0.0.1:-"));
        // The piece already received must be gone too; only the client file written by init()
        // stays.
        QCOMPARE(arquivos(update().FPASTA_UPDATE), QStringList{update().ARQUIVO_VERSAO_CLIENTE()});
        // Two messages are told apart by position: the one about the archive comes first, the one
        // about the lost connection closes the run.
        QCOMPARE(mensagens.textos().last(),
                 QStringLiteral("Falha na conexão com o servidor MIRAX"));
        QVERIFY(mensagens.textos().first().startsWith(
            QStringLiteral("Problemas na localização ou leitura do arquivo estoque.zip")));
        QVERIFY(!FAmbiente->ftp().Connected());
    }

    // The server holds an empty archive: the box names the executable, nothing is stored,
    // the next slot is handled all the same.
    void arquivoVazioNoServidor() {
        defineSlot(0, QStringLiteral("ESTOQUE.EXE"), QStringLiteral("1.0.0.0"), 20);
        defineSlot(1, QStringLiteral("MIRAX_DIDUVU"), QStringLiteral("1.0.0.2"), 24);
        FServidor->grava(kPasta + QStringLiteral("estoque.zip"), QByteArray());
        FServidor->grava(kPasta + QStringLiteral("mirax_diduvu.zip"), FDiduvu);
        GravadorMensagens mensagens;
        TListaLogAtualizacao log;

        QVERIFY(atualiza(false, log));
        // One stored archive makes atualiza() return true, but the empty one keeps the update as a
        // whole from counting as complete.
        QVERIFY(!update().ATUALIZACAO_MODULOS_COMPLETA());

        QCOMPARE(mensagens.mensagens().size(), std::size_t(1));
        const MensagemExibida& m = mensagens.mensagens()[0];
        QCOMPARE(m.texto, QStringLiteral("Não foi encontrado o aquivo ESTOQUE.EXE para download.\r"
                                         "Contate o suporte da Quorvante."));
        QCOMPARE(m.titulo, QStringLiteral("MIRAX - Uploader"));
        QCOMPARE(versaoGuardada(20), QStringLiteral("0.0.0.1:-"));
        QCOMPARE(arquivoGuardado(24), FDiduvu);
        QCOMPARE(LinhasLog(log),
                 (QStringList{"0 Fazendo download do arquivo estoque.zip",
                              "1 Fazendo download do arquivo mirax_diduvu.zip",
                              "1 Gravando arquivo mirax_diduvu.zip no Banco de Dados"}));
    }

    // A legacy module: its executable replaced, the previous one kept as .Old, its VERSAOBD
    // column set only when the new file carries the published version; the client file records
    // what the file carries.
    void legado_data() {
        QTest::addColumn<QString>("publicada");
        QTest::addColumn<QString>("coluna");
        QTest::newRow("versão publicada") << "2.1.0.8"
                                          << "2.1.0.8";
        QTest::newRow("executável mais antigo") << "2.1.0.9"
                                                << "2.1.0.7";
    }

    void legado() {
        QFETCH(QString, publicada);
        QFETCH(QString, coluna);
        // Legacy modules have their own mark and their own pair of arrays. There is no row id,
        // since their version lives in a VERSAOBD column and not in UC_VERSAO.
        update().Marca(TEstadoAtualizacao::LegadosPendentes);
        update().FARRAY_ATUALIZACOES_LEGADO[0] = QStringLiteral("ESCRITURA.EXE");
        update().FARRAY_VERSOESMODULOS_LEGADO[0] = publicada;
        FServidor->grava(kPasta + QStringLiteral("escritura.zip"),
                         ArquivosModuloTeste::zip({{QStringLiteral("ESCRITURA.EXE"), FEscritura}}));
        GravadorMensagens mensagens;
        TListaLogAtualizacao log;

        QVERIFY(!atualiza(false, log));
        QCOMPARE(update().ATUALIZACAO_MODULOS_COMPLETA(), coluna == publicada);

        QVERIFY2(mensagens.mensagens().empty(), qPrintable(mensagens.textos().join(u'\n')));
        QCOMPARE(le(pastaModulos() + QStringLiteral("ESCRITURA.EXE")), FEscritura);
        QCOMPARE(le(pastaModulos() + QStringLiteral("ESCRITURA.Old")), QByteArray("anterior"));
        QCOMPARE(arquivos(pastaModulos()), (QStringList{"ESCRITURA.EXE", "ESCRITURA.Old"}));
        QCOMPARE(banco().valor(QStringLiteral("SELECT VERSAO_ESCRITURA FROM VERSAOBD")).toString(),
                 coluna);
        QCOMPARE(LinhasLog(log), (QStringList{"1 Fazendo download do arquivo escritura.zip",
                                              "1 Descompactando arquivo escritura.zip"}));
        const TIniFile cliente(clienteLocal());
        QCOMPARE(cliente.ReadString(QStringLiteral("ESCRITURA"), QStringLiteral("versao"), "-"),
                 QStringLiteral("2.1.0.8"));
        // The client file is sent although atualiza() returned false, so that result must not be
        // read as "nothing was uploaded".
        QCOMPARE(FServidor->le(clienteServidor()), le(clienteLocal()));
    }

    // A legacy module whose version cannot be recorded (here one the table does not know) ends
    // the legacy loop: the modules after it are not even fetched, so none is replaced without
    // its version in VERSAOBD.
    void legadoParaAposFalhaDeVersao() {
        update().Marca(TEstadoAtualizacao::LegadosPendentes);
        // The unknown module has to sit in the earlier slot; after ESCRITURA.EXE it could not show
        // that the loop stops.
        update().FARRAY_ATUALIZACOES_LEGADO[0] = QStringLiteral("OUTRO.EXE");
        update().FARRAY_VERSOESMODULOS_LEGADO[0] = QStringLiteral("1.0.0.1");
        update().FARRAY_ATUALIZACOES_LEGADO[1] = QStringLiteral("ESCRITURA.EXE");
        update().FARRAY_VERSOESMODULOS_LEGADO[1] = QStringLiteral("2.1.0.8");
        FServidor->grava(
            kPasta + QStringLiteral("outro.zip"),
            ArquivosModuloTeste::zip(
                {{QStringLiteral("OUTRO.EXE"), FArquivos->executavel(QStringLiteral("1.0.0.1"))}}));
        FServidor->grava(kPasta + QStringLiteral("escritura.zip"),
                         ArquivosModuloTeste::zip({{QStringLiteral("ESCRITURA.EXE"), FEscritura}}));
        // Cleared after publishing, so the log holds only what the run itself asks for and the
        // search for escritura.zip below is meaningful.
        FServidor->limpaLog();
        GravadorMensagens mensagens;
        TListaLogAtualizacao log;

        atualiza(false, log);

        QCOMPARE(mensagens.textos(), QStringList{QStringLiteral(
                                         "Não foi possível atualizar Versões dos Módulos.\rEntre "
                                         "em contato com o suporte da QUORVANTE.")});
        QVERIFY(!update().ATUALIZACAO_MODULOS_COMPLETA());
        QVERIFY(FAmbiente->log().contains(QStringLiteral(
            "O arquivo outro.zip não é de um módulo da tabela de módulos legados.")));
        QCOMPARE(le(pastaModulos() + QStringLiteral("ESCRITURA.EXE")), QByteArray("anterior"));
        QCOMPARE(banco().valor(QStringLiteral("SELECT VERSAO_ESCRITURA FROM VERSAOBD")).toString(),
                 QStringLiteral("2.1.0.7"));
        QVERIFY(!FServidor->log().contains(QStringLiteral("escritura.zip")));
        // OUTRO.EXE was already put in place when recording its version failed, and it stays. It
        // has no .Old file because there was no earlier executable to keep.
        QCOMPARE(arquivos(pastaModulos()), (QStringList{"ESCRITURA.EXE", "OUTRO.EXE"}));
    }

    // Local mode that stored no archive sends nothing: the server's client file stays as it was
    // and the server is not even contacted.
    void localSemArquivoNaoEnvia() {
        // The slot is pending, but no estoque.zip is put in the download folder.
        defineSlot(0, QStringLiteral("ESTOQUE.EXE"), QStringLiteral("1.0.0.0"), 20);
        FServidor->limpaLog();
        GravadorMensagens mensagens;
        TListaLogAtualizacao log;

        QVERIFY(!atualiza(true, log));

        QVERIFY(!update().ATUALIZACAO_MODULOS_COMPLETA());
        QCOMPARE(versaoGuardada(20), QStringLiteral("0.0.0.1:-"));
        QCOMPARE(FServidor->le(clienteServidor()), QByteArray("[CLIENTE]\r\nNOME=anterior\r\n"));
        QCOMPARE(FServidor->log(), QString());
        // An archive absent in local mode is passed over without a message, unlike an empty one on
        // the server, which brings up a box.
        QVERIFY(mensagens.mensagens().empty());
    }

    // The log list keeps room: before each download line, a list of exactly 10 lines loses its
    // two oldest. Two lines a module keep it at 10; after a module that left one line (an
    // empty archive on the server) the count is odd and the list simply grows.
    void listaDeLogLimitada_data() {
        QTest::addColumn<bool>("primeiroVazio");
        QTest::addColumn<QStringList>("linhas");
        const auto linhasDe = [](int p_De, int p_Ate) {
            QStringList l;
            for (int n = p_De; n <= p_Ate; ++n)
                l << QStringLiteral("1 Fazendo download do arquivo m%1.zip").arg(n)
                  << QStringLiteral("1 Gravando arquivo m%1.zip no Banco de Dados").arg(n);
            return l;
        };
        // Modules 1 to 5 leave 10 lines. Before the download of m6 the two lines of m1 are
        // dropped, and the two of m6 bring the list back to 10, so it runs from m2 to m6.
        QTest::newRow("duas linhas por módulo") << false << linhasDe(2, 6);
        // With one line from m0, the list holds 1, 3, 5, 7, 9 and 11 lines before the downloads of
        // m1 to m6. It is never exactly 10, so nothing is dropped and 13 lines remain.
        QTest::newRow("um módulo de uma linha")
            << true << (QStringList{"0 Fazendo download do arquivo m0.zip"} + linhasDe(1, 6));
    }

    void listaDeLogLimitada() {
        QFETCH(bool, primeiroVazio);
        QFETCH(QStringList, linhas);
        // Counts the slots apart from n, so they stay without gaps: M1 takes slot 0, or slot 1
        // when the empty module comes first.
        int slot = 0;
        if (primeiroVazio) {
            registra(100, QStringLiteral("M0"), QStringLiteral("M0.EXE"), 200);
            FServidor->grava(kPasta + QStringLiteral("m0.zip"), QByteArray());
            defineSlot(slot++, QStringLiteral("M0.EXE"), QStringLiteral("1.0.0.0"), 200);
        }
        for (int n = 1; n <= 6; ++n) {
            const QString executavel = QStringLiteral("M%1.EXE").arg(n);
            // Module ids from 101 and version ids from 201 stay clear of the rows that init()
            // registers.
            registra(100 + n, QStringLiteral("M%1").arg(n), executavel, 200 + n);
            FServidor->grava(kPasta + QStringLiteral("m%1.zip").arg(n),
                             ArquivosModuloTeste::zip({{executavel, QByteArray(100, 'm')}}));
            defineSlot(slot++, executavel, QStringLiteral("1.0.0.0"), 200 + n);
        }
        GravadorMensagens mensagens;
        TListaLogAtualizacao log;

        QVERIFY(atualiza(false, log));

        QCOMPARE(LinhasLog(log), linhas);
    }

    // The client file goes up whole or not at all: an upload cut short leaves the server's
    // copy as it was; a local file this run did not write is never sent.
    void envioInterrompido() {
        // Large enough that the server dies before the end: a sparse tail of 1 GiB.
        {
            // The inner block closes the file, so its content is on disk before the upload opens
            // it.
            QFile cliente(clienteLocal());
            QVERIFY(cliente.open(QIODevice::Append));
            cliente.write("[GRANDE]\r\nx=");
            QVERIFY(cliente.resize(qint64(1) << 30));
        }
        FAmbiente->ftp().OnWork = [&](TModoTransferencia modo, qint64 feitos) {
            // Only progress in sending counts, so the server dies during the upload itself and not
            // during a read.
            if (modo == TModoTransferencia::Escrita && feitos > 0 && FServidor->ativo())
                FServidor->mata();
        };
        quint32 bytes = 0;
        // Unlike AtualizaModulos(), which ends a broken transfer with a message, this call lets
        // the FTP error through to its caller.
        QVERIFY_THROWS_EXCEPTION(
            ErroFtp, TMIRAXUpdate::UploadVersaoCliente(update(), FAmbiente->ftp(), bytes));
        // The counter holds the size of the local file even though the upload was cut short, so it
        // does not tell how much arrived. The 1073741824 bytes fit in 32 bits.
        QCOMPARE(bytes, quint32(QFileInfo(clienteLocal()).size()));
        QVERIFY(!FAmbiente->ftp().Connected());
        QCOMPARE(FServidor->le(clienteServidor()), QByteArray("[CLIENTE]\r\nNOME=anterior\r\n"));
    }

    void envioSoDestaExecucao() {
        // Setting the same name again is enough to drop the record that this run wrote the file:
        // the copy from init() is still on disk, yet the next upload is declined.
        update().setARQUIVO_VERSAO_CLIENTE(update().ARQUIVO_VERSAO_CLIENTE());
        quint32 bytes = 0;
        QVERIFY(!TMIRAXUpdate::UploadVersaoCliente(update(), FAmbiente->ftp(), bytes));
        QCOMPARE(FServidor->le(clienteServidor()), QByteArray("[CLIENTE]\r\nNOME=anterior\r\n"));
        QVERIFY(FAmbiente->log().contains(QStringLiteral("não foi baixado nem gravado")));

        // Writing any version to the file makes it this run's own again, and the same call now
        // sends it.
        update().GravaVersaoCliente(QStringLiteral("BDMIRAX"), QStringLiteral("1.5.2"));
        QVERIFY(TMIRAXUpdate::UploadVersaoCliente(update(), FAmbiente->ftp(), bytes));
        QCOMPARE(FServidor->le(clienteServidor()), le(clienteLocal()));
        // A finished upload must not leave the dotted .enviando name beside the client file on the
        // server.
        QVERIFY(!FServidor->existe(kPastaCliente + u'.' + update().ARQUIVO_VERSAO_CLIENTE() +
                                   QStringLiteral(".enviando")));
        QVERIFY(!FAmbiente->ftp().Connected());
    }
};

// Runs on a QCoreApplication, so no display is needed. The .moc include after it is required
// because a class with Q_OBJECT is defined in this .cpp.
QTEST_GUILESS_MAIN(TstAtualizaModulos)
#include "tst_AtualizaModulos.moc"
