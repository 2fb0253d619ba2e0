/*
 * Checks, with no window open, the number a message function returns and the text it leaves in the
 * day's log. The setup points the application folder at a temporary directory, fixes the clock and
 * installs the log handler; the tests depend on all three. One data-driven test varies buttons,
 * default and confirmation text, and the other sends one message per row and compares the whole
 * log file, which log() finds through the same fixed clock.
 */
#include "base/app/untBotoesMensagem.h"
#include "base/app/untLib_Funcoes.h"
#include "base/app/untMensagensLog.h"
#include "base/app/untRelogio.h"
#include "base/platform/Windows1252.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTest>

// The messages of the program without windows: the answer a dialog gets, and the log line each
// message becomes.
class TstMensagensLog : public QObject {
    Q_OBJECT

    QTemporaryDir FPasta;

    // A file that cannot be opened reads as an empty string, so a message that was not logged
    // fails the comparison instead of stopping the run.
    QString log() const {
        QFile arquivo(FPasta.filePath(QStringLiteral("LOG/Log_")) +
                      Relogio::agora().toString(QStringLiteral("ddMMyyyy")) +
                      QStringLiteral(".txt"));
        return arquivo.open(QIODevice::ReadOnly) ? Windows1252::decodifica(arquivo.readAll())
                                                 : QString();
    }

private slots:
    void initTestCase() {
        DefinePastaAplicacao(FPasta.path());
        // This instant supplies both the 09:30:15 of the expected lines and the 21122026 of the
        // file name.
        Relogio::define(QDateTime(QDate(2026, 12, 21), QTime(9, 30, 15)));
        InstalaMensagensLog();
    }

    void cleanupTestCase() {
        DefineExibidorMensagens(nullptr);
        Relogio::define(QDateTime());
        DefinePastaAplicacao(QString());
    }

    // The default button answers unless the confirmation box holds it back; then BtnOpcao3.
    void respostaPadrao_data() {
        QTest::addColumn<int>("tipo");
        QTest::addColumn<int>("botaoPadrao");
        QTest::addColumn<QString>("confirmacao");
        QTest::addColumn<int>("resposta");
        const QString demais = LegendaNaoPerguntarDemais();
        QTest::newRow("informação") << 64 << 0 << QString() << 1;
        QTest::newRow("erro") << 16 << 0 << QString() << 1;
        // The kind adds an icon to a button set, as in the Windows MessageBox: 36 is 32 (question)
        // plus 4 (Yes and No). Answers follow the same numbering: 1 OK, 2 Cancel, 4 Retry, 6 Yes,
        // 7 No.
        QTest::newRow("sim e não, Sim padrão") << 36 << 0 << QString() << 6;
        QTest::newRow("sim e não, Não padrão") << 36 << 1 << QString() << 7;
        QTest::newRow("ok e cancelar") << 33 << 0 << QString() << 1;
        QTest::newRow("repetir e cancelar") << 37 << 0 << QString() << 4;
        // The second button can be given as 256, as here, or as 1, as in the Yes/No row above.
        QTest::newRow("sim, não e cancelar: Não") << 35 << 256 << QString() << 7;
        // Position 7 matches none of the three buttons, and the answer falls to Cancel, 2.
        QTest::newRow("sim, não e cancelar sem padrão") << 35 << 7 << QString() << 2;
        QTest::newRow("sim retido pela confirmação") << 36 << 0 << "Confirmo" << 7;
        QTest::newRow("ok retido pela confirmação") << 33 << 0 << "Confirmo" << 2;
        // With OK held back there is no other button to answer, hence 0.
        QTest::newRow("único ok retido") << 64 << 0 << "Confirmo" << 0;
        QTest::newRow("não perguntar aos demais") << 36 << 0 << demais << 6;
    }

    void respostaPadrao() {
        QFETCH(int, tipo);
        QFETCH(int, botaoPadrao);
        QFETCH(QString, confirmacao);
        QFETCH(int, resposta);
        QCOMPARE(MostraMensagem(0, QStringLiteral("Texto"), tipo, confirmacao, QString(), 0,
                                QStringList(), botaoPadrao),
                 resposta);
    }

    // One line per message in the day's log, its text on one line, the answer of a choice named.
    void linhaDoLog_data() {
        QTest::addColumn<int>("tipo"); // 0: a dialog of kind 36; others as their names
        QTest::addColumn<QString>("linha");
        QTest::newRow("pergunta") << 0
                                  << "09:30:15  MENSAGEM 7: Apagar? Sim ou n\u00E3o - "
                                     "Resposta: Sim";
        QTest::newRow("caixa") << 1 << "09:30:15  MENSAGEM (Backup): Erro: disco cheio";
        QTest::newRow("alerta") << 2 << "09:30:15  ALERTA: Backup finalizado com sucesso!";
        QTest::newRow("erro") << 3 << "09:30:15  ERRO: Table unknown";
        QTest::newRow("processando") << 4 << "09:30:15  PROCESSANDO: Indexando. Aguarde...";
    }

    void linhaDoLog() {
        QFETCH(int, tipo);
        QFETCH(QString, linha);
        // The comparison covers the whole file, so a line from the previous row has to go first.
        QFile::remove(FPasta.filePath(QStringLiteral("LOG/Log_21122026.txt")));
        switch (tipo) {
        case 0:
            // The four line-break characters between the sentences become a single space in the
            // log.
            QCOMPARE(MostraMensagem(7, QStringLiteral("Apagar?\r\n\r\nSim ou n\u00E3o"), 36), 6);
            break;
        case 1:
            MensagemSistema(QStringLiteral("Erro:\rdisco cheio"), IconeSistema::Erro,
                            QStringLiteral("Backup"));
            break;
        case 2:
            MostraAlerta(QStringLiteral("Backup finalizado com sucesso!"), 60000);
            break;
        case 3:
            MensagemErroPadrao(QStringLiteral("Table unknown"));
            break;
        default:
            QVERIFY(MostraProcessando(QStringLiteral("Indexando. Aguarde..."), true, 10));
        }
        // Equality also proves that nothing else was written and that the line ends in CR LF.
        QCOMPARE(log(), linha + QStringLiteral("\r\n"));
    }
};

QTEST_GUILESS_MAIN(TstMensagensLog)
#include "tst_MensagensLog.moc"
