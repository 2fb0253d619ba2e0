/*
 * Runs whole backups through ExecutarBackup against live Firebird test databases and checks what
 * each run leaves behind: the files in the suite folder and the destination, the report, message
 * boxes, mail, log, slot time and history. Each test builds its own AmbienteBackupTeste, prepares
 * data, settings or obstacles, makes the run and compares the outcome; one test calls the folder
 * copy directly instead. Expected values such as row counts, checksums and free space are taken
 * before the run, because the run changes what they are measured on. The deployment settings and
 * the TDMLocal_Server connection are reached through static calls, so tests and engine work on the
 * same ones.
 */
#include "base/app/untConfiguracaoImplantacao.h"
#include "base/app/untLib_Funcoes.h"
#include "base/app/untLib_Rede.h"
#include "base/app/untMemoProgresso.h"
#include "base/database/untDMLocal_Server.h"
#include "base/database/untTransacoesBancoDados.h"
#include "base/platform/untMapeamentoCaminhos.h"
#include "engines/app/untNucleoDiduvu.h"
#include "engines/backup/untBackUp.h"
#include "engines/backup/untCaminhosBackup.h"
#include "engines/backup/untEspacoBackup.h"
#include "engines/backup/untExclusaoBackups.h"
#include "engines/backup/untHistoricoBackup.h"
#include "tests/support/untAmbienteBackupTeste.h"
#include "tests/support/untArquivoTeste.h"
#include "tests/support/untExecucaoBackupTeste.h"
#include "tests/support/untGravadorMensagens.h"
#include "tests/support/untMontagemTmpfs.h"
#include "tests/support/untServidorSmtpTeste.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QLocale>
#include <QRegularExpression>
#include <QStorageInfo>
#include <QTest>
#include <QTimer>

using namespace ExecucaoBackupTeste;

namespace {
// The phases of each overlapped run the log tells of: when the backup, the reading of its file,
// the restore's input, the restore and its count ended.
QList<QList<qint64>> fasesDoLog(const QString& p_Log) {
    // Compiled once and kept for later calls. The pattern follows the wording of the log line, so
    // a change to that text makes the list come back empty and the size check in
    // execucaoCompletaNorvel fail.
    static const QRegularExpression linha(
        QStringLiteral("backup em (\\d+) ms, arquivo lido em (\\d+) ms, entrada da restauração "
                       "até (\\d+) ms, restauração até (\\d+) ms, contagem até (\\d+) ms"));
    QList<QList<qint64>> fases;
    // Takes the matches in log order, one inner list for each log line that fits; a log without
    // such lines gives an empty list.
    for (QRegularExpressionMatchIterator i = linha.globalMatch(p_Log); i.hasNext();) {
        const QRegularExpressionMatch m = i.next();
        QList<qint64> f;
        // Group 0 is the whole match, so the numbers start at group 1: f[0] is the end of the
        // backup and f[4] the end of the count.
        for (int n = 1; n <= 5; ++n)
            f << m.captured(n).toLongLong();
        fases << f;
    }
    return fases;
}

// What the run reports of a database it restored, counted here.
QString verificado(const RestauracaoTeste::Contagem& p_Contagem, const QString& p_Arquivo) {
    // The Brazilian locale groups thousands with a point, so 3000 comes out as 3.000, whatever
    // locale the machine runs under.
    const QLocale brasil(QLocale::Portuguese, QLocale::Brazil);
    // Only exactly 1 takes the singular, so zero reads "0 registros". For 1 table and 3000 rows
    // the text is "Backup verificado: 1 tabela, 3.000 registros (MIRAX_DOM.FBK)". The arguments go
    // in with a single call, so a percent sign in the file name would not be taken for a marker.
    return QStringLiteral("Backup verificado: %1 %2, %3 %4 (%5)")
        .arg(brasil.toString(p_Contagem.tabelas),
             p_Contagem.tabelas == 1 ? QStringLiteral("tabela") : QStringLiteral("tabelas"),
             brasil.toString(p_Contagem.registros),
             p_Contagem.registros == 1 ? QStringLiteral("registro") : QStringLiteral("registros"),
             p_Arquivo);
}

// Gives the bytes the current user may still write on the file system that holds the folder, which
// can be fewer than the free bytes. QStorageInfo answers -1 when the path leads to no valid
// volume, so the folder has to exist first.
qint64 livreEm(const QString& p_Pasta) {
    return QStorageInfo(p_Pasta).bytesAvailable();
}

// The ORDER BY fixes the row order, so the same rows read from the original and from the restored
// database come in the same sequence.
const QString kModulos = QStringLiteral("SELECT * FROM MODULO ORDER BY IDMODULO");
} // namespace

// Qt Test calls each private slot as a test, and a slot ending in _data first supplies the rows
// its namesake runs through, once per row. Several tests expect exactly one mail or none in FSmtp,
// so it has to be empty when a test begins.
class TstBackUp : public ExecucaoBackupTeste::Teste {
    Q_OBJECT

private slots:
    // A whole interactive run of a NORVEL suite: both databases are backed up, copied,
    // restorable, recorded and reported; last Sunday's files are replaced. On the server itself
    // the restore runs at the same time as the backup, fed from the file as the server writes
    // it; otherwise (or switched off) it restores the finished file. Either way the run proves
    // the same and reports it alike.
    void execucaoCompletaNorvel_data() {
        // Name and type of a column must match the QFETCH in the test body, otherwise the fetch
        // fails at run time.
        QTest::addColumn<bool>("sobreposta");
        QTest::newRow("restauração sobreposta") << true;
        QTest::newRow("restauração do arquivo") << false;
    }

    // The expected counts and texts come from the live databases before the run. Afterwards the
    // files are restored and compared with those databases, and the same texts are looked for in
    // the result, the report, the mail, the log and the history.
    void execucaoCompletaNorvel() {
        QFETCH(bool, sobreposta);
        AmbienteBackupTeste ambiente;
        // This switch is the only set-up difference between the two data rows; the expected counts
        // of 2 or 0 further down follow from it.
        ambiente.motor().Configuracao.RestauracaoSobreposta = sobreposta;
        // The rows have to be in before the databases are counted below, since those counts are
        // the expected result of the verification.
        ambiente.preencheDados(3000);
        configuraEmail(ambiente.motor());
        const QString destino = ambiente.novoDestino();
        const QString pasta = ambiente.suite().pasta();
        for (const QString& nome :
             {QStringLiteral("MIRAX_DOM.FBK"), QStringLiteral("USUARIO_DOM.FBK")}) {
            // 10 << 20 is 10 MiB of the letter v, which is no backup at all. The restores after
            // the run can therefore only succeed if these files were replaced in both folders.
            escreve(pasta + nome, QByteArray(10 << 20, 'v'));
            escreve(destino + u'/' + nome, QByteArray(10 << 20, 'v'));
        }
        const QString principal = ambiente.suite().principal().textoConexao();
        // The pointer is dereferenced without a check, so this test needs an environment that has
        // the second database.
        const QString usuario = ambiente.suite().usuario()->textoConexao();
        // Main database first, then USUARIO. The texts, the history rows and the lists compared
        // with them below all use this order by index.
        const QList<RestauracaoTeste::Contagem> contagens{RestauracaoTeste::conta(principal),
                                                          RestauracaoTeste::conta(usuario)};
        const QStringList verificacoes{verificado(contagens[0], QStringLiteral("MIRAX_DOM.FBK")),
                                       verificado(contagens[1], QStringLiteral("USUARIO_DOM.FBK"))};
        // Has to exist before the run starts, so that a box shown during the run is recorded.
        GravadorMensagens gravador;
        TMemoLista memo;
        int eventos = 0;
        QTimer relogio;
        // The timer belongs to the thread that calls ExecutarBackup, so it can only count if that
        // thread handles events during the run. It is declared after the counter its lambda refers
        // to and is therefore destroyed before it.
        connect(&relogio, &QTimer::timeout, [&] { ++eventos; });
        relogio.start(1);

        // The false asks for an interactive run, "2" selects the slot whose time is checked below,
        // and the report goes to memo.
        const TResultadoBackup resultado =
            ambiente.motor().ExecutarBackup(destino, false, QStringLiteral("2"), &memo);

        // On failure the recorded texts are printed, which tells what the run complained about.
        QVERIFY2(gravador.mensagens().empty(), qPrintable(gravador.textos().join('\n')));
        QCOMPARE(resultado.Mensagem, QStringLiteral("Backup finalizado com sucesso!"));
        // The flag has to be down again after the run; while it is up, a further run is turned
        // away, as execucaoEmAndamentoSoRegistraNoLog shows.
        QVERIFY(!ambiente.exclusao().FazendoBackup());
        QVERIFY(!TDMLocal_Server::Instancia()->SQLCon_Local_Server.Connected());
        QVERIFY2(eventos > 0, "a execução interativa não atendeu a janela");
        // Both the file the server wrote and its copy are restored and compared with the live
        // database, so damage at either place shows up.
        restauraIgual(pasta + QStringLiteral("MIRAX_DOM.FBK"), principal, kUsuarios);
        restauraIgual(destino + QStringLiteral("/MIRAX_DOM.FBK"), principal, kUsuarios);
        restauraIgual(pasta + QStringLiteral("USUARIO_DOM.FBK"), usuario, kModulos);
        restauraIgual(destino + QStringLiteral("/USUARIO_DOM.FBK"), usuario, kModulos);
        // Equal checksums show that the copy is the server's file byte for byte, beyond merely
        // holding the same rows.
        QCOMPARE(RestauracaoTeste::md5(destino + QStringLiteral("/MIRAX_DOM.FBK")),
                 RestauracaoTeste::md5(pasta + QStringLiteral("MIRAX_DOM.FBK")));
        // Neither folder may keep a temporary file, and no database made for the verification may
        // remain on the server.
        QCOMPARE(temporariosEm(pasta), QStringList());
        QCOMPARE(temporariosEm(destino), QStringList());
        QCOMPARE(ambiente.bancosDeVerificacao(), QStringList());

        // Only the slot that was asked for receives a time: slot 2 holds kDomingo and slot 1 stays
        // empty.
        QCOMPARE(ambiente.ultimoBackup(QStringLiteral("ULTIMO_BACKUP_2")),
                 FormataDataHoraBanco(kDomingo));
        QVERIFY(ambiente.ultimoBackup(QStringLiteral("ULTIMO_BACKUP_1")).isEmpty());
        // The settings held in memory must follow the database; otherwise the engine would go on
        // seeing the old time for the slot until it loads them again.
        QCOMPARE(ambiente.motor().Configuracao.Slot(2).ULTIMO_BACKUP, kDomingo);
        const QString servidorUsuario = pasta + QStringLiteral("USUARIO_DOM.FBK");
        // With two databases the result names the file of the second one, and it names the file in
        // the suite folder, not the copy in the destination.
        QCOMPARE(resultado.ArquivoBackup, servidorUsuario);

        const QStringList& linhas = memo.Linhas();
        // The filter matches part of a line. More than ten hits show that the server's running
        // output reaches the report and not just a closing line.
        QVERIFY(linhas.filter(QStringLiteral("gbak:")).size() > 10);
        // One such line for each of the two databases when the restore overlaps, none when it
        // waits for the finished file.
        QCOMPARE(linhas.filter(QStringLiteral(", enquanto o servidor o grava, ")).size(),
                 sobreposta ? 2 : 0);
        // Unlike filter, contains on a string list needs the whole line to be equal, so folder,
        // separator and file name must all be exact.
        QVERIFY(linhas.contains(QStringLiteral("Arquivo a ser criado: ") + pasta +
                                QStringLiteral("MIRAX_DOM.FBK")));
        QVERIFY(linhas.contains(QStringLiteral("Para: ") + destino +
                                QStringLiteral("/USUARIO_DOM.FBK")));
        // The last six lines are compared in order. The mail is announced after the closing text,
        // so the success is already reported before sending begins.
        QCOMPARE(linhas.mid(linhas.size() - 6),
                 (QStringList{" ", "Backup concluido com sucesso!", " ",
                              "Backup finalizado com sucesso!", " ",
                              "Enviando email para: " + kDestinatario}));

        const auto mensagens = FSmtp->mensagens();
        // QCOMPARE wants both sides to have the same type, hence the explicit std::size_t for the
        // size of a standard container.
        QCOMPARE(mensagens.size(), std::size_t(1));
        QCOMPARE(mensagens.front().assunto(), QStringLiteral("BACKUP MIRAX - ") + kAssuntoHora);
        QCOMPARE(mensagens.front().destinatarios(), QStringList{kDestinatario});
        // The body lists only the last file created but one verification line for each database,
        // all with CR LF, and identificacao() follows directly after the last of them.
        QCOMPARE(mensagens.front().parteTexto()["texto"].toString(),
                 QStringLiteral("Backup concluído com sucesso!\r\nArquivo criado: ") +
                     servidorUsuario + QStringLiteral("\r\n") +
                     verificacoes.join(QStringLiteral("\r\n")) + identificacao());
        const QString log = ambiente.log();
        // Each database leaves exactly one of the two markers in the log, so the counts are 2 and
        // 0 or 0 and 2 and always add up to the two restores.
        QCOMPARE(log.count(QStringLiteral("RESTAURAÇÃO AO MESMO TEMPO QUE O BACKUP")),
                 sobreposta ? 2 : 0);
        QCOMPARE(log.count(QStringLiteral("RESTAURAÇÃO DO ARQUIVO DEPOIS DO BACKUP")),
                 sobreposta ? 0 : 2);
        QVERIFY(log.indexOf(QLatin1String("CONECTAR NO SERVIDOR")) <
                log.indexOf(QLatin1String("CONECTADO - INICIAR BACKUP")));
        // Each overlapped run logs when its parts ended, in the order they can end.
        const QList<QList<qint64>> fases = fasesDoLog(log);
        // One timing line for each overlapped restore. In the other data row the list is empty and
        // the loop below does nothing.
        QCOMPARE(fases.size(), sobreposta ? 2 : 0);
        for (const QList<qint64>& f : fases) {
            // The end of reading the file and the end of the restore's input both follow the
            // backup, but they are not compared with each other since either may come first. Times
            // of 900, 950, 920, 1000 and 1010 pass: 900 is at most 950 and 920, 920 at most 1000,
            // and 1000 at most 1010.
            const qint64 backup = f[0], lido = f[1], entrada = f[2], restauracao = f[3],
                         contagem = f[4];
            QVERIFY2(backup > 0 && backup <= lido && backup <= entrada && entrada <= restauracao &&
                         restauracao <= contagem,
                     qPrintable(log));
        }

        // The report, the log and the history say what each restore found.
        QCOMPARE(resultado.Verificacoes, verificacoes);
        // The line must stand whole in the report, while in the log it may be part of a longer
        // entry.
        for (const QString& verificacao : verificacoes) {
            QVERIFY2(linhas.contains(verificacao), qPrintable(verificacao));
            QVERIFY2(log.contains(verificacao), qPrintable(verificacao));
        }
        // One history row is expected for each database, in the order in which they were backed
        // up.
        const QList<QVariantMap> historico = ambiente.historico();
        QCOMPARE(historico.size(), 2);
        // Parallel to contagens and verificacoes: index 0 is the main database and index 1 is
        // USUARIO.
        const QStringList bancos{"MIRAX", "USUARIO"};
        const QStringList arquivos{pasta + "MIRAX_DOM.FBK", servidorUsuario};
        for (int i = 0; i < 2; ++i) {
            const QVariantMap& h = historico[i];
            const RestauracaoTeste::Contagem& contagem = contagens[i];
            QCOMPARE(h["BANCO"].toString(), bancos[i]);
            QCOMPARE(h["RESULTADO"].toString(), QStringLiteral("SUCESSO"));
            QCOMPARE(h["VERIFICADO"].toString(), QStringLiteral("S"));
            QCOMPARE(h["TABELAS"].toInt(), contagem.tabelas);
            QCOMPARE(h["REGISTROS"].toLongLong(), contagem.registros);
            // The size is read from the file in the suite folder after the run, so the history
            // must record the final size and not one taken while the file was still growing.
            QCOMPARE(h["TAMANHO"].toLongLong(), QFileInfo(arquivos[i]).size());
            QCOMPARE(h["ARQUIVO"].toString(), arquivos[i]);
            QCOMPARE(h["MENSAGEM"].toString(), verificacoes[i]);
            QCOMPARE(h["NUM_BACKUP"].toString(), QStringLiteral("2"));
            QCOMPARE(h["TERMINAL"].toString(), RetornaNomeComputadorComMacAddress());
            QCOMPARE(h["MACADRESS"].toString(), RetornaMacAddress());
            QCOMPARE(h["DESTINO"].toString(), destino);
            // The end of the run equals kDomingo exactly although the run itself takes time, so
            // the comparison relies on a clock held at that moment.
            QCOMPARE(h["FIM"].toDateTime(), kDomingo);
        }
    }

    // The scheduler's run: no report, no message, the thread it was called on served while the
    // run works on a worker; without an address no mail.
    void execucaoSilenciosaSemEmail() {
        AmbienteBackupTeste ambiente(QStringLiteral("ZUQA"), false);
        ambiente.preencheDados(10);
        const QString destino = ambiente.novoDestino();
        GravadorMensagens gravador;
        int eventos = 0;
        QTimer relogio;
        connect(&relogio, &QTimer::timeout, [&] { ++eventos; });
        // An interval of 0 fires whenever the event loop has nothing else to do, so even a short
        // run is enough to count some events.
        relogio.start(0);
        // The report is a null pointer here, so a silent run has to work without one.
        const TResultadoBackup resultado =
            ambiente.motor().ExecutarBackup(destino, true, QStringLiteral("AVULSO"), nullptr);
        QVERIFY(eventos > 0);
        QVERIFY(gravador.mensagens().empty());
        QCOMPARE(resultado.Mensagem, QStringLiteral("Backup finalizado com sucesso!"));
        restauraIgual(destino + QStringLiteral("/ZUQA_DOM.FBK"),
                      ambiente.suite().principal().textoConexao(), kUsuarios);
        // This test does not call configuraEmail, so the run has no address to send to.
        QVERIFY(FSmtp->mensagens().empty());
        QCOMPARE(ambiente.ultimoBackup(QStringLiteral("ULTIMO_BACKUP_AVULSO")),
                 FormataDataHoraBanco(kDomingo));
        // An AVULSO run also stores the destination it was given, read back here from UC_BACKUP.
        QCOMPARE(ambiente.suite()
                     .principal()
                     .valor(QStringLiteral("SELECT PASTA_BACKUP_AVULSO FROM UC_BACKUP"))
                     .toString(),
                 destino);
        // The numbered slots are left alone by an AVULSO run: slot 1 still has no valid time in
        // memory.
        QVERIFY(!ambiente.motor().Configuracao.Slot(1).ULTIMO_BACKUP.isValid());
    }

    // A run starts from an attachment of its own: one the server has ended since the connection
    // was left open does not stop it, and the connection is closed after the run.
    void execucaoComAnexoPerdido() {
        AmbienteBackupTeste ambiente(QStringLiteral("ZUQA"), false);
        // A reference to the connection the engine uses as well, not one of the test's own, so
        // opening it here leaves it open for the run.
        TSQLConnection& conexao = TDMLocal_Server::Instancia()->SQLCon_Local_Server;
        conexao.Open();
        qint64 anexo = 0;
        {
            // The query lives only in this block, so it is gone before the attachment it ran on is
            // ended. RDB$DATABASE holds a single row, which makes it the usual source for one
            // value such as the attachment number.
            TSQLQuery q(conexao, QStringLiteral("SELECT CURRENT_CONNECTION FROM RDB$DATABASE"));
            q.Open();
            anexo = q.FieldByName(QStringLiteral("CURRENT_CONNECTION")).toLongLong();
        }
        // In Firebird, deleting a row of MON$ATTACHMENTS makes the server end that attachment.
        // Nothing here closes conexao on the client side, so the run meets a connection that was
        // opened but whose attachment is gone.
        ambiente.suite().principal().executa(
            QStringLiteral("DELETE FROM MON$ATTACHMENTS WHERE MON$ATTACHMENT_ID = %1").arg(anexo));
        const QString destino = ambiente.novoDestino();
        const TResultadoBackup resultado =
            ambiente.motor().ExecutarBackup(destino, true, QStringLiteral("1"), nullptr);
        QCOMPARE(resultado.Mensagem, QStringLiteral("Backup finalizado com sucesso!"));
        QCOMPARE(ambiente.ultimoBackup(QStringLiteral("ULTIMO_BACKUP_1")),
                 FormataDataHoraBanco(kDomingo));
        // The connection was open before the run, yet it must be closed afterwards; the run does
        // not put back the state it found.
        QVERIFY(!conexao.Connected());
    }

    // Quotes and the script separator in the destination reach the record of the run as they
    // are.
    void destinoComAspasESeparador() {
        AmbienteBackupTeste ambiente(QStringLiteral("ZUQA"), false);
        // Pasted into SQL text unchanged, the quote would end the literal early and the separator
        // would split the statement in two. The folder is not made here either, so the run has to
        // create it under this name.
        const QString destino = ambiente.novoDestino() + QStringLiteral("/o'k") +
                                SeparadorScript() + QStringLiteral(" bkp");
        const TResultadoBackup resultado =
            ambiente.motor().ExecutarBackup(destino, true, QStringLiteral("AVULSO"), nullptr);
        QCOMPARE(resultado.Mensagem, QStringLiteral("Backup finalizado com sucesso!"));
        // size() is 0 for a file that does not exist, so this one check covers both a missing and
        // an empty copy.
        QVERIFY(QFileInfo(destino + QStringLiteral("/ZUQA_DOM.FBK")).size() > 0);
        QCOMPARE(ambiente.suite()
                     .principal()
                     .valor(QStringLiteral("SELECT PASTA_BACKUP_AVULSO FROM UC_BACKUP"))
                     .toString(),
                 destino);
        QCOMPARE(ambiente.ultimoBackup(QStringLiteral("ULTIMO_BACKUP_AVULSO")),
                 FormataDataHoraBanco(kDomingo));
    }

    // The suite folder reached through a share: the server writes the file by its own path, this
    // terminal reads it through the folder the share is mounted on, and the report names the
    // share. Without a mounted folder the backup stops with the text that names the setting.
    void pastaDoSistemaCompartilhada_data() {
        QTest::addColumn<bool>("montada");
        QTest::newRow("montada") << true;
        QTest::newRow("sem mapeamento") << false;
    }

    void pastaDoSistemaCompartilhada() {
        QFETCH(bool, montada);
        AmbienteBackupTeste ambiente(QStringLiteral("NORVEL"), false);
        const QString pasta = ambiente.suite().pasta();
        // Without the C++ escapes the text is \\SRV\MIRAX\NORVEL\, with a closing backslash.
        const QString compartilhada = QStringLiteral("\\\\SRV\\MIRAX\\NORVEL\\");
        ambiente.motor().PastaServidor = compartilhada;
        if (montada) {
            // Changes one field on a copy of the current settings and puts the copy in force, so
            // the other settings keep their values.
            TConfiguracaoImplantacao c = TConfiguracaoImplantacao::Atual();
            // The form is share=folder. Adding 6 keeps "/MIRAX" but not the slash after it: for
            // /tmp/x/MIRAX/NORVEL/ the index is 6 and left(12) gives /tmp/x/MIRAX. The suite path
            // must contain /MIRAX/, since indexOf would otherwise give -1 and the cut would be
            // wrong.
            c.MapeamentoCaminhos = QStringLiteral("\\\\SRV\\MIRAX=") +
                                   pasta.left(pasta.indexOf(QLatin1String("/MIRAX/")) + 6);
            TConfiguracaoImplantacao::Define(c);
        }
        const QString destino = ambiente.novoDestino();
        GravadorMensagens gravador;
        TMemoLista memo;
        const TResultadoBackup resultado =
            ambiente.motor().ExecutarBackup(destino, false, QStringLiteral("1"), &memo);
        if (montada) {
            QVERIFY2(gravador.mensagens().empty(), qPrintable(gravador.textos().join('\n')));
            // The result carries the mounted path, which this terminal can open, while the report
            // lines below carry the share.
            QCOMPARE(resultado.ArquivoBackup, pasta + QStringLiteral("MIRAX_DOM.FBK"));
            // After the two leading backslashes the report writes the share with forward slashes,
            // and the comparison needs that exact form.
            const QString rede = QStringLiteral("\\\\SRV/MIRAX/NORVEL/MIRAX_DOM.FBK");
            QVERIFY(memo.Linhas().contains(QStringLiteral("Arquivo a ser criado: ") + rede));
            QVERIFY(memo.Linhas().contains(QStringLiteral("De: ") + rede));
            restauraIgual(destino + QStringLiteral("/MIRAX_DOM.FBK"),
                          ambiente.suite().principal().textoConexao(), kUsuarios);
            QCOMPARE(ambiente.ultimoBackup(QStringLiteral("ULTIMO_BACKUP_1")),
                     FormataDataHoraBanco(kDomingo));
        } else {
            QCOMPARE(gravador.mensagens().size(), std::size_t(1));
            QCOMPARE(gravador.mensagens().front().texto,
                     QStringLiteral("Erro ao tentar fazer backup\rErro: ") +
                         MapeamentoCaminhos::MensagemNaoMapeado(compartilhada));
            // No result text, no file in the destination and no time for the slot: a run stopped
            // this way must not look like a finished one.
            QVERIFY(resultado.Mensagem.isEmpty());
            QVERIFY(QDir(destino).isEmpty());
            QVERIFY(ambiente.ultimoBackup(QStringLiteral("ULTIMO_BACKUP_1")).isEmpty());
        }
    }

    // A destination that cannot be made ends the run before anything else, with the message
    // box also in a silent run.
    void destinoQueNaoPodeSerCriado_data() {
        QTest::addColumn<QString>("destino");
        QTest::addColumn<bool>("oculto");
        QTest::addColumn<bool>("citaConfiguracao");
        // <arquivo> is a marker that the test body replaces, because the real path is only known
        // once the environment has made its folders.
        QTest::newRow("abaixo de um arquivo, silenciosa") << "<arquivo>/bkp" << true << false;
        QTest::newRow("abaixo de um arquivo, interativa") << "<arquivo>/bkp" << false << false;
        // The only row in which the message must also name the mapping setting, because the drive
        // letter has no folder mapped to it.
        QTest::newRow("unidade sem mapeamento") << "Q:\\Backup" << true << true;
    }

    void destinoQueNaoPodeSerCriado() {
        QFETCH(QString, destino);
        QFETCH(bool, oculto);
        QFETCH(bool, citaConfiguracao);
        AmbienteBackupTeste ambiente(QStringLiteral("NORVEL"), false);
        configuraEmail(ambiente.motor());
        const QString arquivo = ambiente.novoDestino() + QStringLiteral("/arquivo");
        // A folder cannot be made below a plain file, whatever rights the process has, so the
        // obstacle also works when the tests run as an administrator. In the drive letter row the
        // replace finds no marker and changes nothing.
        escreve(arquivo, "x");
        destino.replace(QStringLiteral("<arquivo>"), arquivo);
        GravadorMensagens gravador;
        TMemoLista memo;
        ambiente.motor().ExecutarBackup(destino, oculto, QStringLiteral("1"), &memo);
        // Both lines are expected in silent rows too, unlike the refusal by the server in
        // servidorRecusa, where a silent run leaves the report empty.
        QCOMPARE(memo.Linhas(), (QStringList{"Erro na execução do Backup do banco MIRAX!",
                                             "A pasta de Backup não existe."}));
        QCOMPARE(gravador.mensagens().size(), std::size_t(1));
        const MensagemExibida& m = gravador.mensagens().front();
        QCOMPARE(m.tipoMensagem, 16);
        QVERIFY(m.texto.startsWith(
            "MIRAX DIDUVU - BACKUP\r\nERRO na execução do Backup. A pasta de destino do Backup "
            "não foi encontrada.\r\nVerifique a unidade de destino do Backup e tente corrigir o "
            "problema.\r\nCaso o problema persista entre em contato com o SUPORTE da "
            "QUORVANTE."));
        QCOMPARE(m.texto.contains(MapeamentoCaminhos::NomeConfiguracao()), citaConfiguracao);
        // The log has no entry about connecting, no mail went out although an address is set, and
        // the server wrote no file: the run ended before any of these steps.
        QVERIFY(!ambiente.log().contains(QLatin1String("CONECTAR NO SERVIDOR")));
        QVERIFY(FSmtp->mensagens().empty());
        QVERIFY(!QFile::exists(ambiente.suite().pasta() + QStringLiteral("MIRAX_DOM.FBK")));
    }

    // A destination through the share mapping: the run reaches it by its mounted folder.
    void destinoCompartilhadoPeloMapeamento() {
        AmbienteBackupTeste ambiente(QStringLiteral("NORVEL"), false);
        const QString montado = ambiente.novoDestino();
        TConfiguracaoImplantacao c = TConfiguracaoImplantacao::Atual();
        c.MapeamentoCaminhos = QStringLiteral("\\\\NAS\\BACKUP=") + montado;
        TConfiguracaoImplantacao::Define(c);
        TMemoLista memo;
        GravadorMensagens gravador;
        // Diario does not exist below the mounted folder, so the run has to turn the share into
        // that folder and create the rest of the path.
        ambiente.motor().ExecutarBackup(QStringLiteral("\\\\NAS\\BACKUP\\Diario"), false,
                                        QStringLiteral("1"), &memo);
        QVERIFY(gravador.mensagens().empty());
        // The report keeps the destination as it was given, with backslashes, while the file
        // itself is looked for below the mounted folder.
        QVERIFY(
            memo.Linhas().contains(QStringLiteral("Para: \\\\NAS\\BACKUP\\Diario\\MIRAX_DOM.FBK")));
        restauraIgual(montado + QStringLiteral("/Diario/MIRAX_DOM.FBK"),
                      ambiente.suite().principal().textoConexao(), kUsuarios);
    }

    // The copy fails twice: no mail of any kind, no closing text, the slot stays due.
    void copiaQueFalhaDuasVezes() {
        AmbienteBackupTeste ambiente;
        configuraEmail(ambiente.motor());
        // The 300 is the pause the elapsed time is checked against below; the zeros keep the other
        // pauses from lengthening the test.
        ambiente.motor().Pausas = {0, 300, 0};
        const QString destino = ambiente.novoDestino();
        // A folder where each copy writes its file, so that both attempts fail.
        QVERIFY(QDir().mkpath(destino + QStringLiteral("/MIRAX_DOM.FBK.tmp")));
        GravadorMensagens gravador;
        TMemoLista memo;
        QElapsedTimer tempo;
        tempo.start();
        const TResultadoBackup resultado =
            ambiente.motor().ExecutarBackup(destino, false, QStringLiteral("1"), &memo);
        QVERIFY(tempo.elapsed() >= 300);
        QVERIFY(resultado.Mensagem.isEmpty());
        QCOMPARE(memo.Linhas().mid(memo.Linhas().size() - 2),
                 (QStringList{" ", "Erro na execução do Backup do banco MIRAX!"}));
        // No box appears although the run is interactive, and no mail although an address is set;
        // the only sign for the user is the closing line in the report.
        QVERIFY(gravador.mensagens().empty());
        QVERIFY(FSmtp->mensagens().empty());
        QVERIFY(ambiente.ultimoBackup(QStringLiteral("ULTIMO_BACKUP_1")).isEmpty());
        QVERIFY(!ambiente.motor().Configuracao.Slot(1).ULTIMO_BACKUP.isValid());
        // When the main database fails, the run stops there and USUARIO is not backed up.
        QVERIFY(!QFile::exists(ambiente.suite().pasta() + QStringLiteral("USUARIO_DOM.FBK")));
        QCOMPARE(temporariosEm(destino), QStringList());
        // The flag must come down on the failing path too, or later runs would be turned away.
        QVERIFY(!ambiente.exclusao().FazendoBackup());
    }

    // The server refuses: with a wrong password the attachment, with a folder it cannot write
    // the backup itself. Both give the error box (interactive) and the error mail; the main
    // database failing backs nothing else up and records nothing.
    void servidorRecusa_data() {
        QTest::addColumn<QString>("recusa");
        QTest::addColumn<bool>("oculto");
        QTest::newRow("senha errada") << "senha" << false;
        QTest::newRow("senha errada, silenciosa") << "senha" << true;
        QTest::newRow("pasta do servidor inexistente") << "pasta" << false;
    }

    void servidorRecusa() {
        QFETCH(QString, recusa);
        QFETCH(bool, oculto);
        AmbienteBackupTeste ambiente;
        configuraEmail(ambiente.motor());
        const QString destino = ambiente.novoDestino();
        const QString banco = ambiente.suite().principal().caminho();
        // Stays empty when the server words the error itself. The checks below then look only for
        // the folder name in the text instead of comparing all of it.
        QString corpo;
        if (recusa == QLatin1String("senha")) {
            // The connections are already configured; only the service reads the setting now.
            TConfiguracaoImplantacao c = TConfiguracaoImplantacao::Atual();
            c.SenhaAdministradorFirebird = QStringLiteral("Sentinela#Errada#4410");
            TConfiguracaoImplantacao::Define(c);
            // The expected text has bare CR line ends, as the box shows them; the mail check below
            // converts them.
            corpo = QStringLiteral("Não foi possível executar o backup.\rHost: 127.0.0.1\\") +
                    banco + QStringLiteral("\rDestino: ") + destino;
        } else {
            // A folder that does not exist on the server: the attachment succeeds and only writing
            // the file fails.
            ambiente.motor().Configuracao.UNID_PASTA_LINUX = QStringLiteral("nao/existe");
        }
        GravadorMensagens gravador;
        TMemoLista memo;
        const TResultadoBackup resultado =
            ambiente.motor().ExecutarBackup(destino, oculto, QStringLiteral("3"), &memo);

        const auto mensagens = FSmtp->mensagens();
        QCOMPARE(mensagens.size(), std::size_t(1));
        QCOMPARE(mensagens.front().assunto(),
                 QStringLiteral("ERRO - BACKUP MIRAX - ") + kAssuntoHora);
        const QString texto = mensagens.front().parteTexto()["texto"].toString();
        // The ending is checked first, so that cutting its length off below leaves exactly the
        // error text.
        QVERIFY(texto.endsWith(identificacao()));
        const QString erro = texto.chopped(identificacao().size());
        // In the mail each CR has become CR LF, so the expected text is converted before
        // comparing: Host and Destino each begin after a CR LF.
        if (!corpo.isEmpty())
            QCOMPARE(erro, QString(corpo).replace(u'\r', QStringLiteral("\r\n")));
        else
            QVERIFY2(erro.contains(QLatin1String("nao/existe")), qPrintable(erro));
        // The error text leaves the machine by mail, so the server's password must not appear in
        // it.
        QVERIFY(!erro.contains(ServidorFirebirdTeste::senhaSysdba()));

        // A silent run leaves the report untouched even though one was passed in; the mail is then
        // the only notice checked here.
        if (oculto) {
            QVERIFY(gravador.mensagens().empty());
            QVERIFY(memo.Linhas().isEmpty());
        } else {
            QCOMPARE(gravador.mensagens().size(), std::size_t(1));
            // With the missing folder, the box puts "Erro ao tentar fazer backup" before the
            // server's text while the mail carries that text alone. With the wrong password, box
            // and mail say the same.
            const MensagemExibida& m = gravador.mensagens().front();
            QCOMPARE(m.tipo, MensagemExibida::Tipo::CaixaSistema);
            QCOMPARE(m.titulo, QStringLiteral("Backup"));
            QCOMPARE(m.icone, IconeSistema::Erro);
            // The mail arrives with its line ends made CR LF.
            QCOMPARE(QString(m.texto).replace(u'\n', QStringLiteral("\r\n")),
                     corpo.isEmpty() ? QStringLiteral("Erro ao tentar fazer backup\rErro: ") + erro
                                     : corpo);
            QCOMPARE(memo.Linhas().mid(memo.Linhas().size() - 2),
                     (QStringList{" ", "Erro na execução do Backup do banco MIRAX!"}));
        }
        QVERIFY(resultado.Mensagem.isEmpty());
        QVERIFY(ambiente.ultimoBackup(QStringLiteral("ULTIMO_BACKUP_3")).isEmpty());
        QVERIFY(QDir(destino).isEmpty());
        QVERIFY(!QFile::exists(ambiente.suite().pasta() + QStringLiteral("USUARIO_DOM.FBK")));
        QVERIFY(!ambiente.exclusao().FazendoBackup());
    }

    // Raises the busy flag by hand, as if another run were working, and checks that the new one
    // leaves a single log entry and changes nothing else.
    void execucaoEmAndamentoSoRegistraNoLog() {
        AmbienteBackupTeste ambiente(QStringLiteral("NORVEL"), false);
        configuraEmail(ambiente.motor());
        // The folder does not exist yet, so the check below can tell whether the rejected run
        // created it.
        const QString destino = ambiente.novoDestino() + QStringLiteral("/novo");
        ambiente.exclusao().DefineFazendoBackup(true);
        GravadorMensagens gravador;
        TMemoLista memo;
        memo.Adiciona(QStringLiteral("relatório anterior"));
        ambiente.motor().ExecutarBackup(destino, false, QStringLiteral("1"), &memo);
        // The flag belongs to the run already under way. If the rejected run cleared it on
        // leaving, a third one could start beside the first.
        QVERIFY(ambiente.exclusao().FazendoBackup());
        ambiente.exclusao().DefineFazendoBackup(false);
        // The earlier report line survives, so the run must be turned away before the report is
        // cleared.
        QCOMPARE(memo.Linhas(), QStringList{"relatório anterior"});
        QVERIFY(gravador.mensagens().empty());
        QVERIFY(!QFileInfo::exists(destino));
        QVERIFY(FSmtp->mensagens().empty());
        // Two spaces stand before the text of an entry, so a single occurrence means that the log
        // holds just this one.
        QCOMPARE(ambiente.log().count(QLatin1String("  ")), 1);
        QVERIFY(ambiente.log().endsWith(
            QStringLiteral("  SAIU DO BACKUP COMPLETO PORQUE FFAZENDOBACKUP = TRUE\r\n")));
    }

    // Deeds are kept in one folder per block of 10000 codes: blocks 0 to last / 10000.
    void pastasSeparadas_data() {
        QTest::addColumn<qint64>("ultimoCodigo");
        QTest::addColumn<QStringList>("blocos");
        QTest::newRow("0") << qint64(0) << QStringList{"E0000001"};
        QTest::newRow("9999") << qint64(9999) << QStringList{"E0000001"};
        // Integer division picks the last block: 9999 / 10000 is 0, while 20000 and 25000 both
        // give 2 and thus three folders. The name is the first code of the block in seven digits,
        // so block 2 becomes E0020001.
        QTest::newRow("20000") << qint64(20000) << QStringList{"E0000001", "E0010001", "E0020001"};
        QTest::newRow("25000") << qint64(25000) << QStringList{"E0000001", "E0010001", "E0020001"};
    }

    void pastasSeparadas() {
        QFETCH(qint64, ultimoCodigo);
        QFETCH(QStringList, blocos);
        AmbienteBackupTeste ambiente(QStringLiteral("TABRIM"), false);
        const QString origem =
            ambiente.suite().pasta() + QStringLiteral("Documentos/Tabelionato/ESCRITURA/");
        // Block E0030001 is present in every row but lies beyond the highest code used, so it must
        // not be copied. Each file holds the name of its block, which later shows that the copy
        // came from the right folder.
        for (const char* bloco : {"E0000001", "E0010001", "E0020001", "E0030001"})
            escreve(origem + QLatin1String(bloco) + QStringLiteral("/escritura.rtf"), bloco);
        const QString destino = ambiente.novoDestino();
        TMemoLista memo;
        // Called directly with the highest code, so the choice of blocks is tested without a
        // database backup.
        TBackUp::CopiaPastasSeparadas(
            TPastasBackup::Mapeia(destino, ambiente.motor().PastaServidor), QStringLiteral("E"),
            &memo, ultimoCodigo, false);
        const QString base = destino + QStringLiteral("/Documentos/Tabelionato/ESCRITURA");
        // entryList sorts by name, so the expected blocks have to be listed in ascending order.
        QCOMPARE(QDir(base).entryList(QDir::Dirs | QDir::NoDotAndDotDot), blocos);
        for (const QString& bloco : blocos) {
            QFile copia(base + u'/' + bloco + QStringLiteral("/escritura.rtf"));
            QVERIFY(copia.open(QIODevice::ReadOnly));
            QCOMPARE(copia.readAll(), bloco.toLatin1());
        }
        // Counts whole lines equal to the file name: the report has one for each file copied.
        QCOMPARE(memo.Linhas().count(QStringLiteral("escritura.rtf")), blocos.size());
    }

    // A TABRIM run copies the models, the deed and power of attorney blocks by the generators,
    // and the LivroE documents.
    void documentosTabrim() {
        AmbienteBackupTeste ambiente(QStringLiteral("TABRIM"), false);
        const BancoTeste& banco = ambiente.suite().principal();
        banco.executa(QStringLiteral("INSERT INTO CONFIGURACAO VALUES ('#CONFIG_SISTEMA#', "
                                     "'PASTA_TABELIONATO', 'SEPARADAS', 'S')"));
        // 10000 / 10000 is 1, so deed blocks 0 and 1 are due; for powers of attorney 3 / 10000 is
        // 0, so only the first block is.
        banco.executa(QStringLiteral("SET GENERATOR CODESCRITURA_GEN TO 10000"));
        banco.executa(QStringLiteral("SET GENERATOR CODPROCURACAO_GEN TO 3"));
        // Loads the backup settings after the insert above, so that the new row can take effect
        // before the run.
        ambiente.motor().UC_BackupCTR().CarregaDadosBackup(RetornaMacAddress(),
                                                           RetornaNomeComputador());
        const QString pasta = ambiente.suite().pasta();
        escreve(pasta + QStringLiteral("Modelos/modelo.rtf"), "m");
        escreve(pasta + QStringLiteral("Documentos/Tabelionato/ESCRITURA/E0010001/e.rtf"), "e");
        escreve(pasta + QStringLiteral("Documentos/Tabelionato/PROCURACAO/P0000001/p.rtf"), "p");
        escreve(pasta + QStringLiteral("Documentos/LivroE/livro.rtf"), "l");
        const QString destino = ambiente.novoDestino();
        TMemoLista memo;
        GravadorMensagens gravador;
        const TResultadoBackup resultado =
            ambiente.motor().ExecutarBackup(destino, false, QStringLiteral("1"), &memo);
        QVERIFY(gravador.mensagens().empty());
        QCOMPARE(resultado.Mensagem, QStringLiteral("Backup finalizado com sucesso!"));
        for (const char* copia :
             {"/MIRAX_DOM.FBK", "/Modelos/modelo.rtf",
              "/Documentos/Tabelionato/ESCRITURA/E0010001/e.rtf",
              "/Documentos/Tabelionato/PROCURACAO/P0000001/p.rtf", "/Documentos/LivroE/livro.rtf"})
            QVERIFY2(QFile::exists(destino + QLatin1String(copia)), copia);
        // The test put no E0000001 folder among the deeds, yet the destination must have it: a
        // block in range gets its folder even with nothing to copy. Block 2 lies past the
        // generator's value and gets none.
        QVERIFY(QFileInfo(destino + QStringLiteral("/Documentos/Tabelionato/ESCRITURA/E0000001"))
                    .isDir());
        QVERIFY(!QFileInfo::exists(destino +
                                   QStringLiteral("/Documentos/Tabelionato/ESCRITURA/E0020001")));
        const QStringList& linhas = memo.Linhas();
        QVERIFY(linhas.contains(QStringLiteral("Verificando modelos modificados. Aguarde...")));
        QVERIFY(linhas.contains(QStringLiteral("Pastas separadas do Tabelionato")));
        // The documents are copied before the run announces success, so the closing line covers
        // them as well.
        QVERIFY(linhas.indexOf(QStringLiteral("Verificando documentos modificados do Livro E. "
                                              "Aguarde...")) <
                linhas.indexOf(QStringLiteral("Backup finalizado com sucesso!")));
    }
    // Before the server starts: a destination without room for the last backup of the database
    // (the history's, else last week's file) and the margin fails at once, naming the folder and
    // both sizes; last week's file stays, the slot stays due. With room the run goes on.
    void espacoNoDestino_data() {
        QTest::addColumn<QString>("tamanho");
        QTest::addColumn<int>("semanaPassadaMiB");
        QTest::addColumn<qint64>("historico");
        QTest::addColumn<QString>("necessario");
        // Both expected figures fit the last size plus a tenth plus 64 MiB: 10 + 1 + 64 is 75 MiB,
        // and 1024 + 102.4 + 64 is 1190.4 MiB, or 1.16 GiB.
        QTest::newRow("último arquivo não cabe") << "16m" << 10 << qint64(0) << "75,0 MiB";
        // Going by last week's 1 MiB file, a volume of 100 MiB would do, as the next row shows;
        // only the 1 GiB in the history makes this one fail.
        QTest::newRow("histórico manda") << "100m" << 1 << (qint64(1) << 30) << "1,16 GiB";
        QTest::newRow("cabe") << "100m" << 1 << qint64(0) << QString();
    }

    void espacoNoDestino() {
        QFETCH(QString, tamanho);
        QFETCH(int, semanaPassadaMiB);
        QFETCH(qint64, historico);
        QFETCH(QString, necessario);
        AmbienteBackupTeste ambiente(QStringLiteral("ZUQA"), false);
        configuraEmail(ambiente.motor());
        const QString destino = ambiente.novoDestino() + QStringLiteral("/pequeno");
        // Declared after ambiente and so destroyed before it, which lets go of the mount before
        // the environment that supplied the folder is taken down.
        std::unique_ptr<MontagemTmpfs> montagem;
        MONTA_TMPFS_OU_PULA(montagem, destino, tamanho);
        const QString noDestino = destino + QStringLiteral("/ZUQA_DOM.FBK");
        // Shifting by 20 turns MiB into bytes. The file has to be written after the mount, or it
        // would lie hidden beneath the mounted volume.
        escreve(noDestino, QByteArray(semanaPassadaMiB << 20, 'v'));
        const QByteArray semanaPassada = RestauracaoTeste::md5(noDestino);
        if (historico > 0) {
            TExecucaoBackup anterior;
            // Recorded under another terminal, so the size must be found by database and not by
            // the machine that made the backup.
            anterior.Terminal = anterior.MacAddress = anterior.Computador = QStringLiteral("outro");
            // The history knows the main database as MIRAX although this suite's file is called
            // ZUQA_DOM.FBK; an entry under the suite's name would not match.
            anterior.Banco = QStringLiteral("MIRAX");
            anterior.Inicio = anterior.Fim = kDomingo.addDays(-1);
            anterior.Sucesso = true;
            anterior.Tamanho = historico;
            TSQLConnection& conexao = TDMLocal_Server::Instancia()->SQLCon_Local_Server;
            // Lives until the end of the block, so the connection is open while Registra writes
            // the row.
            const TAberturaConexao aberta(conexao);
            THistoricoBackup::Registra(conexao, anterior);
        }
        // Measured after last week's file is in place and before the run, because the failure text
        // must quote this same free space.
        const qint64 livre = livreEm(destino);
        GravadorMensagens gravador;
        TMemoLista memo;
        const TResultadoBackup resultado =
            ambiente.motor().ExecutarBackup(destino, false, QStringLiteral("1"), &memo);

        // An empty expected size marks the row with enough room: it checks the success and leaves,
        // and everything after this is about the failure.
        if (necessario.isEmpty()) {
            QCOMPARE(resultado.Mensagem, QStringLiteral("Backup finalizado com sucesso!"));
            restauraIgual(noDestino, ambiente.suite().principal().textoConexao(), kUsuarios);
            return;
        }
        const QString falha = QStringLiteral("Espaço insuficiente em ") + destino +
                              QStringLiteral(" para o backup: livres ") + TamanhoLegivel(livre) +
                              QStringLiteral(", necessários ") + necessario + u'.';
        // The result carries the reason here, whereas the failures in the other tests leave it
        // empty.
        QCOMPARE(resultado.Mensagem, falha);
        // The whole report is compared, and nothing from the server stands in it, so the check
        // came before the backup was started.
        QCOMPARE(memo.Linhas(),
                 (QStringList{falha, " ", "Erro na execução do Backup do banco MIRAX!"}));
        QCOMPARE(gravador.mensagens().size(), std::size_t(1));
        QCOMPARE(gravador.mensagens().front().texto,
                 QStringLiteral("Erro ao tentar fazer backup\rErro: ") + falha);
        const auto mensagens = FSmtp->mensagens();
        QCOMPARE(mensagens.size(), std::size_t(1));
        QVERIFY(mensagens.front().parteTexto()["texto"].toString().startsWith(falha));
        QVERIFY(ambiente.log().contains(falha));
        // The same checksum as before the run: the refused backup neither deleted nor touched last
        // week's file.
        QCOMPARE(RestauracaoTeste::md5(noDestino), semanaPassada);
        QVERIFY(QDir(ambiente.suite().pasta()).entryList({QStringLiteral("ZUQA_*")}).isEmpty());
        QVERIFY(ambiente.ultimoBackup(QStringLiteral("ULTIMO_BACKUP_1")).isEmpty());
        // The last row is the one to check, because when the test entered an earlier run of its
        // own, that row comes first.
        const QList<QVariantMap> registros = ambiente.historico();
        QCOMPARE(registros.last()["RESULTADO"].toString(), QStringLiteral("FALHA"));
        QCOMPARE(registros.last()["MENSAGEM"].toString(), falha);
    }
};

// Supplies main with the application object that timers and event loops need. The class with
// Q_OBJECT is defined in this source file, so the moc output has to be included after it; without
// that include its meta-object would be missing at link time.
QTEST_MAIN(TstBackUp)
#include "tst_BackUp.moc"
