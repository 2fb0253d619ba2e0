#include "base/app/untRelogio.h"
#include "base/database/untConexao.h"
#include "base/database/untDMLocal_Server.h"
#include "base/platform/untArquivoSistema.h"
#include "engines/app/untNucleoDiduvu.h"
#include "engines/backup/untCaminhosBackup.h"
#include "engines/backup/untHistoricoBackup.h"
#include "engines/backup/untRegrasIncremental.h"
#include "engines/restore/untColocacaoNoLugar.h"
#include "engines/restore/untPontosRestauracao.h"
#include "engines/restore/untRestauraPonto.h"
#include "shell/backup/ufrmRestauracao.h"
#include "tests/support/untAmbienteBackupTeste.h"
#include "tests/support/untGravadorMensagens.h"
#include "tests/support/untMontagemTmpfs.h"

#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QScopeGuard>
#include <QTest>
#include <QTreeWidget>
#include <ibase.h>
#include <vector>

namespace {
const QString kUsuarios = QStringLiteral("SELECT * FROM UC_USUARIOS ORDER BY UCIDUSER");
const QDate kDia(2026, 12, 21);
constexpr QFileDevice::Permissions kAberta = QFileDevice::Permissions(0x7777);

// Keeps what the restore tells; cancels at the line given (0: never).
class RelatorTeste : public TRelatorRestauracao {
public:
    explicit RelatorTeste(int p_CancelaNaLinha = 0) : FCancelaNaLinha(p_CancelaNaLinha) {}
    void Linha(const QString& p_Linha) override { linhas << p_Linha; }
    void Progresso(int p_Percentual) override { progressos << p_Percentual; }
    bool Cancelado() const override {
        return FCancelaNaLinha > 0 && linhas.size() >= FCancelaNaLinha;
    }
    QStringList linhas;
    QList<int> progressos;

private:
    int FCancelaNaLinha;
};

std::vector<TExecucaoBackup> historico() {
    TSQLConnection& conexao = TDMLocal_Server::Instancia()->SQLCon_Local_Server;
    const TAberturaConexao aberta(conexao);
    return THistoricoBackup::Sucessos(conexao, QStringLiteral("MIRAX"));
}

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

QByteArray resumoDe(const QString& p_Arquivo) {
    return RestauracaoTeste::resumoTabela(QStringLiteral("127.0.0.1:") + p_Arquivo, kUsuarios);
}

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
    const QString arquivo = ArquivoSistema::Junta(
        p_Pasta, RegrasIncremental::NomeArquivo(QStringLiteral("MIRAX"), p_Nivel, kDia));
    fb::Servico servico(QStringLiteral("127.0.0.1"), QStringLiteral("SYSDBA"),
                        ServidorFirebirdTeste::senhaSysdba());
    servico.inicia(isc_action_svc_nbak, {{isc_spb_dbname, p_Banco.caminho()},
                                         {isc_spb_nbk_file, arquivo},
                                         {isc_spb_nbk_level, unsigned(p_Nivel)}});
    QString linha;
    while (servico.proximaLinha(linha)) {
    }
    return arquivo;
}

void insere(const BancoTeste& p_Banco, int p_De, int p_Ate) {
    p_Banco.executa(QStringLiteral("EXECUTE BLOCK AS DECLARE I INTEGER = %1; BEGIN WHILE (I < %2) "
                                   "DO BEGIN INSERT INTO UC_USUARIOS (UCIDUSER, UCLOGIN, "
                                   "UCUSERNAME) VALUES (:I, 'login' || :I, 'Usuário ' || :I); "
                                   "I = I + 1; END END")
                        .arg(p_De)
                        .arg(p_Ate));
}

// A live database with rows 0 to 99, restored from its full backup into a new file beside it;
// the live one receives rows 100 to 149 afterwards.
struct BancoComRestaurado {
    BancoTeste vivo;
    QString restaurado = vivo.pasta() + QStringLiteral("RESTAURADO.FDB");
    QByteArray resumoRestaurado;
    QByteArray resumoVivo;

    BancoComRestaurado() {
        insere(vivo, 0, 100);
        const QString backup = vivo.pasta() + QStringLiteral("MIRAX_SEG.FBK");
        fb::Servico servico(QStringLiteral("127.0.0.1"), QStringLiteral("SYSDBA"),
                            ServidorFirebirdTeste::senhaSysdba());
        servico.inicia(isc_action_svc_backup,
                       {{isc_spb_dbname, vivo.caminho()}, {isc_spb_bkp_file, backup}});
        QString linha;
        while (servico.proximaLinha(linha)) {
        }
        TPontoRestauracao ponto;
        ponto.Arquivo = backup;
        ponto.Arquivos = {backup};
        RelatorTeste relator;
        if (RestauraPonto(parametros(ponto, restaurado), relator).Estado !=
            TResultadoRestauracao::TEstado::Restaurado)
            throw std::runtime_error("restauração do teste falhou");
        QFile::remove(backup);
        resumoRestaurado = resumoDe(restaurado);
        insere(vivo, 100, 150);
        resumoVivo = resumoDe(vivo.caminho());
    }
    ~BancoComRestaurado() {
        removeBanco(restaurado);
        const QStringList restos =
            QDir(vivo.pasta()).entryList({QStringLiteral("MIRAX.FDB.*")}, QDir::Files);
        for (const QString& resto : restos)
            QFile::remove(vivo.pasta() + resto);
    }
    TParametrosColocacao colocacao(int p_TempoLimite = 5) const {
        TParametrosColocacao p;
        p.Host = QStringLiteral("127.0.0.1");
        p.Senha = ServidorFirebirdTeste::senhaSysdba();
        p.BancoAtual = vivo.caminho();
        p.Restaurado = restaurado;
        p.TempoLimiteSegundos = p_TempoLimite;
        p.Momento = QDateTime(kDia, QTime(10, 20, 30));
        return p;
    }
    QString guardado() const {
        return vivo.caminho() + QStringLiteral(".ANTES_RESTAURACAO_20261221_102030");
    }
};

// Stands for a kill of the program at a step: nothing below catches it.
struct Morte {};

QStringList restosDe(const QString& p_Destino) {
    const QFileInfo destino(p_Destino);
    return QDir(destino.absolutePath())
        .entryList({destino.fileName() + u'*'}, QDir::AllEntries | QDir::NoDotAndDotDot);
}
} // namespace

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
        QCOMPARE(TRegistroMotorBackup::Motor()
                     .ExecutarBackup(destino, true, QStringLiteral("1"), nullptr)
                     .Mensagem,
                 QStringLiteral("Backup finalizado com sucesso!"));
        const BancoTeste& banco = ambiente.suite().principal();
        const QByteArray noBackup = resumoDe(banco.caminho());
        const QString nome = QStringLiteral("MIRAX") + SufixoDiaSemana(Relogio::hoje());
        const QString pastaUpdate =
            pastaAberta(ambiente.suite().pasta() + QStringLiteral("UPDATE"));
        const QString antes = pastaUpdate + QStringLiteral("/MIRAX_ANTES_ATUALIZACAO_1_0_0.FBK");
        QVERIFY(ArquivoSistema::CopiaArquivo(destino + u'/' + nome, antes, false));
        insere(banco, 1000, 1050);

        TOrigemPontos origem;
        origem.PastasCompletos = {destino, ambiente.suite().pasta()};
        origem.NomeBaseCompleto = QStringLiteral("MIRAX");
        origem.PastaUpdate = pastaUpdate;
        const std::vector<TPontoRestauracao> pontos = CatalogaPontos(origem, historico());
        QCOMPARE(pontos.size(), std::size_t(3));
        const QStringList arquivos{destino + u'/' + nome, ambiente.suite().pasta() + nome, antes};
        for (const QString& arquivo : arquivos) {
            const std::optional<TPontoRestauracao> ponto = PontoDoArquivo(pontos, arquivo);
            QVERIFY2(ponto, qPrintable(arquivo));
            QCOMPARE(ponto->Tipo,
                     arquivo == antes ? TTipoPonto::AntesDaAtualizacao : TTipoPonto::Completo);
            QVERIFY(ponto->NoHistorico);
            QVERIFY(ponto->Verificado);

            const QByteArray md5 = RestauracaoTeste::md5(arquivo);
            const QString alvo = banco.pasta() + QStringLiteral("RESTAURADO.FDB");
            RelatorTeste relator;
            const TResultadoRestauracao r = RestauraPonto(parametros(*ponto, alvo), relator);
            QVERIFY2(r.Estado == TResultadoRestauracao::TEstado::Restaurado,
                     qPrintable(r.Mensagem));
            QCOMPARE(resumoDe(alvo), noBackup);
            const RestauracaoTeste::Contagem contagem =
                RestauracaoTeste::conta(QStringLiteral("127.0.0.1:") + alvo);
            QCOMPARE(r.Contagem.Tabelas, contagem.tabelas);
            QCOMPARE(r.Contagem.Registros, contagem.registros);
            QCOMPARE(ponto->Tabelas, std::optional<int>(contagem.tabelas));
            QCOMPARE(ponto->Registros, std::optional<qint64>(contagem.registros));
            QVERIFY2(r.Mensagem.contains(QStringLiteral("Banco restaurado: ")),
                     qPrintable(r.Mensagem));
            QVERIFY2(relator.linhas.size() > 10, "as linhas do serviço não vieram");
            QCOMPARE(relator.progressos.last(), 100);
            QCOMPARE(RestauracaoTeste::md5(arquivo), md5);
            QCOMPARE(restosDe(alvo), QStringList{QStringLiteral("RESTAURADO.FDB")});
            removeBanco(alvo);
        }
    }

    // Each level of a chain, with rows inserted between the levels, restores into exactly the
    // rows of its time; the chain's files are only read.
    void restauraCadeiaIncremental() {
        BancoTeste banco;
        QTemporaryDir raiz(QDir::tempPath() + QStringLiteral("/rs-XXXXXX"));
        const QString pasta = pastaAberta(raiz.filePath(QStringLiteral("incremental")));
        QFile::setPermissions(raiz.path(), kAberta);
        QList<QByteArray> resumos;
        QStringList arquivos;
        for (int nivel = 0; nivel < 3; ++nivel) {
            insere(banco, nivel * 100, nivel * 100 + 100);
            arquivos << nivelDaCadeia(banco, pasta, nivel);
            resumos << resumoDe(banco.caminho());
        }
        insere(banco, 1000, 1100);
        QList<QByteArray> md5s;
        for (const QString& arquivo : arquivos)
            md5s << RestauracaoTeste::md5(arquivo);

        TOrigemPontos origem;
        origem.PastaIncremental = pasta;
        origem.NomeBaseIncremental = QStringLiteral("MIRAX");
        const std::vector<TPontoRestauracao> pontos = CatalogaPontos(origem, {});
        QCOMPARE(pontos.size(), std::size_t(3));
        for (int nivel = 0; nivel < 3; ++nivel) {
            const std::optional<TPontoRestauracao> ponto = PontoDoArquivo(pontos, arquivos[nivel]);
            QVERIFY(ponto);
            QCOMPARE(ponto->Tipo, TTipoPonto::Incremental);
            QCOMPARE(ponto->Nivel, nivel);
            QCOMPARE(ponto->Arquivos, arquivos.mid(0, nivel + 1));
            const QString alvo = banco.pasta() + QStringLiteral("NIVEL%1.FDB").arg(nivel);
            RelatorTeste relator;
            const TResultadoRestauracao r = RestauraPonto(parametros(*ponto, alvo), relator);
            QVERIFY2(r.Estado == TResultadoRestauracao::TEstado::Restaurado,
                     qPrintable(r.Mensagem));
            QCOMPARE(resumoDe(alvo), resumos[nivel]);
            QCOMPARE(restosDe(alvo), QStringList{QFileInfo(alvo).fileName()});
            removeBanco(alvo);
        }
        for (int nivel = 0; nivel < 3; ++nivel)
            QCOMPARE(RestauracaoTeste::md5(arquivos[nivel]), md5s[nivel]);
        QCOMPARE(pontos.front().Nivel, 2);
    }

    // Every way a restore ends short leaves the live database as it was and open, nothing
    // under the target's name nor beside it, and says why.
    void falhas_data() {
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
        QTest::newRow("cancelada durante a cópia da cadeia") << "cancelada na cadeia"
                                                             << "Restauração cancelada";
        QTest::newRow("destino existente") << "destino existe"
                                           << "já existe";
    }
    void falhas() {
        QFETCH(QString, falha);
        QFETCH(QString, mensagem);
        BancoTeste banco;
        insere(banco, 0, 500);
        QTemporaryDir raiz(QDir::tempPath() + QStringLiteral("/rs-XXXXXX"));
        QFile::setPermissions(raiz.path(), kAberta);
        const QString pasta = pastaAberta(raiz.filePath(QStringLiteral("backups")));
        const QString completo = pasta + QStringLiteral("/MIRAX_SEG.FBK");
        {
            fb::Servico servico(QStringLiteral("127.0.0.1"), QStringLiteral("SYSDBA"),
                                ServidorFirebirdTeste::senhaSysdba());
            servico.inicia(isc_action_svc_backup,
                           {{isc_spb_dbname, banco.caminho()}, {isc_spb_bkp_file, completo}});
            QString linha;
            while (servico.proximaLinha(linha)) {
            }
        }
        for (int nivel = 0; nivel < 3; ++nivel)
            nivelDaCadeia(banco, pasta, nivel);
        const QByteArray vivo = resumoDe(banco.caminho());

        QString alvo = pasta + QStringLiteral("/RESTAURADO.FDB");
        std::unique_ptr<MontagemTmpfs> montagem;
        int cancelaNaLinha = 0;
        bool cadeia = false;
        if (falha == u"truncado") {
            QFile arquivo(completo);
            QVERIFY(arquivo.resize(arquivo.size() / 2));
        } else if (falha == u"sem nivel 1") {
            cadeia = true;
            QVERIFY(QFile::remove(
                pasta + u'/' + RegrasIncremental::NomeArquivo(QStringLiteral("MIRAX"), 1, kDia)));
        } else if (falha == u"disco cheio") {
            montagem = std::make_unique<MontagemTmpfs>(raiz.filePath(QStringLiteral("cheio")),
                                                       QStringLiteral("4m"));
            if (!montagem->montada())
                QSKIP("mount não é permitido aqui");
            alvo = raiz.filePath(QStringLiteral("cheio/RESTAURADO.FDB"));
        } else if (falha == u"cancelada") {
            cancelaNaLinha = 3;
        } else if (falha == u"cancelada na cadeia") {
            cadeia = true;
            cancelaNaLinha = 1;
        } else if (falha == u"destino existe") {
            QFile arquivo(alvo);
            QVERIFY(arquivo.open(QIODevice::WriteOnly));
            arquivo.write("outro");
        }

        TOrigemPontos origem;
        origem.PastasCompletos = {pasta};
        origem.NomeBaseCompleto = QStringLiteral("MIRAX");
        origem.PastaIncremental = pasta;
        origem.NomeBaseIncremental = QStringLiteral("MIRAX");
        const std::vector<TPontoRestauracao> pontos = CatalogaPontos(origem, {});
        const std::optional<TPontoRestauracao> ponto = PontoDoArquivo(
            pontos,
            cadeia ? pasta + u'/' + RegrasIncremental::NomeArquivo(QStringLiteral("MIRAX"), 2, kDia)
                   : completo);
        QVERIFY(ponto);
        QCOMPARE(ponto->NoHistorico, false);
        QCOMPARE(ponto->TextoVerificacao(), cadeia ? QStringLiteral("cadeia de 3 arquivos")
                                                   : QStringLiteral("fora do histórico"));
        RelatorTeste relator(cancelaNaLinha);
        const TResultadoRestauracao r = RestauraPonto(parametros(*ponto, alvo), relator);

        QVERIFY2(r.Estado != TResultadoRestauracao::TEstado::Restaurado, qPrintable(r.Mensagem));
        QCOMPARE(r.Estado, falha.startsWith(QLatin1String("cancelada"))
                               ? TResultadoRestauracao::TEstado::Cancelado
                               : TResultadoRestauracao::TEstado::Falhou);
        QVERIFY2(r.Mensagem.contains(mensagem), qPrintable(r.Mensagem));
        QCOMPARE(restosDe(alvo), falha == u"destino existe"
                                     ? QStringList{QStringLiteral("RESTAURADO.FDB")}
                                     : QStringList());
        QCOMPARE(resumoDe(banco.caminho()), vivo);
    }

    // The restored database takes the live name and holds its rows; the old file is kept under
    // its name, and neither the journal nor the restored name is left.
    void colocaNoLugar() {
        BancoComRestaurado bancos;
        RelatorTeste relator;
        const TResultadoColocacao r = ColocaNoLugar(bancos.colocacao(), relator);
        QVERIFY2(r.Ok, qPrintable(r.Mensagem));
        QCOMPARE(r.Guardado, bancos.guardado());
        QCOMPARE(resumoDe(bancos.vivo.caminho()), bancos.resumoRestaurado);
        QVERIFY(QFileInfo(bancos.guardado()).isFile());
        QVERIFY(!QFileInfo::exists(bancos.restaurado));
        QVERIFY(!QFileInfo::exists(ArquivoDiarioColocacao(bancos.vivo.caminho())));
        QVERIFY2(r.Mensagem.contains(bancos.guardado()), qPrintable(r.Mensagem));
        QCOMPARE(RecuperaColocacaoInterrompida(QStringLiteral("127.0.0.1"),
                                               ServidorFirebirdTeste::senhaSysdba(),
                                               bancos.vivo.caminho()),
                 QString());
    }

    // An attachment that does not leave within the time limit refuses the work, naming it;
    // the live database stays as it was, online.
    void conexaoQueNaoSaiRecusa() {
        BancoComRestaurado bancos;
        const std::unique_ptr<fb::Anexo> presa = bancos.vivo.anexa();
        RelatorTeste relator;
        const TResultadoColocacao r = ColocaNoLugar(bancos.colocacao(1), relator);
        QVERIFY(!r.Ok);
        QVERIFY2(r.Mensagem.contains(QStringLiteral("Conexões ainda abertas: ")),
                 qPrintable(r.Mensagem));
        QCOMPARE(r.EmUso.size(), 1);
        QCOMPARE(resumoDe(bancos.vivo.caminho()), bancos.resumoVivo);
        QVERIFY(QFileInfo(bancos.restaurado).isFile());
        QVERIFY(!QFileInfo::exists(bancos.guardado()));
        QVERIFY(!QFileInfo::exists(ArquivoDiarioColocacao(bancos.vivo.caminho())));
    }

    // A kill at any step leaves a database under the live name; the next start brings it
    // online, says which it is and what was left beside it.
    void morteDuranteAColocacao_data() {
        QTest::addColumn<SeamColocacao::Etapa>("etapa");
        QTest::addColumn<bool>("restauradoEmUso");
        QTest::addColumn<QString>("mensagem");
        QTest::newRow("antes do desligamento")
            << SeamColocacao::Etapa::AntesDoDesligamento << false << "continua em uso";
        QTest::newRow("durante o desligamento")
            << SeamColocacao::Etapa::DepoisDoDesligamento << false << "continua em uso";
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
        SeamColocacao::instala([etapa](SeamColocacao::Etapa p_Etapa) {
            if (p_Etapa == etapa)
                throw Morte();
        });
        const auto tira = qScopeGuard([] { SeamColocacao::remove(); });
        RelatorTeste relator;
        QVERIFY_THROWS_EXCEPTION(Morte, ColocaNoLugar(bancos.colocacao(), relator));
        QVERIFY(QFileInfo(bancos.vivo.caminho()).isFile());

        const QString texto = RecuperaColocacaoInterrompida(QStringLiteral("127.0.0.1"),
                                                            ServidorFirebirdTeste::senhaSysdba(),
                                                            bancos.vivo.caminho());
        QVERIFY2(texto.contains(mensagem), qPrintable(texto));
        QCOMPARE(resumoDe(bancos.vivo.caminho()),
                 restauradoEmUso ? bancos.resumoRestaurado : bancos.resumoVivo);
        QVERIFY2(texto.contains(restauradoEmUso ? bancos.guardado() : bancos.restaurado),
                 qPrintable(texto));
        QCOMPARE(QFileInfo::exists(bancos.guardado()), restauradoEmUso);
        QCOMPARE(QFileInfo::exists(bancos.restaurado), !restauradoEmUso);
        QVERIFY(!QFileInfo::exists(ArquivoDiarioColocacao(bancos.vivo.caminho())));
    }

    // The page lists the point, restores it on its worker while the window's thread keeps
    // running, shows the service's lines, the gauge and the counts, and offers the put in place
    // only then, refusing a wrong password.
    void pagina() {
        AmbienteBackupTeste ambiente;
        ambiente.preencheDados(100);
        TRegistroMotorBackup::Motor().ExecutarBackup(ambiente.novoDestino(), true,
                                                     QStringLiteral("1"), nullptr);
        GravadorMensagens gravador;
        TPaginaRestauracao pagina(nullptr);
        pagina.Abre();
        auto* lista = pagina.findChild<QTreeWidget*>(QStringLiteral("LstPontosRestauracao"));
        auto* colocar = pagina.findChild<QPushButton*>(QStringLiteral("BtnColocarNoLugar"));
        // The destination is no slot's folder here: the suite folder's file is the point.
        QCOMPARE(lista->topLevelItemCount(), 1);
        QVERIFY(lista->topLevelItem(0)->text(3).startsWith(QStringLiteral("✔ verificado")));
        QVERIFY(!colocar->isEnabled());
        pagina.BtnRestaurarClick();
        QVERIFY(pagina.Trabalhando());
        QTRY_VERIFY_WITH_TIMEOUT(!pagina.Trabalhando() && colocar->isEnabled(), 120000);
        const QString memo =
            pagina.findChild<QPlainTextEdit*>(QStringLiteral("MmRestauracao"))->toPlainText();
        QVERIFY2(memo.contains(QStringLiteral("restoring data for table")), qPrintable(memo));
        QVERIFY2(memo.contains(QStringLiteral("Banco restaurado: ")), qPrintable(memo));
        QCOMPARE(pagina.findChild<QProgressBar*>(QStringLiteral("PgrRestauracao"))->value(), 100);
        pagina.findChild<QLineEdit*>(QStringLiteral("EdtSenhaTecnico"))
            ->setText(QStringLiteral("errada"));
        pagina.BtnColocarNoLugarClick();
        QVERIFY2(
            gravador.textos().join(u'\n').contains(QStringLiteral("Senha do técnico incorreta")),
            qPrintable(gravador.textos().join(u'\n')));
        QVERIFY(!pagina.Trabalhando());
        const QStringList restaurados = QDir(ambiente.suite().principal().pasta())
                                            .entryList({QStringLiteral("*_RESTAURADO_*.FDB")});
        QCOMPARE(restaurados.size(), 1);
        removeBanco(ambiente.suite().principal().pasta() + restaurados.first());
    }
};

QTEST_MAIN(TstRestauracao)
#include "tst_Restauracao.moc"
