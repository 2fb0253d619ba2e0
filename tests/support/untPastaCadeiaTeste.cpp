/*
 * Builds the times and file names of a backup chain and reads folders back as string lists that a
 * test can compare in one step.
 */
#include "tests/support/untPastaCadeiaTeste.h"

#include "engines/backup/untRegrasIncremental.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QTest>

namespace CadeiaTeste {
QDateTime em(const QString& p_Hora, const QDate& p_Dia) {
    return QDateTime(p_Dia, QTime::fromString(p_Hora, Qt::ISODateWithMs));
}

QString nome(int p_Nivel, const QDate& p_Dia) {
    return RegrasIncremental::NomeArquivo(QStringLiteral("MIRAX"), p_Nivel, p_Dia);
}

QStringList arquivosEm(const QString& p_Pasta) {
    // QDir::Hidden makes stray dot files show up in the comparison too.
    return QDir(p_Pasta).entryList(QDir::Files | QDir::Hidden, QDir::Name);
}

QStringList pastasEm(const QString& p_Pasta) {
    return QDir(p_Pasta).entryList(QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name);
}

QStringList conteudoDaPasta(const QString& p_Pasta) {
    QStringList itens;
    QDirIterator it(p_Pasta, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        QFile f(it.next());
        // A file that cannot be opened is left out of the list.
        if (f.open(QIODevice::ReadOnly))
            itens << QDir(p_Pasta).relativeFilePath(f.fileName()) + u'=' +
                         QString::fromUtf8(f.readAll());
    }
    // QDirIterator promises no order, so without the sort equal folders could compare as
    // different.
    itens.sort();
    return itens;
}
} // namespace CadeiaTeste
