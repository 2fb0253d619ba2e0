/*
 * Mounts a tmpfs through the system's mount command and keeps the outcome, which decides whether
 * the destructor unmounts.
 */
#include "tests/support/untMontagemTmpfs.h"

#include <QDir>
#include <QProcess>

namespace {
bool roda(const QString& p_Programa, const QStringList& p_Argumentos) {
    QProcess p;
    p.setProcessChannelMode(QProcess::MergedChannels);
    // With empty input a command that asks a question cannot wait for the terminal.
    p.setStandardInputFile(QProcess::nullDevice());
    p.start(p_Programa, p_Argumentos);
    return p.waitForFinished(30000) && p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0;
}
} // namespace

MontagemTmpfs::MontagemTmpfs(const QString& p_Pasta, const QString& p_Tamanho) : FPasta(p_Pasta) {
    QDir().mkpath(FPasta);
    // Size "1m" gives the options "size=1m,mode=0777"; the mode lets other users write there.
    FMontada = roda(QStringLiteral("mount"),
                    {QStringLiteral("-t"), QStringLiteral("tmpfs"), QStringLiteral("-o"),
                     QStringLiteral("size=") + p_Tamanho + QStringLiteral(",mode=0777"),
                     QStringLiteral("tmpfs"), FPasta});
}

MontagemTmpfs::~MontagemTmpfs() {
    if (FMontada)
        roda(QStringLiteral("umount"), {FPasta});
}

bool MontagemTmpfs::somenteLeitura() {
    // The kernel refuses this remount while a file there is open for writing.
    return roda(QStringLiteral("mount"),
                {QStringLiteral("-o"), QStringLiteral("remount,ro"), FPasta});
}
