#include "base/app/untLib_Funcoes.h"
#include "base/app/untLib_Rede.h"
#include "base/platform/Windows1252.h"
#include "base/platform/untTravaPasta.h"
#include "engines/app/untNucleoDiduvu.h"
#include "engines/restore/untColocacaoNoLugar.h"
#include "engines/update/untVerificacaoAtualizacoes.h"
#include "shell/app/untPrograma.h"
#include "tests/support/untAmbienteAtualizacaoTeste.h"
#include "tests/support/untAmbienteBackupTeste.h"
#include "tests/support/untArquivoEspecial.h"
#include "tests/support/untGravadorMensagens.h"
#include "tests/support/untProgramaTeste.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QScopeGuard>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <csignal>
#include <ibase.h>
#include <memory>

// The installed program run with --sem-janela, with no display and no Qt platform: its
// scheduled backup and report e-mail, its end on a signal in the middle of a backup, and the one
// copy per suite folder, windowed or not; and its update terminal's check, run in a process
// without a QApplication.

namespace {
// A digest that does not depend on row order: the row count and the sum of one hash per row. The
// '|' keeps "ab" with "c" apart from "a" with "bc", and MOD holds each term below 1000000007 so
// that the sum stays manageable.
const QString kResumoUsuarios =
    QStringLiteral("SELECT COUNT(*), SUM(MOD(HASH(UCIDUSER || '|' || UCLOGIN), 1000000007)) "
                   "FROM UC_USUARIOS");
// Written as UTF-8 bytes because it is compared with what the program prints. The log holds
// Windows-1252, so checks on the log encode their text separately.
const QByteArray kRecusa("O MIRAX DIDUVU j\xC3\xA1 est\xC3\xA1 em execu\xC3\xA7\xC3\xA3o neste "
                         "terminal para a pasta ");
// In milliseconds, two and a half minutes: the scheduled backup does not begin at start-up but
// when the program's own schedule check finds it due.
constexpr int kEsperaTick = 150000;

// A copy of the installed program, its output kept for the checks.
class Copia {
public:
    // Without a window the display variables are removed, so the copy cannot lean on the desktop
    // of whoever runs the tests. Waiting for the start makes the process number valid for sinal()
    // and mapas().
    Copia(const PastaSuiteTeste& p_Suite, bool p_SemJanela) {
        QProcessEnvironment ambiente = p_Suite.ambientePrograma();
        if (p_SemJanela)
            for (const char* variavel : {"QT_QPA_PLATFORM", "DISPLAY", "WAYLAND_DISPLAY"})
                ambiente.remove(QString::fromLatin1(variavel));
        FProcesso.setProcessEnvironment(ambiente);
        FProcesso.setProcessChannelMode(QProcess::MergedChannels);
        FProcesso.start(p_Suite.instalaPrograma(),
                        p_SemJanela ? QStringList{QStringLiteral("--sem-janela")} : QStringList{});
        FProcesso.waitForStarted();
    }
    // A failed check returns from the test at once, so the copy has to be ended here. Otherwise it
    // would go on holding its folder's lock and files after the test.
    ~Copia() {
        if (FProcesso.state() != QProcess::NotRunning) {
            FProcesso.kill();
            FProcesso.waitForFinished();
        }
    }
    Copia(const Copia&) = delete;
    Copia& operator=(const Copia&) = delete;

    QProcess& processo() { return FProcesso; }
    bool rodando() const { return FProcesso.state() == QProcess::Running; }
    // Call it only while the copy runs. QProcess gives 0 as the number of an ended process, and
    // kill() with 0 signals the caller's whole process group, this test included.
    void sinal(int p_Sinal) { ::kill(static_cast<pid_t>(FProcesso.processId()), p_Sinal); }
    // readAll() empties the pipe, so the pieces are added up; a second call still returns what was
    // printed before the first.
    QByteArray saida() {
        FSaida += FProcesso.readAll();
        return FSaida;
    }
    // Linux lists here the files mapped into the process, loaded plugins among them. The result is
    // empty when the list cannot be read, so a check that something is absent must first check
    // that it is not empty.
    QByteArray mapas() const {
        QFile arquivo(QStringLiteral("/proc/%1/maps").arg(FProcesso.processId()));
        return arquivo.open(QIODevice::ReadOnly) ? arquivo.readAll() : QByteArray();
    }

private:
    QProcess FProcesso;
    QByteArray FSaida;
};

// Whether some copy of this terminal holds the folder: the lock cannot be taken here.
// Asked only where the lock file is there: a probe that made the file itself would compete with
// a copy just starting, which would then refuse as a second copy.
bool pastaOcupada(const QString& p_Pasta,
                  const QString& p_Terminal = RetornaNomeComputadorComMacAddress()) {
    if (!QFileInfo::exists(TTravaPasta::ArquivoTrava(p_Pasta, p_Terminal)))
        return false;
    TTravaPasta teste(p_Pasta, p_Terminal);
    return !teste.Registra();
}

// Stands for a kill of the program at a step: nothing below catches it.
struct Morte {};

class RelatorNulo : public TRelatorRestauracao {
public:
    void Linha(const QString&) override {}
    void Progresso(int) override {}
    bool Cancelado() const override { return false; }
};

void executaServico(unsigned char p_Acao, const std::vector<fb::ItemServico>& p_Itens) {
    fb::Servico servico(QStringLiteral("127.0.0.1"), QStringLiteral("SYSDBA"),
                        ServidorFirebirdTeste::senhaSysdba());
    servico.inicia(p_Acao, p_Itens);
    QString linha;
    while (servico.proximaLinha(linha)) {
    }
}

// A copy of p_Banco as it is now, restored by the server into p_Destino.
void restauraCopia(const BancoTeste& p_Banco, const QString& p_Destino) {
    const QString backup = p_Banco.pasta() + QStringLiteral("COPIA.FBK");
    const auto semBackup = qScopeGuard([&] { QFile::remove(backup); });
    executaServico(isc_action_svc_backup,
                   {{isc_spb_dbname, p_Banco.caminho()}, {isc_spb_bkp_file, backup}});
    executaServico(isc_action_svc_restore, {{isc_spb_bkp_file, backup},
                                            {isc_spb_dbname, p_Destino},
                                            {isc_spb_options, unsigned(isc_spb_res_create)}});
}

// Matches finished names only, so a backup still being written under another name does not count.
QStringList backupsEm(const QString& p_Pasta) {
    return QDir(p_Pasta).entryList({QStringLiteral("*.FBK")}, QDir::Files);
}
} // namespace

class TstSemJanela : public QObject {
    Q_OBJECT

    std::unique_ptr<ContaSuporteTeste> FSmtp;

    // This terminal's slot 1 at 00:00, due at any hour of a day it has not run, into p_Destino,
    // reported to the backup address through the test's SMTP account.
    void agendaBackup(AmbienteBackupTeste& p_Ambiente, const QString& p_Destino) const {
        const PastaSuiteTeste& suite = p_Ambiente.suite();
        p_Ambiente.agendaHorario1(QStringLiteral("00:00:00"), p_Destino);
        suite.principal().executa(
            QStringLiteral("UPDATE UC_BACKUP SET EMAILBACKUP = 'ti@cliente.com.br'"));
        suite.defineImplantacao(QStringLiteral("EmailSuporteSMTP"), QStringLiteral("127.0.0.1"));
        suite.defineImplantacao(QStringLiteral("EmailSuporteEndereco"),
                                QStringLiteral("suporte@quorvante.com.br"));
        suite.defineImplantacao(QStringLiteral("EmailSuporteSenha"),
                                QStringLiteral("S3nh@-Supor7e"));
        suite.defineImplantacao(QStringLiteral("EmailSuportePorta"),
                                QString::number(FSmtp->porta()));
    }

    // Picks the reports by the start of their subject, so other mail to the same account does not
    // disturb the count. The result is a copy and does not grow with later mail.
    std::vector<ServidorSmtpTeste::Mensagem> relatorios() const {
        std::vector<ServidorSmtpTeste::Mensagem> encontrados;
        for (const ServidorSmtpTeste::Mensagem& m : FSmtp->mensagens())
            if (m.assunto().startsWith(QLatin1String("BACKUP MIRAX - ")))
                encontrados.push_back(m);
        return encontrados;
    }

private slots:
    void initTestCase() { FSmtp = std::make_unique<ContaSuporteTeste>(); }
    void init() { FSmtp->limpa(); }

    // A put in place killed once the live database was shut down leaves it shut down: the
    // next start finishes it before it attaches, says which database is in use, and runs.
    void inicioRecuperaColocacaoInterrompida() {
        AmbienteBackupTeste ambiente(QStringLiteral("ZUQA"), false);
        ambiente.preencheDados(100);
        const BancoTeste& banco = ambiente.suite().principal();
        const QString restaurado = banco.pasta() + QStringLiteral("RESTAURADO.FDB");
        restauraCopia(banco, restaurado);
        const QByteArray antes =
            RestauracaoTeste::resumoTabela(banco.textoConexao(), kResumoUsuarios);
        TParametrosColocacao colocacao;
        colocacao.Host = QStringLiteral("127.0.0.1");
        colocacao.Senha = ServidorFirebirdTeste::senhaSysdba();
        colocacao.BancoAtual = banco.caminho();
        colocacao.Restaurado = restaurado;
        colocacao.TempoLimiteSegundos = 5;
        colocacao.Momento = QDateTime::currentDateTime();
        SeamColocacao::instala([](SeamColocacao::Etapa p_Etapa) {
            if (p_Etapa == SeamColocacao::Etapa::DepoisDoDesligamento)
                throw Morte();
        });
        {
            const auto tira = qScopeGuard([] { SeamColocacao::remove(); });
            RelatorNulo relator;
            QVERIFY_THROWS_EXCEPTION(Morte, ColocaNoLugar(colocacao, relator));
        }
        QVERIFY(QFileInfo::exists(ArquivoDiarioColocacao(banco.caminho())));

        Copia copia(ambiente.suite(), true);
        const QByteArray aviso =
            "o banco anterior continua em uso como " + banco.caminho().toUtf8();
        QTRY_VERIFY2_WITH_TIMEOUT(copia.saida().contains(aviso), copia.saida().constData(), 60000);
        QVERIFY(!QFileInfo::exists(ArquivoDiarioColocacao(banco.caminho())));
        QCOMPARE(RestauracaoTeste::resumoTabela(banco.textoConexao(), kResumoUsuarios), antes);
        QVERIFY(QFileInfo(restaurado).isFile());
    }

    // The lock is per folder, by its real path, and per terminal, and ends with its holder.
    void travaPorPasta() {
        QTemporaryDir raiz;
        const QString a = raiz.filePath(QStringLiteral("A"));
        const QString b = raiz.filePath(QStringLiteral("B"));
        const QString atalho = raiz.filePath(QStringLiteral("atalho"));
        QVERIFY(QDir().mkpath(a) && QDir().mkpath(b));
        // The link gives folder A a second path. A lock keyed on the text of the path would miss
        // it, and would also miss the trailing slash tried below.
        QVERIFY(QFile::link(a, atalho));
        {
            // The inner block ends this object's life before the last check, which then finds the
            // folder free again. Both holder and probe live in this process, so the lock must shut
            // out a second object and not only a second process.
            TTravaPasta primeira(a, RetornaNomeComputadorComMacAddress());
            QVERIFY(primeira.Registra());
            QVERIFY(pastaOcupada(a));
            QVERIFY(pastaOcupada(a + QStringLiteral("/")));
            QVERIFY(pastaOcupada(atalho));
            QVERIFY(!pastaOcupada(b));
            QVERIFY(!pastaOcupada(a, QStringLiteral("00-11-22-33-44-55 : OUTRO")));
            TTravaPasta segunda(atalho, RetornaNomeComputadorComMacAddress());
            QVERIFY(!segunda.Registra());
            // The refusal names the folder by the path the refused side used, here the link, and
            // then the holder's mode and process. The holder is this test itself, hence its own
            // process number.
            QVERIFY(
                segunda.MensagemRecusa().contains(QStringLiteral("%1 (com janela, processo %2)")
                                                      .arg(atalho)
                                                      .arg(QCoreApplication::applicationPid())));
        }
        QVERIFY(!pastaOcupada(a));
    }

    // Killed in the middle of its backup, the program leaves no file under its final name and no
    // record of the run; started again, the slot is still due and runs, its e-mail arrives, and a
    // SIGTERM that comes during that backup lets it finish before the program ends.
    void backupAgendadoEEncerramento() {
        AmbienteBackupTeste ambiente(QStringLiteral("ZUQA"), false);
        ambiente.preencheDados(600000);
        const QString destino = ambiente.novoDestino();
        agendaBackup(ambiente, destino);
        const QString original = ambiente.suite().principal().textoConexao();
        const auto backupIniciado = [&] {
            return ambiente.log().contains(QStringLiteral("CONECTADO - INICIAR BACKUP"));
        };

        {
            Copia morta(ambiente.suite(), true);
            QTRY_VERIFY_WITH_TIMEOUT(backupIniciado(), kEsperaTick);
            morta.sinal(SIGKILL);
            QVERIFY(morta.processo().waitForFinished(30000));
            QCOMPARE(morta.processo().exitStatus(), QProcess::CrashExit);
        }
        QVERIFY(backupsEm(destino).isEmpty());
        QVERIFY(ambiente.ultimoBackup(QStringLiteral("ULTIMO_BACKUP_1")).isEmpty());
        QVERIFY(relatorios().empty());
        QVERIFY(!pastaOcupada(ambiente.suite().pasta()));

        ambiente.limpaLog();
        Copia copia(ambiente.suite(), true);
        QTRY_VERIFY_WITH_TIMEOUT(ambiente.log().contains(QStringLiteral("SEM JANELA - INICIADO")),
                                 60000);
        // No platform plugin: the program never asked for a display.
        QVERIFY(!copia.mapas().isEmpty());
        QVERIFY(!copia.mapas().contains("/platforms/"));
        QTRY_VERIFY_WITH_TIMEOUT(backupIniciado(), kEsperaTick);
        QVERIFY2(backupsEm(destino).isEmpty(), "o backup terminou antes do sinal");
        copia.sinal(SIGTERM);
        QVERIFY(copia.processo().waitForFinished(120000));
        QCOMPARE(copia.processo().exitStatus(), QProcess::NormalExit);
        QCOMPARE(copia.processo().exitCode(), 0);

        const QString log = ambiente.log();
        QVERIFY(log.contains(QStringLiteral("ALERTA: Backup finalizado com sucesso!")));
        // The signal is heard while the backup works, and the program ends after it.
        QVERIFY(
            log.contains(QStringLiteral("SEM JANELA - ENCERRAMENTO PEDIDO, AGUARDANDO O BACKUP")));
        QVERIFY(
            log.indexOf(QStringLiteral("SEM JANELA - ENCERRAMENTO PEDIDO, AGUARDANDO O BACKUP")) <
            log.indexOf(QStringLiteral("ALERTA: Backup finalizado com sucesso!")));
        QVERIFY(log.indexOf(QStringLiteral("ALERTA: Backup finalizado com sucesso!")) <
                log.indexOf(QStringLiteral("SEM JANELA - FINALIZADO")));
        QVERIFY(log.contains(QStringLiteral("SEM JANELA - FINALIZADO")));
        QVERIFY(copia.saida().contains("ALERTA: Backup finalizado com sucesso!"));
        QVERIFY(!ambiente.ultimoBackup(QStringLiteral("ULTIMO_BACKUP_1")).isEmpty());
        const auto mensagens = relatorios();
        QCOMPARE(mensagens.size(), std::size_t(1));
        QCOMPARE(mensagens.front().destinatarios(), QStringList{"ti@cliente.com.br"});
        const QStringList arquivos = backupsEm(destino);
        QCOMPARE(arquivos.size(), 1);
        QString restaurado;
        try {
            restaurado = RestauracaoTeste::restaura(destino + u'/' + arquivos.front());
        } catch (const std::exception& e) {
            QFAIL(e.what());
        }
        const QByteArray obtido = RestauracaoTeste::resumoTabela(restaurado, kResumoUsuarios);
        RestauracaoTeste::removeRestaurado(restaurado);
        QCOMPARE(obtido, RestauracaoTeste::resumoTabela(original, kResumoUsuarios));
    }

    // The update terminal's first tick starts the lost-session monitor and finds the update the
    // server publishes: one alert per run of the program. On another terminal the timer stops.
    void verificacaoDeAtualizacoes_data() {
        QTest::addColumn<bool>("terminalAtualizacao");
        QTest::newRow("terminal de atualização") << true;
        QTest::newRow("outro terminal") << false;
    }

    void verificacaoDeAtualizacoes() {
        QFETCH(bool, terminalAtualizacao);
        ServidorFtpTeste ftp;
        ftp.inicia();
        // The file is stored in Windows-1252, where Ú and ã are single bytes, and the key must be
        // found in that encoding. The published 1.5.0 has to count as newer than the program for
        // the alert to appear.
        ftp.grava(QStringLiteral("/httpdocs/norvel_2012/versao_e_modulos_norvel_2012.ini"),
                  Windows1252::codifica(QStringLiteral("[NORVEL]\r\nID=MIRAX\r\n[BANCO_MIRAX]\r\n"
                                                       "\u00DAltimaVers\u00E3o=1.5.0\r\n")));
        AmbienteAtualizacaoTeste ambiente(ftp);
        const QString terminal = RetornaNomeComputadorComMacAddress();
        // Row 6 names the terminal that does the update checks. In the second case it names
        // another one, so this process must leave the checks alone.
        ambiente.suite().principal().executa(
            QStringLiteral("UPDATE OR INSERT INTO PARAMETRO_SISTEMA (ID_PARAMETRO, CAMPO_VAR) "
                           "VALUES (6, %1) MATCHING (ID_PARAMETRO)")
                .arg(TextoSQL(terminalAtualizacao ? terminal : QStringLiteral("OUTRO : PC"))));
        GravadorMensagens gravador;
        TNucleoDiduvu nucleo;
        QSignalSpy monitor(&nucleo, &TNucleoDiduvu::MonitorIniciado);
        TVerificacaoAtualizacoes verificacao(terminal, [&] { nucleo.IniciaMonitorConexoes(); });
        verificacao.Inicia();
        QTimer* timer = verificacao.TimerUpdate();
        QCOMPARE(timer->isActive(), terminalAtualizacao);
        for (int tick = 0; tick < 2; ++tick) {
            // A 10 ms interval forces a tick without the real wait. The tick either sets the
            // interval to one hour, 3600000 ms, or stops the timer, and the loop takes that as its
            // end. Setting 10 again on the second pass is what makes the second wait real. On the
            // other terminal the forced start shows that a tick stops the timer by itself.
            timer->setInterval(10);
            timer->start();
            QTRY_VERIFY_WITH_TIMEOUT(timer->interval() == 3600000 || !timer->isActive(), 30000);
        }
        const auto alertas = gravador.doTipo(MensagemExibida::Tipo::Alerta);
        if (!terminalAtualizacao) {
            QVERIFY(!timer->isActive());
            QVERIFY(alertas.empty());
            QCOMPARE(monitor.count(), 0);
            return;
        }
        QVERIFY(timer->isActive());
        // Two ticks have passed, yet there is one alert and, below, one start of the monitor: the
        // second tick must not repeat either.
        QCOMPARE(alertas.size(), std::size_t(1));
        QCOMPARE(alertas.front().texto, QStringLiteral("Existem atualizações disponíveis."));
        QCOMPARE(alertas.front().tempoExibicao, 30000);
        QCOMPARE(monitor.count(), 1);
        QVERIFY(nucleo.MonitorandoConexaoPerdida());
    }

    // A FIFO at the lock's name stops the start at once, with or without windows, naming the
    // file; it is not waited on, and it is not taken for another copy (exit code 1, not 3).
    void travaInutilizavelImpedeOInicio_data() {
        QTest::addColumn<bool>("semJanela");
        QTest::newRow("sem janela") << true;
        QTest::newRow("com janela") << false;
    }

    void travaInutilizavelImpedeOInicio() {
        QFETCH(bool, semJanela);
        PastaSuiteTeste suite(QStringLiteral("ZUQA"), false);
        const QString trava =
            TTravaPasta::ArquivoTrava(suite.pasta(), RetornaNomeComputadorComMacAddress());
        QVERIFY(CriaArquivoEspecial(ArquivoEspecial::Fifo, trava));
        const QString recusa =
            QStringLiteral("o arquivo de trava %1 não é um arquivo comum").arg(trava);
        Copia copia(suite, semJanela);
        if (semJanela) {
            QVERIFY(copia.processo().waitForFinished(30000));
            QCOMPARE(copia.processo().exitStatus(), QProcess::NormalExit);
            QCOMPARE(copia.processo().exitCode(), 1);
            QVERIFY2(copia.saida().contains(recusa.toUtf8()), copia.saida().constData());
        } else {
            // The box waits to be closed; the log has the refusal already.
            QTRY_VERIFY_WITH_TIMEOUT(TodosOsArquivos(suite.pasta() + QStringLiteral("LOG"))
                                         .contains(Windows1252::codifica(recusa)),
                                     30000);
        }
    }

    // Where no display is named, Qt's platform plugin would abort the windowed program; a
    // platform named in the environment or on the command line decides for itself.
    void telaDisponivel_data() {
        QTest::addColumn<QStringList>("variaveis"); // NOME=valor
        QTest::addColumn<QStringList>("argumentos");
        QTest::addColumn<bool>("disponivel");
        QTest::newRow("nada") << QStringList{} << QStringList{} << false;
        QTest::newRow("X11") << QStringList{"DISPLAY=:0"} << QStringList{} << true;
        QTest::newRow("Wayland") << QStringList{"WAYLAND_DISPLAY=wayland-0"} << QStringList{}
                                 << true;
        QTest::newRow("plataforma do Qt")
            << QStringList{"QT_QPA_PLATFORM=offscreen"} << QStringList{} << true;
        QTest::newRow("variáveis vazias")
            << QStringList{"DISPLAY=", "WAYLAND_DISPLAY=", "QT_QPA_PLATFORM="} << QStringList{}
            << false;
        QTest::newRow("-platform")
            << QStringList{} << QStringList{"-platform", "offscreen"} << true;
        QTest::newRow("--platform")
            << QStringList{} << QStringList{"--platform", "offscreen"} << true;
        QTest::newRow("-platform sem nome") << QStringList{} << QStringList{"-platform"} << false;
        QTest::newRow("outras opções")
            << QStringList{} << QStringList{"--reinicio", "1", "2"} << false;
    }

    void telaDisponivel() {
        QFETCH(QStringList, variaveis);
        QFETCH(QStringList, argumentos);
        QFETCH(bool, disponivel);
        QProcessEnvironment ambiente;
        ambiente.insert(QStringLiteral("HOME"), QStringLiteral("/home/teste"));
        for (const QString& v : variaveis)
            ambiente.insert(v.section(u'=', 0, 0), v.section(u'=', 1));
        std::vector<QByteArray> textos{QByteArrayLiteral("MIRAX_DIDUVU")};
        for (const QString& a : argumentos)
            textos.push_back(a.toLocal8Bit());
        std::vector<char*> argv;
        for (QByteArray& t : textos)
            argv.push_back(t.data());
        QCOMPARE(TelaDisponivel(ambiente, static_cast<int>(argv.size()), argv.data()), disponivel);
    }

    // Started without a display and without --sem-janela, the windowed program ends with a
    // message naming the option instead of aborting; a platform on its command line is enough.
    void semTelaPedeASemJanela_data() {
        QTest::addColumn<QStringList>("argumentos");
        QTest::addColumn<bool>("recusa");
        QTest::newRow("sem tela") << QStringList{} << true;
        QTest::newRow("-platform offscreen") << QStringList{"-platform", "offscreen"} << false;
    }

    void semTelaPedeASemJanela() {
        QFETCH(QStringList, argumentos);
        QFETCH(bool, recusa);
        PastaSuiteTeste suite(QStringLiteral("ZUQA"), false);
        QProcessEnvironment ambiente = suite.ambientePrograma();
        for (const char* variavel : {"QT_QPA_PLATFORM", "DISPLAY", "WAYLAND_DISPLAY"})
            ambiente.remove(QString::fromLatin1(variavel));
        QProcess programa;
        programa.setProcessEnvironment(ambiente);
        programa.setProcessChannelMode(QProcess::MergedChannels);
        programa.start(suite.instalaPrograma(), argumentos);
        QVERIFY(programa.waitForStarted());
        const auto termina = qScopeGuard([&programa] {
            programa.kill();
            programa.waitForFinished();
        });

        if (!recusa) {
            QTRY_VERIFY_WITH_TIMEOUT(pastaOcupada(suite.pasta()), 30000);
            QCOMPARE(programa.state(), QProcess::Running);
            return;
        }
        QVERIFY(programa.waitForFinished(30000));
        const QByteArray saida = programa.readAll();
        QCOMPARE(programa.exitStatus(), QProcess::NormalExit);
        QCOMPARE(programa.exitCode(), 1);
        const QString linha =
            QStringLiteral("MENSAGEM: ") + QString(MensagemSemTela()).replace(u'\r', u' ');
        QVERIFY2(saida.contains(linha.toUtf8()), saida.constData());
        QVERIFY(linha.contains(QStringLiteral("--sem-janela")));
        QVERIFY(!saida.contains("platform plugin"));
        QVERIFY(TodosOsArquivos(suite.pasta() + QStringLiteral("LOG"))
                    .contains(Windows1252::codifica(linha)));
        QVERIFY(!pastaOcupada(suite.pasta()));
    }

    // Whichever starts first, a second copy for the same folder refuses with a message naming
    // it, and the first runs on; another folder's copy runs beside it.
    void segundaCopiaRecusada_data() {
        QTest::addColumn<bool>("primeiraSemJanela");
        QTest::addColumn<bool>("segundaSemJanela");
        QTest::addColumn<bool>("mesmaPasta");
        QTest::newRow("sem janela, depois com janela") << true << false << true;
        QTest::newRow("com janela, depois sem janela") << false << true << true;
        QTest::newRow("sem janela, depois sem janela") << true << true << true;
        QTest::newRow("outra pasta") << true << true << false;
    }

    void segundaCopiaRecusada() {
        QFETCH(bool, primeiraSemJanela);
        QFETCH(bool, segundaSemJanela);
        QFETCH(bool, mesmaPasta);
        PastaSuiteTeste suite(QStringLiteral("ZUQA"), false);
        std::unique_ptr<PastaSuiteTeste> outra;
        // Both folders are declared before the copies that use them, so at the end the copies are
        // killed first and their folders go afterwards.
        if (!mesmaPasta)
            outra = std::make_unique<PastaSuiteTeste>(QStringLiteral("ZUQA"), false);
        const PastaSuiteTeste& suiteSegunda = mesmaPasta ? suite : *outra;
        const QString logSegunda = suiteSegunda.pasta() + QStringLiteral("LOG");

        Copia primeira(suite, primeiraSemJanela);
        // The first copy must hold the lock before the second starts; otherwise either could win
        // and the row would not test the order it names.
        QTRY_VERIFY_WITH_TIMEOUT(pastaOcupada(suite.pasta()), 30000);
        Copia segunda(suiteSegunda, segundaSemJanela);
        if (!mesmaPasta) {
            QTRY_VERIFY_WITH_TIMEOUT(TodosOsArquivos(logSegunda).contains("SEM JANELA - INICIADO"),
                                     30000);
            // Time for a late refusal to show: logging its start is not enough, the copy must
            // still be running three seconds later.
            QTest::qWait(3000);
            QVERIFY(segunda.rodando());
        } else if (segundaSemJanela) {
            QVERIFY(segunda.processo().waitForFinished(30000));
            QCOMPARE(segunda.processo().exitStatus(), QProcess::NormalExit);
            // A refusal without a window is an orderly end with code 3, which tells it apart from
            // the 0 of a normal stop.
            QCOMPARE(segunda.processo().exitCode(), 3);
            // The message names the folder, the mode of the copy that holds it and that copy's
            // process number, so the user can find it.
            QVERIFY2(segunda.saida().contains(
                         kRecusa + QStringLiteral("%1 (%2, processo %3)")
                                       .arg(suite.pasta(), primeiraSemJanela
                                                               ? QStringLiteral("sem janela")
                                                               : QStringLiteral("com janela"))
                                       .arg(primeira.processo().processId())
                                       .toUtf8()),
                     segunda.saida().constData());
        } else {
            // The windowed copy shows the refusal in a box until it is closed; the log has it too.
            const QByteArray recusa =
                Windows1252::codifica(QStringLiteral("%1 (sem janela, processo %2)")
                                          .arg(suite.pasta())
                                          .arg(primeira.processo().processId()));
            // The box keeps the refused copy alive, so there is no exit to wait for and the log is
            // polled instead. The copy is ended by its destructor.
            QTRY_VERIFY_WITH_TIMEOUT(TodosOsArquivos(logSegunda).contains(recusa), 30000);
        }
        // In each row the first copy must come through unharmed, still running and still holding
        // its folder.
        QVERIFY(primeira.rodando());
        QVERIFY(pastaOcupada(suite.pasta()));
    }
};

QTEST_GUILESS_MAIN(TstSemJanela)
#include "tst_SemJanela.moc"
