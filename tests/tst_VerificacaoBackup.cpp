#include "base/app/untLib_Funcoes.h"
#include "base/app/untLib_Rede.h"
#include "base/app/untMemoProgresso.h"
#include "base/platform/untIniFile.h"
#include "engines/app/untNucleoDiduvu.h"
#include "engines/backup/untBackUp.h"
#include "engines/backup/untBackupSobreposto.h"
#include "engines/backup/untRestauracaoBackup.h"
#include "tests/support/untAmbienteBackupTeste.h"
#include "tests/support/untArquivoTeste.h"
#include "tests/support/untDanoArquivoTeste.h"
#include "tests/support/untExecucaoBackupTeste.h"
#include "tests/support/untGravadorMensagens.h"
#include "tests/support/untProcessoFilhoTeste.h"

#include <QFile>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QSysInfo>
#include <QTest>
#include <csignal>
#include <functional>
#include <sys/wait.h>

using namespace ExecucaoBackupTeste;

namespace {
// The file is the server's: it is replaced, not written over, so the folder's rights suffice.
void alteraArquivo(const QString& p_Arquivo, const std::function<void(QByteArray&)>& p_Dano) {
    QFile f(p_Arquivo);
    QVERIFY(f.open(QIODevice::ReadOnly));
    QByteArray dados = f.readAll();
    f.close();
    p_Dano(dados);
    QVERIFY(QFile::remove(p_Arquivo));
    QVERIFY(f.open(QIODevice::WriteOnly));
    QCOMPARE(f.write(dados), dados.size());
}

// Damage of the stream as it passes: the blocks are held until the damaged part has come (the
// row's record and what follows it), damaged together and let go; later blocks pass as they
// come, or none after a cut.
class DanoNoFluxo {
public:
    DanoNoFluxo(std::function<void(QByteArray&)> p_Dano, bool p_Corta)
        : FDano(std::move(p_Dano)), FCorta(p_Corta) {}

    QByteArray operator()(const QByteArray& p_Bloco, bool p_Fim) {
        if (FFeito)
            return FCorta ? QByteArray() : p_Bloco;
        FRetido += p_Bloco;
        const qsizetype login = FRetido.indexOf("login10193");
        if (!p_Fim && (login < 0 || FRetido.size() < login + 8192))
            return {};
        FFeito = true;
        FDano(FRetido);
        return std::exchange(FRetido, {});
    }

private:
    std::function<void(QByteArray&)> FDano;
    bool FCorta;
    bool FFeito = false;
    QByteArray FRetido;
};
} // namespace

// The restore that proves a full backup: what it finds in a damaged backup or copy, the
// terminal's switch, where the stream feeds it, and what a killed run leaves.
class TstVerificacaoBackup : public ExecucaoBackupTeste::Teste {
    Q_OBJECT

private slots:
    // A backup damaged after the server wrote it, or a copy that differs from the server's file,
    // does not count: the failure is reported (the text the callers alert, a box in an
    // interactive run, the error mail, the log, the history), the slot stays due, last week's
    // files stay where nothing proven replaced them and no scratch database is left.
    // The overlapped run takes the same damage on the way to its restore; it also proves that
    // the server's file is what the restore received, and meets a restore that stops at once
    // while the backup goes on.
    void verificacaoQueFalha_data() {
        QTest::addColumn<QString>("dano");
        QTest::addColumn<bool>("oculto");
        QTest::addColumn<bool>("sobreposta");
        QTest::addColumn<QString>("causa");
        // The same damage met by the plain run and by the overlapped one.
        const auto nasDuas = [](const char* p_Nome, const char* p_Dano, bool p_Oculto,
                                const char* p_Causa) {
            QTest::newRow(p_Nome) << p_Dano << p_Oculto << false << p_Causa;
            QTest::addRow("%s, sobreposta", p_Nome) << p_Dano << p_Oculto << true << p_Causa;
        };
        QTest::newRow("arquivo truncado")
            << "truncado" << true << false << "a restauração de teste não chegou ao fim";
        QTest::newRow("fluxo truncado, sobreposta")
            << "truncado" << true << true << "a restauração de teste falhou.";
        nasDuas("bytes trocados", "trocados", false,
                "a restauração de teste encontrou dados danificados");
        nasDuas("chave repetida", "chave", true, "a restauração de teste falhou.");
        nasDuas("cópia diferente", "copia", true, "a cópia em ");
        QTest::newRow("arquivo do servidor alterado, sobreposta")
            << "servidor" << true << true << "o arquivo do servidor ";
        QTest::newRow("restauração recusada no início, sobreposta")
            << "inicio" << false << true << "a restauração de teste falhou.";
    }

    void verificacaoQueFalha() {
        QFETCH(QString, dano);
        QFETCH(bool, oculto);
        QFETCH(bool, sobreposta);
        QFETCH(QString, causa);
        AmbienteBackupTeste ambiente(QStringLiteral("ZUQA"), false);
        TBackUp& motor = ambiente.motor();
        motor.Configuracao.RestauracaoSobreposta = sobreposta;
        // A restore that stops at once, with a backup longer than the blocks a run reads ahead
        // for it: the backup has to go on past it to its end.
        const bool recusada = dano == QLatin1String("inicio");
        ambiente.preencheDados(recusada ? 800000 : 20000);
        configuraEmail(ambiente.motor());
        const QString destino = ambiente.novoDestino();
        const QString pasta = ambiente.suite().pasta();
        const SemanaPassada anterior(destino, pasta, QStringLiteral("ZUQA_DOM.FBK"));
        const QString& noDestino = anterior.NoDestino;
        const QString& noServidor = anterior.NoServidor;
        const QByteArray& semanaPassada = anterior.Md5;
        const SeamBackup::Etapa etapa = dano == QLatin1String("copia")
                                            ? SeamBackup::Etapa::CopiaNoDestino
                                            : SeamBackup::Etapa::ArquivoDoServidor;
        const auto danifica = [&](QByteArray& dados) {
            const qsizetype meio = dados.size() / 2;
            // The header before the rows (paths, times) moves the middle of the file from
            // run to run, and damage that begins inside a row's compressed data makes gbak
            // fill the row from whatever its buffer held: the damage is placed by one row's
            // record, found by its login, stored as it is, with its key after it in XDR order.
            const qsizetype login = dados.indexOf("login10193");
            const qsizetype registro = dados.lastIndexOf(char(6) /* the record's tag */, login);
            if (dano == QLatin1String("truncado")) {
                // The stream is cut at the row: its end is not known yet.
                dados.truncate(sobreposta ? registro : meio);
            } else if (dano == QLatin1String("trocados")) {
                // From the record's tag on: gbak skips what it does not know and finishes,
                // saying so.
                QVERIFY(login > 0 && registro > login - 32 && registro + 4096 < dados.size());
                for (qsizetype i = registro; i < registro + 4096; ++i)
                    dados[i] = char(dados[i] ^ 0xFF);
            } else if (dano == QLatin1String("chave")) {
                // The row takes the key of the one before it (10193 is 0x27D1): gbak stops
                // at the primary key.
                const qsizetype chave = dados.indexOf(QByteArray::fromHex("27d1"), login);
                QVERIFY(login > 0 && chave > login && chave < login + 32);
                dados[chave + 1] = char(0xd0);
            } else {
                dados[meio] = char(dados[meio] ^ 0x01);
            }
        };
        // The file the server wrote takes the damage in the run that restores it afterwards, what
        // the restore receives in the overlapped one; the copy and the server's file changed
        // once complete are the same seam in both.
        const bool noFluxo =
            sobreposta && (dano == QLatin1String("truncado") || dano == QLatin1String("trocados") ||
                           dano == QLatin1String("chave"));
        if (noFluxo)
            motor.GanchoFluxoTeste = DanoNoFluxo(danifica, dano == QLatin1String("truncado"));
        else if (recusada)
            // The header the restore reads first.
            motor.GanchoFluxoTeste = [primeiro = true](const QByteArray& p_Bloco, bool) mutable {
                QByteArray bloco = p_Bloco;
                for (qsizetype i = 0; primeiro && i < std::min<qsizetype>(64, bloco.size()); ++i)
                    bloco[i] = char(bloco[i] ^ 0xFF);
                primeiro = primeiro && bloco.isEmpty();
                return bloco;
            };
        else
            motor.GanchoTeste = [&](SeamBackup::Etapa p_Etapa, const QString& p_Arquivo) {
                if (p_Etapa != etapa)
                    return;
                const auto altera = etapa == SeamBackup::Etapa::CopiaNoDestino
                                        ? DanoArquivoTeste::alteraNoLugar
                                        : alteraArquivo;
                altera(p_Arquivo, danifica);
            };
        GravadorMensagens gravador;
        TMemoLista memo;
        const TResultadoBackup resultado =
            motor.ExecutarBackup(destino, oculto, QStringLiteral("1"), &memo);

        const QString falha = resultado.Mensagem;
        QVERIFY2(falha.startsWith(QStringLiteral("Falha na verificação do backup ZUQA_DOM.FBK: ") +
                                  causa),
                 qPrintable(falha));
        const auto caixas = gravador.doTipo(MensagemExibida::Tipo::CaixaSistema);
        QCOMPARE(caixas.size(), std::size_t(oculto ? 0 : 1));
        QCOMPARE(memo.Linhas().isEmpty(), oculto);
        if (!oculto) {
            QCOMPARE(caixas.front().texto,
                     QStringLiteral("Erro ao tentar fazer backup\rErro: ") + falha);
            QVERIFY(memo.Linhas().contains(falha.section(QStringLiteral("\r\n"), 0, 0)));
            QCOMPARE(memo.Linhas().last(),
                     QStringLiteral("Erro na execução do Backup do banco MIRAX!"));
        }
        const auto mensagens = FSmtp->mensagens();
        QCOMPARE(mensagens.size(), std::size_t(1));
        QCOMPARE(mensagens.front().assunto(),
                 QStringLiteral("ERRO - BACKUP MIRAX - ") + kAssuntoHora);
        // The server's own messages break their lines with a bare "\n", which a mail carries as
        // "\r\n".
        QCOMPARE(mensagens.front().parteTexto()["texto"].toString(),
                 QString(falha).replace(QRegularExpression(QStringLiteral("\r?\n")),
                                        QStringLiteral("\r\n")) +
                     QStringLiteral("\r\nArquivo: ") + resultado.ArquivoBackup + identificacao());
        QVERIFY(ambiente.log().contains(QString(falha).replace(QStringLiteral("\r\n"), " ")));

        QVERIFY(ambiente.ultimoBackup(QStringLiteral("ULTIMO_BACKUP_1")).isEmpty());
        QVERIFY(!ambiente.motor().Configuracao.Slot(1).ULTIMO_BACKUP.isValid());
        QCOMPARE(RestauracaoTeste::md5(noDestino), semanaPassada);
        if (dano == QLatin1String("copia"))
            restauraIgual(noServidor, ambiente.suite().principal().textoConexao(), kUsuarios);
        else
            QCOMPARE(RestauracaoTeste::md5(noServidor), semanaPassada);
        QCOMPARE(temporariosEm(pasta), QStringList());
        QCOMPARE(temporariosEm(destino), QStringList());
        QCOMPARE(ambiente.bancosDeVerificacao(), QStringList());
        const QList<QVariantMap> historico = ambiente.historico();
        QCOMPARE(historico.size(), 1);
        QCOMPARE(historico[0]["RESULTADO"].toString(), QStringLiteral("FALHA"));
        QCOMPARE(historico[0]["VERIFICADO"].toString(), QStringLiteral("N"));
        QCOMPARE(historico[0]["MENSAGEM"].toString(), falha.left(1000));
    }

    // Switched off on this terminal, the run is as before the verification: the copy is still
    // compared, the report says the backup was not verified and the history does not count it.
    void verificacaoDesligada() {
        AmbienteBackupTeste ambiente(QStringLiteral("ZUQA"), false);
        configuraEmail(ambiente.motor());
        ambiente.motor().GravaVerificarRestauracao(false);
        const auto religa =
            qScopeGuard([&ambiente] { ambiente.motor().GravaVerificarRestauracao(true); });
        const QString destino = ambiente.novoDestino();
        TMemoLista memo;
        const TResultadoBackup resultado =
            ambiente.motor().ExecutarBackup(destino, false, QStringLiteral("1"), &memo);
        QCOMPARE(resultado.Mensagem, QStringLiteral("Backup finalizado com sucesso!"));
        QVERIFY(memo.Linhas().filter(QStringLiteral("Restaurando")).isEmpty());
        QCOMPARE(memo.Linhas().filter(QStringLiteral("Cópia conferida: ")).size(), 1);
        const QString linha = QStringLiteral("Backup não verificado: restauração de teste "
                                             "desligada neste terminal (ZUQA_DOM.FBK)");
        QCOMPARE(resultado.Verificacoes, QStringList{linha});
        const auto mensagens = FSmtp->mensagens();
        QCOMPARE(mensagens.size(), std::size_t(1));
        QVERIFY(mensagens.front().parteTexto()["texto"].toString().contains(linha));
        const QList<QVariantMap> historico = ambiente.historico();
        QCOMPARE(historico.size(), 1);
        QCOMPARE(historico[0]["RESULTADO"].toString(), QStringLiteral("SUCESSO"));
        QCOMPARE(historico[0]["VERIFICADO"].toString(), QStringLiteral("N"));
        QVERIFY(historico[0]["TABELAS"].isNull());
        QCOMPARE(ambiente.ultimoBackup(QStringLiteral("ULTIMO_BACKUP_1")),
                 FormataDataHoraBanco(kDomingo));
    }

    // The terminal's switch: on unless the INI file says "N"; the page stores it there.
    void chaveVerificarRestauracao_data() {
        QTest::addColumn<QString>("valor");
        QTest::addColumn<bool>("verifica");
        QTest::newRow("ausente") << QString() << true;
        QTest::newRow("S") << "S" << true;
        QTest::newRow("N") << "N" << false;
    }

    void chaveVerificarRestauracao() {
        QFETCH(QString, valor);
        QFETCH(bool, verifica);
        AmbienteBackupTeste ambiente(QStringLiteral("ZUQA"), false);
        if (!valor.isNull())
            TIniFile(ambiente.motor().ArquivoIni)
                .WriteString(QStringLiteral("BACKUP"), QStringLiteral("VERIFICAR_RESTAURACAO"),
                             valor);
        ambiente.motor().Configuracao.VerificarRestauracao = !verifica;
        ambiente.motor().CarregaConfigBackup(RetornaMacAddress(), RetornaNomeComputador());
        QCOMPARE(ambiente.motor().Configuracao.VerificarRestauracao, verifica);

        ambiente.motor().GravaVerificarRestauracao(!verifica);
        QCOMPARE(TIniFile(ambiente.motor().ArquivoIni)
                     .ReadString(QStringLiteral("BACKUP"), QStringLiteral("VERIFICAR_RESTAURACAO"),
                                 QString()),
                 verifica ? QStringLiteral("N") : QStringLiteral("S"));
        ambiente.motor().CarregaConfigBackup(RetornaMacAddress(), RetornaNomeComputador());
        QCOMPARE(ambiente.motor().Configuracao.VerificarRestauracao, !verifica);
    }

    // The stream through this terminal pays only where it is the server: the names of this
    // computer, not another host's (which would carry the backup across the network twice).
    void servidorNesteComputador_data() {
        QTest::addColumn<QString>("host");
        QTest::addColumn<bool>("local");
        QTest::newRow("127.0.0.1") << "127.0.0.1" << true;
        QTest::newRow("localhost") << "localhost" << true;
        QTest::newRow("LOCALHOST") << "LOCALHOST" << true;
        QTest::newRow("::1") << "::1" << true;
        QTest::newRow("nome deste computador") << QSysInfo::machineHostName().toUpper() << true;
        QTest::newRow("outro computador") << "SRV-DADOS" << false;
        QTest::newRow("endereço de rede") << "192.168.0.10" << false;
        QTest::newRow("vazio") << "" << false;
    }

    void servidorNesteComputador() {
        QFETCH(QString, host);
        QFETCH(bool, local);
        QCOMPARE(ServidorNesteComputador(host), local);
    }

    // The program killed in the middle of the stream leaves nothing under the final names (last
    // week's files stay whole); the next run is good and clears what the dead one left.
    void programaMortoDuranteOFluxo() {
        AmbienteBackupTeste ambiente(QStringLiteral("ZUQA"), false);
        ambiente.preencheDados(20000);
        const QString destino = ambiente.novoDestino();
        const QString pasta = ambiente.suite().pasta();
        const SemanaPassada anterior(destino, pasta, QStringLiteral("ZUQA_DOM.FBK"));
        const QString& noDestino = anterior.NoDestino;
        const QString& noServidor = anterior.NoServidor;
        const QByteArray& semanaPassada = anterior.Md5;
        TBackUp& motor = ambiente.motor();

        const ProcessoFilhoTeste::Fim fim = ProcessoFilhoTeste::executa([&] {
            qint64 passados = 0;
            motor.GanchoFluxoTeste = [&](const QByteArray& p_Bloco, bool) {
                passados += p_Bloco.size();
                if (passados > (256 << 10))
                    ProcessoFilhoTeste::morre();
                return p_Bloco;
            };
            motor.ExecutarBackup(destino, true, QStringLiteral("1"), nullptr);
        });
        QVERIFY2(fim.pid > 0 && WIFSIGNALED(fim.estado) && WTERMSIG(fim.estado) == SIGKILL,
                 qPrintable(QStringLiteral("estado %1").arg(fim.estado)));
        QCOMPARE(RestauracaoTeste::md5(noDestino), semanaPassada);
        QCOMPARE(RestauracaoTeste::md5(noServidor), semanaPassada);
        // What the server had written stays under its temporary name.
        QVERIFY(QFileInfo(noServidor + QStringLiteral(".tmp")).size() > 0);

        const TResultadoBackup seguinte =
            motor.ExecutarBackup(destino, true, QStringLiteral("1"), nullptr);
        QCOMPARE(seguinte.Mensagem, QStringLiteral("Backup finalizado com sucesso!"));
        QCOMPARE(temporariosEm(pasta), QStringList());
        QCOMPARE(temporariosEm(destino), QStringList());
        QCOMPARE(ambiente.bancosDeVerificacao(), QStringList());
        restauraIgual(noDestino, ambiente.suite().principal().textoConexao(), kUsuarios);
        QCOMPARE(RestauracaoTeste::md5(noServidor), RestauracaoTeste::md5(noDestino));
    }

    // Scratch databases of runs killed before they dropped them: this terminal's go at its next
    // run, another terminal's only when a day old (its run may still be going on).
    void bancosDeVerificacaoAbandonados() {
        AmbienteBackupTeste ambiente(QStringLiteral("ZUQA"), false);
        const QString pasta = ambiente.suite().pasta();
        const QString meu = NomeBancoVerificacao(RetornaNomeComputadorComMacAddress());
        const QString outroRecente = NomeBancoVerificacao(QStringLiteral("outro terminal"));
        const QString outroAntigo = NomeBancoVerificacao(QStringLiteral("mais um terminal"));
        const QString alheio = QStringLiteral("VERIFICA_notas.txt");
        const QList<std::pair<QString, QDateTime>> arquivos{
            {meu, kDomingo},
            {outroRecente, kDomingo.addSecs(-23 * 3600)},
            {outroAntigo, kDomingo.addSecs(-25 * 3600)},
            {alheio, kDomingo.addDays(-30)}};
        for (const auto& [nome, quando] : arquivos) {
            escreve(pasta + nome, "resto");
            QFile f(pasta + nome);
            QVERIFY(f.open(QIODevice::ReadWrite));
            QVERIFY(f.setFileTime(quando, QFileDevice::FileModificationTime));
        }
        const TResultadoBackup resultado = ambiente.motor().ExecutarBackup(
            ambiente.novoDestino(), true, QStringLiteral("1"), nullptr);
        QCOMPARE(resultado.Mensagem, QStringLiteral("Backup finalizado com sucesso!"));
        QStringList ficaram = ambiente.bancosDeVerificacao();
        ficaram.sort();
        QStringList esperados{outroRecente, alheio};
        esperados.sort();
        QCOMPARE(ficaram, esperados);
        QVERIFY(ambiente.log().contains(
            QStringLiteral("BANCOS TEMPORÁRIOS DE VERIFICAÇÃO REMOVIDOS: 2")));
    }
};

QTEST_MAIN(TstVerificacaoBackup)
#include "tst_VerificacaoBackup.moc"
