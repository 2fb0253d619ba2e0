#pragma once

#include <QByteArray>
#include <QFile>
#include <QString>
#include <QTest>
#include <functional>

namespace DanoArquivoTeste {
// A copy is damaged where it lies: the program still holds it open while it copies.
inline void alteraNoLugar(const QString& p_Arquivo,
                          const std::function<void(QByteArray&)>& p_Dano) {
    QFile f(p_Arquivo);
    QVERIFY(f.open(QIODevice::ReadWrite));
    QByteArray dados = f.readAll();
    p_Dano(dados);
    QVERIFY(f.seek(0));
    QCOMPARE(f.write(dados), dados.size());
    QVERIFY(f.resize(dados.size()));
}
} // namespace DanoArquivoTeste
