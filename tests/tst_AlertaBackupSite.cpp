/*
 * Checks the warning a site gets when it has gone too long without a verified full backup, first
 * as a bare decision, then as the update terminal runs it. A scenario fixes the program's clock at
 * kAgora, writes runs dated back from it into the history, names a terminal in the parameter
 * table, calls Verifica and reads the alerts and mails that came out. The clock and the mail
 * account outlive a single test, so init resets both and cleanup lets the clock go. The last tests
 * cover the configured limit and the wait while a backup is running.
 */
#include "base/app/untConfiguracaoImplantacao.h"
#include "base/app/untLib_Rede.h"
#include "base/app/untRelogio.h"
#include "base/database/untDMLocal_Server.h"
#include "engines/app/untNucleoDiduvu.h"
#include "engines/backup/untAlertaBackupSite.h"
#include "engines/backup/untBackUp.h"
#include "engines/backup/untExclusaoBackups.h"
#include "engines/backup/untHistoricoBackup.h"
#include "tests/support/untAmbienteBackupTeste.h"
#include "tests/support/untGravadorMensagens.h"
#include "tests/support/untImplantacaoTeste.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTest>
#include <memory>

namespace {
// A Sunday at 10:00.
const QDateTime kAgora(QDate(2026, 12, 20), QTime(10, 0));
// The mail must go to this address alone; the customer's account given to configura is not
// expected among the recipients.
const QString kSuporte = QStringLiteral("suporte@quorvante.com.br");

TSQLConnection& conexao() {
    return TDMLocal_Server::Instancia()->SQLCon_Local_Server;
}

// A run of the main database that ended p_Horas hours before kAgora.
void registra(double p_Horas, bool p_Sucesso, bool p_Verificado,
              const QString& p_Mensagem = QStringLiteral("Backup verificado: 9 tabelas")) {
    TExecucaoBackup e;
    e.Terminal = QStringLiteral("00-11-22-33-44-55 : CAIXA");
    e.MacAddress = QStringLiteral("00-11-22-33-44-55");
    e.Computador = QStringLiteral("CAIXA");
    e.Banco = QStringLiteral("MIRAX");
    // The product is cut to whole seconds: 27 gives -97200 s, so the run ends on 19/12 at 07:00. A
    // negative p_Horas puts the end after kAgora, which umaVezPorDia uses with -24.
    e.Fim = kAgora.addSecs(qint64(-p_Horas * 3600));
    e.Inicio = e.Fim.addSecs(-120);
    e.Sucesso = p_Sucesso;
    e.Verificado = p_Verificado;
    e.Mensagem = p_Mensagem;
    // The guard object lives until the function returns, so it spans the Registra call below.
    const TAberturaConexao aberta(conexao());
    THistoricoBackup::Registra(conexao(), e);
}

// Parameter 6 decides which terminal warns: the tests write this machine's own name there, or
// another text to make it a bystander.
void defineTerminalAtualizacao(const AmbienteBackupTeste& p_Ambiente, const QString& p_Terminal) {
    p_Ambiente.suite().principal().executa(
        QStringLiteral("UPDATE PARAMETRO_SISTEMA SET CAMPO_VAR = '%1' WHERE ID_PARAMETRO = 6")
            .arg(p_Terminal));
}

// The history of a scenario: runs as (hours before now, success, verified).
struct Execucao {
    double horas;
    bool sucesso;
    bool verificado;
};
} // namespace

// Lets the list travel through addColumn and QFETCH. The macro specialises a Qt template, so it
// stands outside the unnamed namespace.
Q_DECLARE_METATYPE(QList<Execucao>)

class TstAlertaBackupSite : public QObject {
    Q_OBJECT

    std::unique_ptr<ContaSuporteTeste> FSmtp;

private slots:
    void initTestCase() { FSmtp = std::make_unique<ContaSuporteTeste>(); }

    // The tests compare absolute numbers of mails, so what an earlier test left in the shared
    // account has to go first.
    void init() {
        FSmtp->limpa();
        Relogio::define(kAgora);
    }

    // QtTest calls this after a failed test too, so a null time replaces the fixed one whatever
    // the outcome.
    void cleanup() { Relogio::define(QDateTime()); }

    void decisao_data() {
        QTest::addColumn<double>("horas");        // negative: no verified backup at all
        QTest::addColumn<int>("diasDesdeAlerta"); // negative: never warned
        QTest::addColumn<bool>("devido");
        QTest::newRow("nenhum backup") << -1.0 << -1 << true;
        QTest::newRow("25 h") << 25.0 << -1 << false;
        // The limit is exclusive: at exactly 26 hours the warning is not yet due, at 27 it is.
        QTest::newRow("26 h exatas") << 26.0 << -1 << false;
        QTest::newRow("27 h") << 27.0 << -1 << true;
        // Zero days means warned today, which is why "never" needs a negative number in this
        // column.
        QTest::newRow("27 h, avisado hoje") << 27.0 << 0 << false;
        QTest::newRow("27 h, avisado ontem") << 27.0 << 1 << true;
        // A warning already given today silences even the worst case, a site with no backup at
        // all.
        QTest::newRow("nenhum backup, avisado hoje") << -1.0 << 0 << false;
    }

    void decisao() {
        QFETCH(double, horas);
        QFETCH(int, diasDesdeAlerta);
        QFETCH(bool, devido);
        // For 27 this is 19/12 at 07:00; a negative number becomes a null time, the way the
        // function is told that there is no verified backup.
        const QDateTime ultimo = horas < 0 ? QDateTime() : kAgora.addSecs(qint64(-horas * 3600));
        const QDate alerta =
            diasDesdeAlerta < 0 ? QDate() : kAgora.date().addDays(-diasDesdeAlerta);
        // The limit is passed as a plain 26, so these rows do not depend on the configuration that
        // other tests change.
        QCOMPARE(AlertaSemBackupDevido(ultimo, alerta, kAgora, 26), devido);
    }

    // The update terminal warns by alert and by mail to the support address exactly when the
    // newest verified full backup of the site is older than the limit; a newer run that failed
    // or was not verified does not count; another terminal never warns.
    void verificaNoTerminal_data() {
        QTest::addColumn<QList<Execucao>>("execucoes");
        QTest::addColumn<bool>("atualizador");
        QTest::addColumn<bool>("devido");
        QTest::addColumn<QString>("ultimoVerificado"); // as the texts give it; empty: none
        QTest::newRow("nenhum backup") << QList<Execucao>{} << true << true << QString();
        QTest::newRow("verificado há 25 h")
            << QList<Execucao>{{25, true, true}} << true << false << QString();
        QTest::newRow("verificado há 27 h")
            << QList<Execucao>{{27, true, true}} << true << true << "19/12/2026 07:00:00";
        // The text must name the run of 27 hours ago, though the failed one of an hour ago is
        // newer.
        QTest::newRow("falha depois de um bom de 27 h")
            << QList<Execucao>{{27, true, true}, {1, false, false}} << true << true
            << "19/12/2026 07:00:00";
        QTest::newRow("falha depois de um bom de 20 h")
            << QList<Execucao>{{20, true, true}, {1, false, false}} << true << false << QString();
        QTest::newRow("não verificado depois de um verificado de 30 h")
            << QList<Execucao>{{30, true, true}, {2, true, false}} << true << true
            << "19/12/2026 04:00:00";
        // An empty history would be due on the update terminal, so only the terminal's name can
        // explain the silence here.
        QTest::newRow("outro terminal") << QList<Execucao>{} << false << false << QString();
    }

    void verificaNoTerminal() {
        QFETCH(QList<Execucao>, execucoes);
        QFETCH(bool, atualizador);
        QFETCH(bool, devido);
        QFETCH(QString, ultimoVerificado);
        AmbienteBackupTeste ambiente(QStringLiteral("ZUQA"), false);
        FSmtp->configura(QStringLiteral("ti@cliente.com.br"));
        defineTerminalAtualizacao(ambiente, atualizador ? RetornaNomeComputadorComMacAddress()
                                                        : QStringLiteral("outro : TERMINAL"));
        for (const Execucao& e : execucoes)
            registra(e.horas, e.sucesso, e.verificado,
                     e.sucesso ? QStringLiteral("Backup verificado: 9 tabelas")
                               : QStringLiteral("Falha na verificação do backup"));
        GravadorMensagens gravador;
        TAlertaBackupSite alerta(conexao(), ambiente.motor().ArquivoIni, ambiente.exclusao());

        QCOMPARE(alerta.Verifica(), devido);
        // The check has to leave the connection closed whether it warned or stayed silent.
        QVERIFY(!conexao().Connected());
        const auto alertas = gravador.doTipo(MensagemExibida::Tipo::Alerta);
        const auto mensagens = FSmtp->mensagens();
        // Alert and mail go together: one of each when due, neither otherwise.
        QCOMPARE(alertas.size(), std::size_t(devido ? 1 : 0));
        QCOMPARE(mensagens.size(), std::size_t(devido ? 1 : 0));
        // With nothing due both lists are empty, so there is no first element to read below.
        if (!devido)
            return;
        const QString situacao =
            ultimoVerificado.isEmpty()
                ? QStringLiteral("Nenhum backup completo verificado do sistema foi encontrado.")
                : QStringLiteral("Não há backup completo verificado do sistema desde ") +
                      ultimoVerificado + u'.';
        QCOMPARE(alertas.front().texto,
                 situacao +
                     QStringLiteral("\r\nVerifique os backups dos computadores do sistema."));
        QCOMPARE(alertas.front().tempoExibicao, 60000);
        QCOMPARE(mensagens.front().destinatarios(), QStringList{kSuporte});
        QCOMPARE(mensagens.front().assunto(),
                 QStringLiteral("ALERTA - BACKUP MIRAX - 20/12/2026 10:00:00"));
        const QString corpo = mensagens.front().parteTexto()["texto"].toString();
        // Only the beginning is compared, as the body goes on after it, for instance with the last
        // run checked below.
        QVERIFY2(corpo.startsWith(
                     QStringLiteral("Não há backup completo verificado do banco ") +
                     ambiente.suite().principal().textoConexao() +
                     QStringLiteral(" há mais de 26 horas.\r\nÚltimo backup "
                                    "verificado: ") +
                     (ultimoVerificado.isEmpty() ? QStringLiteral("nenhum") : ultimoVerificado)),
                 qPrintable(corpo));
        if (!execucoes.isEmpty())
            QVERIFY2(corpo.contains(QStringLiteral("Última execução: ")), qPrintable(corpo));
    }

    // Once a day while the site has no good backup, also across a restart; none once a verified
    // backup exists, again when it grows old; the limit is the deployment's.
    void umaVezPorDia() {
        AmbienteBackupTeste ambiente(QStringLiteral("ZUQA"), false);
        FSmtp->configura(QStringLiteral("ti@cliente.com.br"));
        defineTerminalAtualizacao(ambiente, RetornaNomeComputadorComMacAddress());
        GravadorMensagens gravador;
        // Counts the mails since init, so the expected figures add up over the test: 1, 2, 3.
        const auto avisos = [&] { return FSmtp->mensagens().size(); };
        {
            TAlertaBackupSite alerta(conexao(), ambiente.motor().ArquivoIni, ambiente.exclusao());
            QVERIFY(alerta.Verifica());
            Relogio::define(kAgora.addSecs(5 * 3600));
            QVERIFY(!alerta.Verifica());
        }
        // A new object has no memory of the first one, so its silence shows that the day of the
        // last warning is kept outside the object.
        TAlertaBackupSite reiniciado(conexao(), ambiente.motor().ArquivoIni, ambiente.exclusao());
        QVERIFY(!reiniciado.Verifica());
        QCOMPARE(avisos(), std::size_t(1));

        // Only 23 hours after the first warning, yet due again: the rule goes by calendar day, not
        // by 24 hours elapsed.
        Relogio::define(kAgora.addDays(1).addSecs(-3600)); // the next day, 09:00
        QVERIFY(reiniciado.Verifica());
        QCOMPARE(avisos(), std::size_t(2));

        registra(-24, true, true); // a verified backup on that day at 10:00
        Relogio::define(kAgora.addDays(2).addSecs(-3600));
        QVERIFY(!reiniciado.Verifica()); // 23 h old
        // The silent check at 09:00 must not use up the day's warning, or this one at 13:00 would
        // not come out.
        Relogio::define(kAgora.addDays(2).addSecs(3 * 3600));
        QVERIFY(reiniciado.Verifica()); // 27 h old
        QCOMPARE(avisos(), std::size_t(3));

        // The object built before this change must follow the new limit, so the limit cannot be
        // fixed when it is constructed.
        TConfiguracaoImplantacao c = TConfiguracaoImplantacao::Atual();
        c.HorasLimiteBackupVerificado = 72;
        TConfiguracaoImplantacao::Define(c);
        // A new day, so the once-a-day rule does not explain the silence: 51 hours is past 26 but
        // within 72.
        Relogio::define(kAgora.addDays(3).addSecs(3 * 3600)); // 51 h old
        QVERIFY(!reiniciado.Verifica());
        QCOMPARE(gravador.doTipo(MensagemExibida::Tipo::Alerta).size(), std::size_t(3));
    }

    // The limit is a deployment setting: 26 hours unless the file gives a number.
    void limiteDaImplantacao_data() {
        QTest::addColumn<QByteArray>("linha");
        QTest::addColumn<int>("horas");
        QTest::newRow("ausente") << QByteArray() << 26;
        QTest::newRow("48") << QByteArray("HorasLimiteBackupVerificado=48\r\n") << 48;
        // A text that is no number has to fall back to 26 and not to zero, under which any older
        // backup would count as overdue.
        QTest::newRow("não é número") << QByteArray("HorasLimiteBackupVerificado=dois\r\n") << 26;
    }

    void limiteDaImplantacao() {
        QFETCH(QByteArray, linha);
        QFETCH(int, horas);
        CarregaImplantacaoTeste(linha);
        QCOMPARE(TConfiguracaoImplantacao::Atual().HorasLimiteBackupVerificado, horas);
    }

    // While a full backup runs the check waits for a later call.
    void esperaOBackupEmAndamento() {
        AmbienteBackupTeste ambiente(QStringLiteral("ZUQA"), false);
        FSmtp->configura(QStringLiteral("ti@cliente.com.br"));
        defineTerminalAtualizacao(ambiente, RetornaNomeComputadorComMacAddress());
        GravadorMensagens gravador;
        TAlertaBackupSite alerta(conexao(), ambiente.motor().ArquivoIni, ambiente.exclusao());
        // The flag is set on the same exclusion object that the alert was given, which is how the
        // alert learns of the backup.
        ambiente.exclusao().DefineFazendoBackup(true);
        QVERIFY(!alerta.Verifica());
        ambiente.exclusao().DefineFazendoBackup(false);
        // The clock has not moved, so this also shows that the call held back above was not noted
        // as today's warning.
        QVERIFY(alerta.Verifica());
    }
};

QTEST_MAIN(TstAlertaBackupSite)
#include "tst_AlertaBackupSite.moc"
