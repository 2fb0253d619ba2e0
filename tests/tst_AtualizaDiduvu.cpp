#include "base/platform/untInstanciaUnica.h"
#include "base/update/untVersao.h"
#include "tests/support/untArquivoEspecial.h"
#include "tests/support/untPastaSuiteTeste.h"

#include <QDir>
#include <QDirIterator>
#include <QElapsedTimer>
#include <QProcess>
#include <QTest>
#include <csignal>
#include <fcntl.h>
#include <stdexcept>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>
#include <zip.h>

// The real program replacing itself: copies of the built program that carry other versions
// (their version section rewritten by objcopy) are zipped into UC_VERSAO, and the program is
// started from a suite folder of its own. A plugin of the tests answers its messages as a user
// pressing Ok would and writes down each start and each message.

namespace {
const QString kPrograma = QStringLiteral("MIRAX_DIDUVU");
// Covers the longest path, in which the old copy unpacks and replaces the program and the new one
// then starts up.
constexpr int kEsperaProntoMs = 90000;
// Long enough for a copy started by mistake to show up.
constexpr int kObservacaoMs = 3000;

void executa(const QString& p_Programa, const QStringList& p_Argumentos) {
    QProcess processo;
    processo.start(p_Programa, p_Argumentos);
    // A program that can't be started, runs over a minute, crashes or returns an error code ends
    // the set-up with its own error text.
    if (!processo.waitForFinished(60000) || processo.exitStatus() != QProcess::NormalExit ||
        processo.exitCode() != 0)
        throw std::runtime_error((p_Programa + u' ' + p_Argumentos.join(u' ') +
                                  QStringLiteral(" falhou: ") +
                                  QString::fromLocal8Bit(processo.readAllStandardError()))
                                     .toStdString());
}

// An unreadable file gives an empty result and no error. The callers count on it for /proc entries
// that vanish with their process and for a record file not written yet.
QByteArray leTudo(const QString& p_Arquivo) {
    QFile arquivo(p_Arquivo);
    return arquivo.open(QIODevice::ReadOnly) ? arquivo.readAll() : QByteArray();
}

void gravaTudo(const QString& p_Arquivo, const QByteArray& p_Conteudo) {
    QFile arquivo(p_Arquivo);
    if (!arquivo.open(QIODevice::WriteOnly) || arquivo.write(p_Conteudo) != p_Conteudo.size())
        throw std::runtime_error("Não foi possível gravar " + p_Arquivo.toStdString());
}

// A version beside p_Versao, newer (p_Passo 1) or older (-1), never longer as text, so that it
// fits the version section of a copy of the program.
QString versaoVizinha(const QString& p_Versao, int p_Passo) {
    // Looks for the last number that can change without the text growing. With step 1, 1.2.9 gives
    // 1.3.0, because 10 would need one more digit; with step -1, 1.4.0 gives 1.3.0.
    QStringList n = p_Versao.split(u'.');
    for (qsizetype i = n.size() - 1; i >= 0; --i) {
        const int valor = n[i].toInt();
        if (p_Passo > 0 && QString::number(valor + 1).size() == n[i].size()) {
            n[i] = QString::number(valor + 1);
            // The numbers to the right restart at zero, which keeps the result newer and can't
            // make it longer. Going down needs no such step: whatever was skipped on the right is
            // already zero.
            for (qsizetype j = i + 1; j < n.size(); ++j)
                n[j] = QStringLiteral("0");
            return n.join(u'.');
        }
        if (p_Passo < 0 && valor > 0) {
            n[i] = QString::number(valor - 1);
            return n.join(u'.');
        }
    }
    // Empty when no number can move, such as all zeros going down; the caller has to check for it.
    return QString();
}

// A copy of the built program whose version section says p_Versao.
void copiaComVersao(const QString& p_Destino, const QString& p_Versao) {
    const QString secao = p_Destino + QStringLiteral(".secao");
    // Run once only to learn the size of the section. The copy it writes to p_Destino is
    // overwritten by the second call.
    executa(QStringLiteral("objcopy"),
            {QStringLiteral("--dump-section"), QStringLiteral(".mirax_versao=") + secao,
             QStringLiteral(MIRAX_EXECUTAVEL), p_Destino});
    QByteArray conteudo = p_Versao.toLatin1();
    const qsizetype tamanho = leTudo(secao).size();
    // Equal size is refused too, so at least one zero byte always ends the version text.
    if (conteudo.size() >= tamanho)
        throw std::runtime_error("A versão não cabe na seção do programa.");
    // The section keeps its exact size: a 7-character version in a section of 16 bytes is followed
    // by 9 zero bytes.
    conteudo.append(QByteArray(tamanho - conteudo.size(), '\0'));
    gravaTudo(secao, conteudo);
    executa(QStringLiteral("objcopy"),
            {QStringLiteral("--update-section"), QStringLiteral(".mirax_versao=") + secao,
             QStringLiteral(MIRAX_EXECUTAVEL), p_Destino});
    QFile::remove(secao);
}

// The same program built for another processor: the version is there, it does not run here.
void trocaArquitetura(const QString& p_Arquivo) {
    QFile arquivo(p_Arquivo);
    // ReadWrite keeps the rest of the file as it is. The length is given explicitly because the
    // second byte is zero and would end the text early.
    if (!arquivo.open(QIODevice::ReadWrite) || !arquivo.seek(18) ||
        arquivo.write("\xB7\x00", 2) != 2)
        throw std::runtime_error("Não foi possível alterar " + p_Arquivo.toStdString());
}

// A zip archive of one file under p_Entrada, made as on Windows: no Unix attributes, so
// nothing marked executable.
QByteArray compacta(const QString& p_Origem, const QString& p_Entrada) {
    const QString destino = p_Origem + QStringLiteral(".zip");
    int erro = 0;
    // A failure in any step leaves a null pointer or -1 that passes down to the single check
    // below, so the libzip calls after it are not made.
    zip_t* zip = zip_open(QFile::encodeName(destino).constData(), ZIP_CREATE | ZIP_TRUNCATE, &erro);
    zip_source_t* fonte =
        zip ? zip_source_file(zip, QFile::encodeName(p_Origem).constData(), 0, -1) : nullptr;
    const zip_int64_t indice =
        fonte ? zip_file_add(zip, p_Entrada.toUtf8().constData(), fonte, ZIP_FL_ENC_UTF_8) : -1;
    // zip_close is where libzip reads the source and writes the archive, so p_Origem must still
    // exist at this point and errors from the disk appear here. The attributes are cleared under
    // the DOS system so that unpacking finds no execute permission to restore.
    if (indice < 0 ||
        zip_set_file_compression(zip, static_cast<zip_uint64_t>(indice), ZIP_CM_DEFLATE, 1) != 0 ||
        zip_file_set_external_attributes(zip, static_cast<zip_uint64_t>(indice), 0, ZIP_OPSYS_DOS,
                                         0) != 0 ||
        zip_close(zip) != 0)
        throw std::runtime_error("Não foi possível compactar " + p_Origem.toStdString());
    const QByteArray conteudo = leTudo(destino);
    QFile::remove(destino);
    return conteudo;
}

// Uses fixed ids, so it is meant to be called once for each suite folder, as suite() does.
void registraVersao(const PastaSuiteTeste& p_Suite, const QString& p_Versao,
                    const QVariant& p_Arquivo) {
    const std::unique_ptr<fb::Anexo> anexo = p_Suite.principal().anexa();
    fb::Transacao transacao(*anexo);
    fb::Comando comando(*anexo, transacao,
                        QStringLiteral("INSERT INTO UC_VERSAO (ID_VERSAO, UC_IDMODULO, VERSAO, "
                                       "ARQUIVO) VALUES (1, 1, :VERSAO, :ARQUIVO)"));
    comando.defineParametro(QStringLiteral("VERSAO"), p_Versao);
    // An invalid QVariant is stored as NULL, which is the case of a version registered without a
    // file.
    comando.defineParametro(QStringLiteral("ARQUIVO"), p_Arquivo);
    comando.executa();
    // Without the commit the row would be lost with the transaction, and the program, a process
    // with its own connection, would not see it.
    transacao.commit();
}

// The day's log of the suite folder, as text.
QString textoLog(const PastaSuiteTeste& p_Suite) {
    // The files are joined in whatever order the folder gives them, so the result suits a search
    // for a text but not a check of order.
    QString texto;
    QDirIterator it(p_Suite.pasta() + QStringLiteral("LOG"), QDir::Files);
    while (it.hasNext())
        texto += QString::fromLatin1(leTudo(it.next()));
    return texto;
}

// Asks the program by running it, which a copy for another processor can't answer, while
// VersaoArquivo() only needs the file. Any failure gives an empty text, which matches no expected
// version.
QString versaoRespondida(const QString& p_Programa) {
    QProcess processo;
    processo.start(p_Programa, {QStringLiteral("--versao")});
    if (!processo.waitForFinished(30000) || processo.exitCode() != 0)
        return QString();
    return QString::fromLatin1(processo.readAllStandardOutput()).trimmed();
}

bool vivo(qint64 p_Pid) {
    const QByteArray estado = leTudo(QStringLiteral("/proc/%1/stat").arg(p_Pid));
    // The command name stands in brackets and may itself hold one, so the last closing bracket is
    // the reliable end. The state letter comes two characters later.
    const qsizetype fim = estado.lastIndexOf(')');
    // A zombie counts as ended: it runs nothing any more and only waits for its parent. A process
    // that is gone has no file, so fim is -1 and the result is false.
    return fim > 0 && estado.mid(fim + 2, 1) != "Z";
}

QByteArray campoStat(qint64 p_Pid, int p_Campo) {
    const QByteArray estado = leTudo(QStringLiteral("/proc/%1/stat").arg(p_Pid));
    // Fields after the command name, which may hold blanks: state is field 3.
    return estado.mid(estado.lastIndexOf(')') + 2).split(' ').value(p_Campo - 3);
}

// One terminal: a user session of its own (its single-instance socket and lock) starting the
// program of the shared suite folder.
class Estacao {
public:
    // p_Terminal above 0: another terminal of this computer, a remote session whose client is
    // this computer's loopback address (named localhost), since one terminal runs one copy per
    // folder.
    explicit Estacao(const PastaSuiteTeste& p_Suite, int p_Terminal = 0) : FSuite(p_Suite) {
        FAmbiente = p_Suite.ambientePrograma();
        // For terminal 1 the client port is 40001, so each number gives a different remote session
        // on the same loopback address.
        if (p_Terminal > 0)
            FAmbiente.insert(QStringLiteral("SSH_CONNECTION"),
                             QStringLiteral("127.0.0.1 %1 127.0.0.1 22").arg(40000 + p_Terminal));
        // A separate runtime folder gives each terminal its own socket and lock, so copies of
        // different terminals do not take each other for a second start.
        FAmbiente.insert(QStringLiteral("XDG_RUNTIME_DIR"), FSessao.path());
        FAmbiente.insert(QStringLiteral("QT_PLUGIN_PATH"), QStringLiteral(MIRAX_PLUGINS_TESTE));
        // Loads the test plugin into the real program through Qt's own environment variables. A
        // copy started by the update writes to the same record file because it inherits this
        // environment.
        FAmbiente.insert(QStringLiteral("QT_QPA_GENERIC_PLUGINS"), QStringLiteral("mirax_robo"));
        FAmbiente.insert(QStringLiteral("MIRAX_ROBO_REGISTRO"), registro());
    }
    // Runs before the members are destroyed, so the session folder is deleted only after the
    // processes using it were told to end.
    ~Estacao() { encerra(); }
    Estacao(const Estacao&) = delete;
    Estacao& operator=(const Estacao&) = delete;

    void inicia(const QStringList& p_Argumentos = {}) {
        FPrimeira = std::make_unique<QProcess>();
        FPrimeira->setProcessEnvironment(FAmbiente);
        FPrimeira->setWorkingDirectory(FSuite.pasta());
        // Files, not pipes: the copy that takes over keeps writing after this one ended.
        FPrimeira->setStandardOutputFile(FSessao.filePath(QStringLiteral("saida.txt")),
                                         QIODevice::Append);
        FPrimeira->setStandardErrorFile(FSessao.filePath(QStringLiteral("saida.txt")),
                                        QIODevice::Append);
        FPrimeira->start(FSuite.pasta() + kPrograma, p_Argumentos);
        // The result is not checked here; a program that did not start shows later as a failed
        // esperaPronta().
        FPrimeira->waitForStarted();
    }
    // Valid only after inicia(), which creates the process object.
    QProcess& primeira() { return *FPrimeira; }

    // Up when a copy has run its start-up to the end.
    bool esperaPronta() const {
        // Reads the record file again until the line appears, and keeps the event loop running
        // meanwhile, so the end of child processes is noticed.
        return QTest::qWaitFor([this] { return !pidsDe("PRONTA").isEmpty(); }, kEsperaProntoMs);
    }

    QString arquivoTrava() {
        // The lock name is worked out inside the test process, so its own environment has to point
        // at this terminal first. With several terminals it must be set again for each one.
        usaSessao();
        return TInstanciaUnica::NomeServidor() + QStringLiteral(".lock");
    }

    // The processes holding the session's single-instance lock.
    QList<qint64> donosDaTrava() {
        struct stat info;
        // No lock file yet means no owner, not an error.
        if (::stat(QFile::encodeName(arquivoTrava()).constData(), &info) != 0)
            return {};
        // Builds the identification used in /proc/locks, device numbers in two hexadecimal digits
        // and the inode in decimal: device 8:1 with inode 1234 gives 08:01:1234.
        const QByteArray id = QStringLiteral("%1:%2:%3")
                                  .arg(major(info.st_dev), 2, 16, QLatin1Char('0'))
                                  .arg(minor(info.st_dev), 2, 16, QLatin1Char('0'))
                                  .arg(static_cast<qulonglong>(info.st_ino))
                                  .toLatin1();
        QList<qint64> donos;
        for (const QByteArray& linha : leTudo(QStringLiteral("/proc/locks")).split('\n')) {
            const QList<QByteArray> c = linha.simplified().split(' ');
            // Column 1 is the kind of lock, column 4 the process and column 5 the file. A process
            // still waiting for the lock has an arrow in column 1, so it is not taken for an
            // owner.
            if (c.size() >= 6 && c[1] == "FLOCK" && c[5] == id)
                donos << c[4].toLongLong();
        }
        return donos;
    }

    QList<qint64> inicios() const { return pidsDe("INICIO"); }
    QList<qint64> prontas() const { return pidsDe("PRONTA"); }
    QStringList mensagens() const {
        QStringList textos;
        // A line starts with the process number, so the marker can't be at position 0. The 10
        // skipped characters are the word and the blanks around it.
        for (const QByteArray& linha : leTudo(registro()).split('\n'))
            if (const qsizetype i = linha.indexOf(" MENSAGEM "); i > 0)
                textos << QString::fromUtf8(linha.mid(i + 10));
        return textos;
    }

    // Ends every copy this terminal started, the detached ones included.
    void encerra() {
        // The record is read before it is removed below, as it is the only place where the
        // detached copies are known.
        QList<qint64> pids = inicios();
        // Adds the first process in case it had not written its start yet. It may appear twice, or
        // as 0 once it has ended, and 0 is filtered out below.
        if (FPrimeira)
            pids << FPrimeira->processId();
        // A number from the record may by now belong to some unrelated process, so only one whose
        // executable lies in the suite folder is killed. Comparing the start of the path also
        // matches a running copy whose file was renamed to .OLD.
        for (const qint64 pid : pids)
            if (pid > 0 && vivo(pid) &&
                QFileInfo(QStringLiteral("/proc/%1/exe").arg(pid))
                    .symLinkTarget()
                    .startsWith(FSuite.pasta()))
                ::kill(static_cast<pid_t>(pid), SIGKILL);
        // The 10 seconds are shared by all the processes, not given to each.
        QElapsedTimer tempo;
        tempo.start();
        for (const qint64 pid : pids)
            while (pid > 0 && vivo(pid) && tempo.elapsed() < 10000)
                QTest::qWait(50);
        if (FPrimeira)
            FPrimeira->waitForFinished(5000);
        // With the record gone, a second call, such as the one from the destructor after an
        // explicit encerra(), has no old numbers to act on.
        QFile::remove(registro());
    }

private:
    QString registro() const { return FSessao.filePath(QStringLiteral("robo.txt")); }
    void usaSessao() const { qputenv("XDG_RUNTIME_DIR", QFile::encodeName(FSessao.path())); }
    QList<qint64> pidsDe(const QByteArray& p_Evento) const {
        QList<qint64> pids;
        // A record line is the process number, a blank and the event. The blank is part of the
        // comparison, so the event has to be a whole word.
        for (const QByteArray& linha : leTudo(registro()).split('\n'))
            if (linha.endsWith(' ' + p_Evento))
                pids << linha.left(linha.indexOf(' ')).toLongLong();
        return pids;
    }

    // Only a reference, so the suite folder must outlive the terminal; the tests declare it first.
    const PastaSuiteTeste& FSuite;
    QTemporaryDir FSessao;
    QProcessEnvironment FAmbiente;
    std::unique_ptr<QProcess> FPrimeira;
};

// State of the TEMP folder before the start: as the program leaves it, replaced by a plain file,
// or present but refusing new files.
enum class Temp { Normal, Arquivo, SemGravacao };
} // namespace

Q_DECLARE_METATYPE(Temp)
Q_DECLARE_METATYPE(ArquivoEspecial)

class TstAtualizaDiduvu : public QObject {
    Q_OBJECT

    QTemporaryDir FCopias;
    // These versions are worked out from the built program in initTestCase(), so the tests follow
    // its version without being edited. The data functions may use them because Qt Test calls
    // those after initTestCase().
    QString FAtual;
    QString FNova;
    QString FAntiga;
    // Keyed by the names used in the data rows; at() throws for a name that was not prepared.
    std::map<QString, QVariant> FArquivos;

    // A suite folder with the program installed and UC_VERSAO holding p_Versao and the
    // archive named p_Arquivo.
    std::unique_ptr<PastaSuiteTeste> suite(const QString& p_Versao, const QString& p_Arquivo) {
        auto suite = std::make_unique<PastaSuiteTeste>(QStringLiteral("TABRIM"), false);
        suite->instalaPrograma();
        registraVersao(*suite, p_Versao, FArquivos.at(p_Arquivo));
        return suite;
    }

private slots:
    void initTestCase() {
        FAtual = VersaoArquivo(QStringLiteral(MIRAX_EXECUTAVEL), QStringLiteral("BUILD"));
        FNova = versaoVizinha(FAtual, 1);
        FAntiga = versaoVizinha(FAtual, -1);
        // A version made only of zeros has no older neighbour, and the tests of an outdated
        // archive could not be built.
        QVERIFY2(!FAntiga.isEmpty(), "O programa não tem versão anterior possível.");
        const QString nova = FCopias.filePath(QStringLiteral("nova"));
        const QString antiga = FCopias.filePath(QStringLiteral("antiga"));
        const QString outra = FCopias.filePath(QStringLiteral("outra"));
        const QString leiame = FCopias.filePath(QStringLiteral("LEIAME.TXT"));
        copiaComVersao(nova, FNova);
        copiaComVersao(antiga, FAntiga);
        // Carries the new version on purpose: reading the file shows nothing wrong, so only trying
        // to run it can reject it.
        copiaComVersao(outra, FNova);
        trocaArquitetura(outra);
        gravaTudo(leiame, "Leia-me\r\n");
        const QByteArray zipNova = compacta(nova, kPrograma);
        FArquivos[QStringLiteral("nova")] = zipNova;
        // Stored inside a folder and in lower case, so the row using it also proves that the
        // program is found in spite of both.
        FArquivos[QStringLiteral("nova em pasta")] =
            compacta(nova, QStringLiteral("DIDUVU/mirax_diduvu"));
        FArquivos[QStringLiteral("antiga")] = compacta(antiga, kPrograma);
        FArquivos[QStringLiteral("outra arquitetura")] = compacta(outra, kPrograma);
        FArquivos[QStringLiteral("sem programa")] = compacta(leiame, QStringLiteral("LEIAME.TXT"));
        // A zip keeps its directory at the end, so half a file has lost it and can't be opened as
        // an archive.
        FArquivos[QStringLiteral("truncado")] = zipNova.left(zipNova.size() / 2);
        // Inverts 64 bytes in the middle and leaves the directory whole, so the archive opens and
        // the fault shows only while the program is being unpacked.
        QByteArray corrompido = zipNova;
        for (qsizetype i = corrompido.size() / 2; i < corrompido.size() / 2 + 64; ++i)
            corrompido[i] = static_cast<char>(~corrompido[i]);
        FArquivos[QStringLiteral("corrompido")] = corrompido;
        FArquivos[QStringLiteral("nulo")] = QVariant();
    }

    // In every row a runnable program stays at the program's path and each terminal ends up
    // with exactly one copy running, started at most twice.
    void atualizacao_data() {
        QTest::addColumn<QString>("arquivo");
        QTest::addColumn<Temp>("temp");
        QTest::addColumn<int>("estacoes");
        QTest::addColumn<bool>("atualiza");
        QTest::addColumn<QString>("mensagem");
        QTest::addColumn<QString>("linhaLog");

        const QString reinicio =
            QStringLiteral("Transferência completa. O sistema será reinicializado.");
        const QString descompactacao = QStringLiteral("Falha na descompactação do arquivo");
        QTest::newRow("versão nova")
            << "nova" << Temp::Normal << 1 << true << reinicio
            << "programa substituído; o anterior ficou em MIRAX_DIDUVU.OLD.";
        // One terminal replaces the program and reports it. The other finds the folder already at
        // the new version and only restarts, so the message is expected once while both start
        // twice.
        QTest::newRow("duas estações ao mesmo tempo")
            << "nova em pasta" << Temp::Normal << 2 << true << reinicio
            << "o programa da pasta já está nesta versão.";
        QTest::newRow("arquivo truncado") << "truncado" << Temp::Normal << 1 << false
                                          << descompactacao << "falha na descompactação: ";
        QTest::newRow("arquivo corrompido") << "corrompido" << Temp::Normal << 1 << false
                                            << descompactacao << "falha na descompactação: ";
        QTest::newRow("arquivo sem o programa")
            << "sem programa" << Temp::Normal << 1 << false
            << "O arquivo da atualização não contém o programa MIRAX_DIDUVU."
            << "não aplicada: O arquivo da atualização não contém o programa MIRAX_DIDUVU.";
        // The registered version is the new one but the archive holds an older program, so the
        // check must look at what was received and not at what the table says.
        QTest::newRow("compilação mais antiga")
            << "antiga" << Temp::Normal << 1 << false
            << QStringLiteral("O programa recebido é da versão %1, e não da %2.")
                   .arg(FAntiga, FNova)
            << QStringLiteral("O sistema segue na versão %1.").arg(FAtual);
        QTest::newRow("programa de outra arquitetura")
            << "outra arquitetura" << Temp::Normal << 1 << false
            << "O programa recebido não respondeu à consulta de versão."
            << "não aplicada: O programa recebido não respondeu à consulta de versão.";
        // The user is told that an update exists, but with no file to apply the program continues
        // in its present version.
        QTest::newRow("ARQUIVO NULL")
            << "nulo" << Temp::Normal << 1 << false
            << "Existe uma atualização disponível para o MIRAX DIDUVU."
            << QStringLiteral("nenhum arquivo registrado; o sistema segue na versão %1.")
                   .arg(FAtual);
        QTest::newRow("TEMP é um arquivo")
            << "nova" << Temp::Arquivo << 1 << false << "TEMP/ não pôde ser criada."
            << "não aplicada: A pasta";
        QTest::newRow("TEMP sem gravação") << "nova" << Temp::SemGravacao << 1 << false
                                           << "TEMP/MIRAX_DIDUVU.ZIP não pôde ser gravado."
                                           << "não aplicada: O arquivo";
    }

    void atualizacao() {
        QFETCH(QString, arquivo);
        QFETCH(Temp, temp);
        QFETCH(int, estacoes);
        QFETCH(bool, atualiza);
        QFETCH(QString, mensagem);
        QFETCH(QString, linhaLog);
        const std::unique_ptr<PastaSuiteTeste> s = suite(FNova, arquivo);
        const QString programa = s->pasta() + kPrograma;
        if (temp == Temp::Arquivo)
            gravaTudo(s->pasta() + QStringLiteral("TEMP"), "não é uma pasta");
        // A link to a /proc directory looks like an existing folder, but no file can be created
        // there even by root, which changed permissions would not guarantee.
        if (temp == Temp::SemGravacao)
            QVERIFY(QFile::link(QStringLiteral("/proc/1"), s->pasta() + QStringLiteral("TEMP")));
        // The copy kept by an earlier update gives way to this one's.
        if (atualiza)
            gravaTudo(s->pasta() + QStringLiteral("MIRAX_DIDUVU.OLD"), "cópia anterior");

        // Declared after the suite so that the terminals end their processes before the folder is
        // removed.
        std::vector<std::unique_ptr<Estacao>> terminais;
        for (int i = 0; i < estacoes; ++i)
            terminais.push_back(std::make_unique<Estacao>(*s, i));
        // All are started before any wait, so that with two terminals the updates overlap.
        for (const auto& e : terminais)
            e->inicia();
        for (const auto& e : terminais)
            QVERIFY2(e->esperaPronta(), qPrintable(textoLog(*s)));
        // A surplus restart would come after the first copy is ready, so the counts below are
        // taken only after this pause.
        QTest::qWait(kObservacaoMs);

        QStringList mensagens;
        const QString versaoFinal = atualiza ? FNova : FAtual;
        for (const auto& e : terminais) {
            mensagens << e->mensagens();
            // Two starts are the old copy and its replacement; more would mean a restart loop.
            QCOMPARE(e->inicios().size(), atualiza ? 2 : 1);
            const QList<qint64> donos = e->donosDaTrava();
            QCOMPARE(donos.size(), 1);
            const QString exe = QStringLiteral("/proc/%1/exe").arg(donos.front());
            // The link follows the file that is really running, so a process still on the renamed
            // old program would show the .OLD path here.
            QCOMPARE(QFileInfo(exe).symLinkTarget(), programa);
            QCOMPARE(VersaoArquivo(exe, QStringLiteral("BUILD")), versaoFinal);
            // The process that finished starting is the one holding the lock. With an update this
            // also shows that the old copy gave up before finishing its own start.
            QCOMPARE(e->prontas(), donos);
            if (atualiza) {
                QCOMPARE(e->primeira().state(), QProcess::NotRunning);
                // Detached: another session than the one that started the old copy.
                QVERIFY(campoStat(donos.front(), 6) !=
                        campoStat(QCoreApplication::applicationPid(), 6));
            } else {
                // Without an update the process first started is still the one running.
                QCOMPARE(donos.front(), e->primeira().processId());
            }
        }
        QCOMPARE(versaoRespondida(programa), versaoFinal);
        // The archive carries no execute permission, so the update has to set it on the new file.
        QVERIFY(QFileInfo(programa).isExecutable());
        QCOMPARE(QFile::exists(s->pasta() + QStringLiteral("MIRAX_DIDUVU.OLD")), atualiza);
        // The file must now hold the replaced program and not the placeholder text written before
        // the start.
        if (atualiza)
            QCOMPARE(VersaoArquivo(s->pasta() + QStringLiteral("MIRAX_DIDUVU.OLD"),
                                   QStringLiteral("BUILD")),
                     FAtual);
        // Neither the archive nor the unpacked program may stay behind, whether the update worked
        // or failed.
        QVERIFY(!QFile::exists(s->pasta() + QStringLiteral("TEMP/MIRAX_DIDUVU")));
        QVERIFY(!QFile::exists(s->pasta() + QStringLiteral("TEMP/MIRAX_DIDUVU.ZIP")));
        // Searched over all terminals together, and exactly one message must match.
        QVERIFY2(mensagens.filter(mensagem).size() == 1, qPrintable(mensagens.join(u'|')));
        QVERIFY2(textoLog(*s).contains(linhaLog), qPrintable(textoLog(*s)));
    }

    // A failed attempt is not repeated at the next start: no message, only the log line.
    void umaTentativaPorVersao() {
        // The archive holds an older program than the one registered, so the first attempt is
        // certain to be refused.
        const std::unique_ptr<PastaSuiteTeste> s = suite(FNova, QStringLiteral("antiga"));
        Estacao primeira(*s);
        primeira.inicia();
        QVERIFY(primeira.esperaPronta());
        QVERIFY(!primeira.mensagens().isEmpty());
        // The second start has to find no copy of this terminal still running in the folder.
        primeira.encerra();

        // Has a new session folder, so the memory of the failed attempt can only come from what it
        // shares with the first, the suite folder and its database.
        Estacao segunda(*s);
        segunda.inicia();
        QVERIFY(segunda.esperaPronta());
        QTest::qWait(kObservacaoMs);
        QCOMPARE(segunda.inicios().size(), 1);
        QVERIFY2(segunda.mensagens().isEmpty(), qPrintable(segunda.mensagens().join(u'|')));
        QVERIFY(textoLog(*s).contains(
            QStringLiteral("Atualização do MIRAX DIDUVU para a versão %1: já tentada nesta pasta; "
                           "o sistema segue na versão %2.")
                .arg(FNova, FAtual)));
        QCOMPARE(versaoRespondida(s->pasta() + kPrograma), FAtual);
    }

    // Something other than a regular file at the update's lock or at its record of the last
    // try: the record is taken as no try and written anew; the lock is refused by name, and no
    // start waits on it or writes where a link leads.
    void arquivoEspecialDaAtualizacao_data() {
        QTest::addColumn<QString>("extensao");
        QTest::addColumn<ArquivoEspecial>("tipo");
        QTest::addColumn<QString>("mensagem");
        const QString reinicio =
            QStringLiteral("Transferência completa. O sistema será reinicializado.");
        QTest::newRow("fifo na tentativa") << ".TENTATIVA" << ArquivoEspecial::Fifo << reinicio;
        QTest::newRow("fifo na trava")
            << ".TRAVA" << ArquivoEspecial::Fifo << "MIRAX_DIDUVU.TRAVA não é um arquivo comum";
        QTest::newRow("link quebrado na trava") << ".TRAVA" << ArquivoEspecial::LinkQuebrado
                                                << "MIRAX_DIDUVU.TRAVA é um link simbólico";
    }

    void arquivoEspecialDaAtualizacao() {
        QFETCH(QString, extensao);
        QFETCH(ArquivoEspecial, tipo);
        QFETCH(QString, mensagem);
        const std::unique_ptr<PastaSuiteTeste> s = suite(FNova, QStringLiteral("nova"));
        const QString arquivo = s->pasta() + kPrograma + extensao;
        QVERIFY(CriaArquivoEspecial(tipo, arquivo));
        Estacao estacao(*s);
        estacao.inicia();
        QVERIFY2(estacao.esperaPronta(), qPrintable(textoLog(*s)));
        QTest::qWait(kObservacaoMs);
        const bool atualiza = extensao == QStringLiteral(".TENTATIVA");
        QCOMPARE(versaoRespondida(s->pasta() + kPrograma), atualiza ? FNova : FAtual);
        QVERIFY2(estacao.mensagens().filter(mensagem).size() == 1,
                 qPrintable(estacao.mensagens().join(u'|')));
        QVERIFY(!QFileInfo::exists(arquivo + QStringLiteral(".nao-existe")));
    }

    // The copy that takes over starts once the process it replaces has ended, and only that
    // process: another one given the same number later is not waited for.
    void reinicioEsperaOFimDaCopiaAnterior_data() {
        QTest::addColumn<bool>("mesmoProcesso");
        QTest::newRow("cópia anterior terminando") << true;
        QTest::newRow("número reaproveitado por outro processo") << false;
    }

    void reinicioEsperaOFimDaCopiaAnterior() {
        QFETCH(bool, mesmoProcesso);
        // The registered version equals the installed one, so no update gets in the way of the
        // restart being tested.
        const std::unique_ptr<PastaSuiteTeste> s = suite(FAtual, QStringLiteral("nulo"));
        Estacao estacao(*s);
        QProcess anterior;
        // Takes the place of the old copy: a process that lasts until the test ends it.
        anterior.start(QStringLiteral("sleep"), {QStringLiteral("600")});
        QVERIFY(anterior.waitForStarted());
        // Field 22 is the start time of the process, which together with its number identifies it.
        // The value 1 can't belong to a process just started, so it describes an earlier owner of
        // the same number.
        const QByteArray inicio = mesmoProcesso ? campoStat(anterior.processId(), 22) : "1";
        estacao.inicia({QStringLiteral("--reinicio"), QString::number(anterior.processId()),
                        QString::fromLatin1(inicio)});
        if (mesmoProcesso) {
            QTest::qWait(kObservacaoMs);
            // The new copy is running but has not recorded its start, so it waits before doing any
            // of its real work.
            QCOMPARE(estacao.primeira().state(), QProcess::Running);
            QVERIFY(estacao.inicios().isEmpty());
            anterior.kill();
        }
        // In the second row the sleeping process is still alive here, which proves that the number
        // alone does not hold the start back.
        QVERIFY(estacao.esperaPronta());
        // The waiting process itself goes on to become the running copy and launches no other.
        QCOMPARE(estacao.donosDaTrava(), QList<qint64>{estacao.primeira().processId()});
        QCOMPARE(estacao.inicios(), QList<qint64>{estacao.primeira().processId()});
        // Needed for the row in which the process was left running; in the other it has already
        // been killed.
        anterior.kill();
        anterior.waitForFinished();
    }

    // No attempt unless the recorded version is newer; one the version rule cannot compare
    // keeps no terminal from starting.
    void semVersaoMaisNova_data() {
        QTest::addColumn<QString>("registrada");
        QTest::addColumn<QString>("linhaLog");
        // Only the last number is replaced, so 1.2.3 becomes 1.2.x, close to a version but not
        // comparable.
        QStringList ilegivel = FAtual.split(u'.');
        ilegivel.back() = QStringLiteral("x");
        QTest::newRow("a mesma versão") << FAtual << QString();
        QTest::newRow("versão anterior") << FAntiga << QString();
        QTest::newRow("versão ilegível")
            << ilegivel.join(u'.')
            << QStringLiteral("Verificação de atualização do MIRAX DIDUVU (versão registrada "
                              "\"%1\")")
                   .arg(ilegivel.join(u'.'));
    }

    void semVersaoMaisNova() {
        QFETCH(QString, registrada);
        QFETCH(QString, linhaLog);
        // The archive is the one that works in the update test, so only the registered version can
        // hold the update back.
        const std::unique_ptr<PastaSuiteTeste> s = suite(registrada, QStringLiteral("nova"));
        Estacao estacao(*s);
        estacao.inicia();
        QVERIFY(estacao.esperaPronta());
        QTest::qWait(kObservacaoMs);
        QCOMPARE(estacao.inicios().size(), 1);
        QVERIFY2(estacao.mensagens().isEmpty(), qPrintable(estacao.mensagens().join(u'|')));
        const QString log = textoLog(*s);
        QVERIFY2(!log.contains(QStringLiteral("Existe atualização de versão")), qPrintable(log));
        QVERIFY2(log.contains(linhaLog), qPrintable(log));
        // The installed file still answers with its own version, and the next check shows that no
        // replaced copy was put aside.
        QCOMPARE(versaoRespondida(s->pasta() + kPrograma), FAtual);
        QVERIFY(!QFile::exists(s->pasta() + QStringLiteral("MIRAX_DIDUVU.OLD")));
    }

    // "--versao" answers without a window system and whatever copy holds the instance lock.
    void opcaoVersaoNaoUsaAInstancia() {
        QTemporaryDir sessao;
        // Set before the name of the lock is worked out and before the environment is copied for
        // the child, so both use this session.
        qputenv("XDG_RUNTIME_DIR", QFile::encodeName(sessao.path()));
        // O_CREAT because no copy has run in this session yet. O_CLOEXEC keeps the descriptor out
        // of the program started below, so the lock stays with the test process alone.
        const int trava =
            ::open(QFile::encodeName(TInstanciaUnica::NomeServidor() + QStringLiteral(".lock"))
                       .constData(),
                   O_RDWR | O_CREAT | O_CLOEXEC, 0600);
        // Holds the lock as a running copy would; a program that tried to take it would wait or
        // give up and not answer.
        QVERIFY(trava >= 0 && ::flock(trava, LOCK_EX) == 0);
        QProcess processo;
        QProcessEnvironment ambiente = QProcessEnvironment::systemEnvironment();
        // Qt has no platform plugin of this name, so a program that created its graphical
        // application before answering would fail.
        ambiente.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("nenhuma"));
        processo.setProcessEnvironment(ambiente);
        processo.start(QStringLiteral(MIRAX_EXECUTAVEL), {QStringLiteral("--versao")});
        QVERIFY(processo.waitForFinished(30000));
        ::close(trava);
        QCOMPARE(processo.exitCode(), 0);
        // Compared byte for byte, the final line break included, so nothing else may be printed.
        QCOMPARE(processo.readAllStandardOutput(), FAtual.toLatin1() + '\n');
    }
};

QTEST_MAIN(TstAtualizaDiduvu)
#include "tst_AtualizaDiduvu.moc"
