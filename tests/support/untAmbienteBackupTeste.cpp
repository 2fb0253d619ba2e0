/*
 * Prepares a suite folder in which full backups can run against the local Firebird server, and
 * gives tests the means to check the result. The environment's constructor opens folder
 * permissions, publishes the deployment settings, connects the databases, creates the engine and
 * records this terminal in UC_BACKUP. The RestauracaoTeste functions take a backup file back into
 * a database of its own, count or digest its contents and drop it. Since the backup files are
 * written by the server's process, folders it must enter are opened to every user.
 */
#include "tests/support/untAmbienteBackupTeste.h"

#include "engines/backup/untBackUp.h"

#include "base/app/untConfiguracaoImplantacao.h"
#include "base/app/untLib_Funcoes.h"
#include "base/app/untLib_Rede.h"
#include "base/app/untRelogio.h"
#include "base/database/untFbCliente.h"
#include "base/database/untFirebird.h"
#include "base/platform/Windows1252.h"
#include "base/platform/untIniFile.h"
#include "engines/backup/untUC_BackupCTR.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QUuid>
#include <ibase.h>
#include <stdexcept>

namespace {
// Qt keeps one hexadecimal digit each for owner, current user, group and others, with 4 for read,
// 2 for write and 1 for execute, so this grants everything to everybody.
constexpr QFileDevice::Permissions kAberta = QFileDevice::Permissions(0x7777);

// The server's user must reach the suite folder through every folder above it.
void abreAteATemp(const QString& p_Pasta) {
    QDir pasta(p_Pasta);
    const QString temp = QDir(QDir::tempPath()).absolutePath();
    // The slash added to the prefix keeps the temporary folder itself out: for /tmp/a/b the loop
    // opens /tmp/a/b and /tmp/a, then stops at /tmp. A folder outside the temporary one is left
    // untouched.
    while (pasta.absolutePath().startsWith(temp + u'/')) {
        QFile::setPermissions(pasta.absolutePath(), kAberta);
        pasta.cdUp();
    }
}

} // namespace

void ConfiguraBackupLinux(TBackUp& p_Motor, const QString& p_Pasta) {
    p_Motor.PastaServidor = p_Pasta;
    p_Motor.Servidor = QStringLiteral("127.0.0.1");
    p_Motor.Configuracao.TIPO_SERVIDOR = QStringLiteral("L");
    // The part above "/MIRAX/", without its leading slash: for /tmp/x/MIRAX/NORVEL/ the marker is
    // at index 6, and mid(1, 5) gives "tmp/x".
    p_Motor.Configuracao.UNID_PASTA_LINUX =
        p_Pasta.mid(1, p_Pasta.indexOf(QLatin1String("/MIRAX/")) - 1);
    p_Motor.BarraPasta = QStringLiteral("/");
    p_Motor.Configuracao.EMAILBACKUP.clear();
    p_Motor.Configuracao.RestauracaoSobreposta = true;
    p_Motor.Pausas = {0, 0, 0};
}

// FDestinos is made from a short template directly under the temporary folder, which keeps the
// destination paths short. The members are destroyed in reverse order, so the engine goes before
// the connections, and these before the suite folder.
AmbienteBackupTeste::AmbienteBackupTeste(const QString& p_Linha, bool p_ComBancoUsuario)
    : FDestinos(QDir::tempPath() + QStringLiteral("/bk-XXXXXX")),
      FSuite(p_Linha, p_ComBancoUsuario) {
    abreAteATemp(FSuite.pasta());
    abreAteATemp(FDestinos.path());
    // With a user database, the line's section of dbxconnections.ini must name the main test
    // database before the connections are made.
    if (p_ComBancoUsuario)
        TIniFile(FSuite.pasta() + QStringLiteral("dbxconnections.ini"))
            .WriteString(p_Linha, QStringLiteral("Database"), FSuite.principal().textoConexao());
    DefinePastaAplicacao(FSuite.pasta());
    // These are fresh settings that replace the current ones, so anything a test adds to them,
    // such as the support account, has to come after this constructor.
    TConfiguracaoImplantacao configuracao;
    configuracao.SenhaAdministradorFirebird = ServidorFirebirdTeste::senhaSysdba();
    TConfiguracaoImplantacao::Define(configuracao);
    TFirebird::SetCaminhoBancoAtual(QString());
    if (!FServidor.CriaConexaoComBanco_ServerLocal(QStringLiteral("ISO8859_1")))
        throw std::runtime_error("Banco principal do teste inacessível.");
    if (p_ComBancoUsuario &&
        !FUsuario.CriaConexaoComBanco_ServerLocal_Usuario(QStringLiteral("ISO8859_1")))
        throw std::runtime_error("Banco de usuários do teste inacessível.");
    TFirebird::SetCaminhoBancoAtual(QString());
    // FExclusao is declared before FMotor and is therefore destroyed after the engine that
    // receives it.
    FMotor = std::make_unique<TBackUp>(FExclusao);

    ConfiguraBackupLinux(*FMotor, FSuite.pasta());
    // Only slot 1 is active, and with no destination folder yet; agendaHorario1 fills it in. The
    // MAC address and the computer name tie the row to this terminal.
    FSuite.principal().executa(
        QStringLiteral("INSERT INTO UC_BACKUP (ID_UCBACKUP, MACADRESS, COMPUTADOR, HORARIO_1, "
                       "ATIVO_1, PASTA_BACKUP_1, HORARIO_2, ATIVO_2, PASTA_BACKUP_2, HORARIO_3, "
                       "ATIVO_3, PASTA_BACKUP_3, TIPO_SERVIDOR) VALUES (1, ") +
        TextoSQL(RetornaMacAddress()) + QStringLiteral(", ") + TextoSQL(RetornaNomeComputador()) +
        QStringLiteral(", '08:00:00', 'S', '', '00:00:00', 'N', '', '00:00:00', 'N', '', 'L')"));
}

// Logs written after the folder is gone would make it again, outside any temporary folder.
AmbienteBackupTeste::~AmbienteBackupTeste() {
    DefinePastaAplicacao(QString());
}

void AmbienteBackupTeste::agendaHorario1(const QString& p_Hora, const QString& p_Destino) const {
    const QString pasta = FSuite.pasta();
    // No WHERE is needed, as the table holds just the row the constructor inserted. Passing the
    // three values to one arg call replaces them in a single pass, so a "%" followed by a digit
    // inside a path is not taken for a placeholder.
    FSuite.principal().executa(
        QStringLiteral("UPDATE UC_BACKUP SET HORARIO_1 = %1, ATIVO_1 = 'S', PASTA_BACKUP_1 = %2, "
                       "UNID_PASTA_LINUX = %3")
            .arg(TextoSQL(p_Hora), TextoSQL(p_Destino),
                 TextoSQL(pasta.mid(1, pasta.indexOf(QLatin1String("/MIRAX/")) - 1))));
    // MATCHING on the key makes the call repeatable: row 8 is inserted the first time if absent
    // and rewritten afterwards.
    FSuite.principal().executa(
        QStringLiteral("UPDATE OR INSERT INTO PARAMETRO_SISTEMA (ID_PARAMETRO, CAMPO_VAR) "
                       "VALUES (8, %1) MATCHING (ID_PARAMETRO)")
            .arg(TextoSQL(pasta)));
}

QString AmbienteBackupTeste::novoDestino() {
    // The counter grows before use, so the folders are d1, d2 and so on, and no call gets the
    // folder of an earlier one.
    const QString pasta = FDestinos.filePath(QStringLiteral("d%1").arg(++FDestinosCriados));
    QDir().mkpath(pasta);
    // Set explicitly because the process's umask limits what mkpath grants.
    QFile::setPermissions(pasta, kAberta);
    return pasta;
}

// The column name goes into the SQL as it is, so it must be a column of UC_BACKUP that holds a
// date and time.
QString AmbienteBackupTeste::ultimoBackup(const QString& p_Coluna) const {
    const QVariant valor = FSuite.principal().valor(QStringLiteral("SELECT ") + p_Coluna +
                                                    QStringLiteral(" FROM UC_BACKUP"));
    return valor.isNull() ? QString() : FormataDataHoraBanco(valor.toDateTime());
}

namespace {
QString arquivoLog(const QString& p_Pasta) {
    return p_Pasta + QStringLiteral("LOG/Log_") +
           Relogio::agora().toString(QStringLiteral("ddMMyyyy")) + QStringLiteral(".txt");
}
} // namespace

void AmbienteBackupTeste::limpaLog() const {
    QFile::remove(arquivoLog(FSuite.pasta()));
}

QString AmbienteBackupTeste::log() const {
    QFile arquivo(arquivoLog(FSuite.pasta()));
    return arquivo.open(QIODevice::ReadOnly) ? Windows1252::decodifica(arquivo.readAll())
                                             : QString();
}

void AmbienteBackupTeste::preencheDados(int p_Linhas) const {
    FSuite.principal().executa(
        QStringLiteral("EXECUTE BLOCK AS DECLARE I INTEGER = 0; BEGIN WHILE (I < %1) DO BEGIN "
                       "INSERT INTO UC_USUARIOS (UCIDUSER, UCLOGIN, UCUSERNAME) VALUES (:I, "
                       "'login' || :I, 'Usuário ' || :I); I = I + 1; END END")
            .arg(p_Linhas));
    // The pointer is null for a suite without a user database.
    if (FSuite.usuario())
        FSuite.usuario()->executa(
            QStringLiteral("EXECUTE BLOCK AS DECLARE I INTEGER = 0; BEGIN WHILE (I < %1) DO "
                           "BEGIN INSERT INTO MODULO (IDMODULO, NOMEMODULO, NOMEEXECUTAVEL) "
                           "VALUES (:I, 'Módulo ' || :I, 'MOD' || :I || '.EXE'); I = I + 1; "
                           "END END")
                .arg(p_Linhas));
}

QList<QVariantMap> AmbienteBackupTeste::historico() const {
    QList<QVariantMap> linhas;
    const std::unique_ptr<fb::Anexo> anexo = FSuite.principal().anexa();
    fb::Transacao t(*anexo);
    // Looked up in the catalogue first, because preparing a SELECT on a table that does not exist
    // raises an error instead of giving no rows.
    fb::Comando existe(*anexo, t,
                       QStringLiteral("SELECT COUNT(*) FROM RDB$RELATIONS WHERE "
                                      "RDB$RELATION_NAME = 'UC_BACKUP_HISTORICO'"));
    existe.executa();
    if (existe.campo(0).toInt() == 0)
        return linhas;
    fb::Comando c(*anexo, t,
                  QStringLiteral("SELECT * FROM UC_BACKUP_HISTORICO ORDER BY ID_HISTORICO"));
    for (c.abre(); c.proximo();) {
        QVariantMap linha;
        // Each row is keyed by column name, so tests do not depend on the order of the table's
        // columns.
        for (const QString& campo : c.nomesCampos())
            linha.insert(campo, c.campo(campo));
        linhas << linha;
    }
    return linhas;
}

QStringList AmbienteBackupTeste::bancosDeVerificacao() const {
    return QDir(FSuite.pasta()).entryList({QStringLiteral("VERIFICA_*")}, QDir::Files);
}

namespace RestauracaoTeste {
Contagem conta(const QString& p_Banco) {
    fb::Anexo anexo(ServidorFirebirdTeste::parametros(p_Banco));
    fb::Transacao t(anexo);
    // System tables and views are left out: a view would count its base tables' rows a second
    // time.
    fb::Comando tabelas(anexo, t,
                        QStringLiteral("SELECT RDB$RELATION_NAME FROM RDB$RELATIONS WHERE "
                                       "RDB$SYSTEM_FLAG = 0 AND RDB$VIEW_SOURCE IS NULL"));
    Contagem contagem;
    for (tabelas.abre(); tabelas.proximo();) {
        ++contagem.tabelas;
        // Firebird pads catalogue names with blanks, hence the trim before the name goes into the
        // query.
        fb::Comando linhas(anexo, t,
                           QStringLiteral("SELECT COUNT(*) FROM ") +
                               tabelas.campo(0).toString().trimmed());
        linhas.executa();
        contagem.registros += linhas.campo(0).toLongLong();
    }
    return contagem;
}

// The result is the row count, a colon and the SHA-256 in hexadecimal. The digest depends on row
// order, so the query needs an ORDER BY on a unique key for two databases to be comparable. A null
// and an empty text add the same bytes.
QByteArray resumoTabela(const QString& p_Banco, const QString& p_Consulta) {
    fb::Anexo anexo(ServidorFirebirdTeste::parametros(p_Banco));
    fb::Transacao t(anexo);
    fb::Comando c(anexo, t, p_Consulta);
    c.abre();
    QCryptographicHash resumo(QCryptographicHash::Sha256);
    int linhas = 0;
    while (c.proximo()) {
        ++linhas;
        // The closing byte after each field keeps the boundaries in the digest: "ab","c" and
        // "a","bc" would otherwise be equal. Another byte closes each row.
        for (int i = 0; i < c.nomesCampos().size(); ++i)
            resumo.addData(c.campo(i).toString().toUtf8() + '\x1f');
        resumo.addData(QByteArrayView("\x1e"));
    }
    return QByteArray::number(linhas) + ':' + resumo.result().toHex();
}

QString restaura(const QString& p_ArquivoBackup) {
    // A folder with a unique name lets several restores live side by side under the same file
    // name.
    const QString pasta = ServidorFirebirdTeste::pastaBancos() + u'/' +
                          QUuid::createUuid().toString(QUuid::WithoutBraces);
    QDir().mkpath(pasta);
    QFile::setPermissions(pasta, kAberta);
    const QString caminho = pasta + QStringLiteral("/RESTAURADO.FDB");
    fb::Servico servico(QStringLiteral("127.0.0.1"), QStringLiteral("SYSDBA"),
                        ServidorFirebirdTeste::senhaSysdba());
    // The server's process reads the backup and creates the database, so both paths are the
    // server's. The create option refuses to overwrite an existing database.
    servico.inicia(isc_action_svc_restore, {{isc_spb_bkp_file, p_ArquivoBackup},
                                            {isc_spb_dbname, caminho},
                                            {isc_spb_options, unsigned(isc_spb_res_create)}});
    QString linha;
    // The service runs on its own after the start; reading its output to the end is what waits for
    // the restore to finish.
    while (servico.proximaLinha(linha)) {
    }
    return QStringLiteral("127.0.0.1:") + caminho;
}

void removeRestaurado(const QString& p_Banco) {
    try {
        fb::Anexo(ServidorFirebirdTeste::parametros(p_Banco)).removeBanco();
    } catch (const fb::ErroBanco&) {
        // A restore that failed made no database.
    }
    QDir().rmdir(QFileInfo(p_Banco.mid(p_Banco.indexOf(u':') + 1)).path());
}

// Answers an empty array for a file that cannot be opened, whereas an empty file still has a
// digest of 32 digits. The file is read through the device, not loaded whole.
QByteArray md5(const QString& p_Arquivo) {
    QFile f(p_Arquivo);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    QCryptographicHash h(QCryptographicHash::Md5);
    h.addData(&f);
    return h.result().toHex();
}
} // namespace RestauracaoTeste

ContaSuporteTeste::ContaSuporteTeste()
    : ServidorSmtpTeste(Seguranca::StartTls, QStringLiteral("suporte@quorvante.com.br"),
                        QStringLiteral("S3nh@-Supor7e")) {
    inicia();
    qputenv("MIRAX_SMTP_CAINFO", certificado().toLocal8Bit());
}

void ContaSuporteTeste::configura(TBackUp& p_Motor, const QString& p_Destinatario) const {
    // Starts from the current settings so that the Firebird password defined by the environment is
    // kept.
    TConfiguracaoImplantacao c = TConfiguracaoImplantacao::Atual();
    c.EmailSuporteSMTP = QStringLiteral("127.0.0.1");
    c.EmailSuporteEndereco = QStringLiteral("suporte@quorvante.com.br");
    c.EmailSuporteSenha = QStringLiteral("S3nh@-Supor7e");
    c.EmailSuportePorta = QString::number(porta());
    TConfiguracaoImplantacao::Define(c);
    // ConfiguraBackupLinux clears this address, so it has to run before this method, not after.
    p_Motor.Configuracao.EMAILBACKUP = p_Destinatario;
}
