#include "base/app/untConfiguracaoImplantacao.h"
#include "base/app/untLib_Funcoes.h"
#include "base/app/untLib_Rede.h"
#include "base/app/untRelogio.h"
#include "base/platform/untIniFile.h"
#include "engines/backup/untAgendaBackup.h"
#include "engines/backup/untArquivosIncremental.h"
#include "engines/backup/untDiduvuEmail.h"
#include "engines/backup/untEspacoBackup.h"
#include "engines/backup/untEstadoBackup.h"
#include "engines/backup/untNBackupIncremental.h"
#include "engines/backup/untRegrasIncremental.h"
#include "tests/support/untAmbienteIncrementalTeste.h"
#include "tests/support/untGravadorMensagens.h"
#include "tests/support/untMontagemTmpfs.h"

#include <QCryptographicHash>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QStorageInfo>
#include <QTest>
#include <QTimer>
#include <csignal>
#include <memory>
#include <unistd.h>
#include <utility>
#include <vector>

using namespace RegrasIncremental;

namespace {
const QString kEmail = QStringLiteral("ti@cliente.com.br");
const QDate kDia(2026, 12, 21);
const QString kEmExecucao = QStringLiteral(
    "Backup Incremental em execução.\r\nNão desligue o SERVIDOR e nem este Computador.");
const QString kSucesso = QStringLiteral("Backup incremental criado com sucesso");
const QString kErro = QStringLiteral("ERRO ao criar Backup Incremental MIRAX");

// "hh:mm:ss", or "hh:mm:ss.zzz".
QDateTime em(const QString& p_Hora, const QDate& p_Dia = kDia) {
    return QDateTime(p_Dia, QTime::fromString(p_Hora, Qt::ISODateWithMs));
}

QString nome(int p_Nivel, const QDate& p_Dia = kDia) {
    return NomeArquivo(QStringLiteral("MIRAX"), p_Nivel, p_Dia);
}

QString corpo(const QString& p_Texto) {
    return MontaCorpoEmailDiduvu(p_Texto, RetornaIP(), RetornaMacAddress(),
                                 RetornaNomeComputador());
}

QStringList alertas(const GravadorMensagens& p_Gravador) {
    QStringList textos;
    for (const MensagemExibida& m : p_Gravador.doTipo(MensagemExibida::Tipo::Alerta)) {
        if (m.tempoExibicao != 20000)
            textos << QStringLiteral("(tempo %1)").arg(m.tempoExibicao);
        textos << m.texto;
    }
    return textos;
}

// Today's files of the destination folder, level 0 first: the chain a restore takes.
QStringList cadeia(const QString& p_Pasta, const QDate& p_Dia = kDia) {
    QStringList arquivos;
    for (const int nivel :
         ArquivosIncremental::NiveisNaPasta(p_Pasta, QStringLiteral("MIRAX"), p_Dia))
        arquivos << p_Pasta + u'/' + nome(nivel, p_Dia);
    return arquivos;
}

QStringList arquivosEm(const QString& p_Pasta) {
    return QDir(p_Pasta).entryList(QDir::Files | QDir::Hidden, QDir::Name);
}

QStringList pastasEm(const QString& p_Pasta) {
    return QDir(p_Pasta).entryList(QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name);
}

int estadoBackup(const BancoTeste& p_Banco) {
    return p_Banco.valor(QStringLiteral("SELECT MON$BACKUP_STATE FROM MON$DATABASE")).toInt();
}

QString leIni(const QString& p_Chave) {
    return TIniFile(TNBackUpIncremental::ArquivoIni())
        .ReadString(QStringLiteral("BACKUP_INCREMENTAL"), p_Chave, QStringLiteral("<ausente>"));
}

void escreve(const QString& p_Arquivo, const QByteArray& p_Conteudo) {
    QFile f(p_Arquivo);
    QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    QCOMPARE(f.write(p_Conteudo), p_Conteudo.size());
}

// Fills the file system of p_Arquivo to its last block.
void enche(const QString& p_Arquivo) {
    QFile enche(p_Arquivo);
    QVERIFY(enche.open(QIODevice::WriteOnly));
    const QByteArray bloco(1 << 16, 'x');
    while (enche.write(bloco) == bloco.size() && enche.flush()) {
    }
}

// The message of a run short of room in p_Pasta, which has p_Pasta's free space now.
QString faltaEspaco(const QString& p_Pasta, qint64 p_Esperado) {
    return MensagemFaltaEspaco(
        {p_Pasta, QStorageInfo(p_Pasta).bytesAvailable(), EspacoComMargem(p_Esperado)});
}

// Whether any file below the folders holds the text.
QStringList arquivosCom(const QStringList& p_Pastas, const QByteArray& p_Texto) {
    QStringList com;
    for (const QString& pasta : p_Pastas) {
        QDirIterator it(pasta, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
        while (it.hasNext()) {
            QFile f(it.next());
            if (f.open(QIODevice::ReadOnly) && f.readAll().contains(p_Texto))
                com << f.fileName();
        }
    }
    return com;
}

// Every file below p_Pasta as "path=contents", sorted: what a folder holds, to compare whole.
QStringList conteudo(const QString& p_Pasta) {
    QStringList itens;
    QDirIterator it(p_Pasta, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        QFile f(it.next());
        if (f.open(QIODevice::ReadOnly))
            itens << QDir(p_Pasta).relativeFilePath(f.fileName()) + u'=' +
                         QString::fromUtf8(f.readAll());
    }
    itens.sort();
    return itens;
}

bool liga(const QString& p_Origem, const QString& p_Destino) {
    return ::link(QFile::encodeName(p_Origem).constData(),
                  QFile::encodeName(p_Destino).constData()) == 0;
}

// Where an earlier rotation into OLD was cut short.
enum class TCorte {
    Nenhum,
    NoPreenchimento,   // the new folder half filled
    EntreAsTrocas,     // the old folder set aside, the new one not yet in its place
    DepoisDaTroca,     // the new folder in place, the customer's entries still set aside
    NaDevolucao,       // some of them back
    DepoisDaDevolucao, // all back, the old chain and the destination's files not yet removed
};

enum class TFalha {
    BancoErrado,
    PastaDoServidor,
    ArquivoNoServidor,
    NivelDoMeioAusente,
    FbsvcmgrMorto,
    TempoEsgotado,
    DestinoCheio,
    RotacaoFalha,
    SemEspaco,
    SemEspacoNovoDia,
};
} // namespace

class TstNBackupIncremental : public QObject {
    Q_OBJECT

    std::unique_ptr<ContaSuporteTeste> FSmtp;

    std::vector<ServidorSmtpTeste::Mensagem> mensagens() const { return FSmtp->mensagens(); }

    // One run at p_Momento that ends well: its alerts, its one mail, the interval back.
    void rodaComSucesso(const QDateTime& p_Momento, GravadorMensagens& p_Gravador,
                        const QString& p_Arquivo) {
        FSmtp->limpa();
        p_Gravador.limpa();
        AmbienteIncrementalTeste::tick(p_Momento);
        QCOMPARE(alertas(p_Gravador), QStringList({kEmExecucao, kSucesso}));
        const auto recebidas = mensagens();
        QCOMPARE(recebidas.size(), std::size_t(1));
        QCOMPARE(recebidas.front().assunto(),
                 QStringLiteral("BACKUP INCREMENTAL MIRAX ") +
                     p_Momento.toString(QStringLiteral("dd/MM/yyyy hh:mm:ss")));
        QCOMPARE(recebidas.front().destinatarios(), QStringList{kEmail});
        QCOMPARE(recebidas.front().parteTexto()["texto"].toString(),
                 corpo(kSucesso + QStringLiteral("\r\nArquivo criado: ") + p_Arquivo));
        QTimer* timer = TNBackUpIncremental::TmrBackupIncremental();
        QCOMPARE(timer->interval(), TNBackUpIncremental::INTERVALO);
        QVERIFY(timer->isActive());
        QVERIFY(!TNBackUpIncremental::IntervaloAjustado);
        QVERIFY(!EstadoBackup::BackupIncrementalEmExecucao());
    }

private slots:
    void initTestCase() { FSmtp = std::make_unique<ContaSuporteTeste>(); }

    void init() { FSmtp->limpa(); }

    void cleanup() {
        Relogio::define(QDateTime());
        TNBackUpIncremental::AoMudarEstado = nullptr;
    }

    // ---- the decisions ---------------------------------------------------------------

    void intervaloDoTexto_data() {
        QTest::addColumn<QString>("texto");
        QTest::addColumn<int>("intervalo");
        for (const TOpcaoIntervalo& opcao : OpcoesIntervalo())
            QTest::newRow(qPrintable(opcao.Texto)) << QString::number(opcao.Codigo) << opcao.Codigo;
        QTest::newRow("com espaços") << " 3600000 " << 3600000;
        QTest::newRow("vazio") << "" << 1800000;
        QTest::newRow("texto") << "1 Hora" << 1800000;
        QTest::newRow("zero") << "0" << 1800000;
        QTest::newRow("negativo") << "-3600000" << 1800000;
        QTest::newRow("fora da lista") << "60000" << 1800000;
        QTest::newRow("enorme") << "99999999999999999999" << 1800000;
        QTest::newRow("decimal") << "3600000.0" << 1800000;
    }

    void intervaloDoTexto() {
        QFETCH(QString, texto);
        QFETCH(int, intervalo);
        QCOMPARE(IntervaloDoTexto(texto), intervalo);
    }

    void decideTimer_data() {
        QTest::addColumn<QString>("hora");
        QTest::addColumn<bool>("incremental");
        QTest::addColumn<bool>("completo");
        QTest::addColumn<int>("acao");
        const int nenhuma = int(TAcaoTimer::Nenhuma);
        const int adiar = int(TAcaoTimer::Adiar);
        const int executar = int(TAcaoTimer::Executar);
        QTest::newRow("04:59:59") << "04:59:59.000" << false << false << nenhuma;
        QTest::newRow("04:59:59,999") << "04:59:59.999" << false << false << nenhuma;
        QTest::newRow("05:00:00") << "05:00:00.000" << false << false << executar;
        QTest::newRow("meio do dia") << "12:00:00.000" << false << false << executar;
        QTest::newRow("19:00:00") << "19:00:00.000" << false << false << executar;
        QTest::newRow("19:00:00,001") << "19:00:00.001" << false << false << nenhuma;
        QTest::newRow("19:00:00,999") << "19:00:00.999" << false << false << nenhuma;
        QTest::newRow("19:00:01") << "19:00:01.000" << false << false << nenhuma;
        QTest::newRow("19:00:30") << "19:00:30.000" << false << false << nenhuma;
        QTest::newRow("meia-noite") << "00:00:00.000" << false << false << nenhuma;
        QTest::newRow("incremental em execução") << "12:00:00.000" << true << false << nenhuma;
        QTest::newRow("backup completo") << "12:00:00.000" << false << true << adiar;
        QTest::newRow("backup completo fora do horário")
            << "19:30:00.000" << false << true << nenhuma;
        QTest::newRow("os dois") << "12:00:00.000" << true << true << nenhuma;
    }

    void decideTimer() {
        QFETCH(QString, hora);
        QFETCH(bool, incremental);
        QFETCH(bool, completo);
        QFETCH(int, acao);
        QCOMPARE(int(DecideTimer(QTime::fromString(hora, QStringLiteral("hh:mm:ss.zzz")),
                                 incremental, completo)),
                 acao);
    }

    void intervaloInicial_data() {
        QTest::addColumn<QString>("agora");
        QTest::addColumn<QString>("ultimo"); // empty: no file of today
        QTest::addColumn<int>("intervalo");
        QTest::addColumn<int>("esperado");
        QTest::newRow("sem arquivo de hoje") << "10:10:00"
                                             << "" << 1800000 << 120000;
        QTest::newRow("último às 10:00, agora 10:10") << "10:10:00"
                                                      << "10:00:00" << 1800000 << 1200000;
        QTest::newRow("último às 08:00, agora 10:10") << "10:10:00"
                                                      << "08:00:00" << 1800000 << 600000;
        QTest::newRow("intervalo exato") << "10:30:00"
                                         << "10:00:00" << 1800000 << 120000;
        QTest::newRow("segundos não contam") << "10:10:59"
                                             << "10:00:00" << 1800000 << 1200000;
        QTest::newRow("minuto incompleto") << "10:10:10"
                                           << "10:00:30" << 1800000 << 1260000;
        QTest::newRow("quatro horas") << "10:10:00"
                                      << "08:00:00" << 14400000 << 6600000;
        QTest::newRow("relógio do servidor atrás") << "10:10:00"
                                                   << "10:20:00" << 3600000 << 3600000;
    }

    void intervaloInicial() {
        QFETCH(QString, agora);
        QFETCH(QString, ultimo);
        QFETCH(int, intervalo);
        QFETCH(int, esperado);
        std::optional<QDateTime> criacao;
        if (!ultimo.isEmpty())
            criacao = em(ultimo);
        QCOMPARE(IntervaloInicial(em(agora), criacao, intervalo), esperado);
    }

    void nomes_data() {
        QTest::addColumn<QString>("sistema");
        QTest::addColumn<QString>("database");
        QTest::addColumn<QString>("tipo");
        QTest::addColumn<QString>("raiz");
        QTest::addColumn<QString>("destino");
        QTest::addColumn<QString>("noServidor");
        QTest::addColumn<QString>("rede");
        QTest::addColumn<QString>("noDestino");
        QTest::newRow("NORVEL, Windows") << "NORVEL"
                                         << "SRV:C:\\MIRAX\\MIRAX.FDB"
                                         << "W"
                                         << "D:"
                                         << "D:\\INCR"
                                         << "\\\\SRV\\MIRAX\\NORVEL\\MIRAX_0_2024_01_31.nbk"
                                         << "\\\\SRV\\MIRAX\\NORVEL\\MIRAX_0_2024_01_31.nbk"
                                         << "D:\\INCR\\MIRAX_0_2024_01_31.nbk";
        QTest::newRow("PRYNE, Linux sem raiz") << "PRYNE"
                                               << "SRV:/MIRAX/PRYNE/P.FDB"
                                               << "L"
                                               << ""
                                               << "/backup/incr/"
                                               << "/MIRAX/PRYNE/MIRAXPR2_0_2024_01_31.nbk"
                                               << "\\\\SRV\\MIRAX\\PRYNE\\MIRAXPR2_0_2024_01_31.nbk"
                                               << "/backup/incr/MIRAXPR2_0_2024_01_31.nbk";
        QTest::newRow("ZUQA, Linux com raiz") << "ZUQA"
                                              << "SRV:/dados/MIRAX/ZUQA/Z.FDB"
                                              << "L"
                                              << "/dados/"
                                              << "/backup"
                                              << "/dados/MIRAX/ZUQA/ZUQA_0_2024_01_31.nbk"
                                              << "\\\\SRV\\MIRAX\\ZUQA\\ZUQA_0_2024_01_31.nbk"
                                              << "/backup/ZUQA_0_2024_01_31.nbk";
        QTest::newRow("TABRIM, caminho Windows")
            << "TABRIM"
            << "SRV:D:\\Tab\\BDTABRIM.FDB"
            << "L"
            << "dados"
            << "\\\\NAS\\INCR\\"
            << "/dados/MIRAX/TABRIM/BDTABRIM_0_2024_01_31.nbk"
            << "\\\\SRV\\MIRAX\\TABRIM\\BDTABRIM_0_2024_01_31.nbk"
            << "\\\\NAS\\INCR\\BDTABRIM_0_2024_01_31.nbk";
        QTest::newRow("TABRIM, apelido") << "TABRIM"
                                         << "SRV:TABRIM"
                                         << "W"
                                         << ""
                                         << "/b"
                                         << "\\\\SRV\\MIRAX\\TABRIM\\TABRIM_0_2024_01_31.nbk"
                                         << "\\\\SRV\\MIRAX\\TABRIM\\TABRIM_0_2024_01_31.nbk"
                                         << "/b/TABRIM_0_2024_01_31.nbk";
    }

    void nomes() {
        QFETCH(QString, sistema);
        QFETCH(QString, database);
        QFETCH(QString, tipo);
        QFETCH(QString, raiz);
        QFETCH(QString, destino);
        QFETCH(QString, noServidor);
        QFETCH(QString, rede);
        QFETCH(QString, noDestino);
        const QString arquivo =
            NomeArquivo(NomeBaseIncremental(sistema, database), 0, QDate(2024, 1, 31));
        const TServidorIncremental servidor{QStringLiteral("SRV"), sistema, tipo, raiz};
        QCOMPARE(ArquivoNoServidor(servidor, arquivo), noServidor);
        QCOMPARE(CaminhoRede(servidor, arquivo), rede);
        QCOMPARE(ArquivoDestino(destino, arquivo), noDestino);
    }

    void linhasDeComando() {
        const QStringList argumentos =
            ArgumentosFbsvcmgr(QStringLiteral("SRV"), QStringLiteral("C:\\Dados\\MIRAX.FDB"), 2,
                               QStringLiteral("\\\\SRV\\MIRAX\\NORVEL\\MIRAX_2_2024_01_31.nbk"));
        QCOMPARE(LinhaComando(argumentos),
                 QStringLiteral("fbsvcmgr SRV:service_mgr -user sysdba -action_nbak -nbk_level 2 "
                                "-dbname C:\\Dados\\MIRAX.FDB -nbk_file "
                                "\\\\SRV\\MIRAX\\NORVEL\\MIRAX_2_2024_01_31.nbk"));
        QCOMPARE(LinhaMove(QStringLiteral("\\\\SRV\\MIRAX\\NORVEL\\MIRAX_2_2024_01_31.nbk"),
                           QStringLiteral("D:\\INCR\\MIRAX_2_2024_01_31.nbk")),
                 QStringLiteral("Move \\\\SRV\\MIRAX\\NORVEL\\MIRAX_2_2024_01_31.nbk "
                                "D:\\INCR\\MIRAX_2_2024_01_31.nbk"));
    }

    void terminal_data() {
        QTest::addColumn<QString>("campo");
        QTest::addColumn<bool>("designado");
        const QString eu = QStringLiteral("00-1A-2B-3C-4D-5E : O'CAIXA");
        QTest::newRow("este terminal") << eu << true;
        QTest::newRow("nenhum") << QString() << false;
        QTest::newRow("outro") << "00-1A-2B-3C-4D-5E : OUTRO" << false;
        QTest::newRow("com espaço a mais") << eu + u' ' << false;
    }

    void terminal() {
        QFETCH(QString, campo);
        QFETCH(bool, designado);
        const QString eu = QStringLiteral("00-1A-2B-3C-4D-5E : O'CAIXA");
        QCOMPARE(TerminalDesignado(campo, eu), designado);
        QVERIFY(!TerminalDesignado(QString(), QString()));
    }

    // The history is given as level:day per record in the order of their keys; "fora" is a
    // file of no chain of this program.
    void proximoNivel_data() {
        QTest::addColumn<QStringList>("historico");
        QTest::addColumn<QList<int>>("noDestino");
        QTest::addColumn<int>("nivel");
        QTest::addColumn<QString>("quebra");
        QTest::newRow("primeiro backup") << QStringList() << QList<int>() << 0 << "";
        QTest::newRow("cadeia de ontem")
            << QStringList{"0:ontem", "1:ontem"} << QList<int>() << 0 << "";
        QTest::newRow("segue a cadeia")
            << QStringList{"0:ontem", "0:hoje", "1:hoje"} << QList<int>{0, 1} << 2 << "";
        QTest::newRow("nível que não chegou é repetido")
            << QStringList{"0:hoje", "1:hoje"} << QList<int>{0} << 1 << "";
        QTest::newRow("nível repetido segue do último")
            << QStringList{"0:hoje", "1:hoje", "1:hoje"} << QList<int>{0, 1} << 2 << "";
        QTest::newRow("nível do meio ausente")
            << QStringList{"0:hoje", "1:hoje", "2:hoje"} << QList<int>{0, 2} << 1
            << "O arquivo MIRAX_1_2026_12_21.nbk da cadeia de hoje não está no destino.";
        QTest::newRow("primeiro nível ausente")
            << QStringList{"0:hoje", "1:hoje"} << QList<int>{1} << 0
            << "O arquivo MIRAX_0_2026_12_21.nbk da cadeia de hoje não está no destino.";
        QTest::newRow("nível 0 de outro backup depois")
            << QStringList{"0:hoje", "1:hoje", "0:fora"} << QList<int>{0, 1} << 0
            << "O último backup de nível 0 registrado no banco é /outro/MIRAX.nbk, que não é da "
               "cadeia de hoje. Os arquivos de hoje no destino não continuam o histórico de "
               "backups do banco.";
        QTest::newRow("histórico vazio com arquivos de hoje")
            << QStringList() << QList<int>{0} << 0
            << "O banco não tem registro de backup de nível 0. Os arquivos de hoje no destino "
               "não continuam o histórico de backups do banco.";
        QTest::newRow("nível 1 anterior ao nível 0")
            << QStringList{"1:hoje", "0:hoje"} << QList<int>{0, 1} << 1
            << "O último backup de nível 1 registrado no banco é anterior ao de nível 0. Os "
               "arquivos de hoje no destino não continuam o histórico de backups do banco.";
    }

    void proximoNivel() {
        QFETCH(QStringList, historico);
        QFETCH(QList<int>, noDestino);
        QFETCH(int, nivel);
        QFETCH(QString, quebra);
        const TServidorIncremental servidor{QStringLiteral("127.0.0.1"), QStringLiteral("NORVEL"),
                                            QStringLiteral("L"), QStringLiteral("srv")};
        TCadeiaDoDia c{servidor, QStringLiteral("MIRAX"), kDia, {}, {}};
        qint64 id = 10;
        for (const QString& registro : historico) {
            const int n = registro.section(u':', 0, 0).toInt();
            const QString dia = registro.section(u':', 1);
            const QString arquivo =
                dia == QLatin1String("fora")
                    ? QStringLiteral("/outro/MIRAX.nbk")
                    : ArquivoNoServidor(
                          servidor,
                          nome(n, dia == QLatin1String("hoje") ? kDia : kDia.addDays(-1)));
            c.Historico.push_back({id++, n, arquivo});
        }
        c.NiveisNoDestino = std::set<int>(noDestino.begin(), noDestino.end());
        const TProximoNivel proximo = ProximoNivel(c);
        QCOMPARE(proximo.Nivel, nivel);
        QCOMPARE(proximo.Quebra, quebra);
    }

    // Only the names the chain writes count as its levels.
    void niveisNaPasta_data() {
        QTest::addColumn<QStringList>("arquivos");
        QTest::addColumn<QList<int>>("niveis");
        QTest::newRow("a cadeia") << QStringList{nome(0), nome(1), nome(10)}
                                  << QList<int>{0, 1, 10};
        QTest::newRow("nível com zero à esquerda")
            << QStringList{QStringLiteral("MIRAX_00_2026_12_21.nbk"),
                           QStringLiteral("MIRAX_01_2026_12_21.nbk")}
            << QList<int>();
        QTest::newRow("outra base")
            << QStringList{QStringLiteral("MIRAXPR2_0_2026_12_21.nbk")} << QList<int>();
        QTest::newRow("outro dia") << QStringList{nome(0, kDia.addDays(-1))} << QList<int>();
        QTest::newRow("nível sem número") << QStringList{QStringLiteral("MIRAX__2026_12_21.nbk"),
                                                         QStringLiteral("MIRAX_+1_2026_12_21.nbk")}
                                          << QList<int>();
        QTest::newRow("nível grande demais")
            << QStringList{QStringLiteral("MIRAX_99999999999_2026_12_21.nbk")} << QList<int>();
        QTest::newRow("outra extensão") << QStringList{nome(0) + QStringLiteral(".tmp"),
                                                       QStringLiteral("MIRAX_0_2026_12_21.fbk")}
                                        << QList<int>();
    }

    void niveisNaPasta() {
        QFETCH(QStringList, arquivos);
        QFETCH(QList<int>, niveis);
        QTemporaryDir pasta;
        for (const QString& arquivo : arquivos)
            escreve(pasta.filePath(arquivo), "nbk");
        QVERIFY(QDir(pasta.path()).mkdir(nome(2)));
        const std::set<int> lidos =
            ArquivosIncremental::NiveisNaPasta(pasta.path(), QStringLiteral("MIRAX"), kDia);
        QCOMPARE(QList<int>(lidos.begin(), lidos.end()), niveis);
    }

    // Yesterday's chain takes the place of the chain OLD held and of nothing else there, also
    // when an earlier rotation was cut short at any step.
    void rotacaoParaOld_data() {
        QTest::addColumn<int>("corte");
        QTest::newRow("sem corte") << int(TCorte::Nenhum);
        QTest::newRow("cortada no preenchimento") << int(TCorte::NoPreenchimento);
        QTest::newRow("cortada entre as trocas") << int(TCorte::EntreAsTrocas);
        QTest::newRow("cortada depois da troca") << int(TCorte::DepoisDaTroca);
        QTest::newRow("cortada na devolução") << int(TCorte::NaDevolucao);
        QTest::newRow("cortada depois da devolução") << int(TCorte::DepoisDaDevolucao);
    }

    void rotacaoParaOld() {
        QFETCH(int, corte);
        QTemporaryDir raiz;
        const QString destino = raiz.filePath(QStringLiteral("destino"));
        const QString old = destino + QStringLiteral("/OLD");
        QVERIFY(QDir().mkpath(old + QStringLiteral("/notas")));
        QVERIFY(QDir().mkpath(old + QStringLiteral("/guardado.nbk")));
        escreve(destino + u'/' + nome(0), "ontem 0");
        escreve(destino + u'/' + nome(1), "ontem 1");
        escreve(old + u'/' + nome(0, kDia.addDays(-1)), "anteontem");
        escreve(old + QStringLiteral("/leia.txt"), "leia");
        escreve(old + QStringLiteral("/notas/lista.txt"), "lista");
        escreve(old + QStringLiteral("/guardado.nbk/dentro"), "dentro");

        const QString novo = old + QStringLiteral(".novo");
        const QString antigo = old + QStringLiteral(".antigo");
        const auto preenche = [&](const QStringList& p_Nomes) {
            QVERIFY(QDir().mkpath(novo));
            for (const QString& n : p_Nomes)
                QVERIFY(liga(destino + u'/' + n, novo + u'/' + n));
        };
        const auto devolve = [&](const QStringList& p_Nomes) {
            for (const QString& n : p_Nomes)
                QVERIFY(QDir().rename(antigo + u'/' + n, old + u'/' + n));
        };
        switch (TCorte(corte)) {
        case TCorte::Nenhum:
            break;
        case TCorte::NoPreenchimento:
            preenche({nome(0)});
            break;
        case TCorte::EntreAsTrocas:
            preenche({nome(0), nome(1)});
            QVERIFY(QDir().rename(old, antigo));
            break;
        case TCorte::DepoisDaTroca:
        case TCorte::NaDevolucao:
        case TCorte::DepoisDaDevolucao:
            preenche({nome(0), nome(1)});
            QVERIFY(QDir().rename(old, antigo));
            QVERIFY(QDir().rename(novo, old));
            if (TCorte(corte) == TCorte::NaDevolucao)
                devolve({QStringLiteral("leia.txt")});
            if (TCorte(corte) == TCorte::DepoisDaDevolucao)
                devolve({QStringLiteral("leia.txt"), QStringLiteral("notas"),
                         QStringLiteral("guardado.nbk")});
            break;
        }
        if (QTest::currentTestFailed())
            return;

        QCOMPARE(ArquivosIncremental::ReuneEmPasta(destino,
                                                   ArquivosIncremental::ArquivosNbk(destino), old),
                 QString());
        QCOMPARE(conteudo(old), (QStringList{nome(0) + QStringLiteral("=ontem 0"),
                                             nome(1) + QStringLiteral("=ontem 1"),
                                             QStringLiteral("guardado.nbk/dentro=dentro"),
                                             QStringLiteral("leia.txt=leia"),
                                             QStringLiteral("notas/lista.txt=lista")}));
        QCOMPARE(arquivosEm(destino), QStringList());
        QCOMPARE(pastasEm(destino), QStringList{QStringLiteral("OLD")});
    }

    // A folder of the customer's in OLD named as a file of the chain that comes: nothing moves.
    void rotacaoSobrePastaDeMesmoNome() {
        QTemporaryDir raiz;
        const QString destino = raiz.filePath(QStringLiteral("destino"));
        const QString old = destino + QStringLiteral("/OLD");
        QVERIFY(QDir().mkpath(old + u'/' + nome(0)));
        escreve(old + u'/' + nome(0) + QStringLiteral("/dentro"), "dentro");
        escreve(old + u'/' + nome(0, kDia.addDays(-1)), "anteontem");
        escreve(destino + u'/' + nome(0), "ontem 0");
        const QStringList antes = conteudo(destino);

        QCOMPARE(ArquivosIncremental::ReuneEmPasta(destino, {nome(0)}, old),
                 QStringLiteral("A pasta %1 já tem %2, que não é um arquivo.").arg(old, nome(0)));
        QCOMPARE(conteudo(destino), antes);
        QCOMPARE(pastasEm(destino), QStringList{QStringLiteral("OLD")});
    }

    // ---- the engine, against the local server ---------------------------------------

    // A day's chain: levels 0, 1 and 2 with the rows of their moments, one mail each, the
    // full backup's timer waiting meanwhile; the next server day keeps it in OLD. The
    // administrator's password reaches the tool only through its environment.
    void cadeiaDoDia() {
        AmbienteIncrementalTeste ambiente;
        FSmtp->configura(kEmail);
        QTemporaryDir registros;
        const QString chamadas = registros.filePath(QStringLiteral("chamadas"));
        ambiente.instalaFbsvcmgr(
            QStringLiteral("{ pwd; printf '%s\\n' \"$@\"; printf '%s' \"$ISC_PASSWORD\" | "
                           "sha256sum; echo \"$ISC_USER\"; } >> '") +
            chamadas + QStringLiteral("'\nexec /usr/bin/fbsvcmgr \"$@\""));
        const QByteArray senha = ServidorFirebirdTeste::senhaSysdba().toUtf8();
        const QByteArray ambienteAntes = qgetenv("ISC_PASSWORD");
        GravadorMensagens gravador;
        const auto motor = ambiente.cria(kEmail);
        QVERIFY(TNBackUpIncremental::IncrementalHabilitado);
        QCOMPARE(TNBackUpIncremental::TmrBackupIncremental()->objectName(),
                 QStringLiteral("TmrBackupIncremental"));
        QCOMPARE(TNBackUpIncremental::TmrBackupIncremental()->interval(), 120000);
        QVERIFY(TNBackUpIncremental::TmrBackupIncremental()->isActive());

        QTimer timerBackup;
        timerBackup.setInterval(5);
        connect(&timerBackup, &QTimer::timeout, this,
                [&] { TimerBackupTimer(timerBackup, TRegistroMotorBackup::Motor(), false, true); });
        timerBackup.start();

        const QString destino = ambiente.destino();
        const QStringList horas{"08:00:00", "08:30:00", "09:00:00"};
        std::vector<QByteArray> resumos;
        for (int nivel = 0; nivel < horas.size(); ++nivel) {
            ambiente.insere(nivel * 100, nivel * 100 + 100);
            rodaComSucesso(em(horas[nivel]), gravador, ambiente.noDestino(nome(nivel)));
            if (QTest::currentTestFailed())
                return;
            resumos.push_back(ambiente.resumo());
        }
        QCOMPARE(timerBackup.interval(), AgendaBackup::kIntervaloIncremental);
        TimerBackupTimer(timerBackup, TRegistroMotorBackup::Motor(), false, true);
        QCOMPARE(timerBackup.interval(), AgendaBackup::kIntervaloNormal);
        timerBackup.stop();

        ambiente.insere(1000, 1100);
        QCOMPARE(arquivosEm(destino), (QStringList{nome(0), nome(1), nome(2)}));
        QCOMPARE(ArquivosIncremental::ArquivosNbk(ambiente.pasta()), QStringList());
        QCOMPARE(RestauracaoTeste::resumoDaCadeia(cadeia(destino)), resumos[2]);
        QCOMPARE(RestauracaoTeste::resumoDaCadeia(cadeia(destino).mid(0, 2)), resumos[1]);

        const QString pasta = ambiente.pasta();
        const QString raiz = pasta.mid(1, pasta.indexOf(QLatin1String("/MIRAX/")) - 1);
        const QString log = ambiente.backup().log();
        QVERIFY2(log.contains(QStringLiteral("fbsvcmgr 127.0.0.1:service_mgr -user sysdba "
                                             "-action_nbak -nbk_level 2 -dbname ") +
                              ambiente.banco().caminho() + QStringLiteral(" -nbk_file /") + raiz +
                              QStringLiteral("/MIRAX/NORVEL/") + nome(2) +
                              QStringLiteral("\r\nMove \\\\127.0.0.1\\MIRAX\\NORVEL\\") + nome(2) +
                              u' ' + destino + u'/' + nome(2)),
                 qPrintable(log));

        QFile arquivoChamadas(chamadas);
        QVERIFY(arquivoChamadas.open(QIODevice::ReadOnly));
        const QStringList linhas = QString::fromUtf8(arquivoChamadas.readAll()).split(u'\n');
        const QString hash = QString::fromLatin1(
            QCryptographicHash::hash(senha, QCryptographicHash::Sha256).toHex());
        QCOMPARE(linhas.count(QDir(pasta).absolutePath()), 3);
        QCOMPARE(linhas.count(hash + QStringLiteral("  -")), 3);
        QCOMPARE(linhas.count(QStringLiteral("SYSDBA")), 3);
        QCOMPARE(linhas.count(QStringLiteral("-nbk_level")), 3);
        QCOMPARE(qgetenv("ISC_PASSWORD"), ambienteAntes);

        // The next day of the server: yesterday's chain in OLD, a new level 0.
        const QDate amanha = kDia.addDays(1);
        rodaComSucesso(em(QStringLiteral("08:00:00"), amanha), gravador,
                       ambiente.noDestino(nome(0, amanha)));
        const QString old = destino + QStringLiteral("/OLD");
        QCOMPARE(arquivosEm(old), (QStringList{nome(0), nome(1), nome(2)}));
        QCOMPARE(arquivosEm(destino), QStringList{nome(0, amanha)});
        QCOMPARE(pastasEm(destino), QStringList{QStringLiteral("OLD")});
        QCOMPARE(RestauracaoTeste::resumoDaCadeia(cadeia(old)), resumos[2]);
        QCOMPARE(RestauracaoTeste::resumoDaCadeia(cadeia(destino, amanha)), ambiente.resumo());

        QCOMPARE(arquivosCom({pasta, destino, registros.path()}, senha), QStringList());
        QVERIFY(!log.contains(QString::fromUtf8(senha)));
        for (const auto& m : mensagens())
            QVERIFY(!m.bruta.contains(senha));
    }

    // Each fault ends its run with the error alert and mail and no success; the chain in the
    // destination still restores, nothing is left on the server, and the next run is good.
    void falhas_data() {
        QTest::addColumn<int>("falha");
        QTest::addColumn<QString>("motivo");
        QTest::newRow("banco errado") << int(TFalha::BancoErrado) << "/nao/existe/MIRAX.FDB";
        QTest::newRow("pasta do sistema fora do alcance")
            << int(TFalha::PastaDoServidor)
            << "A pasta do sistema no servidor não foi encontrada: \\\\127.0.0.1\\MIRAX\\NORVEL";
        QTest::newRow("arquivo já no servidor")
            << int(TFalha::ArquivoNoServidor)
            << "O arquivo \\\\127.0.0.1\\MIRAX\\NORVEL\\MIRAX_3_2026_12_21.nbk já existia no "
               "servidor, de uma execução anterior, e foi excluído; o backup será feito na "
               "próxima execução.";
        QTest::newRow("nível do meio ausente")
            << int(TFalha::NivelDoMeioAusente)
            << "O arquivo MIRAX_1_2026_12_21.nbk da cadeia de hoje não está no destino.\r\nOs "
               "arquivos de hoje foram movidos para ";
        QTest::newRow("fbsvcmgr morto")
            << int(TFalha::FbsvcmgrMorto) << "fbsvcmgr foi interrompido antes de terminar.";
        QTest::newRow("tempo esgotado") << int(TFalha::TempoEsgotado)
                                        << "fbsvcmgr não terminou no tempo limite e foi encerrado.";
        QTest::newRow("destino cheio")
            << int(TFalha::DestinoCheio) << "Não foi possível gravar o arquivo ";
        QTest::newRow("rotação que falha no meio")
            << int(TFalha::RotacaoFalha)
            << "Não foi possível mover a cadeia anterior para a pasta OLD; nada foi excluído.";
        // The message, with its numbers, is made with the fault.
        QTest::newRow("sem espaço no destino") << int(TFalha::SemEspaco) << "";
        QTest::newRow("sem espaço para o nível 0 de um novo dia")
            << int(TFalha::SemEspacoNovoDia) << "";
    }

    void falhas() {
        QFETCH(int, falha);
        QFETCH(QString, motivo);
        const TFalha tipo = TFalha(falha);
        QTemporaryDir montagens;
        std::unique_ptr<MontagemTmpfs> pequeno;
        QString destino;
        const bool semEspaco = tipo == TFalha::SemEspaco || tipo == TFalha::SemEspacoNovoDia;
        if (tipo == TFalha::DestinoCheio || semEspaco) {
            destino = montagens.filePath(QStringLiteral("destino"));
            pequeno = std::make_unique<MontagemTmpfs>(destino, QStringLiteral("96m"));
            if (!pequeno->montada())
                QSKIP("mount não é permitido aqui");
        }
        AmbienteIncrementalTeste ambiente(QStringLiteral("NORVEL"), destino);
        destino = ambiente.destino();
        FSmtp->configura(kEmail);
        GravadorMensagens gravador;
        const auto motor = ambiente.cria(kEmail);
        const QStringList horas{"08:00:00", "08:30:00", "09:00:00"};
        for (int nivel = 0; nivel < horas.size(); ++nivel) {
            ambiente.insere(nivel * 100, nivel * 100 + 100);
            rodaComSucesso(em(horas[nivel]), gravador, ambiente.noDestino(nome(nivel)));
            if (QTest::currentTestFailed())
                return;
        }
        const QByteArray resumoDaCadeia = ambiente.resumo();
        ambiente.insere(1000, 1100);
        const QString old = destino + QStringLiteral("/OLD");
        QDir().mkpath(old);
        const QString anteontem = old + u'/' + nome(0, kDia.addDays(-1));
        escreve(anteontem, "anteontem");
        // The customer's, kept there whatever happens to the chains.
        QVERIFY(QDir().mkpath(old + QStringLiteral("/notas")));
        escreve(old + QStringLiteral("/notas/lista.txt"), "lista");
        escreve(old + QStringLiteral("/leia.txt"), "leia");
        const QStringList doCliente{QStringLiteral("leia.txt=leia"),
                                    QStringLiteral("notas/lista.txt=lista")};
        {
            QFile antigo(anteontem);
            QVERIFY(antigo.open(QIODevice::ReadWrite));
            QVERIFY(antigo.setFileTime(QDateTime::currentDateTime().addDays(-2),
                                       QFileDevice::FileModificationTime));
        }

        // The fault.
        QDateTime momento = em(QStringLiteral("09:30:00"));
        const QString pidFile = montagens.filePath(QStringLiteral("pid"));
        QTimer assassino;
        const QString bloqueio = destino + u'/' + nome(9);
        const QString cheio = destino + QStringLiteral("/enche");
        QString mapeamento;
        switch (tipo) {
        case TFalha::BancoErrado:
            TNBackUpIncremental::Banco = QStringLiteral("/nao/existe/MIRAX.FDB");
            break;
        case TFalha::PastaDoServidor: {
            // The share mounted on a folder that holds no suite.
            TConfiguracaoImplantacao c = TConfiguracaoImplantacao::Atual();
            mapeamento = c.MapeamentoCaminhos;
            c.MapeamentoCaminhos = QStringLiteral("\\\\127.0.0.1\\MIRAX=") + montagens.path();
            TConfiguracaoImplantacao::Define(c);
            break;
        }
        case TFalha::ArquivoNoServidor:
            escreve(ambiente.noServidor(nome(3)), "uma execução anterior");
            break;
        case TFalha::NivelDoMeioAusente:
            QVERIFY(QFile::remove(ambiente.noDestino(nome(1))));
            break;
        case TFalha::FbsvcmgrMorto:
            // Killed once the server has made the file: it must still not count.
            ambiente.instalaFbsvcmgr(
                QStringLiteral("echo $$ > '") + pidFile +
                QStringLiteral("'\n/usr/bin/fbsvcmgr \"$@\" && exec sleep 60"));
            connect(&assassino, &QTimer::timeout, this, [&] {
                QFile arquivo(pidFile);
                if (!arquivo.open(QIODevice::ReadOnly))
                    return;
                const QByteArray pid = arquivo.readAll().trimmed();
                QFile comm(QStringLiteral("/proc/") + QString::fromLatin1(pid) +
                           QStringLiteral("/comm"));
                if (comm.open(QIODevice::ReadOnly) && comm.readAll().trimmed() == "sleep")
                    ::kill(pid.toInt(), SIGKILL);
            });
            assassino.start(10);
            break;
        case TFalha::TempoEsgotado: {
            ambiente.instalaFbsvcmgr(QStringLiteral("exec sleep 600"));
            TConfiguracaoImplantacao c = TConfiguracaoImplantacao::Atual();
            c.TempoLimiteBackupIncremental = QStringLiteral("2");
            TConfiguracaoImplantacao::Define(c);
            break;
        }
        case TFalha::DestinoCheio:
            // The disk fills while the tool works, after the run found room.
            ambiente.instalaFbsvcmgr(
                QStringLiteral("cat /dev/zero > '") + cheio +
                QStringLiteral("' 2>/dev/null\nexec /usr/bin/fbsvcmgr \"$@\""));
            break;
        case TFalha::SemEspaco:
        case TFalha::SemEspacoNovoDia: {
            // Yesterday's level 3, kept in OLD, tells the size of today's; a new day's level 0
            // goes by today's level 0 and frees what OLD holds.
            const qint64 nivel0 = QFileInfo(ambiente.noDestino(nome(0))).size();
            escreve(old + u'/' + nome(3, kDia.addDays(-1)), QByteArray(nivel0 / 2, 'x'));
            qint64 esperado = nivel0 / 2;
            if (tipo == TFalha::SemEspacoNovoDia) {
                momento = em(QStringLiteral("08:00:00"), kDia.addDays(1));
                esperado = nivel0 - nivel0 / 2 - QFileInfo(anteontem).size();
            }
            enche(cheio);
            motivo = faltaEspaco(destino, esperado);
            break;
        }
        case TFalha::RotacaoFalha:
            // Three of the four entries are in the new folder when the fourth fails.
            momento = em(QStringLiteral("08:00:00"), kDia.addDays(1));
            QVERIFY(QDir().mkpath(bloqueio));
            escreve(bloqueio + QStringLiteral("/dentro"), "x");
            break;
        }
        const QStringList oldAntes = arquivosEm(old);
        FSmtp->limpa();
        gravador.limpa();
        AmbienteIncrementalTeste::tick(momento);
        assassino.stop();

        const QStringList vistos = alertas(gravador);
        QVERIFY2(!vistos.contains(kSucesso), qPrintable(vistos.join(u'|')));
        QVERIFY2(vistos.last().startsWith(kErro + QStringLiteral("\r\n")),
                 qPrintable(vistos.join(u'|')));
        const auto recebidas = mensagens();
        QCOMPARE(recebidas.size(), std::size_t(1));
        QCOMPARE(recebidas.front().assunto(),
                 QStringLiteral("ERRO - BACKUP INCREMENTAL MIRAX ") +
                     momento.toString(QStringLiteral("dd/MM/yyyy hh:mm:ss")));
        const QString texto = recebidas.front().parteTexto()["texto"].toString();
        QVERIFY2(
            texto.startsWith(kErro + QStringLiteral("\r\nArquivo NÃO GERADO: ") + destino + u'/'),
            qPrintable(texto));
        QVERIFY2(texto.contains(motivo), qPrintable(texto));
        if (semEspaco)
            QCOMPARE(vistos, QStringList{kErro + QStringLiteral("\r\n") + motivo});
        QVERIFY(!EstadoBackup::BackupIncrementalEmExecucao());
        QCOMPARE(TNBackUpIncremental::TmrBackupIncremental()->interval(),
                 TNBackUpIncremental::INTERVALO);
        QCOMPARE(ArquivosIncremental::ArquivosNbk(ambiente.pasta()), QStringList());
        QCOMPARE(arquivosEm(destino).filter(QStringLiteral(".mirax-")), QStringList());
        QCOMPARE(arquivosEm(old), oldAntes);
        QCOMPARE(conteudo(old).filter(QRegularExpression(QStringLiteral("^(leia|notas)"))),
                 doCliente);
        QCOMPARE(pastasEm(destino).filter(QRegularExpression(QStringLiteral("\\.(novo|antigo)$"))),
                 QStringList());
        if (tipo == TFalha::NivelDoMeioAusente) {
            QCOMPARE(cadeia(destino), QStringList());
            const QStringList separadas =
                pastasEm(destino).filter(QStringLiteral("INCOMPLETO_2026_12_21_09_30_"));
            QCOMPARE(separadas.size(), 1);
            QCOMPARE(arquivosEm(destino + u'/' + separadas.front()),
                     (QStringList{nome(0), nome(2)}));
        } else {
            QCOMPARE(cadeia(destino),
                     (QStringList{ambiente.noDestino(nome(0)), ambiente.noDestino(nome(1)),
                                  ambiente.noDestino(nome(2))}));
            QCOMPARE(RestauracaoTeste::resumoDaCadeia(cadeia(destino)), resumoDaCadeia);
        }

        // Undone, the next run is good.
        switch (tipo) {
        case TFalha::BancoErrado:
            TNBackUpIncremental::Banco = ambiente.banco().caminho();
            break;
        case TFalha::PastaDoServidor: {
            TConfiguracaoImplantacao c = TConfiguracaoImplantacao::Atual();
            c.MapeamentoCaminhos = mapeamento;
            TConfiguracaoImplantacao::Define(c);
            break;
        }
        case TFalha::FbsvcmgrMorto:
        case TFalha::TempoEsgotado:
            ambiente.instalaFbsvcmgr();
            break;
        case TFalha::DestinoCheio:
            ambiente.instalaFbsvcmgr();
            QVERIFY(QFile::remove(cheio));
            break;
        case TFalha::SemEspaco:
        case TFalha::SemEspacoNovoDia:
            QVERIFY(QFile::remove(cheio));
            break;
        case TFalha::RotacaoFalha:
            QVERIFY(QDir(bloqueio).removeRecursively());
            break;
        case TFalha::ArquivoNoServidor:
        case TFalha::NivelDoMeioAusente:
            break;
        }
        const QDateTime proximo = momento.addSecs(1800);
        const bool novoDia = tipo == TFalha::RotacaoFalha || tipo == TFalha::SemEspacoNovoDia;
        const int nivel = tipo == TFalha::NivelDoMeioAusente || novoDia ? 0 : 3;
        rodaComSucesso(proximo, gravador, ambiente.noDestino(nome(nivel, proximo.date())));
        QCOMPARE(RestauracaoTeste::resumoDaCadeia(cadeia(destino, proximo.date())),
                 ambiente.resumo());
        if (novoDia) {
            QCOMPARE(RestauracaoTeste::resumoDaCadeia(cadeia(old)), resumoDaCadeia);
            QCOMPARE(arquivosEm(old),
                     (QStringList{nome(0), nome(1), nome(2), QStringLiteral("leia.txt")}));
            QCOMPARE(pastasEm(old), QStringList{QStringLiteral("notas")});
        }
    }

    // The first level 0 has no earlier file to go by: it needs room for the whole database.
    void espacoParaOPrimeiroBackup() {
        QTemporaryDir montagens;
        const QString destino = montagens.filePath(QStringLiteral("destino"));
        MontagemTmpfs pequeno(destino, QStringLiteral("96m"));
        if (!pequeno.montada())
            QSKIP("mount não é permitido aqui");
        AmbienteIncrementalTeste ambiente(QStringLiteral("NORVEL"), destino);
        FSmtp->configura(kEmail);
        GravadorMensagens gravador;
        const auto motor = ambiente.cria(kEmail);
        ambiente.insere(0, 100);
        const QString cheio = destino + QStringLiteral("/enche");
        enche(cheio);
        const QString motivo = faltaEspaco(
            destino, ambiente.banco()
                         .valor(QStringLiteral("SELECT CAST(MON$PAGES AS BIGINT) * MON$PAGE_SIZE "
                                               "FROM MON$DATABASE"))
                         .toLongLong());
        AmbienteIncrementalTeste::tick(em(QStringLiteral("08:00:00")));
        QCOMPARE(alertas(gravador), QStringList{kErro + QStringLiteral("\r\n") + motivo});
        const auto recebidas = mensagens();
        QCOMPARE(recebidas.size(), std::size_t(1));
        QVERIFY(recebidas.front().parteTexto()["texto"].toString().contains(motivo));
        QCOMPARE(arquivosEm(destino), QStringList{QStringLiteral("enche")});
        QCOMPARE(ArquivosIncremental::ArquivosNbk(ambiente.pasta()), QStringList());

        QVERIFY(QFile::remove(cheio));
        rodaComSucesso(em(QStringLiteral("08:30:00")), gravador, ambiente.noDestino(nome(0)));
        QCOMPARE(RestauracaoTeste::resumoDaCadeia(cadeia(destino)), ambiente.resumo());
    }

    // A database someone left in the physical backup state is brought back and reported.
    void estadoDeBackupParado() {
        AmbienteIncrementalTeste ambiente;
        FSmtp->configura(kEmail);
        GravadorMensagens gravador;
        const auto motor = ambiente.cria(kEmail);
        ambiente.insere(0, 50);
        ambiente.banco().executa(QStringLiteral("ALTER DATABASE BEGIN BACKUP"));
        QCOMPARE(estadoBackup(ambiente.banco()), 1);
        ambiente.insere(50, 60);
        AmbienteIncrementalTeste::tick(em(QStringLiteral("10:00:00")));
        QCOMPARE(estadoBackup(ambiente.banco()), 0);
        const QString nota = QStringLiteral("O banco estava parado em modo de backup físico "
                                            "(MON$BACKUP_STATE = 1) e foi normalizado (ALTER "
                                            "DATABASE END BACKUP).");
        QCOMPARE(alertas(gravador), (QStringList{nota, kEmExecucao, kSucesso}));
        const auto recebidas = mensagens();
        QCOMPARE(recebidas.size(), std::size_t(1));
        QCOMPARE(recebidas.front().parteTexto()["texto"].toString(),
                 corpo(kSucesso + QStringLiteral("\r\nArquivo criado: ") +
                       ambiente.noDestino(nome(0)) + QStringLiteral("\r\n") + nota));
        QVERIFY(ambiente.backup().log().contains(nota));
        QCOMPARE(RestauracaoTeste::resumoDaCadeia(cadeia(ambiente.destino())), ambiente.resumo());
    }

    // Files of today that only look like the chain's are no level of it: the day's first run
    // makes level 0, setting them aside in OLD as every "*.nbk" it finds.
    void arquivosAlheiosNoDestino() {
        AmbienteIncrementalTeste ambiente;
        FSmtp->configura(kEmail);
        GravadorMensagens gravador;
        const auto motor = ambiente.cria(kEmail);
        const QStringList alheios{QStringLiteral("MIRAXPR2_0_2026_12_21.nbk"),
                                  QStringLiteral("MIRAX_00_2026_12_21.nbk")};
        for (const QString& alheio : alheios)
            escreve(ambiente.noDestino(alheio), "de outro sistema");
        ambiente.insere(0, 100);
        rodaComSucesso(em(QStringLiteral("08:00:00")), gravador, ambiente.noDestino(nome(0)));
        QCOMPARE(arquivosEm(ambiente.destino()), QStringList{nome(0)});
        QCOMPARE(arquivosEm(ambiente.destino() + QStringLiteral("/OLD")), alheios);
        QCOMPARE(RestauracaoTeste::resumoDaCadeia(cadeia(ambiente.destino())), ambiente.resumo());
    }

    // Row 12 decides before every run; the INI only keeps a copy of it.
    void terminalDesignado_data() {
        QTest::addColumn<QString>("campo"); // SQL
        QTest::addColumn<QString>("copia");
        QTest::newRow("outro terminal") << "'00-00-00-00-00-01 : OUTRO'"
                                        << "00-00-00-00-00-01 : OUTRO";
        QTest::newRow("nenhum") << "NULL"
                                << "";
    }

    void terminalDesignado() {
        QFETCH(QString, campo);
        QFETCH(QString, copia);
        AmbienteIncrementalTeste ambiente;
        FSmtp->configura(kEmail);
        GravadorMensagens gravador;
        const auto motor = ambiente.cria(kEmail);
        QVERIFY(TNBackUpIncremental::EhTerminalIncremental());
        QCOMPARE(leIni(QStringLiteral("INCREMENTAL_COMPUTADOR")),
                 RetornaNomeComputadorComMacAddress());
        ambiente.banco().executa(QStringLiteral("UPDATE PARAMETRO_SISTEMA SET CAMPO_VAR = ") +
                                 campo + QStringLiteral(" WHERE ID_PARAMETRO = 12"));
        // What a shell sees at each change: the running flag and whether the terminal is on.
        std::vector<std::pair<bool, bool>> avisos;
        TNBackUpIncremental::AoMudarEstado = [&] {
            avisos.emplace_back(EstadoBackup::BackupIncrementalEmExecucao(),
                                TNBackUpIncremental::IncrementalHabilitado);
        };
        AmbienteIncrementalTeste::tick(em(QStringLiteral("10:00:00")));
        QCOMPARE(avisos, (std::vector<std::pair<bool, bool>>{{true, true}, {false, false}}));
        QVERIFY(!TNBackUpIncremental::IncrementalHabilitado);
        QVERIFY(!TNBackUpIncremental::TmrBackupIncremental()->isActive());
        QCOMPARE(arquivosEm(ambiente.destino()), QStringList());
        QVERIFY(mensagens().empty());
        QCOMPARE(alertas(gravador),
                 QStringList{"O Backup Incremental foi desativado neste computador: ele não é "
                             "mais o terminal do Backup Incremental."});
        QCOMPARE(leIni(QStringLiteral("INCREMENTAL_COMPUTADOR")), copia);
        QVERIFY(!TNBackUpIncremental::EhTerminalIncremental());
        QVERIFY(!EstadoBackup::BackupIncrementalEmExecucao());
    }

    // A full backup running makes the tick wait five minutes; the run after it puts the
    // interval back.
    void tickDuranteBackupCompleto_data() {
        QTest::addColumn<bool>("agendado");
        QTest::newRow("backup completo do agendador") << true;
        QTest::newRow("motor do backup completo trabalhando") << false;
    }

    void tickDuranteBackupCompleto() {
        QFETCH(bool, agendado);
        AmbienteIncrementalTeste ambiente;
        FSmtp->configura(kEmail);
        GravadorMensagens gravador;
        const auto motor = ambiente.cria(kEmail);
        auto marca = [&](bool p_Valor) {
            if (agendado)
                EstadoBackup::DefineBackupCompletoEmExecucao(p_Valor);
            else
                EstadoBackup::DefineFazendoBackup(p_Valor);
        };
        marca(true);
        TNBackUpIncremental::IntervaloAjustado = false;
        AmbienteIncrementalTeste::tick(em(QStringLiteral("10:00:00")));
        marca(false);
        QTimer* timer = TNBackUpIncremental::TmrBackupIncremental();
        QCOMPARE(timer->interval(), 300000);
        QVERIFY(timer->isActive());
        QVERIFY(TNBackUpIncremental::IntervaloAjustado);
        QVERIFY(gravador.mensagens().empty());
        QCOMPARE(arquivosEm(ambiente.destino()), QStringList());
        rodaComSucesso(em(QStringLiteral("10:05:00")), gravador, ambiente.noDestino(nome(0)));
    }

    // Both limits of the working hours belong to it; outside, a tick does nothing at all.
    void tickNosLimitesDoHorario_data() {
        QTest::addColumn<QString>("hora");
        QTest::addColumn<bool>("executa");
        QTest::newRow("04:59:59") << "04:59:59" << false;
        QTest::newRow("05:00:00") << "05:00:00" << true;
        QTest::newRow("19:00:00") << "19:00:00" << true;
        QTest::newRow("19:00:00,001") << "19:00:00.001" << false;
        QTest::newRow("19:00:01") << "19:00:01" << false;
    }

    void tickNosLimitesDoHorario() {
        QFETCH(QString, hora);
        QFETCH(bool, executa);
        AmbienteIncrementalTeste ambiente;
        FSmtp->configura(kEmail);
        GravadorMensagens gravador;
        const auto motor = ambiente.cria(kEmail);
        if (executa) {
            rodaComSucesso(em(hora), gravador, ambiente.noDestino(nome(0)));
            return;
        }
        AmbienteIncrementalTeste::tick(em(hora));
        QVERIFY(gravador.mensagens().empty());
        QVERIFY(mensagens().empty());
        QCOMPARE(arquivosEm(ambiente.destino()), QStringList());
        QCOMPARE(TNBackUpIncremental::TmrBackupIncremental()->interval(), 120000);
    }

    void intervaloDoIni_data() {
        QTest::addColumn<QString>("gravado");
        QTest::addColumn<int>("intervalo");
        QTest::newRow("1 hora") << "3600000" << 3600000;
        QTest::newRow("4 horas") << "14400000" << 14400000;
        QTest::newRow("não é número") << "abc" << 1800000;
        QTest::newRow("zero") << "0" << 1800000;
        QTest::newRow("negativo") << "-1800000" << 1800000;
        QTest::newRow("fora das opções") << "1234" << 1800000;
    }

    void intervaloDoIni() {
        QFETCH(QString, gravado);
        QFETCH(int, intervalo);
        AmbienteIncrementalTeste ambiente;
        ambiente.gravaIni(gravado);
        const auto motor = ambiente.cria();
        QCOMPARE(TNBackUpIncremental::INTERVALO, intervalo);
        QVERIFY(TNBackUpIncremental::IncrementalHabilitado);
    }

    // The first interval after a start waits out what is left since today's newest file.
    void intervaloDePartida_data() {
        QTest::addColumn<int>("arquivos");
        QTest::addColumn<int>("segundos"); // since the newest file
        QTest::addColumn<int>("intervalo");
        QTest::newRow("sem arquivo de hoje") << 0 << 600 << 120000;
        QTest::newRow("último há 10 minutos") << 2 << 600 << 1200000;
        QTest::newRow("último há 2 horas e 10 minutos") << 1 << 7800 << 600000;
    }

    void intervaloDePartida() {
        QFETCH(int, arquivos);
        QFETCH(int, segundos);
        QFETCH(int, intervalo);
        if (QTime::currentTime().addSecs(segundos + 600) < QTime::currentTime())
            QSKIP("perto da meia-noite o dia muda no meio do teste");
        AmbienteIncrementalTeste ambiente;
        const QDate hoje = QDate::currentDate();
        for (int nivel = 0; nivel < arquivos; ++nivel)
            escreve(ambiente.noDestino(nome(nivel, hoje)), "nbk");
        escreve(ambiente.noDestino(nome(5, hoje)), "fora da sequência");
        Relogio::define(QDateTime::currentDateTime().addSecs(segundos));
        const auto motor = ambiente.cria();
        QCOMPARE(TNBackUpIncremental::TmrBackupIncremental()->interval(), intervalo);
        QVERIFY(TNBackUpIncremental::IntervaloAjustado);
    }

    void configuracaoIncompleta_data() {
        QTest::addColumn<bool>("habilitado");
        QTest::addColumn<bool>("ferramenta");
        QTest::addColumn<bool>("destino");
        QTest::addColumn<bool>("ativo");
        QTest::newRow("completa") << true << true << true << true;
        QTest::newRow("desligado") << false << true << true << false;
        QTest::newRow("sem fbsvcmgr") << true << false << true << false;
        QTest::newRow("sem destino") << true << true << false << false;
    }

    void configuracaoIncompleta() {
        QFETCH(bool, habilitado);
        QFETCH(bool, ferramenta);
        QFETCH(bool, destino);
        QFETCH(bool, ativo);
        AmbienteIncrementalTeste ambiente;
        if (!ferramenta)
            QVERIFY(QFile::remove(TNBackUpIncremental::ArquivoFbsvcmgr()));
        if (!destino)
            TIniFile(TNBackUpIncremental::ArquivoIni())
                .WriteString(QStringLiteral("BACKUP_INCREMENTAL"), QStringLiteral("DESTINO_BACKUP"),
                             QString());
        GravadorMensagens gravador;
        TNBackUpIncremental motor(habilitado, QStringLiteral("L"), kEmail);
        QCOMPARE(TNBackUpIncremental::IncrementalHabilitado, ativo);
        QCOMPARE(TNBackUpIncremental::TmrBackupIncremental()->isActive(), ativo);
        QVERIFY(gravador.mensagens().empty());
    }

    void semArquivoDeConexao() {
        AmbienteIncrementalTeste ambiente;
        QVERIFY(QFile::remove(ambiente.pasta() + QStringLiteral("MIRAX_CLIENTE.INI")));
        GravadorMensagens gravador;
        const auto motor = ambiente.cria();
        QCOMPARE(gravador.mensagens().size(), std::size_t(1));
        const MensagemExibida& m = gravador.mensagens().front();
        QCOMPARE(m.tipo, MensagemExibida::Tipo::CaixaSistema);
        QCOMPARE(m.texto, QStringLiteral("Arquivo de conexão não localizado."));
        QCOMPARE(m.titulo, QStringLiteral("MIRAX"));
        QCOMPARE(m.icone, IconeSistema::Erro);
        QVERIFY(TNBackUpIncremental::Servidor.isEmpty());
        QVERIFY(TNBackUpIncremental::Banco.isEmpty());
    }

    void gravaConfigESetTimer() {
        AmbienteIncrementalTeste ambiente;
        TNBackUpIncremental::SetTimer(true);
        QCOMPARE(TNBackUpIncremental::TmrBackupIncremental(), nullptr);
        TNBackUpIncremental::DESTINO_BACKUP = QStringLiteral("\\\\NAS\\Backup\\Incremental");
        TNBackUpIncremental::UNID_PASTA = QStringLiteral("dados");
        TNBackUpIncremental::INTERVALO = 7200000;
        TNBackUpIncremental::GravaConfigNBackupIncremental();
        QCOMPARE(leIni(QStringLiteral("DESTINO_BACKUP")),
                 QStringLiteral("\\\\NAS\\Backup\\Incremental"));
        QCOMPARE(leIni(QStringLiteral("UNID_PASTA")), QStringLiteral("dados"));
        QCOMPARE(leIni(QStringLiteral("INTERVALO")), QStringLiteral("7200000"));
        {
            const auto motor = ambiente.cria();
            QCOMPARE(TNBackUpIncremental::DESTINO_BACKUP,
                     QStringLiteral("\\\\NAS\\Backup\\Incremental"));
            QCOMPARE(TNBackUpIncremental::INTERVALO, 7200000);
            TNBackUpIncremental::SetTimer(false);
            QVERIFY(!TNBackUpIncremental::TmrBackupIncremental()->isActive());
            TNBackUpIncremental::SetTimer(true);
            QVERIFY(TNBackUpIncremental::TmrBackupIncremental()->isActive());
        }
        QCOMPARE(TNBackUpIncremental::TmrBackupIncremental(), nullptr);
    }
};

QTEST_MAIN(TstNBackupIncremental)
#include "tst_NBackupIncremental.moc"
