#include "base/database/untFbCliente.h"
#include "base/database/untOpcoesServico.h"

#include <QTest>

// The start blocks as the service manager reads them, byte by byte: the tags and the lengths
// are the wire's, so a wrong tag or a length in the wrong order fails here rather than as a
// service that backs up the wrong file or refuses the block.
class tst_OpcoesServico : public QObject {
    Q_OBJECT

private slots:
    void blocos_data();
    void blocos();
    void textoLongoDemaisRecusado();
};

namespace {
QByteArray bytes(std::initializer_list<int> p_Valores) {
    QByteArray b;
    for (const int v : p_Valores)
        b.append(static_cast<char>(v));
    return b;
}

// A text item: its tag, its UTF-8 length low byte first, its bytes.
QByteArray texto(int p_Tag, const QString& p_Texto) {
    const QByteArray utf8 = p_Texto.toUtf8();
    return bytes({p_Tag, int(utf8.size() & 0xFF), int(utf8.size() >> 8)}) + utf8;
}

const QString kBanco = QStringLiteral("/dados/MIRAX.FDB");
const QString kArquivo = QStringLiteral("/dados/SEGUNDA.FBK.tmp");
} // namespace

void tst_OpcoesServico::blocos_data() {
    QTest::addColumn<QByteArray>("bloco");
    QTest::addColumn<QByteArray>("esperado");

    // 1 backup, 2 restore; 106 database, 5 backup file, 107 verbose, 108 options.
    QTest::newRow("backup") << fb::OpcoesBackup{kBanco, kArquivo}.Bloco()
                            << bytes({1}) + texto(106, kBanco) + texto(5, kArquivo);
    QTest::newRow("backup detalhado")
        << fb::OpcoesBackup{kBanco, kArquivo, true}.Bloco()
        << bytes({1}) + texto(106, kBanco) + texto(5, kArquivo) + bytes({107});
    // The option 0x2000 creates the database and never replaces one.
    QTest::newRow("restauração") << fb::OpcoesRestauracao{kArquivo, kBanco}.Bloco()
                                 << bytes({2}) + texto(5, kArquivo) + texto(106, kBanco) +
                                        bytes({108, 0x00, 0x20, 0x00, 0x00});
    QTest::newRow("restauração detalhada") << fb::OpcoesRestauracao{kArquivo, kBanco, true}.Bloco()
                                           << bytes({2}) + texto(5, kArquivo) + texto(106, kBanco) +
                                                  bytes({107, 108, 0x00, 0x20, 0x00, 0x00});
    // 0x4000 fills the pages whole.
    QTest::newRow("restauração com páginas cheias")
        << fb::OpcoesRestauracao{.Arquivo = kArquivo, .Banco = kBanco, .PaginasCheias = true}
               .Bloco()
        << bytes({2}) + texto(5, kArquivo) + texto(106, kBanco) +
               bytes({108, 0x00, 0x60, 0x00, 0x00});
    // The length counts UTF-8 bytes, not characters.
    const QString acentuado = QStringLiteral("/dados/AÇÃO.FDB");
    QTest::newRow("nome acentuado")
        << fb::OpcoesBackup{acentuado, kArquivo}.Bloco()
        << bytes({1, 106, 17, 0}) + acentuado.toUtf8() + texto(5, kArquivo);
    // A length past one byte carries its high byte second.
    const QString longo = QStringLiteral("/") + QString(299, u'a');
    QTest::newRow("nome de 300 bytes")
        << fb::OpcoesBackup{longo, kArquivo}.Bloco()
        << bytes({1, 106, 0x2C, 0x01}) + longo.toUtf8() + texto(5, kArquivo);
    // A number takes four bytes, low first; a byte item one byte and no length.
    QTest::newRow("número e byte")
        << fb::BlocoServico(7,
                            {{106, kBanco}, {9, static_cast<unsigned char>(3)}, {8, 0x01020304u}})
        << bytes({7}) + texto(106, kBanco) + bytes({9, 3, 8, 0x04, 0x03, 0x02, 0x01});
}

void tst_OpcoesServico::blocos() {
    QFETCH(QByteArray, bloco);
    QFETCH(QByteArray, esperado);
    QCOMPARE(bloco.toHex(' '), esperado.toHex(' '));
}

void tst_OpcoesServico::textoLongoDemaisRecusado() {
    const QString longo(65536, u'a');
    QVERIFY_THROWS_EXCEPTION(fb::ErroBanco, fb::OpcoesBackup({longo, kArquivo}).Bloco());
    // The longest the length can say still goes.
    QCOMPARE(fb::OpcoesBackup({QString(65535, u'a'), kArquivo}).Bloco().size(),
             1 + 3 + 65535 + 3 + kArquivo.size());
}

QTEST_GUILESS_MAIN(tst_OpcoesServico)
#include "tst_OpcoesServico.moc"
