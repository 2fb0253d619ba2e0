/*
 * Keeps one isql process open and talks to it through its standard input and output. Each call
 * sends its SQL followed by a marker query and collects output until the marker's value appears.
 */
#include "tests/support/untSessaoIsqlTeste.h"

#include <QElapsedTimer>

namespace {
const QLatin1String kMarca("FIMMARCA");
}

SessaoIsql::SessaoIsql(const BancoTeste& p_Banco) {
    QProcessEnvironment amb = QProcessEnvironment::systemEnvironment();
    amb.insert(QStringLiteral("ISC_USER"), QStringLiteral("SYSDBA"));
    amb.insert(QStringLiteral("ISC_PASSWORD"), ServidorFirebirdTeste::senhaSysdba());
    FIsql.setProcessEnvironment(amb);
    FIsql.setProcessChannelMode(QProcess::MergedChannels);
    FIsql.start(QStringLiteral("isql-fb"), {QStringLiteral("-q"), p_Banco.textoConexao()});
    FIsql.waitForStarted();
}

SessaoIsql::~SessaoIsql() {
    FIsql.closeWriteChannel();
    if (!FIsql.waitForFinished(10000))
        FIsql.kill();
    FIsql.waitForFinished();
}

QString SessaoIsql::executa(const QString& p_SQL) {
    // The server joins the marker from two halves, so an echo of the statement is not mistaken for
    // its result.
    FIsql.write(
        (p_SQL + QStringLiteral("\nSELECT 'FIM' || 'MARCA' FROM RDB$DATABASE;\n")).toUtf8());
    QString saida;
    QElapsedTimer tempo;
    tempo.start();
    // Also ends after 15 s or when isql dies; the text then lacks the marker, which is what
    // responde tests.
    while (!saida.contains(kMarca) && tempo.elapsed() < 15000 &&
           FIsql.state() == QProcess::Running) {
        FIsql.waitForReadyRead(200);
        saida += QString::fromLocal8Bit(FIsql.readAll());
    }
    return saida + QString::fromLocal8Bit(FIsql.readAll());
}

bool SessaoIsql::responde() {
    return executa(QStringLiteral("SELECT 1 FROM RDB$DATABASE;")).contains(kMarca);
}
