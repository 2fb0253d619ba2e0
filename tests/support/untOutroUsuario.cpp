/*
 * Runs a function in a forked child that has given up root, and brings its text back through a
 * pipe. Other changes the function makes in memory stay in the child.
 */
#include "tests/support/untOutroUsuario.h"

#include <QFile>
#include <grp.h>
#include <pwd.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {
const passwd* nobody() {
    return ::getpwnam("nobody");
}

void escreveTudo(int fd, const QByteArray& dados) {
    qsizetype enviados = 0;
    while (enviados < dados.size()) {
        const ssize_t n =
            ::write(fd, dados.constData() + enviados, static_cast<size_t>(dados.size() - enviados));
        if (n <= 0)
            return;
        enviados += n;
    }
}
} // namespace

namespace OutroUsuario {
bool disponivel() {
    return ::geteuid() == 0 && nobody() != nullptr;
}

uid_t uid() {
    // Call only when disponivel() is true; without an account entry nobody() is null.
    return nobody()->pw_uid;
}

gid_t gid() {
    return nobody()->pw_gid;
}

bool entrega(const QString& p_Caminho) {
    // lchown() changes a symbolic link itself, not its target.
    return ::lchown(QFile::encodeName(p_Caminho).constData(), uid(), gid()) == 0;
}

QString executa(const std::function<QString()>& p_Trabalho) {
    int canal[2];
    if (::pipe(canal) != 0)
        return QStringLiteral("<pipe falhou>");
    const uid_t u = uid();
    const gid_t g = gid();
    const pid_t filho = ::fork();
    if (filho == 0) {
        ::close(canal[0]);
        // The order matters: after setuid() the child no longer has the right to change its
        // groups.
        if (::setgroups(0, nullptr) != 0 || ::setgid(g) != 0 || ::setuid(u) != 0)
            ::_exit(2);
        escreveTudo(canal[1], p_Trabalho().toUtf8());
        ::_exit(0);
    }
    ::close(canal[1]);
    // The parent reads to the end before waiting, as a child writing more than the pipe holds
    // would otherwise block forever. The end comes only once every write end is closed, the
    // parent's included. If fork() failed, the read ends at once and the check below reports it.
    QByteArray resposta;
    char bloco[4096];
    ssize_t n;
    while ((n = ::read(canal[0], bloco, sizeof bloco)) > 0)
        resposta.append(bloco, n);
    ::close(canal[0]);
    int estado = 0;
    if (filho < 0 || ::waitpid(filho, &estado, 0) != filho || !WIFEXITED(estado) ||
        WEXITSTATUS(estado) != 0)
        return QStringLiteral("<o processo como nobody falhou>");
    return QString::fromUtf8(resposta);
}
} // namespace OutroUsuario
