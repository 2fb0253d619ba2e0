#include "shell/platform/untInicioAutomatico.h"

#include "base/platform/untArquivoSistema.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <sys/stat.h>

namespace {
QString pastaConfiguracao() {
    const QString xdg = qEnvironmentVariable("XDG_CONFIG_HOME");
    if (QDir::isAbsolutePath(xdg))
        return xdg;
    return QDir::homePath() + QStringLiteral("/.config");
}

// Inside a quoted argument these four are written with a backslash before them.
QString argumentoEntreAspas(const QString& p_Texto) {
    QString argumento = QStringLiteral("\"");
    for (const QChar c : p_Texto) {
        if (c == u'"' || c == u'`' || c == u'$' || c == u'\\')
            argumento += u'\\';
        argumento += c;
    }
    return argumento + u'"';
}

// The string escapes apply to the whole value before the quoting is read.
QString valorTexto(const QString& p_Texto) {
    QString valor;
    for (const QChar c : p_Texto) {
        if (c == u'\\')
            valor += QStringLiteral("\\\\");
        else if (c == u'\n')
            valor += QStringLiteral("\\n");
        else if (c == u'\t')
            valor += QStringLiteral("\\t");
        else if (c == u'\r')
            valor += QStringLiteral("\\r");
        else
            valor += c;
    }
    return valor;
}
} // namespace

namespace InicioAutomatico {
QString ArquivoEntrada() {
    return pastaConfiguracao() + QStringLiteral("/autostart/MIRAX_DIDUVU.desktop");
}

QString LinhaExec(const QString& p_Programa) {
    // GLib's launchers look the program up before "%%" becomes "%" again, so they would not find
    // a path holding one: the shell, which they do find, starts it, taking the path as $0.
    const QStringList argumentos =
        p_Programa.contains(u'%') ? QStringList{QStringLiteral("/bin/sh"), QStringLiteral("-c"),
                                                QStringLiteral("exec \"$0\""), p_Programa}
                                  : QStringList{p_Programa};
    QStringList citados;
    for (const QString& argumento : argumentos)
        citados << argumentoEntreAspas(argumento);
    // A "%" would start a field code: the literal one is doubled.
    return valorTexto(citados.join(u' ').replace(u'%', QStringLiteral("%%")));
}

bool Grava(const QString& p_Programa) {
    const QString arquivo = ArquivoEntrada();
    if (!QDir().mkpath(QFileInfo(arquivo).path()))
        return false;
    const QByteArray conteudo = QStringLiteral("[Desktop Entry]\n"
                                               "Type=Application\n"
                                               "Name=MIRAX Diduvu\n"
                                               "Exec=%1\n"
                                               "Terminal=false\n"
                                               "X-GNOME-Autostart-enabled=true\n")
                                    .arg(LinhaExec(p_Programa))
                                    .toUtf8();
    TGravacaoAtomica gravacao(arquivo);
    return gravacao.Aberta() && gravacao.Escreve(conteudo.constData(), conteudo.size()) &&
           gravacao.Conclui(0644, timespec{0, UTIME_NOW}, true);
}

bool Remove() {
    const QString arquivo = ArquivoEntrada();
    return !QFileInfo::exists(arquivo) || QFile::remove(arquivo);
}
} // namespace InicioAutomatico
