/*
 * Turns a full backup environment into one for incremental backups and drives the engine through
 * them step by step. The constructor maps the server's share to the local folder, names this
 * terminal in the database, writes the ini file and puts the service tool in place. A test then
 * creates an engine with cria, adds rows with insere and runs backups with tick. At the end,
 * resumo digests the live table and resumoDaCadeia the one restored from the files, and equal
 * digests mean that the chain holds the same rows.
 */
#include "tests/support/untAmbienteIncrementalTeste.h"

#include "base/app/untConfiguracaoImplantacao.h"
#include "base/app/untLib_Funcoes.h"
#include "base/app/untLib_Rede.h"
#include "base/app/untRelogio.h"
#include "base/platform/untIniFile.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTest>
#include <QUuid>
#include <stdexcept>

namespace {
// The ordering by key makes the digest repeatable; the live and the restored table must both be
// read with this same query.
const QString kUsuarios = QStringLiteral("SELECT * FROM UC_USUARIOS ORDER BY UCIDUSER");
const QString kSecao = QStringLiteral("BACKUP_INCREMENTAL");
constexpr QFileDevice::Permissions kAberta = QFileDevice::Permissions(0x7777);
// Within the test's own time limit: a level 0 of millions of rows takes minutes.
constexpr int kEsperaExecucao = 550000;
} // namespace

// Uses no user database. FBackup is declared before FDestino, so it already exists when it is
// asked for a new destination.
AmbienteIncrementalTeste::AmbienteIncrementalTeste(const QString& p_Linha, const QString& p_Destino)
    : FBackup(p_Linha, false), FDestino(p_Destino.isEmpty() ? FBackup.novoDestino() : p_Destino) {
    // Adding 6 keeps "/MIRAX" without the slash after it: for /tmp/x/MIRAX/NORVEL/ the index is 6
    // and left(12) gives /tmp/x/MIRAX.
    const QString raizMirax = pasta().left(pasta().indexOf(QLatin1String("/MIRAX/")) + 6);
    // Extends the settings FBackup has just defined; fresh ones would lose the Firebird password.
    TConfiguracaoImplantacao c = TConfiguracaoImplantacao::Atual();
    c.MapeamentoCaminhos = QStringLiteral("\\\\127.0.0.1\\MIRAX=") + raizMirax;
    TConfiguracaoImplantacao::Define(c);
    banco().executa(QStringLiteral("UPDATE PARAMETRO_SISTEMA SET CAMPO_VAR = ") +
                    TextoSQL(RetornaNomeComputadorComMacAddress()) +
                    QStringLiteral(" WHERE ID_PARAMETRO = 12"));
    gravaIni();
    instalaFbsvcmgr();
}

void AmbienteIncrementalTeste::gravaIni(const QString& p_Intervalo) const {
    TIniFile ini(ArquivoIniIncremental());
    ini.WriteString(kSecao, QStringLiteral("DESTINO_BACKUP"), FDestino);
    ini.WriteString(kSecao, QStringLiteral("UNID_PASTA"),
                    pasta().mid(1, pasta().indexOf(QLatin1String("/MIRAX/")) - 1));
    ini.WriteString(kSecao, QStringLiteral("INTERVALO"), p_Intervalo);
}

void AmbienteIncrementalTeste::instalaFbsvcmgr(const QString& p_Script) const {
    const QString ferramenta = ArquivoFbsvcmgr();
    // Removed in both cases: a link cannot be made over an existing file, and writing the script
    // through the old link would reach the system's own tool.
    QFile::remove(ferramenta);
    if (p_Script.isEmpty()) {
        if (!QFile::link(QStringLiteral("/usr/bin/fbsvcmgr"), ferramenta))
            throw std::runtime_error("Não foi possível ligar o fbsvcmgr à pasta do programa.");
        return;
    }
    QFile script(ferramenta);
    if (!script.open(QIODevice::WriteOnly) ||
        script.write(QByteArrayLiteral("#!/bin/sh\n") + p_Script.toUtf8() + '\n') < 0)
        throw std::runtime_error("Não foi possível gravar o fbsvcmgr de teste.");
    // Closed before any run, since Linux refuses to execute a file that is still open for writing.
    script.close();
    script.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
}

TConfigIncremental AmbienteIncrementalTeste::config(const QString& p_Email) {
    TConfigIncremental config = TConfigIncremental::Carrega(QStringLiteral("L"), p_Email);
    config.EsperaEstadoBackup = 1000;
    return config;
}

std::unique_ptr<TNBackUpIncremental>
AmbienteIncrementalTeste::cria(const QString& p_Email, TEstadoIncremental p_Estado) const {
    return std::make_unique<TNBackUpIncremental>(config(p_Email), p_Estado, exclusao());
}

void AmbienteIncrementalTeste::tick(TNBackUpIncremental& p_Motor, const QDateTime& p_Momento) {
    // The clock stays at this moment after the call, so later log names and times follow it until
    // it is set again.
    Relogio::define(p_Momento);
    p_Motor.TmrBackupIncrementalTimer();
    // The wait keeps the event loop running, so the engine's queued events are handled meanwhile.
    // At the limit, 9 minutes and 10 seconds, the macro marks the test as failed and returns from
    // this method only, not from the caller.
    QTRY_VERIFY_WITH_TIMEOUT(!p_Motor.EmExecucao(), kEsperaExecucao);
}

// The upper key is excluded: insere(100, 103) adds 100, 101 and 102, and equal limits add nothing.
// After preencheDados(100) the next free key is therefore 100.
void AmbienteIncrementalTeste::insere(int p_De, int p_Ate) const {
    banco().executa(QStringLiteral("EXECUTE BLOCK AS DECLARE I INTEGER = %1; BEGIN WHILE (I < %2) "
                                   "DO BEGIN INSERT INTO UC_USUARIOS (UCIDUSER, UCLOGIN, "
                                   "UCUSERNAME) VALUES (:I, 'login' || :I, 'Usuário ' || :I); "
                                   "I = I + 1; END END")
                        .arg(p_De)
                        .arg(p_Ate));
}

QByteArray AmbienteIncrementalTeste::resumo() const {
    // Reads through a new connection, so it sees only committed rows.
    return RestauracaoTeste::resumoTabela(banco().textoConexao(), kUsuarios);
}

namespace RestauracaoTeste {
QByteArray resumoDaCadeia(const QStringList& p_Arquivos) {
    const QString pasta = ServidorFirebirdTeste::pastaBancos() + u'/' +
                          QUuid::createUuid().toString(QUuid::WithoutBraces);
    QDir().mkpath(pasta);
    QFile::setPermissions(pasta, kAberta);
    const QString caminho = pasta + QStringLiteral("/CADEIA.FDB");
    QProcess nbackup;
    // Error output joins the normal output, so the exception below carries the tool's own message.
    nbackup.setProcessChannelMode(QProcess::MergedChannels);
    // With no input to read, the tool cannot stop to wait for an answer.
    nbackup.setStandardInputFile(QProcess::nullDevice());
    nbackup.start(QStringLiteral("nbackup"),
                  QStringList{QStringLiteral("-R"), caminho} + p_Arquivos);
    // The wait is false both after 120 seconds and when the program cannot be started. The exit
    // status is checked apart from the code, because a crash leaves no meaningful code.
    const bool restaurou = nbackup.waitForFinished(120000) &&
                           nbackup.exitStatus() == QProcess::NormalExit &&
                           nbackup.exitCode() == 0 && QFile::exists(caminho);
    if (!restaurou) {
        // A failed restore may leave a partial file, and rmdir would not remove the folder with it
        // inside.
        QFile::remove(caminho);
        QDir().rmdir(pasta);
        throw std::runtime_error(("nbackup -R falhou: " + nbackup.readAll()).toStdString());
    }
    // The server opens the file it did not create.
    QFile::setPermissions(caminho, kAberta);
    const QString banco = QStringLiteral("127.0.0.1:") + caminho;
    const QByteArray resumo = resumoTabela(banco, kUsuarios);
    removeRestaurado(banco);
    return resumo;
}
} // namespace RestauracaoTeste
