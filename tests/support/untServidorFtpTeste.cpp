/*
 * Runs vsftpd for the tests and gives them direct access to the files and the log behind it. The
 * constructor prepares what outlasts a single start: the shared account, its PAM service and the
 * served tree. inicia then picks a port, writes the configuration and waits for the listener;
 * after mata it can be called again on the same files. grava, le and their companions work on the
 * disk under raiz(), not through FTP, so they need no running server.
 */
#include "tests/support/untServidorFtpTeste.h"

#include "tests/support/untCertificadoTeste.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMultiHash>
#include <QSaveFile>
#include <QStandardPaths>
#include <QTcpServer>
#include <csignal>
#include <fcntl.h>
#include <pwd.h>
#include <stdexcept>
#include <sys/file.h>
#include <sys/types.h>
#include <unistd.h>

namespace {
const QString kUsuario = QStringLiteral("miraxftpteste");
// Loopback only, and the account has no shell: the password guards nothing else.
const QString kSenha = QStringLiteral("Ftp#Teste-7391");
const QString kServicoPam = QStringLiteral("mirax-ftp-teste");
const QByteArray kPam = "# PAM service of the FTP server the MIRAX DIDUVU tests start.\n"
                        "auth required pam_unix.so\n"
                        "account required pam_unix.so\n";
// The folders of every product line's update server.
const char* const kLayout[] = {"/httpdocs/norvel_2012", "/httpdocs/zuqa",
                               "/httpdocs/versao_cliente"};
// Limit in milliseconds for a helper program, for one start attempt and for the wait after a kill.
constexpr int kEsperaMs = 15000;

[[noreturn]] void falha(const QString& p_Texto) {
    throw std::runtime_error(p_Texto.toStdString());
}

// Searches PATH first and then the sbin folders, which are often not in PATH.
QString programa(const QString& p_Nome) {
    const QString caminho = QStandardPaths::findExecutable(p_Nome);
    if (!caminho.isEmpty())
        return caminho;
    const QString sbin = QStandardPaths::findExecutable(p_Nome, {"/usr/sbin", "/sbin"});
    if (sbin.isEmpty())
        falha(p_Nome + QStringLiteral(" não encontrado: rode scripts/install-deps."));
    return sbin;
}

// Runs a helper program to its end and raises with its output when it fails. p_Entrada goes to
// standard input, which keeps a password out of the argument list that other processes can read.
void executa(const QString& p_Programa, const QStringList& p_Argumentos,
             const QByteArray& p_Entrada = QByteArray()) {
    QProcess processo;
    processo.setProcessChannelMode(QProcess::MergedChannels);
    processo.start(programa(p_Programa), p_Argumentos);
    processo.write(p_Entrada);
    // chpasswd reads until end of file, so without this it would wait until the time limit.
    processo.closeWriteChannel();
    if (!processo.waitForFinished(kEsperaMs) || processo.exitStatus() != QProcess::NormalExit ||
        processo.exitCode() != 0)
        falha(p_Programa + QStringLiteral(" falhou: ") +
              QString::fromLocal8Bit(processo.readAll()));
}

// Leaves the file untouched when it already holds the content. Otherwise QSaveFile writes a
// temporary file and renames it on commit, so a reader meets the old content or the new, not a
// part of it.
void gravaSeDiferente(const QString& p_Arquivo, const QByteArray& p_Conteudo) {
    QFile atual(p_Arquivo);
    if (atual.open(QIODevice::ReadOnly) && atual.readAll() == p_Conteudo)
        return;
    QSaveFile novo(p_Arquivo);
    if (!novo.open(QIODevice::WriteOnly) || novo.write(p_Conteudo) != p_Conteudo.size() ||
        !novo.commit())
        falha(QStringLiteral("não foi possível gravar ") + p_Arquivo);
}

// Test programs start servers side by side: one at a time touches the account and PAM.
class TravaConta {
public:
    // The lock belongs to the open file and makes other processes wait here. O_CLOEXEC keeps the
    // programs run under the lock from inheriting the descriptor, which could hold the lock
    // longer.
    TravaConta()
        : FFd(::open((QDir::tempPath() + QStringLiteral("/mirax-ftp-teste.lock"))
                         .toLocal8Bit()
                         .constData(),
                     O_RDWR | O_CREAT | O_CLOEXEC, 0600)) {
        if (FFd < 0 || ::flock(FFd, LOCK_EX) != 0)
            falha(QStringLiteral("não foi possível travar a conta de teste do FTP"));
    }
    // Closing the descriptor releases the lock; the lock file stays for the next process.
    ~TravaConta() { ::close(FFd); }
    TravaConta(const TravaConta&) = delete;
    TravaConta& operator=(const TravaConta&) = delete;

private:
    int FFd;
};

// The account vsftpd logs in: no home of its own ("/" lets vsftpd change into it before it
// enters its root), no shell, the tests' password.
void garanteConta() {
    if (::geteuid() != 0)
        falha(QStringLiteral("o servidor FTP de teste precisa de root (vsftpd, useradd, PAM)"));
    const TravaConta trava;
    // Looked up under the lock: otherwise two test programs could both find the account missing,
    // and the second useradd would fail.
    if (!::getpwnam(kUsuario.toLatin1().constData()))
        executa(QStringLiteral("useradd"), {"--system", "--no-create-home", "--home-dir", "/",
                                            "--shell", "/usr/sbin/nologin", kUsuario});
    // Set on each call, so an account left by an earlier run also has the expected password.
    executa(QStringLiteral("chpasswd"), {}, (kUsuario + u':' + kSenha + u'\n').toUtf8());
    gravaSeDiferente(QStringLiteral("/etc/pam.d/") + kServicoPam, kPam);
}

// Changes the owner of this one path, not of what lies below it.
void daAoUsuario(const QString& p_Caminho) {
    const passwd* conta = ::getpwnam(kUsuario.toLatin1().constData());
    if (!conta ||
        ::chown(QFile::encodeName(p_Caminho).constData(), conta->pw_uid, conta->pw_gid) != 0)
        falha(QStringLiteral("não foi possível dar ") + p_Caminho + QStringLiteral(" à conta"));
}

// Port 0 lets the kernel choose. The listener closes on return, so the port is free only at that
// moment.
quint16 portaLivre() {
    QTcpServer servidor;
    if (!servidor.listen(QHostAddress::LocalHost, 0))
        falha(QStringLiteral("nenhuma porta livre em 127.0.0.1"));
    return servidor.serverPort();
}

// Listening, read from the kernel's table: a probe connection would show in the server's log.
bool escutando(quint16 p_Porta) {
    QFile tabela(QStringLiteral("/proc/net/tcp"));
    if (!tabela.open(QIODevice::ReadOnly))
        return false;
    // The table holds the address as a hexadecimal number in the machine's byte order, here
    // little-endian, and the port as four hexadecimal digits: port 2121 is 849 in hexadecimal and
    // gives "0100007F:0849".
    const QByteArray local =
        "0100007F:" + QByteArray::number(p_Porta, 16).toUpper().rightJustified(4, '0');
    for (const QByteArray& linha : tabela.readAll().split('\n')) {
        const QList<QByteArray> campos = linha.simplified().split(' ');
        // Field 1 is the local address and field 3 the state, where 0A means listening. The size
        // test passes over the empty piece after the last newline.
        if (campos.size() > 3 && campos[1] == local && campos[3] == "0A")
            return true;
    }
    return false;
}
// Every process below p_Raiz, read from /proc: vsftpd's sessions leave its process group.
QList<pid_t> descendentes(pid_t p_Raiz) {
    // A first pass maps each parent to its children; a second walks that map down from p_Raiz.
    QMultiHash<pid_t, pid_t> filhos;
    const QStringList entradas = QDir(QStringLiteral("/proc")).entryList(QDir::Dirs);
    for (const QString& entrada : entradas) {
        QFile stat(QStringLiteral("/proc/") + entrada + QStringLiteral("/stat"));
        // A process can end between the listing and this open, and is then passed over.
        if (!stat.open(QIODevice::ReadOnly))
            continue;
        // pid (comm) state ppid ...: the name may hold blanks and parentheses.
        const QByteArray linha = stat.readAll();
        // Cuts after the last parenthesis and the blank behind it: "412 (a) b) S 87 ..." leaves "S
        // 87 ...", so campos[1] is the parent, 87.
        const QList<QByteArray> campos = linha.mid(linha.lastIndexOf(')') + 2).split(' ');
        if (campos.size() > 1)
            filhos.insert(static_cast<pid_t>(campos[1].toInt()),
                          static_cast<pid_t>(entrada.toInt()));
    }
    QList<pid_t> todos;
    QList<pid_t> pendentes{p_Raiz};
    // Each pid taken from the queue puts its own children in it, so grandchildren are found too.
    // p_Raiz itself is not in the result.
    while (!pendentes.isEmpty())
        for (const pid_t filho : filhos.values(pendentes.takeFirst())) {
            todos << filho;
            pendentes << filho;
        }
    return todos;
}
} // namespace

ServidorFtpTeste::ServidorFtpTeste(Seguranca p_Seguranca) : FSeguranca(p_Seguranca) {
    // The root is given to the account at once, so it must exist before the first start.
    garanteConta();
    // vsftpd enters the root as the account: it may pass through the folder, not list it.
    QFile::setPermissions(FPasta.path(), QFileDevice::ReadOwner | QFileDevice::WriteOwner |
                                             QFileDevice::ExeOwner | QFileDevice::ExeGroup |
                                             QFileDevice::ExeOther);
    QDir().mkpath(raiz());
    daAoUsuario(raiz());
    for (const char* pasta : kLayout)
        garantePasta(arquivoLocal(QString::fromLatin1(pasta)));
    // Becomes secure_chroot_dir, which vsftpd wants empty and not writable by the account, so it
    // is not given to it.
    QDir().mkpath(FPasta.filePath(QStringLiteral("vazia")));
    FProcesso.setProcessChannelMode(QProcess::MergedChannels);
}

ServidorFtpTeste::~ServidorFtpTeste() {
    // Runs before the members are destroyed, so the server is killed before FPasta removes its
    // files.
    mata();
}

QString ServidorFtpTeste::usuario() {
    return kUsuario;
}

QString ServidorFtpTeste::senha() {
    return kSenha;
}

QString ServidorFtpTeste::raiz() const {
    return FPasta.filePath(QStringLiteral("raiz"));
}

QString ServidorFtpTeste::arquivoLog() const {
    return FPasta.filePath(QStringLiteral("vsftpd.log"));
}

QString ServidorFtpTeste::certificado() const {
    return FPasta.filePath(QStringLiteral("certificado.pem"));
}

QString ServidorFtpTeste::arquivoLocal(const QString& p_Caminho) const {
    return raiz() + (p_Caminho.startsWith(u'/') ? p_Caminho : u'/' + p_Caminho);
}

// Every folder made on the way belongs to the account, so it can upload there.
void ServidorFtpTeste::garantePasta(const QString& p_Pasta) const {
    QStringList criadas;
    // Collects the missing folders from the deepest up, which must happen before mkpath creates
    // them. If only httpdocs exists, a request for httpdocs/a/b collects a and a/b, and the owner
    // of httpdocs is left as it is.
    for (QString p = QDir::cleanPath(p_Pasta); !QFileInfo::exists(p); p = QFileInfo(p).path())
        criadas.prepend(p);
    QDir().mkpath(p_Pasta);
    for (const QString& c : criadas)
        daAoUsuario(c);
}

void ServidorFtpTeste::grava(const QString& p_Caminho, const QByteArray& p_Conteudo) const {
    const QString arquivo = arquivoLocal(p_Caminho);
    garantePasta(QFileInfo(arquivo).path());
    QFile f(arquivo);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate) ||
        f.write(p_Conteudo) != p_Conteudo.size())
        falha(QStringLiteral("não foi possível gravar ") + arquivo);
    f.close();
    daAoUsuario(arquivo);
}

void ServidorFtpTeste::gravaGrande(const QString& p_Caminho, qint64 p_Tamanho) const {
    // Makes the empty file with its folders and owner first, so that only the length is left to
    // change.
    grava(p_Caminho, QByteArray());
    if (!QFile::resize(arquivoLocal(p_Caminho), p_Tamanho))
        falha(QStringLiteral("não foi possível aumentar ") + p_Caminho);
}

QByteArray ServidorFtpTeste::le(const QString& p_Caminho) const {
    QFile f(arquivoLocal(p_Caminho));
    // A missing file reads like an empty one; existe tells them apart.
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

bool ServidorFtpTeste::existe(const QString& p_Caminho) const {
    return QFileInfo::exists(arquivoLocal(p_Caminho));
}

void ServidorFtpTeste::remove(const QString& p_Caminho) const {
    QFile::remove(arquivoLocal(p_Caminho));
}

QString ServidorFtpTeste::log() const {
    QFile f(arquivoLog());
    if (!f.open(QIODevice::ReadOnly) || !f.seek(FInicioLog))
        return QString();
    return QString::fromUtf8(f.readAll());
}

void ServidorFtpTeste::limpaLog() {
    // The file is not truncated, since a running server may be writing to it; only the offset
    // where log() begins reading moves. A log not made yet counts as size 0.
    FInicioLog = QFileInfo(arquivoLog()).size();
}

void ServidorFtpTeste::escreveConfiguracao() const {
    // background=NO keeps vsftpd in the foreground, so FProcesso goes on tracking the server
    // itself. allow_writeable_chroot is needed because the root belongs to the account, and vsftpd
    // otherwise refuses the login. log_ftp_protocol puts the commands in the log and works only
    // with xferlog_std_format off.
    QString c =
        QStringLiteral("listen=YES\n"
                       "listen_ipv6=NO\n"
                       "listen_address=127.0.0.1\n"
                       "listen_port=%1\n"
                       "background=NO\n"
                       "anonymous_enable=NO\n"
                       "local_enable=YES\n"
                       "write_enable=YES\n"
                       "local_umask=022\n"
                       "chroot_local_user=YES\n"
                       "allow_writeable_chroot=YES\n"
                       "local_root=%2\n"
                       "pam_service_name=%3\n"
                       "userlist_enable=NO\n"
                       "secure_chroot_dir=%4\n"
                       "pasv_enable=YES\n"
                       "port_enable=YES\n"
                       "connect_from_port_20=NO\n"
                       "xferlog_enable=YES\n"
                       "xferlog_std_format=NO\n"
                       "log_ftp_protocol=YES\n"
                       "vsftpd_log_file=%5\n"
                       "dual_log_enable=NO\n"
                       "syslog_enable=NO\n"
                       "seccomp_sandbox=NO\n")
            .arg(FPorta)
            .arg(raiz(), kServicoPam, FPasta.filePath(QStringLiteral("vazia")), arquivoLog());
    // Tls and TlsExigido differ only in force_local_logins_ssl; neither forces TLS on data
    // connections.
    if (tls())
        c += QStringLiteral("ssl_enable=YES\n"
                            "rsa_cert_file=%1\n"
                            "rsa_private_key_file=%2\n"
                            "ssl_ciphers=HIGH\n"
                            "allow_anon_ssl=NO\n"
                            "force_local_logins_ssl=%3\n"
                            "force_local_data_ssl=NO\n")
                 .arg(certificado(), FPasta.filePath(QStringLiteral("chave.pem")),
                      FSeguranca == Seguranca::TlsExigido ? QStringLiteral("YES")
                                                          : QStringLiteral("NO"));
    gravaSeDiferente(FPasta.filePath(QStringLiteral("vsftpd.conf")), c.toUtf8());
}

void ServidorFtpTeste::inicia() {
    // Created once, so a restart keeps the certificate that clients already trust.
    if (tls() && !QFile::exists(certificado()))
        CriaCertificadoTeste(certificado(), FPasta.filePath(QStringLiteral("chave.pem")));
    // Another process may take the free port before the server binds it: try again.
    for (int tentativa = 0; tentativa < 5; ++tentativa) {
        // Chosen again on each attempt, so a client must read porta() after inicia returns.
        FPorta = portaLivre();
        escreveConfiguracao();
        FProcesso.start(programa(QStringLiteral("vsftpd")),
                        {FPasta.filePath(QStringLiteral("vsftpd.conf"))});
        const QDeadlineTimer prazo(kEsperaMs);
        // waitForFinished serves as a pause of 20 ms that is cut short when the server exits.
        while (FProcesso.state() != QProcess::NotRunning && !escutando(FPorta) &&
               !prazo.hasExpired())
            FProcesso.waitForFinished(20);
        // Both tests are needed: if another process took the port, it would be listening there
        // while vsftpd had already quit.
        if (FProcesso.state() == QProcess::Running && escutando(FPorta)) {
            // Moves the mark past what earlier starts wrote to the same log.
            limpaLog();
            return;
        }
        mata();
    }
    falha(QStringLiteral("o vsftpd de teste não iniciou: ") +
          QString::fromLocal8Bit(FProcesso.readAll()));
}

bool ServidorFtpTeste::ativo() const {
    return FProcesso.state() != QProcess::NotRunning;
}

void ServidorFtpTeste::mata() {
    // Lets the destructor follow an explicit mata without harm.
    if (FProcesso.state() == QProcess::NotRunning)
        return;
    // Stopped first, so it starts no session while its sessions are found.
    const pid_t servidor = static_cast<pid_t>(FProcesso.processId());
    ::kill(servidor, SIGSTOP);
    // The list must be taken while the server still exists: once it is dead its children get
    // another parent, and the links in /proc no longer lead to them.
    for (const pid_t sessao : descendentes(servidor))
        ::kill(sessao, SIGKILL);
    ::kill(servidor, SIGKILL);
    // Collects the dead process and brings the state back to NotRunning, which the next start
    // needs.
    FProcesso.waitForFinished(kEsperaMs);
}
