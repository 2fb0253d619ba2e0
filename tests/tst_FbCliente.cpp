#include "base/database/untFbCliente.h"
#include "tests/support/untBancoTeste.h"

#include <QDir>
#include <QFile>
#include <QSet>
#include <QTest>
#include <QUuid>
#include <ibase.h>
#include <unistd.h>

// Whatever the client library allocates for its interfaces comes from its own memory pool, out
// of LeakSanitizer's sight: a lost interface shows instead as a statement still prepared on the
// server or as a connection to the server still open.
namespace {
QVariant valorEm(fb::Anexo& p_Anexo, const QString& p_SQL) {
    fb::Transacao t(p_Anexo);
    fb::Comando c(p_Anexo, t, p_SQL);
    c.executa();
    return c.campo(0);
}

// Each call reads a fresh snapshot of the monitoring tables (one per transaction).
int comandosDaConexao(fb::Anexo& p_Anexo) {
    return valorEm(p_Anexo, QStringLiteral("SELECT COUNT(*) FROM MON$STATEMENTS "
                                           "WHERE MON$ATTACHMENT_ID = CURRENT_CONNECTION"))
        .toInt();
}

QSet<QByteArray> soquetesDoProcesso() {
    QSet<QByteArray> inodes;
    const QDir fds(QStringLiteral("/proc/self/fd"));
    for (const QString& fd : fds.entryList(QDir::System | QDir::NoDotAndDotDot)) {
        char alvo[64];
        const ssize_t n =
            ::readlink(QFile::encodeName(fds.filePath(fd)).constData(), alvo, sizeof alvo - 1);
        const QByteArray texto(alvo, n > 0 ? n : 0);
        if (texto.startsWith("socket:["))
            inodes.insert(texto.mid(8, texto.size() - 9));
    }
    return inodes;
}

// This process's TCP sockets towards the server's port 3050, in whatever state (one the server
// has shut down waits in CLOSE_WAIT until the client closes it). The kernel's table lists every
// process's sockets; those of this one are known by their inodes.
int conexoesComOServidor() {
    const QSet<QByteArray> meus = soquetesDoProcesso();
    int conexoes = 0;
    for (const char* tabela : {"/proc/self/net/tcp", "/proc/self/net/tcp6"}) {
        QFile f(QString::fromLatin1(tabela));
        if (!f.open(QIODevice::ReadOnly))
            continue;
        f.readLine(); // header
        while (!f.atEnd()) {
            const QList<QByteArray> campos = f.readLine().simplified().split(' ');
            if (campos.size() > 9 && campos[2].endsWith(":0BEA") && meus.contains(campos[9]))
                ++conexoes;
        }
    }
    return conexoes;
}

// A database path of its own that criaBanco itself is to create; dropped at the end.
class BancoACriar {
public:
    BancoACriar()
        : FCaminho(ServidorFirebirdTeste::pastaBancos() + u'/' +
                   QUuid::createUuid().toString(QUuid::WithoutBraces) + QStringLiteral(".FDB")) {}
    ~BancoACriar() {
        try {
            fb::Anexo(ServidorFirebirdTeste::parametros(textoConexao())).removeBanco();
        } catch (const fb::ErroBanco&) {
            QFile::remove(FCaminho);
        }
    }
    BancoACriar(const BancoACriar&) = delete;
    BancoACriar& operator=(const BancoACriar&) = delete;
    QString textoConexao() const { return QStringLiteral("127.0.0.1:") + FCaminho; }

private:
    QString FCaminho;
};

// Stands for an interface of the client library: counts its releases.
struct Contada {
    int liberacoes = 0;
    int release() { return ++liberacoes; }
};

struct GanchoInstalado {
    explicit GanchoInstalado(fb::SeamCriaBanco::Gancho p_Gancho) {
        fb::SeamCriaBanco::instala(std::move(p_Gancho));
    }
    ~GanchoInstalado() { fb::SeamCriaBanco::remove(); }
    GanchoInstalado(const GanchoInstalado&) = delete;
    GanchoInstalado& operator=(const GanchoInstalado&) = delete;
};
} // namespace

class TstFbCliente : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() { ServidorFirebirdTeste::garanteAtivo(); }

    // Each interface released exactly once, whoever ends up holding it: neither sanitizer sees a
    // double or a missing release of the library's objects.
    void interfaceLiberadaUmaVez() {
        using Posse = fb::Interface<Contada>;
        struct Caso {
            const char* nome;
            void (*passos)(Contada&, Contada&);
            int liberacoesA;
            int liberacoesB;
        };
        const Caso casos[] = {
            {"fim do escopo", [](Contada& a, Contada&) { Posse p(&a); }, 1, 0},
            {"esquece", [](Contada& a, Contada&) { Posse(&a).esquece(); }, 0, 0},
            {"reset troca", [](Contada& a, Contada& b) { Posse(&a).reset(&b); }, 1, 1},
            {"construção movendo",
             [](Contada& a, Contada&) {
                 Posse p(&a);
                 Posse q(std::move(p));
             },
             1, 0},
            {"atribuição movendo",
             [](Contada& a, Contada& b) {
                 Posse p(&a);
                 Posse q(&b);
                 q = std::move(p);
             },
             1, 1},
            {"atribuição a si mesma",
             [](Contada& a, Contada&) {
                 Posse p(&a);
                 Posse& mesma = p;
                 p = std::move(mesma);
             },
             1, 0},
        };
        for (const Caso& caso : casos) {
            Contada a, b;
            caso.passos(a, b);
            QVERIFY2(a.liberacoes == caso.liberacoesA && b.liberacoes == caso.liberacoesB,
                     qPrintable(QStringLiteral("%1: %2 e %3")
                                    .arg(QString::fromUtf8(caso.nome))
                                    .arg(a.liberacoes)
                                    .arg(b.liberacoes)));
        }
    }

    // The prepare succeeds and a later description of the columns fails on the server: the
    // prepared statement must not stay behind on the attachment.
    void metadadoQueFalhaNaoDeixaOComandoPreparado() {
        BancoTeste banco(BancoTeste::Esquema::Vazio);
        {
            fb::ParametrosConexao utf8 = ServidorFirebirdTeste::parametros(banco.textoConexao());
            utf8.charset = QStringLiteral("UTF8");
            fb::Anexo anexo(utf8);
            fb::Transacao t(anexo);
            anexo.executaDireto(t, QStringLiteral("CREATE TABLE NOMES (\"ИМЯ\" INTEGER)"));
            t.commit();
        }
        // The prepare brings the columns' descriptions in a buffer of the client library's own
        // size; past this many columns, the last one (whose name ISO8859_1 cannot hold) is
        // described only by the metadata call that follows.
        QStringList colunas;
        for (int i = 1; i <= 3000; ++i)
            colunas << QStringLiteral("1 AS C%1").arg(i);
        const QString sql = QStringLiteral("SELECT ") + colunas.join(QStringLiteral(", ")) +
                            QStringLiteral(", N.* FROM NOMES N");

        auto anexo = banco.anexa();
        const int antes = comandosDaConexao(*anexo);
        {
            fb::Transacao t(*anexo);
            try {
                fb::Comando c(*anexo, t, sql);
                QFAIL("o comando foi preparado sem erro");
            } catch (const fb::ErroBanco& e) {
                QVERIFY2(e.mensagem().contains(QStringLiteral("transliterate")),
                         qPrintable(e.mensagem()));
            }
        }
        QCOMPARE(comandosDaConexao(*anexo), antes);
    }

    // The server refuses to detach an attachment with an open transaction (and shuts it down):
    // the new database's attachment must still be let go, with its connection.
    void desanexoRecusadoNaCriacaoNaoDeixaOAnexo() {
        BancoACriar banco;
        const int conexoesAntes = conexoesComOServidor();
        std::unique_ptr<fb::Transacao> aberta;
        {
            GanchoInstalado gancho(
                [&](fb::Anexo& p_Novo) { aberta = std::make_unique<fb::Transacao>(p_Novo); });
            try {
                fb::Anexo::criaBanco(ServidorFirebirdTeste::parametros(banco.textoConexao()));
                QFAIL("o banco foi criado e desanexado sem erro");
            } catch (const fb::ErroBanco& e) {
                QCOMPARE(e.codigo(), long(isc_open_trans));
            }
        }
        QVERIFY(aberta);
        aberta.reset();
        QCOMPARE(conexoesComOServidor(), conexoesAntes);
    }
};

QTEST_GUILESS_MAIN(TstFbCliente)
#include "tst_FbCliente.moc"
