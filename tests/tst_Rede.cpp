#include "base/app/untLib_Rede.h"

#include <QRegularExpression>
#include <QSysInfo>
#include <QTest>

namespace {
// sessao() sets these same four names. One that it sets and this list lacks would stay in the
// process and change the rows that follow.
constexpr const char* kVariaveisSessao[] = {"SSH_CONNECTION", "SSH_CLIENT", "SSH_TTY",
                                            "XRDP_SESSION"};

// Hex digits become bytes in order, so "001a2b3c4d5e" gives 00 1A 2B 3C 4D 5E. The copy is bounded
// by the source alone: the text must not decode to more bytes than the address holds. A shorter
// one leaves zeros at the end, from the empty braces.
TEnderecoHardware endereco(const char* p_Hex) {
    const QByteArray bytes = QByteArray::fromHex(p_Hex);
    TEnderecoHardware e{};
    std::copy(bytes.begin(), bytes.end(), e.begin());
    return e;
}

QList<QHostAddress> enderecos(const QStringList& p_Textos) {
    QList<QHostAddress> lista;
    for (const QString& texto : p_Textos)
        lista << QHostAddress(texto);
    return lista;
}

bool ehIPv4(const QString& p_Texto) {
    static const QRegularExpression formato(QStringLiteral("^\\d{1,3}(\\.\\d{1,3}){3}$"));
    return formato.match(p_Texto).hasMatch();
}
} // namespace

class TstRede : public QObject {
    Q_OBJECT

    // The session this test runs in (ssh, for one) must not leak into the cases.
    static void limpaSessao() {
        for (const char* nome : kVariaveisSessao)
            qunsetenv(nome);
    }

private slots:
    // Qt Test calls init() and cleanup() around each data row, not just around each function.
    // Clearing afterwards matters too, because a failed QCOMPARE returns at once and skips the
    // rest of the test body.
    void init() { limpaSessao(); }
    void cleanup() { limpaSessao(); }

    // A node counts as an adapter's address when both readings agree, its multicast bit is clear
    // and it is not all zeros. Each refused row breaks just one of these, so a failure points to
    // the rule that was lost.
    void macAddressDosNos_data() {
        QTest::addColumn<QByteArray>("no1");
        QTest::addColumn<QByteArray>("no2");
        QTest::addColumn<QString>("esperado");
        QTest::newRow("nós iguais de um adaptador")
            << QByteArray("001a2b3c4d5e") << QByteArray("001a2b3c4d5e") << "00-1A-2B-3C-4D-5E";
        // 02 is 0000 0010: the locally administered bit is set but the multicast bit, the lowest
        // one, is clear, so the address is accepted.
        QTest::newRow("endereço administrado localmente")
            << QByteArray("02fc00000001") << QByteArray("02fc00000001") << "02-FC-00-00-00-01";
        QTest::newRow("nós diferentes")
            << QByteArray("001a2b3c4d5e") << QByteArray("001a2b3c4d5f") << "";
        // B7 is 1011 0111, with the lowest bit set. An adapter's own address does not carry that
        // bit, while a randomly generated node sets it. Both readings are equal here, so only the
        // bit can cause the refusal.
        QTest::newRow("nó inventado (bit multicast)")
            << QByteArray("b71a2b3c4d5e") << QByteArray("b71a2b3c4d5e") << "";
        QTest::newRow("nó zerado")
            << QByteArray("000000000000") << QByteArray("000000000000") << "";
    }

    void macAddressDosNos() {
        QFETCH(QByteArray, no1);
        QFETCH(QByteArray, no2);
        QFETCH(QString, esperado);
        QCOMPARE(MacAddressDosNos(endereco(no1.constData()), endereco(no2.constData())), esperado);
    }

    // The expected text is the MAC, " : " and the first characters of the name, cut at the given
    // size. A name shorter than the size is neither padded nor changed.
    void identidade_data() {
        QTest::addColumn<QString>("mac");
        QTest::addColumn<QString>("nome");
        QTest::addColumn<int>("tamanho");
        QTest::addColumn<QString>("esperado");
        QTest::newRow("terminal: 12 caracteres do nome")
            << "00-1A-2B-3C-4D-5E"
            << "CAIXA-PRINCIPAL-01" << 12 << "00-1A-2B-3C-4D-5E : CAIXA-PRINCI";
        QTest::newRow("nome curto inteiro") << "00-1A-2B-3C-4D-5E"
                                            << "NOTE07" << 12 << "00-1A-2B-3C-4D-5E : NOTE07";
        // The separator stays when there is no MAC, so the identity then begins with a space.
        QTest::newRow("sem MAC") << ""
                                 << "CAIXA-PRINCIPAL-01" << 12 << " : CAIXA-PRINCI";
        // The cut counts characters, not UTF-8 bytes. Ç and à take two bytes each, so twelve bytes
        // would end at "ESTAÇÃO-FI" instead of "ESTAÇÃO-FINA".
        QTest::newRow("acento é um caractere")
            << "00-1A-2B-3C-4D-5E" << QStringLiteral("ESTAÇÃO-FINANCEIRO") << 12
            << QStringLiteral("00-1A-2B-3C-4D-5E : ESTAÇÃO-FINA");
        QTest::newRow("e-mail: 20 caracteres do nome")
            << "00-1A-2B-3C-4D-5E"
            << "CAIXA-PRINCIPAL-01-SALA-2" << 20 << "00-1A-2B-3C-4D-5E : CAIXA-PRINCIPAL-01-S";
    }

    void identidade() {
        QFETCH(QString, mac);
        QFETCH(QString, nome);
        QFETCH(int, tamanho);
        QFETCH(QString, esperado);
        QCOMPARE(MontaNomeComputadorComMacAddress(mac, nome, tamanho), esperado);
        // The terminal identity takes 12 characters unless told otherwise.
        if (tamanho == 12)
            QCOMPARE(MontaNomeComputadorComMacAddress(mac, nome), esperado);
    }

    // The client's name wins over the machine's unless it is blank or the word CONSOLE in any
    // letter case. Those exceptions stand for a session with no remote client, where the machine
    // names itself.
    void nomeComputador_data() {
        QTest::addColumn<QString>("maquina");
        QTest::addColumn<QString>("cliente");
        QTest::addColumn<QString>("esperado");
        QTest::newRow("console") << "CAIXA-PRINCIPAL-01"
                                 << ""
                                 << "CAIXA-PRINCIPAL-01";
        QTest::newRow("cliente remoto") << "SERVIDOR"
                                        << "NOTE07"
                                        << "NOTE07";
        QTest::newRow("cliente CONSOLE") << "SERVIDOR"
                                         << "CONSOLE"
                                         << "SERVIDOR";
        QTest::newRow("cliente console minúsculo") << "SERVIDOR"
                                                   << "Console"
                                                   << "SERVIDOR";
        QTest::newRow("cliente em branco") << "SERVIDOR"
                                           << "   "
                                           << "SERVIDOR";
    }

    void nomeComputador() {
        QFETCH(QString, maquina);
        QFETCH(QString, cliente);
        QFETCH(QString, esperado);
        QCOMPARE(EscolheNomeComputador(maquina, cliente), esperado);
    }

    void sessao_data() {
        QTest::addColumn<QByteArray>("sshConnection");
        QTest::addColumn<QByteArray>("sshClient");
        QTest::addColumn<QByteArray>("sshTty");
        QTest::addColumn<QByteArray>("xrdp");
        QTest::addColumn<bool>("remota");
        QTest::addColumn<QString>("ipCliente");
        // A default-constructed QByteArray is null, which sessao() reads as "leave this variable
        // unset". A blank value is not null and does get set, and the last row depends on that
        // difference.
        const QByteArray nada;
        QTest::newRow("console") << nada << nada << nada << nada << false << "";
        QTest::newRow("ssh") << QByteArray("10.1.2.3 51234 10.0.0.1 22") << nada << nada << nada
                             << true << "10.1.2.3";
        QTest::newRow("só SSH_CLIENT")
            << nada << QByteArray("10.1.2.4 51234 22") << nada << nada << true << "10.1.2.4";
        QTest::newRow("SSH_CONNECTION primeiro")
            << QByteArray("10.1.2.3 51234 10.0.0.1 22") << QByteArray("10.9.9.9 51234 22") << nada
            << nada << true << "10.1.2.3";
        // A server listening on IPv6 reports an IPv4 client in mapped form, and the prefix ::ffff:
        // must go before the address is given out.
        QTest::newRow("cliente IPv4 em IPv6") << QByteArray("::ffff:10.1.2.5 51234 ::1 22") << nada
                                              << nada << nada << true << "10.1.2.5";
        // The session still counts as remote, but a true IPv6 client has no IPv4 form, so the
        // address is empty.
        QTest::newRow("cliente IPv6")
            << QByteArray("2001:db8::7 51234 2001:db8::1 22") << nada << nada << nada << true << "";
        QTest::newRow("só o terminal do ssh")
            << nada << nada << QByteArray("/dev/pts/0") << nada << true << "";
        QTest::newRow("xrdp") << nada << nada << nada << QByteArray("1") << true << "";
        // A variable that exists but holds only spaces counts as absent, so the session is local.
        QTest::newRow("variável em branco")
            << QByteArray("  ") << nada << nada << nada << false << "";
    }

    void sessao() {
        QFETCH(QByteArray, sshConnection);
        QFETCH(QByteArray, sshClient);
        QFETCH(QByteArray, sshTty);
        QFETCH(QByteArray, xrdp);
        QFETCH(bool, remota);
        QFETCH(QString, ipCliente);
        const std::pair<const char*, QByteArray> valores[] = {{"SSH_CONNECTION", sshConnection},
                                                              {"SSH_CLIENT", sshClient},
                                                              {"SSH_TTY", sshTty},
                                                              {"XRDP_SESSION", xrdp}};
        for (const auto& [nome, valor] : valores)
            if (!valor.isNull())
                qputenv(nome, valor);

        QCOMPARE(EhSessaoRemota(), remota);
        QCOMPARE(RetornaIPClienteRemoto(), ipCliente);
        // A remote session answers with the client's address even when that is empty; it must not
        // fall back to the host's own. At the console the address depends on the machine, so only
        // its shape is checked.
        if (remota)
            QCOMPARE(RetornaIP(), ipCliente);
        else
            QVERIFY2(ehIPv4(RetornaIP()), qPrintable(RetornaIP()));
    }

    // A session from a client: its name and address, the host's MAC.
    void sessaoRemotaIdentificaOCliente() {
        // Read before the session variable is set, so the later comparison shows that a remote
        // client changes the name and the address but not the MAC.
        const QString mac = RetornaMacAddress();
        QCOMPARE(RetornaNomeComputador(), QSysInfo::machineHostName());

        qputenv("SSH_CONNECTION", "127.0.0.1 40000 127.0.0.1 22");
        QCOMPARE(RetornaNomeComputador(), QStringLiteral("localhost"));
        QCOMPARE(RetornaIP(), QStringLiteral("127.0.0.1"));
        QCOMPARE(RetornaMacAddress(), mac);
        QCOMPARE(RetornaNomeComputadorComMacAddress(), mac + QStringLiteral(" : localhost"));
    }

    void escolheIPLocal_data() {
        QTest::addColumn<QStringList>("resolvidos");
        QTest::addColumn<QStringList>("interfaces");
        QTest::addColumn<QString>("esperado");
        QTest::newRow("nome resolve para a rede")
            << QStringList{"192.168.0.10"} << QStringList{"10.0.0.5"} << "192.168.0.10";
        QTest::newRow("nome em 127.0.1.1 (Debian)")
            << QStringList{"127.0.1.1"} << QStringList{"127.0.0.1", "10.0.0.5"} << "10.0.0.5";
        QTest::newRow("loopback antes da rede")
            << QStringList{"127.0.1.1", "192.168.0.10"} << QStringList{} << "192.168.0.10";
        QTest::newRow("IPv6 não serve")
            << QStringList{"fe80::1", "2001:db8::1"} << QStringList{"10.0.0.5"} << "10.0.0.5";
        QTest::newRow("IPv4 em IPv6")
            << QStringList{"::ffff:192.168.0.11"} << QStringList{} << "192.168.0.11";
        QTest::newRow("só loopback")
            << QStringList{"127.0.1.1"} << QStringList{"127.0.0.1"} << "127.0.1.1";
        QTest::newRow("nenhum endereço") << QStringList{} << QStringList{} << "";
    }

    void escolheIPLocal() {
        QFETCH(QStringList, resolvidos);
        QFETCH(QStringList, interfaces);
        QFETCH(QString, esperado);
        QCOMPARE(EscolheIPLocal(enderecos(resolvidos), enderecos(interfaces)), esperado);
    }

    // The identity must survive restarts: the MAC is a real adapter's, never a made-up node.
    void macAddressDaMaquinaEhDeUmAdaptador() {
        QStringList adaptadores;
        // The count of adapters found so far is the next index, so this asks for 0, 1, 2 and so on
        // until the answer is empty. The loop ends only because an index past the last adapter
        // gives an empty text.
        for (QString mac; !(mac = RetornaMacAddressNetBios(int(adaptadores.size()))).isEmpty();)
            adaptadores << mac;
        const QString mac = RetornaMacAddress();
        // A machine with no adapter must report no MAC at all rather than an invented one, and the
        // format check below would reject an empty text.
        if (adaptadores.isEmpty()) {
            QCOMPARE(mac, QString());
            return;
        }
        static const QRegularExpression formato(QStringLiteral("^[0-9A-F]{2}(-[0-9A-F]{2}){5}$"));
        QVERIFY2(formato.match(mac).hasMatch(), qPrintable(mac));
        QVERIFY2(adaptadores.contains(mac), qPrintable(mac + " / " + adaptadores.join(", ")));
        QCOMPARE(RetornaMacAddress(), mac);
        // A negative index is answered like one past the end, with an empty text.
        QCOMPARE(RetornaMacAddressNetBios(-1), QString());
    }
};

QTEST_GUILESS_MAIN(TstRede)
#include "tst_Rede.moc"
