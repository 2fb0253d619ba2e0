#pragma once

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QString>
#include <QTest>

// A file's bytes as the tests read and write them; a file that cannot be read reads as empty.
inline QByteArray conteudo(const QString& p_Arquivo) {
    QFile f(p_Arquivo);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// p_Conteudo as the whole of p_Arquivo, its folder made when missing.
inline void escreve(const QString& p_Arquivo, const QByteArray& p_Conteudo) {
    QDir().mkpath(QFileInfo(p_Arquivo).path());
    QFile f(p_Arquivo);
    QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    QCOMPARE(f.write(p_Conteudo), p_Conteudo.size());
}
