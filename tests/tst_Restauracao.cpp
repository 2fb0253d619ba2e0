/*
 * Exercises restoring a backup and putting the result in place of the live database, on real files
 * and a real Firebird server. A test fills a database, has the server back it up, turns the files
 * into points with CatalogaPontos and hands one to RestauraPonto; ColocaNoLugar then exchanges the
 * restored file for the live one, and RecuperaColocacaoInterrompida settles an exchange cut short.
 * Databases are compared by a digest of one table's rows, files by their hashes and by what is
 * left beside the target. The tests of a killed program do the work in a copy of the process, so
 * that this one can look at what remains. The last two go through the program's start and the
 * page.
 */
#include "base/app/untLib_Funcoes.h"
#include "base/app/untRelogio.h"
#include "base/database/untConexao.h"
#include "base/database/untDMLocal_Server.h"
#include "base/platform/untArquivoSistema.h"
#include "engines/app/untNucleoDiduvu.h"
#include "engines/backup/untCaminhosBackup.h"
#include "engines/backup/untEspacoBackup.h"
#include "engines/backup/untHistoricoBackup.h"
#include "engines/backup/untRegrasIncremental.h"
#include "engines/restore/untColocacaoNoLugar.h"
#include "engines/restore/untPontosRestauracao.h"
#include "engines/restore/untRestauraPonto.h"
#include "shell/backup/ufrmRestauracao.h"
#include "tests/support/untAmbienteBackupTeste.h"
#include "tests/support/untGravadorMensagens.h"
#include "tests/support/untMontagemTmpfs.h"
#include "tests/support/untPastaSuiteTeste.h"
#include "tests/support/untProcessoFilhoTeste.h"
#include "tests/support/untProgramaTeste.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QScopeGuard>
#include <QSignalSpy>
#include <QTest>
#include <QTreeWidget>
#include <algorithm>
#include <functional>
#include <ibase.h>
#include <sys/wait.h>
#include <thread>
#include <vector>

namespace {
// The order is part of the digest: without it, a restored database could return the same rows in
// another sequence and seem different.
const QString kUsuarios = QStringLiteral("SELECT * FROM UC_USUARIOS ORDER BY UCIDUSER");
// A fixed day for the names of the chain and of the database set aside, so that the expected names
// do not depend on the clock.
const QDate kDia(2026, 12, 21);
// Read, write and search for everyone. The server opens and creates the files itself, under its
// own account, so the folders it works in must be open to it.
constexpr QFileDevice::Permissions kAberta = QFileDevice::Permissions(0x7777);

// Keeps what the restore tells; cancels at the line given (0: never). aoReceber, when set, sees
// each line as it comes, on the restore's thread.
class RelatorTeste : public TRelatorRestauracao {
public:
    // Zero keeps Cancelado false for the whole restore, however many lines come.
    explicit RelatorTeste(int p_CancelaNaLinha = 0) : FCancelaNaLinha(p_CancelaNaLinha) {}
    // The line is stored before the callback runs, so Cancelado already counts it. With a limit of
    // 3, the cancel is visible from the third line on.
    void Linha(const QString& p_Linha) override {
        linhas << p_Linha;
        if (aoReceber)
            aoReceber(p_Linha);
    }
    void Progresso(int p_Percentual) override { progressos << p_Percentual; }
    // The list of lines only grows, so once true the answer stays true.
    bool Cancelado() const override {
        return FCancelaNaLinha > 0 && linhas.size() >= FCancelaNaLinha;
    }
    // Read by the tests after the restore has returned; during the work the callback receives each
    // line by itself.
    QStringList linhas;
    QList<int> progressos;
    std::function<void(const QString&)> aoReceber;

private:
    int FCancelaNaLinha;
};

// The opening object is a named local, so it lives until the result has been built.
std::vector<TExecucaoBackup> historico() {
    TSQLConnection& conexao = TDMLocal_Server::Instancia()->SQLCon_Local_Server;
    const TAberturaConexao aberta(conexao);
    return THistoricoBackup::Sucessos(conexao, QStringLiteral("MIRAX"));
}

// The permissions are set apart from the creation, since the process's mask would cut them there.
// Returns the path, so that a call can stand where a path is wanted.
QString pastaAberta(const QString& p_Pasta) {
    QDir().mkpath(p_Pasta);
    QFile::setPermissions(p_Pasta, kAberta);
    return p_Pasta;
}

TParametrosRestauracao parametros(const TPontoRestauracao& p_Ponto, const QString& p_Destino) {
    TParametrosRestauracao p;
    p.Host = QStringLiteral("127.0.0.1");
    p.Senha = ServidorFirebirdTeste::senhaSysdba();
    p.Ponto = p_Ponto;
    p.Destino = p_Destino;
    return p;
}

// The SHA-256 of each file, read here.
QList<QByteArray> sha256s(const QStringList& p_Arquivos) {
    // A file that cannot be read gives an empty entry, which keeps the positions equal to those of
    // the names. A level missing both before and after a restore therefore compares as unchanged.
    QList<QByteArray> resumos;
    for (const QString& arquivo : p_Arquivos) {
        QFile f(arquivo);
        QCryptographicHash h(QCryptographicHash::Sha256);
        resumos << (f.open(QIODevice::ReadOnly) && h.addData(&f) ? h.result().toHex()
                                                                 : QByteArray());
    }
    return resumos;
}

// Reads through the server and not from the file, so this process needs no access to the database
// file.
QByteArray resumoDe(const QString& p_Arquivo) {
    return RestauracaoTeste::resumoTabela(QStringLiteral("127.0.0.1:") + p_Arquivo, kUsuarios);
}

// The server drops the database it owns. An error is ignored, as there may be no database to drop,
// and the plain removal then takes a file that is still there.
void removeBanco(const QString& p_Arquivo) {
    try {
        fb::Anexo(ServidorFirebirdTeste::parametros(QStringLiteral("127.0.0.1:") + p_Arquivo))
            .removeBanco();
    } catch (const fb::ErroBanco&) {
    }
    QFile::remove(p_Arquivo);
}

// One level of an incremental chain of the database, made by the server's service, under the
// name the chain gives it.
QString nivelDaCadeia(const BancoTeste& p_Banco, const QString& p_Pasta, int p_Nivel) {
    // The name follows the chain's own rule, so level 1 becomes MIRAX_1_2026_12_21.nbk. The levels
    // have to be made in ascending order, because each is based on the last one recorded below it.
    const QString arquivo = ArquivoSistema::Junta(
        p_Pasta, RegrasIncremental::NomeArquivo(QStringLiteral("MIRAX"), p_Nivel, kDia));
    fb::Servico servico(QStringLiteral("127.0.0.1"), QStringLiteral("SYSDBA"),
                        ServidorFirebirdTeste::senhaSysdba());
    // The path is opened by the server, which creates the file; the folder must let it write.
    servico.inicia(isc_action_svc_nbak, {{isc_spb_dbname, p_Banco.caminho()},
                                         {isc_spb_nbk_file, arquivo},
                                         {isc_spb_nbk_level, unsigned(p_Nivel)}});
    QString linha;
    // The service runs on its own after the start. Reading until no line comes is the wait for its
    // end; without it the file could be returned half written.
    while (servico.proximaLinha(linha)) {
    }
    return arquivo;
}

// A full backup of the database, made by the server's service.
QString backupCompleto(const BancoTeste& p_Banco, const QString& p_Arquivo) {
    fb::Servico servico(QStringLiteral("127.0.0.1"), QStringLiteral("SYSDBA"),
                        ServidorFirebirdTeste::senhaSysdba());
    servico.inicia(isc_action_svc_backup,
                   {{isc_spb_dbname, p_Banco.caminho()}, {isc_spb_bkp_file, p_Arquivo}});
    QString linha;
    // Waits for the end of the service, as in nivelDaCadeia.
    while (servico.proximaLinha(linha)) {
    }
    return p_Arquivo;
}

// The upper end is excluded: 0 and 500 insert the rows 0 to 499. The loop runs on the server in a
// single statement. The callers give ranges that do not overlap.
void insere(const BancoTeste& p_Banco, int p_De, int p_Ate) {
    p_Banco.executa(QStringLiteral("EXECUTE BLOCK AS DECLARE I INTEGER = %1; BEGIN WHILE (I < %2) "
                                   "DO BEGIN INSERT INTO UC_USUARIOS (UCIDUSER, UCLOGIN, "
                                   "UCUSERNAME) VALUES (:I, 'login' || :I, 'Usuário ' || :I); "
                                   "I = I + 1; END END")
                        .arg(p_De)
                        .arg(p_Ate));
}

// A database of 500 rows and an open folder for its backups.
struct BancoComPasta {
    BancoTeste banco;
    QTemporaryDir raiz{QDir::tempPath() + QStringLiteral("/rs-XXXXXX")};
    QString pasta;
    BancoComPasta() {
        insere(banco, 0, 500);
        // A temporary folder is created for its owner alone. Without this the server could not
        // pass through it to reach the backups, however open those are.
        QFile::setPermissions(raiz.path(), kAberta);
        pasta = pastaAberta(raiz.filePath(QStringLiteral("backups")));
    }
};

// A live database with rows 0 to 99, restored from its full backup into a new file beside it;
// the live one receives rows 100 to 149 afterwards. The live database is a new one, or the one
// given.
struct BancoComRestaurado {
    // Declared before the reference, which may point into it. It is empty when the database was
    // given from outside, and that one must then outlive this object.
    std::unique_ptr<BancoTeste> proprio;
    const BancoTeste& vivo;
    // The initial value uses vivo, so it has to be declared after it.
    QString restaurado = vivo.pasta() + QStringLiteral("RESTAURADO.FDB");
    QByteArray resumoRestaurado;
    QByteArray resumoVivo;

    BancoComRestaurado() : BancoComRestaurado(std::make_unique<BancoTeste>()) {}
    explicit BancoComRestaurado(const BancoTeste& p_Vivo) : vivo(p_Vivo) { prepara(); }
    // The parameter has been moved from by the time the reference is bound, so the reference must
    // come from the member.
    explicit BancoComRestaurado(std::unique_ptr<BancoTeste> p_Proprio)
        : proprio(std::move(p_Proprio)), vivo(*proprio) {
        prepara();
    }
    // The order makes the two databases differ: the backup holds rows 0 to 99, and the live one
    // gets 100 to 149 after it. A digest then tells which of the two is under a name.
    void prepara() {
        insere(vivo, 0, 100);
        const QString backup = backupCompleto(vivo, vivo.pasta() + QStringLiteral("MIRAX_SEG.FBK"));
        TPontoRestauracao ponto;
        ponto.Arquivo = backup;
        ponto.Arquivos = {backup};
        RelatorTeste relator;
        // Called from the constructors, where a failed QVERIFY could not stop the test; an
        // exception ends it instead.
        if (RestauraPonto(parametros(ponto, restaurado), relator).Estado !=
            TResultadoRestauracao::TEstado::Restaurado)
            throw std::runtime_error("restauração do teste falhou");
        // Leaves the two databases without the backup beside them.
        QFile::remove(backup);
        resumoRestaurado = resumoDe(restaurado);
        insere(vivo, 100, 150);
        resumoVivo = resumoDe(vivo.caminho());
    }
    // Removes the restored file, if it still has its own name, and the files named after the live
    // one. The pattern needs something after the last dot, so MIRAX.FDB itself does not match.
    ~BancoComRestaurado() {
        removeBanco(restaurado);
        const QStringList restos =
            QDir(vivo.pasta()).entryList({QStringLiteral("MIRAX.FDB.*")}, QDir::Files);
        for (const QString& resto : restos)
            QFile::remove(vivo.pasta() + resto);
    }
    // The limit is in seconds. Tests that expect the exchange to wait in vain for an attachment
    // give a shorter one.
    TParametrosColocacao colocacao(int p_TempoLimite = 5) const {
        TParametrosColocacao p;
        p.Host = QStringLiteral("127.0.0.1");
        p.Senha = ServidorFirebirdTeste::senhaSysdba();
        p.BancoAtual = vivo.caminho();
        p.Restaurado = restaurado;
        p.TempoLimiteSegundos = p_TempoLimite;
        // Fixed, because the name of the database set aside is made from it.
        p.Momento = QDateTime(kDia, QTime(10, 20, 30));
        return p;
    }
    // The day 2026-12-21 and the time 10:20:30 of colocacao give the suffix 20261221_102030.
    QString guardado() const {
        return vivo.caminho() + QStringLiteral(".ANTES_RESTAURACAO_20261221_102030");
    }
};

// Runs the work in a copy of this process, which the work ends by SIGKILL; false when it ended
// otherwise.
bool mortoNoFilho(const std::function<void()>& p_Trabalho) {
    // The signal can be asked for only when the process ended by one. A copy that returns normally
    // gives false, which tells the test that the point of the kill was not reached.
    const ProcessoFilhoTeste::Fim fim = ProcessoFilhoTeste::executa(p_Trabalho);
    return fim.pid > 0 && WIFSIGNALED(fim.estado) && WTERMSIG(fim.estado) == SIGKILL;
}

// A put in place of the fixture's restored database in a copy of this process, killed where
// p_Gancho calls ProcessoFilhoTeste::morre.
bool colocacaoMorta(const BancoComRestaurado& p_Bancos, int p_TempoLimite,
                    SeamColocacao::Gancho p_Gancho) {
    return mortoNoFilho([&] {
        // Installed inside the copy, so this process keeps running without the hook. The kill
        // allows no destructor and no cleanup, and the disk stays as it was at that step.
        SeamColocacao::instala(std::move(p_Gancho));
        RelatorTeste relator;
        ColocaNoLugar(p_Bancos.colocacao(p_TempoLimite), relator);
    });
}

// A missing title raises an exception with its name; an index of -1 would only give empty texts
// further on.
int coluna(const QTreeWidget& p_Lista, const QString& p_Titulo) {
    for (int i = 0; i < p_Lista.columnCount(); ++i)
        if (p_Lista.headerItem()->text(i) == p_Titulo)
            return i;
    throw std::runtime_error("coluna ausente: " + p_Titulo.toStdString());
}

// Finds the target and whatever has its name as a beginning, folders included, such as a working
// folder with a suffix. After a success the target alone is expected, after a failure usually
// nothing.
QStringList restosDe(const QString& p_Destino) {
    const QFileInfo destino(p_Destino);
    return QDir(destino.absolutePath())
        .entryList({destino.fileName() + u'*'}, QDir::AllEntries | QDir::NoDotAndDotDot);
}
} // namespace

// Has no fields: the databases and folders of a test are locals of its own slot.
class TstRestauracao : public QObject {
    Q_OBJECT

private slots:
    // The weekday files of the destination and of the suite folder and a pre-update backup
    // are each a point of the history, verified with the counts of their run; each restores
    // into a new file holding the rows of the database when it was backed up, whatever the
    // database holds since.
    void restauraBackupsCompletos() {
        AmbienteBackupTeste ambiente;
        ambiente.preencheDados(300);
        const QString destino = ambiente.novoDestino();
        // The text is compared before anything else, so that a failed backup is reported here and
        // not as a missing point later.
        QCOMPARE(TRegistroMotorBackup::Motor()
                     .ExecutarBackup(destino, true, QStringLiteral("1"), nullptr)
                     .Mensagem,
                 QStringLiteral("Backup finalizado com sucesso!"));
        const BancoTeste& banco = ambiente.suite().principal();
        // Taken before rows 1000 to 1049 are added below; a restore that contained them would not
        // match.
        const QByteArray noBackup = resumoDe(banco.caminho());
        const QString nome = QStringLiteral("MIRAX") + SufixoDiaSemana(Relogio::hoje());
        const QString pastaUpdate =
            pastaAberta(ambiente.suite().pasta() + QStringLiteral("UPDATE"));
        const QString antes = pastaUpdate + QStringLiteral("/MIRAX_ANTES_ATUALIZACAO_1_0_0.FBK");
        // A third copy of the same bytes, under a name no run has written. It is still expected to
        // be found in the history with its counts.
        QVERIFY(ArquivoSistema::CopiaArquivo(destino + u'/' + nome, antes, false));
        insere(banco, 1000, 1050);

        TOrigemPontos origem;
        origem.PastasDestino = {destino};
        origem.PastaServidor = ambiente.suite().pasta();
        origem.NomeBaseCompleto = QStringLiteral("MIRAX");
        origem.PastaUpdate = pastaUpdate;
        const std::vector<TPontoRestauracao> pontos = CatalogaPontos(origem, historico());
        // Equal contents are not merged: three files are three points.
        QCOMPARE(pontos.size(), std::size_t(3));
        const QStringList arquivos{destino + u'/' + nome, ambiente.suite().pasta() + nome, antes};
        for (const QString& arquivo : arquivos) {
            // An empty result is a file the catalogue did not list, and the message names it.
            const std::optional<TPontoRestauracao> ponto = PontoDoArquivo(pontos, arquivo);
            QVERIFY2(ponto, qPrintable(arquivo));
            QCOMPARE(ponto->Tipo,
                     arquivo == antes ? TTipoPonto::AntesDaAtualizacao : TTipoPonto::Completo);
            QVERIFY(ponto->NoHistorico);
            QVERIFY(ponto->Verificado);

            const QByteArray md5 = RestauracaoTeste::md5(arquivo);
            // The same target in each turn. An existing file is refused, so the database has to be
            // removed at the end of the turn.
            const QString alvo = banco.pasta() + QStringLiteral("RESTAURADO.FDB");
            RelatorTeste relator;
            const TResultadoRestauracao r = RestauraPonto(parametros(*ponto, alvo), relator);
            QVERIFY2(r.Estado == TResultadoRestauracao::TEstado::Restaurado,
                     qPrintable(r.Mensagem));
            QCOMPARE(resumoDe(alvo), noBackup);
            // Counted again in the restored database, then compared with the counts the restore
            // reports and with those of the history.
            const RestauracaoTeste::Contagem contagem =
                RestauracaoTeste::conta(QStringLiteral("127.0.0.1:") + alvo);
            QCOMPARE(r.Contagem.Tabelas, contagem.tabelas);
            QCOMPARE(r.Contagem.Registros, contagem.registros);
            QCOMPARE(ponto->Tabelas, std::optional<int>(contagem.tabelas));
            QCOMPARE(ponto->Registros, std::optional<qint64>(contagem.registros));
            QVERIFY2(r.Mensagem.contains(QStringLiteral("Banco restaurado: ")),
                     qPrintable(r.Mensagem));
            QVERIFY2(relator.linhas.size() > 10, "as linhas do serviço não vieram");
            // Repeated values are allowed; a step back is not.
            QVERIFY2(std::is_sorted(relator.progressos.begin(), relator.progressos.end()),
                     qPrintable(QDebug::toString(relator.progressos)));
            QCOMPARE(relator.progressos.last(), 100);
            QCOMPARE(RestauracaoTeste::md5(arquivo), md5);
            // Exactly one entry: the target is there and no working file was left beside it.
            QCOMPARE(restosDe(alvo), QStringList{QStringLiteral("RESTAURADO.FDB")});
            removeBanco(alvo);
        }
    }

    // Each level of a chain, with rows inserted between the levels, restores into exactly the
    // rows of its time. The server reads the chain where it lies and leaves it as it was; files
    // it cannot open there (another user's, owner-only) are copied beside the target first, the
    // level 0 already restored from before the unreadable one gone.
    void restauraCadeiaIncremental_data() {
        // Holds the levels whose files the server is kept from reading; the third row leaves it
        // levels 0 and 1.
        QTest::addColumn<QList<int>>("ilegiveis");
        QTest::newRow("servidor lê a cadeia") << QList<int>{};
        QTest::newRow("servidor não lê nenhum nível") << QList<int>{0, 1, 2};
        QTest::newRow("servidor não lê o último nível") << QList<int>{2};
    }
    void restauraCadeiaIncremental() {
        QFETCH(QList<int>, ilegiveis);
        BancoTeste banco;
        QTemporaryDir raiz(QDir::tempPath() + QStringLiteral("/rs-XXXXXX"));
        const QString pasta = pastaAberta(raiz.filePath(QStringLiteral("incremental")));
        QFile::setPermissions(raiz.path(), kAberta);
        QList<QByteArray> resumos;
        QStringList arquivos;
        // Level 0 holds rows 0 to 99, level 1 adds 100 to 199 and level 2 adds 200 to 299. The
        // digest taken at each turn is what the restore of that level must reproduce.
        for (int nivel = 0; nivel < 3; ++nivel) {
            insere(banco, nivel * 100, nivel * 100 + 100);
            arquivos << nivelDaCadeia(banco, pasta, nivel);
            resumos << resumoDe(banco.caminho());
            // The server's file made this process's own and unreadable to anyone else, as the
            // level is made, so that the levels keep the order of their times.
            if (ilegiveis.contains(nivel)) {
                // The file was created by the server and belongs to its account. A copy belongs to
                // this process, so taking its place changes the owner, and the permissions set
                // last then shut the server out.
                const QString copia = arquivos[nivel] + QStringLiteral(".proprio");
                QVERIFY(QFile::copy(arquivos[nivel], copia));
                QVERIFY(QFile::remove(arquivos[nivel]));
                QVERIFY(QFile::rename(copia, arquivos[nivel]));
                QVERIFY(
                    QFile::setPermissions(arquivos[nivel], QFile::ReadOwner | QFile::WriteOwner));
            }
        }
        // Rows 1000 to 1099 are in no level and may appear in none of the restored databases.
        insere(banco, 1000, 1100);
        const QList<QByteArray> antes = sha256s(arquivos);

        TOrigemPontos origem;
        origem.PastaIncremental = pasta;
        origem.NomeBaseIncremental = QStringLiteral("MIRAX");
        // The history is empty here: the points of a chain come from the files in the folder.
        const std::vector<TPontoRestauracao> pontos = CatalogaPontos(origem, {});
        QCOMPARE(pontos.size(), std::size_t(3));
        for (int nivel = 0; nivel < 3; ++nivel) {
            const std::optional<TPontoRestauracao> ponto = PontoDoArquivo(pontos, arquivos[nivel]);
            QVERIFY(ponto);
            QCOMPARE(ponto->Tipo, TTipoPonto::Incremental);
            QCOMPARE(ponto->Nivel, nivel);
            // A point carries the levels it needs from 0 up to its own, in order: level 1 has the
            // first two files.
            QCOMPARE(ponto->Arquivos, arquivos.mid(0, nivel + 1));
            const QString alvo = banco.pasta() + QStringLiteral("NIVEL%1.FDB").arg(nivel);
            RelatorTeste relator;
            const TResultadoRestauracao r = RestauraPonto(parametros(*ponto, alvo), relator);
            QVERIFY2(r.Estado == TResultadoRestauracao::TEstado::Restaurado,
                     qPrintable(r.Mensagem));
            QCOMPARE(resumoDe(alvo), resumos[nivel]);
            QVERIFY2(std::is_sorted(relator.progressos.begin(), relator.progressos.end()),
                     qPrintable(QDebug::toString(relator.progressos)));
            QCOMPARE(relator.progressos.last(), 100);
            QCOMPARE(restosDe(alvo), QStringList{QFileInfo(alvo).fileName()});
            // One unreadable level at or below the one restored is enough. With level 2
            // unreadable, levels 0 and 1 are restored where they lie and level 2 from copies.
            const bool copiada =
                std::any_of(ilegiveis.begin(), ilegiveis.end(), [&](int n) { return n <= nivel; });
            const QString linhas = relator.linhas.join(u'\n');
            // Compares two truths, so the line must be present when copies are needed and absent
            // when they are not.
            QCOMPARE(linhas.contains(QStringLiteral("restaurando de cópias em ") + alvo +
                                     QStringLiteral(".cadeia")),
                     copiada);
            QCOMPARE(linhas.contains(QStringLiteral("Copiando ")), copiada);
            // A copy is hashed as it is made; a file read in place is compared by its marks.
            for (int n = 0; n <= nivel; ++n)
                QVERIFY2(relator.linhas.contains(QStringLiteral("Inalterado: ") + arquivos[n] +
                                                 (copiada ? QStringLiteral(" (SHA-256 %1)")
                                                                .arg(QString::fromLatin1(antes[n]))
                                                          : QString())),
                         qPrintable(linhas));
            removeBanco(alvo);
        }
        // After all three restores each level still has the bytes it had before the first.
        QCOMPARE(sha256s(arquivos), antes);
        // The newest point comes first in the catalogue, which for the chain is its highest level.
        QCOMPARE(pontos.front().Nivel, 2);
    }

    // Every way a restore ends short leaves the live database as it was and open, nothing
    // under the target's name nor beside it, and says why.
    void falhas_data() {
        // The first column selects the damage made in the test; the second is a part of the
        // message the user must get.
        QTest::addColumn<QString>("falha");
        QTest::addColumn<QString>("mensagem");
        QTest::newRow("backup truncado") << "truncado"
                                         << "não confere";
        QTest::newRow("nível do meio da cadeia ausente") << "sem nivel 1"
                                                         << "falta o arquivo";
        QTest::newRow("disco de destino cheio") << "disco cheio"
                                                << "Espaço insuficiente em";
        QTest::newRow("cancelada durante o serviço") << "cancelada"
                                                     << "Restauração cancelada";
        QTest::newRow("cancelada durante a restauração da cadeia") << "cancelada na cadeia"
                                                                   << "Restauração cancelada";
        QTest::newRow("destino existente") << "destino existe"
                                           << "já existe";
        // Caught by the size alone; the next row keeps the size, so there the change has to be
        // seen in something else.
        QTest::newRow("nível da cadeia aumentado durante a restauração")
            << "cadeia aumentada"
            << "Os arquivos da cadeia incremental mudaram durante a restauração: ";
        QTest::newRow("nível da cadeia regravado no mesmo tamanho durante a restauração")
            << "cadeia regravada"
            << "Os arquivos da cadeia incremental mudaram durante a restauração: ";
    }
    void falhas() {
        QFETCH(QString, falha);
        QFETCH(QString, mensagem);
        BancoComPasta fixo;
        const BancoTeste& banco = fixo.banco;
        QTemporaryDir& raiz = fixo.raiz;
        const QString& pasta = fixo.pasta;
        // The full backup and the chain are made for each row, whichever of them is then restored.
        const QString completo = backupCompleto(banco, pasta + QStringLiteral("/MIRAX_SEG.FBK"));
        QStringList niveis;
        for (int nivel = 0; nivel < 3; ++nivel)
            niveis << nivelDaCadeia(banco, pasta, nivel);
        const QByteArray vivo = resumoDe(banco.caminho());

        QString alvo = pasta + QStringLiteral("/RESTAURADO.FDB");
        // Declared outside the branches so that the small file system stays mounted until the test
        // ends.
        std::unique_ptr<MontagemTmpfs> montagem;
        int cancelaNaLinha = 0;
        bool cadeia = false;
        // Half the file is left, so its beginning is still that of a backup.
        if (falha == u"truncado") {
            QFile arquivo(completo);
            QVERIFY(arquivo.resize(arquivo.size() / 2));
        } else if (falha == u"sem nivel 1") {
            // The point restored is level 2, which is still there; the file missing is the one in
            // the middle.
            cadeia = true;
            QVERIFY(QFile::remove(
                pasta + u'/' + RegrasIncremental::NomeArquivo(QStringLiteral("MIRAX"), 1, kDia)));
        } else if (falha == u"disco cheio") {
            // A macro, so that it can leave this very function when mounting is not possible. The
            // size is 4 MiB.
            MONTA_TMPFS_OU_PULA(montagem, raiz.filePath(QStringLiteral("cheio")),
                                QStringLiteral("4m"));
            alvo = raiz.filePath(QStringLiteral("cheio/RESTAURADO.FDB"));
        } else if (falha == u"cancelada") {
            // The third line comes while the service is already speaking.
            cancelaNaLinha = 3;
        } else if (falha == u"cancelada na cadeia") {
            cadeia = true;
            cancelaNaLinha = 1;
        } else if (falha == u"destino existe") {
            // The file is closed at the end of this branch, so it is on disk before the restore
            // looks at the target.
            QFile arquivo(alvo);
            QVERIFY(arquivo.open(QIODevice::WriteOnly));
            arquivo.write("outro");
        } else if (falha.startsWith(QLatin1String("cadeia "))) {
            // The blank after the word matters: the row "cancelada na cadeia" begins differently
            // and is handled above.
            cadeia = true;
        }
        // Hashed after the damage, so a level removed on purpose has an empty entry both here and
        // at the end.
        const QList<QByteArray> cadeiaAntes = sha256s(niveis);

        TOrigemPontos origem;
        origem.PastasDestino = {pasta};
        origem.NomeBaseCompleto = QStringLiteral("MIRAX");
        origem.PastaIncremental = pasta;
        origem.NomeBaseIncremental = QStringLiteral("MIRAX");
        const std::vector<TPontoRestauracao> pontos = CatalogaPontos(origem, {});
        // The same folder holds both kinds, and the flag decides which file's point is used.
        const std::optional<TPontoRestauracao> ponto = PontoDoArquivo(
            pontos,
            cadeia ? pasta + u'/' + RegrasIncremental::NomeArquivo(QStringLiteral("MIRAX"), 2, kDia)
                   : completo);
        // A point is listed even when a level below it is missing; the lack is reported by the
        // restore.
        QVERIFY(ponto);
        QCOMPARE(ponto->NoHistorico, false);
        // Three files are announced also in the row without level 1, since a level 2 needs all
        // three.
        QCOMPARE(ponto->TextoVerificacao(), cadeia ? QStringLiteral("cadeia de 3 arquivos")
                                                   : QStringLiteral("fora do histórico"));
        RelatorTeste relator(cancelaNaLinha);
        // Written to once the restore has looked at the chain, before the server reads it.
        if (falha.startsWith(QLatin1String("cadeia ")))
            relator.aoReceber = [&](const QString& p_Linha) {
                // Acts at the one moment between the restore's first look at the files and the
                // server's reading; other lines pass by.
                if (!p_Linha.startsWith(QStringLiteral("Restaurando a cadeia")))
                    return;
                QFile nivel1(niveis[1]);
                if (falha == u"cadeia aumentada" && nivel1.open(QIODevice::Append)) {
                    // Adds 8 KiB at the end, which changes the size of the file.
                    nivel1.write(QByteArray(8192, 'x'));
                } else if (nivel1.open(QIODevice::ReadWrite)) {
                    // Overwrites the last 16 bytes in place, so the size stays and only the
                    // contents and the time of writing differ.
                    nivel1.seek(nivel1.size() - 16);
                    nivel1.write(QByteArray(16, 'x'));
                }
            };
        const TResultadoRestauracao r = RestauraPonto(parametros(*ponto, alvo), relator);

        QVERIFY2(r.Estado != TResultadoRestauracao::TEstado::Restaurado, qPrintable(r.Mensagem));
        // The beginning "cancelada" covers both cancelled rows, and the remaining ones must be
        // failures and not cancels.
        QCOMPARE(r.Estado, falha.startsWith(QLatin1String("cancelada"))
                               ? TResultadoRestauracao::TEstado::Cancelado
                               : TResultadoRestauracao::TEstado::Falhou);
        QVERIFY2(r.Mensagem.contains(mensagem), qPrintable(r.Mensagem));
        // Only the file that was already there may remain; in the other rows neither the target
        // nor a working file is left.
        QCOMPARE(restosDe(alvo), falha == u"destino existe"
                                     ? QStringList{QStringLiteral("RESTAURADO.FDB")}
                                     : QStringList());
        QCOMPARE(resumoDe(banco.caminho()), vivo);
        QList<QByteArray> cadeiaDepois = sha256s(niveis);
        if (falha.startsWith(QLatin1String("cadeia "))) {
            QVERIFY2(r.Mensagem.contains(niveis[1]), qPrintable(r.Mensagem));
            // Makes sure the callback really changed the file; otherwise the row would prove
            // nothing.
            QVERIFY(cadeiaDepois[1] != cadeiaAntes[1]);
            // The change was made by the test. Evened out here, so that the comparison below still
            // shows that the restore itself touched no level.
            cadeiaDepois[1] = cadeiaAntes[1];
        }
        QCOMPARE(cadeiaDepois, cadeiaAntes);
    }

    // A chain the server reads where it is needs room for the restored database only: a
    // target whose free space is short of a copy of the chain on top of it still takes it.
    void cadeiaNoLugarPrecisaSoDoBanco() {
        BancoComPasta fixo;
        QStringList niveis;
        for (int nivel = 0; nivel < 3; ++nivel)
            niveis << nivelDaCadeia(fixo.banco, fixo.pasta, nivel);
        TOrigemPontos origem;
        origem.PastaIncremental = fixo.pasta;
        origem.NomeBaseIncremental = QStringLiteral("MIRAX");
        const std::optional<TPontoRestauracao> ponto = PontoDoArquivo(
            CatalogaPontos(origem, {}),
            fixo.pasta + u'/' + RegrasIncremental::NomeArquivo(QStringLiteral("MIRAX"), 2, kDia));
        QVERIFY(ponto);
        const qint64 kiB = 1024;
        // Room for the restored database with its margin plus half of the point's size. With a
        // point of 10 MiB, the 5 MiB extra are half of what a copy of the chain would need, so a
        // restore that copied it would not fit.
        const qint64 tamanho = EspacoComMargem(ponto->Tamanho) + ponto->Tamanho / 2;
        std::unique_ptr<MontagemTmpfs> montagem;
        // Rounded up to whole KiB, since cutting off could leave less than computed: 1025 bytes
        // give 2k.
        MONTA_TMPFS_OU_PULA(montagem, fixo.raiz.filePath(QStringLiteral("justo")),
                            QString::number((tamanho + kiB - 1) / kiB) + u'k');
        const QString alvo = fixo.raiz.filePath(QStringLiteral("justo/RESTAURADO.FDB"));
        RelatorTeste relator;
        const TResultadoRestauracao r = RestauraPonto(parametros(*ponto, alvo), relator);
        QVERIFY2(r.Estado == TResultadoRestauracao::TEstado::Restaurado, qPrintable(r.Mensagem));
        QVERIFY(QFileInfo(alvo).isFile());
    }

    // The restored database takes the live name and holds its rows; the old file is kept under
    // its name, and neither the journal nor the restored name is left.
    void colocaNoLugar() {
        // The live database is the larger one here, with 150 rows against 100, so the digest below
        // tells the exchange from no exchange at all.
        BancoComRestaurado bancos;
        RelatorTeste relator;
        const TResultadoColocacao r = ColocaNoLugar(bancos.colocacao(), relator);
        QVERIFY2(r.Ok, qPrintable(r.Mensagem));
        // The name returned is the one computed from the fixed moment.
        QCOMPARE(r.Guardado, bancos.guardado());
        QCOMPARE(resumoDe(bancos.vivo.caminho()), bancos.resumoRestaurado);
        QVERIFY(QFileInfo(bancos.guardado()).isFile());
        QVERIFY(!QFileInfo::exists(bancos.restaurado));
        QVERIFY(!QFileInfo::exists(ArquivoDiarioColocacao(bancos.vivo.caminho())));
        QVERIFY2(r.Mensagem.contains(bancos.guardado()), qPrintable(r.Mensagem));
        // With the exchange complete and no journal left, a later start finds nothing to settle
        // and gives an empty text.
        QCOMPARE(RecuperaColocacaoInterrompida(QStringLiteral("127.0.0.1"),
                                               ServidorFirebirdTeste::senhaSysdba(),
                                               bancos.vivo.caminho()),
                 QString());
    }

    // An attachment that does not leave within the time limit refuses the work, naming it;
    // the live database stays as it was, online.
    void conexaoQueNaoSaiRecusa() {
        BancoComRestaurado bancos;
        // Kept in a named variable so that it stays attached for the whole call, beyond the limit
        // of one second.
        const std::unique_ptr<fb::Anexo> presa = bancos.vivo.anexa();
        RelatorTeste relator;
        const TResultadoColocacao r = ColocaNoLugar(bancos.colocacao(1), relator);
        QVERIFY(!r.Ok);
        QVERIFY2(r.Mensagem.contains(QStringLiteral("Conexões ainda abertas: ")),
                 qPrintable(r.Mensagem));
        QCOMPARE(r.EmUso.size(), 1);
        // Read while the other attachment is still open, which shows that the database accepts new
        // ones again.
        QCOMPARE(resumoDe(bancos.vivo.caminho()), bancos.resumoVivo);
        // The restored file stays under its own name, so the work can be repeated without another
        // restore.
        QVERIFY(QFileInfo(bancos.restaurado).isFile());
        QVERIFY(!QFileInfo::exists(bancos.guardado()));
        QVERIFY(!QFileInfo::exists(ArquivoDiarioColocacao(bancos.vivo.caminho())));
    }

    // The program killed while it restores into a new file: nothing under the target's name,
    // the live database as it was and open, the chain as the backup left it.
    void morteDuranteARestauracao_data() {
        // The second column is the text whose first appearance among the lines triggers the kill.
        QTest::addColumn<bool>("cadeia");
        QTest::addColumn<QString>("linha");
        QTest::newRow("backup completo, durante o serviço") << false << "restoring data for table";
        QTest::newRow("cadeia, antes da contagem") << true << "Inalterado: ";
    }
    void morteDuranteARestauracao() {
        QFETCH(bool, cadeia);
        QFETCH(QString, linha);
        BancoComPasta fixo;
        const BancoTeste& banco = fixo.banco;
        const QString& pasta = fixo.pasta;
        // Built by hand instead of through the catalogue; only what the restore itself needs is
        // filled in.
        TPontoRestauracao ponto;
        if (cadeia) {
            ponto.Tipo = TTipoPonto::Incremental;
            for (int nivel = 0; nivel < 3; ++nivel)
                ponto.Arquivos << nivelDaCadeia(banco, pasta, nivel);
            ponto.Nivel = 2;
        } else {
            ponto.Arquivos << backupCompleto(banco, pasta + QStringLiteral("/MIRAX_SEG.FBK"));
        }
        // For the chain this is level 2, for the full backup the single file.
        ponto.Arquivo = ponto.Arquivos.last();
        const QList<QByteArray> arquivosAntes = sha256s(ponto.Arquivos);
        const QByteArray vivo = resumoDe(banco.caminho());
        const QString alvo = pasta + QStringLiteral("/RESTAURADO.FDB");

        QVERIFY(mortoNoFilho([&] {
            RelatorTeste relator;
            // Runs in the copy, on the thread of its restore, so the kill falls exactly between
            // two steps of the work.
            relator.aoReceber = [&](const QString& p_Linha) {
                if (p_Linha.contains(linha))
                    ProcessoFilhoTeste::morre();
            };
            RestauraPonto(parametros(ponto, alvo), relator);
        }));
        // Only the final name is looked at. A killed process cannot clean up, so working files
        // under other names may remain.
        QVERIFY(!QFileInfo::exists(alvo));
        QCOMPARE(resumoDe(banco.caminho()), vivo);
        QCOMPARE(sha256s(ponto.Arquivos), arquivosAntes);
    }

    // The program killed at any step of a put in place leaves a database under the live name;
    // the next start brings it online, says which it is and what was left beside it.
    void morteDuranteAColocacao_data() {
        QTest::addColumn<SeamColocacao::Etapa>("etapa");
        // True when the restored database must end under the live name. That holds for the last
        // step alone, when both renames are done.
        QTest::addColumn<bool>("restauradoEmUso");
        QTest::addColumn<QString>("mensagem");
        QTest::newRow("antes do desligamento")
            << SeamColocacao::Etapa::AntesDoDesligamento << false << "continua em uso";
        QTest::newRow("depois do desligamento")
            << SeamColocacao::Etapa::DepoisDoDesligamento << false << "continua em uso";
        // With one rename still missing the old database has to be the one that stays in use.
        QTest::newRow("entre as renomeações")
            << SeamColocacao::Etapa::EntreAsRenomeacoes << false << "continua em uso";
        QTest::newRow("antes de ligar o banco")
            << SeamColocacao::Etapa::AntesDoOnline << true << "está em uso como";
    }
    void morteDuranteAColocacao() {
        QFETCH(SeamColocacao::Etapa, etapa);
        QFETCH(bool, restauradoEmUso);
        QFETCH(QString, mensagem);
        BancoComRestaurado bancos;
        // The step wanted is copied into the hook, which compares it with each step the exchange
        // passes.
        QVERIFY(colocacaoMorta(bancos, 5, [etapa](SeamColocacao::Etapa p_Etapa) {
            if (p_Etapa == etapa)
                ProcessoFilhoTeste::morre();
        }));
        // Checked before the recovery runs: even between the two renames the live name has a file.
        QVERIFY(QFileInfo(bancos.vivo.caminho()).isFile());

        const QString texto = RecuperaColocacaoInterrompida(QStringLiteral("127.0.0.1"),
                                                            ServidorFirebirdTeste::senhaSysdba(),
                                                            bancos.vivo.caminho());
        QVERIFY2(texto.contains(mensagem), qPrintable(texto));
        QCOMPARE(resumoDe(bancos.vivo.caminho()),
                 restauradoEmUso ? bancos.resumoRestaurado : bancos.resumoVivo);
        // The message must name the file that is not in use, so that the user can find it: the old
        // one after the exchange, the restored one before it.
        QVERIFY2(texto.contains(restauradoEmUso ? bancos.guardado() : bancos.restaurado),
                 qPrintable(texto));
        // Exactly one of the two files is left beside the live one.
        QCOMPARE(QFileInfo::exists(bancos.guardado()), restauradoEmUso);
        QCOMPARE(QFileInfo::exists(bancos.restaurado), !restauradoEmUso);
        QVERIFY(!QFileInfo::exists(ArquivoDiarioColocacao(bancos.vivo.caminho())));
    }

    // Killed while the server waits for an attachment to leave the database it shuts down:
    // the shutdown never completes, and the next start finds the old database in use, online,
    // and says so.
    void morteDuranteODesligamento() {
        BancoComRestaurado bancos;
        // Attached from this process, so it survives the kill of the copy and keeps the server
        // waiting.
        std::unique_ptr<fb::Anexo> presa = bancos.vivo.anexa();
        // In the copy, once the server refuses new attachments: the shutdown is under way.
        const auto morreNoDesligamento = [&](SeamColocacao::Etapa p_Etapa) {
            // The other steps are of no interest; the hook acts just before the shutdown is asked
            // for.
            if (p_Etapa != SeamColocacao::Etapa::AntesDoDesligamento)
                return;
            // The hook has to return for the shutdown to begin, so the watching is done on a
            // thread of its own, detached because nobody will wait for it.
            std::thread([&] {
                for (;;) {
                    try {
                        bancos.vivo.anexa();
                    } catch (const fb::ErroBanco& e) {
                        // This code means that a shutdown is in progress. An attachment that
                        // succeeds is dropped at once and another error is ignored; both lead to
                        // the next try 20 ms later.
                        if (e.codigo() == isc_shutinprog)
                            ProcessoFilhoTeste::morre();
                    }
                    std::this_thread::sleep_for(std::chrono::milliseconds(20));
                }
            }).detach();
        };
        QVERIFY(colocacaoMorta(bancos, 3, morreNoDesligamento));
        // The server gives the shutdown up once its time limit passes with the attachment there.
        QTRY_VERIFY_WITH_TIMEOUT(
            [&] {
                // The whole expression is evaluated again at each try. A refused attachment only
                // means that it is too early, up to 30 seconds in all.
                try {
                    return bancos.vivo.anexa() != nullptr;
                } catch (const fb::ErroBanco&) {
                    return false;
                }
            }(),
            30000);
        // Let go only now: with the attachment gone sooner, the waiting shutdown could have
        // completed and this would be another case.
        presa.reset();

        const QString texto = RecuperaColocacaoInterrompida(QStringLiteral("127.0.0.1"),
                                                            ServidorFirebirdTeste::senhaSysdba(),
                                                            bancos.vivo.caminho());
        QVERIFY2(texto.contains(QStringLiteral("continua em uso como ") + bancos.vivo.caminho()),
                 qPrintable(texto));
        QVERIFY2(texto.contains(bancos.restaurado), qPrintable(texto));
        QCOMPARE(resumoDe(bancos.vivo.caminho()), bancos.resumoVivo);
        QVERIFY(QFileInfo(bancos.restaurado).isFile());
        QVERIFY(!QFileInfo::exists(bancos.guardado()));
        QVERIFY(!QFileInfo::exists(ArquivoDiarioColocacao(bancos.vivo.caminho())));
    }

    // The program killed between the two renames leaves the suite's database shut down; the
    // next windowed start brings it back online before it opens it, and tells the user through
    // a box which database is in use and where the restored one was left.
    void inicioAvisaDaColocacaoInterrompida() {
        // Created before the fixture, which keeps a reference to its database, and therefore
        // destroyed after it.
        PastaSuiteTeste suite(QStringLiteral("TABRIM"), false);
        BancoComRestaurado bancos(suite.principal());
        QVERIFY(colocacaoMorta(bancos, 5, [](SeamColocacao::Etapa p_Etapa) {
            if (p_Etapa == SeamColocacao::Etapa::EntreAsRenomeacoes)
                ProcessoFilhoTeste::morre();
        }));
        DefinePastaAplicacao(suite.pasta());
        // The folder is a setting of the whole process. It is taken back also when a check leaves
        // the test early.
        const auto semPasta = qScopeGuard([] { DefinePastaAplicacao(QString()); });
        ProgramaTeste::configura(QStringLiteral("firebird"));
        // In place before the start, so that the box is recorded.
        GravadorMensagens gravador;
        ProgramaTeste p;
        QVERIFY(p.iniciaAteOFim());
        const auto caixas = gravador.doTipo(MensagemExibida::Tipo::CaixaSistema);
        // A single box, so the first one below is the warning and nothing else was shown to the
        // user this way.
        QCOMPARE(caixas.size(), std::size_t(1));
        QCOMPARE(caixas.front().texto,
                 QStringLiteral("A colocação do banco restaurado no lugar do atual foi "
                                "interrompida antes da troca; o banco anterior continua em uso "
                                "como %1. O banco restaurado ficou em %2.")
                     .arg(bancos.vivo.caminho(), bancos.restaurado));
        QCOMPARE(caixas.front().icone, IconeSistema::Aviso);
        QCOMPARE(caixas.front().titulo, QStringLiteral("MIRAX"));
        // The start went on after the warning to its normal end, and the panel below shows the
        // live database as the one connected.
        QVERIFY(p.timerHide()->isActive());
        QCOMPARE(p.painel("PainelBancoDados"),
                 QStringLiteral("Banco de Dados: ") + bancos.vivo.textoConexao());
        QCOMPARE(resumoDe(bancos.vivo.caminho()), bancos.resumoVivo);
        QVERIFY(!QFileInfo::exists(ArquivoDiarioColocacao(bancos.vivo.caminho())));
    }

    // The page lists the destination's copy of the backup and the server folder's, alike but for
    // where they are, each row's tooltip its path. It restores on its worker while the window's
    // thread keeps running, shows the service's lines and the counts, and offers the put in
    // place only then, refusing a wrong password. Its gauge only goes forward, from 0 at each
    // start up to 100 when done, and back to 0 when a restore fails.
    void pagina() {
        AmbienteBackupTeste ambiente;
        ambiente.preencheDados(100);
        const QString destino = ambiente.novoDestino();
        // The page learns the destination from this slot of the configuration, so it must be set
        // before Abre.
        TRegistroMotorBackup::Motor().Configuracao.Slot(1).PASTA_BACKUP = destino;
        TRegistroMotorBackup::Motor().ExecutarBackup(destino, true, QStringLiteral("1"), nullptr);
        const QString nome = QStringLiteral("MIRAX") + SufixoDiaSemana(Relogio::hoje());
        GravadorMensagens gravador;
        TPaginaRestauracao pagina(nullptr);
        pagina.Abre();
        auto* lista = pagina.findChild<QTreeWidget*>(QStringLiteral("LstPontosRestauracao"));
        auto* colocar = pagina.findChild<QPushButton*>(QStringLiteral("BtnColocarNoLugar"));
        auto* barra = pagina.findChild<QProgressBar*>(QStringLiteral("PgrRestauracao"));
        // Also guards the loop below, which takes the two rows without testing them.
        QCOMPARE(lista->topLevelItemCount(), 2);
        QStringList locais;
        QStringList dicas;
        for (int i = 0; i < 2; ++i) {
            const QTreeWidgetItem* item = lista->topLevelItem(i);
            // Each row is compared with the first, so the columns listed must be equal in both;
            // the column of the place is left out and checked apart.
            for (const QString& igual : {QStringLiteral("Data"), QStringLiteral("Tipo"),
                                         QStringLiteral("Verificação"), QStringLiteral("Registros"),
                                         QStringLiteral("Tamanho"), QStringLiteral("Arquivo")})
                QCOMPARE(item->text(coluna(*lista, igual)),
                         lista->topLevelItem(0)->text(coluna(*lista, igual)));
            QCOMPARE(item->text(coluna(*lista, QStringLiteral("Verificação"))),
                     QStringLiteral("✔ verificado"));
            QVERIFY(!item->text(coluna(*lista, QStringLiteral("Registros"))).isEmpty());
            locais << item->text(coluna(*lista, QStringLiteral("Local")));
            // Two lines: the path of the file, then when it was verified.
            const QStringList dica =
                item->toolTip(coluna(*lista, QStringLiteral("Data"))).split(u'\n');
            QCOMPARE(dica.size(), 2);
            QVERIFY2(dica[1].startsWith(QStringLiteral("verificado: ")), qPrintable(dica[1]));
            dicas << dica[0];
        }
        // The order matters further on, where row 1 is selected as the copy in the server's
        // folder.
        QCOMPARE(locais,
                 (QStringList{QStringLiteral("Destino"), QStringLiteral("Pasta do servidor")}));
        QCOMPARE(dicas, (QStringList{destino + u'/' + nome, ambiente.suite().pasta() + nome}));
        QVERIFY(!colocar->isEnabled());
        const QString pastaBanco = ambiente.suite().principal().pasta();
        // Reads the folder at each call, since restores and removals change it in between.
        const auto restaurados = [&] {
            return QDir(pastaBanco).entryList({QStringLiteral("*_RESTAURADO_*.FDB")});
        };

        // The second round starts with the gauge at 100 from the first, and so shows that it
        // begins again.
        for (int vez = 0; vez < 2; ++vez) {
            // Created before the click, so that the return to zero at the start is recorded with
            // the rest.
            QSignalSpy valores(barra, &QProgressBar::valueChanged);
            pagina.BtnRestaurarClick();
            // Still working when the call returns: the restore runs beside the window's thread and
            // not inside the click.
            QVERIFY(pagina.Trabalhando());
            // The wait keeps the event loop running, which delivers the worker's reports. Both
            // conditions are needed, as a failed restore also stops working but does not enable
            // the button.
            QTRY_VERIFY_WITH_TIMEOUT(!pagina.Trabalhando() && colocar->isEnabled(), 120000);
            QList<int> percentuais;
            for (const QList<QVariant>& valor : valores)
                percentuais << valor.first().toInt();
            QVERIFY2(std::is_sorted(percentuais.begin(), percentuais.end()),
                     qPrintable(QDebug::toString(percentuais)));
            QCOMPARE(percentuais.last(), 100);
            // More than three values mean that the gauge moved along with the work and did not
            // jump to its end.
            QVERIFY2(percentuais.size() > 3, qPrintable(QDebug::toString(percentuais)));
            const QString memo =
                pagina.findChild<QPlainTextEdit*>(QStringLiteral("MmRestauracao"))->toPlainText();
            QVERIFY2(memo.contains(QStringLiteral("restoring data for table")), qPrintable(memo));
            QVERIFY2(memo.contains(QStringLiteral("Banco restaurado: ")), qPrintable(memo));
            QCOMPARE(restaurados().size(), 1);
            // Without the removal the next round would find two databases, and the last check of
            // the test would not find none.
            removeBanco(pastaBanco + restaurados().first());
        }
        pagina.findChild<QLineEdit*>(QStringLiteral("EdtSenhaTecnico"))
            ->setText(QStringLiteral("errada"));
        pagina.BtnColocarNoLugarClick();
        QVERIFY2(
            gravador.textos().join(u'\n').contains(QStringLiteral("Senha do técnico incorreta")),
            qPrintable(gravador.textos().join(u'\n')));
        // The refusal comes before the worker is started.
        QVERIFY(!pagina.Trabalhando());

        // Only the copy in the server's folder is cut in half, so the destination's stays whole
        // and row 1 is the one that must fail.
        const QString copia = ambiente.suite().pasta() + nome;
        QVERIFY(QFile::resize(copia, QFileInfo(copia).size() / 2));
        lista->setCurrentItem(lista->topLevelItem(1));
        pagina.BtnRestaurarClick();
        // The list is given back with the outcome, after the worker's last report.
        QTRY_VERIFY_WITH_TIMEOUT(!pagina.Trabalhando() && lista->isEnabled(), 120000);
        // It was enabled by the successful restores before; a failure has to take the offer back.
        QVERIFY(!colocar->isEnabled());
        QCOMPARE(barra->value(), 0);
        // A maximum of zero would show a gauge that moves without end, so this tells a finished
        // page from one that still seems busy.
        QCOMPARE(barra->maximum(), 100);
        QCOMPARE(restaurados(), QStringList());
    }
};

QTEST_MAIN(TstRestauracao)
#include "tst_Restauracao.moc"
