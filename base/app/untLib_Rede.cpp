/*
 * Works out the identity of this terminal from libuuid, the network interfaces, the name resolver
 * and the environment, then joins MAC address and name into one text. A remote session, recognised
 * by its environment variables, changes the source: name and IP come from the client's address,
 * while the MAC address stays this machine's. Fetching is kept apart from choosing and formatting,
 * so the rules in EscolheIPLocal or MacAddressDosNos can run on given values. A failed step yields
 * an empty text or a null address, which the next step takes as its cue to fall back.
 */
#include "base/app/untLib_Rede.h"

#include <QHostInfo>
#include <QNetworkInterface>
#include <QSysInfo>
#include <algorithm>
#include <arpa/inet.h>
#include <netdb.h>
#include <sys/socket.h>
#include <uuid/uuid.h>

namespace {
// The lowest bit of the first byte marks a group address, which no single adapter carries: a first
// byte of 0x02 passes, 0x03 does not.
constexpr unsigned char kBitMulticast = 0x01;

bool ehZerado(const TEnderecoHardware& p_Endereco) {
    return std::all_of(p_Endereco.begin(), p_Endereco.end(),
                       [](unsigned char b) { return b == 0; });
}

bool ehEnderecoDeAdaptador(const TEnderecoHardware& p_Endereco) {
    return !ehZerado(p_Endereco) && !(p_Endereco[0] & kBitMulticast);
}

// libuuid puts the adapter's address in the node of a time-based UUID when it finds one.
TEnderecoHardware noDeUuidTemporal() {
    uuid_t uuid;
    uuid_generate_time(uuid);
    TEnderecoHardware no;
    // The node is the last six of the UUID's sixteen bytes, 10 to 15.
    std::copy(uuid + 10, uuid + 16, no.begin());
    return no;
}

QList<TEnderecoHardware> enderecosDosAdaptadores() {
    QList<QNetworkInterface> interfaces = QNetworkInterface::allInterfaces();
    // Adapter numbers are positions in this list, so it is sorted rather than left in the order Qt
    // returns.
    std::sort(interfaces.begin(), interfaces.end(),
              [](const QNetworkInterface& a, const QNetworkInterface& b) {
                  return a.index() < b.index();
              });
    QList<TEnderecoHardware> enderecos;
    for (const QNetworkInterface& interface : interfaces) {
        if (interface.flags() & QNetworkInterface::IsLoopBack)
            continue;
        // "00:1A:2B:3C:4D:5E" without its colons decodes to six bytes. An interface without an
        // address gives none, and the size test skips it before the copy into the six-byte array.
        const QByteArray bytes =
            QByteArray::fromHex(interface.hardwareAddress().remove(u':').toLatin1());
        if (bytes.size() != 6)
            continue;
        TEnderecoHardware endereco;
        std::copy(bytes.begin(), bytes.end(), endereco.begin());
        if (!ehZerado(endereco))
            enderecos << endereco;
    }
    return enderecos;
}

QString variavel(const char* p_Nome) {
    return qEnvironmentVariable(p_Nome).trimmed();
}

// ssh gives "client_address client_port ..." in either variable.
QHostAddress enderecoClienteRemoto() {
    // A session known only by SSH_TTY or XRDP_SESSION passes this test too, but tells no client
    // address and ends in the null address below.
    if (!EhSessaoRemota())
        return {};
    for (const char* nome : {"SSH_CONNECTION", "SSH_CLIENT"}) {
        const QString valor = variavel(nome);
        // The first variable with content decides; if its first field is no address, QHostAddress
        // is null and the second is not tried.
        if (!valor.isEmpty())
            return QHostAddress(valor.section(u' ', 0, 0));
    }
    return {};
}

QString textoIPv4(const QHostAddress& p_Endereco) {
    bool ehIPv4 = false;
    // The value is in host order with the first octet highest: 0x7F000001 is split into 127, 0, 0
    // and 1.
    const quint32 ip = p_Endereco.toIPv4Address(&ehIPv4);
    if (!ehIPv4)
        return {};
    return QStringLiteral("%1.%2.%3.%4")
        .arg(ip >> 24)
        .arg((ip >> 16) & 0xFF)
        .arg((ip >> 8) & 0xFF)
        .arg(ip & 0xFF);
}

// The name the address resolves to, without its domain; empty when it has none.
QString nomeDoEndereco(const QHostAddress& p_Endereco) {
    sockaddr_storage endereco{};
    socklen_t tamanho = 0;
    if (p_Endereco.protocol() == QAbstractSocket::IPv4Protocol) {
        auto* ipv4 = reinterpret_cast<sockaddr_in*>(&endereco);
        ipv4->sin_family = AF_INET;
        // The socket structure wants network byte order while Qt gives host order; the IPv6 bytes
        // below are already in network order and are copied as they are.
        ipv4->sin_addr.s_addr = htonl(p_Endereco.toIPv4Address());
        tamanho = sizeof(sockaddr_in);
    } else if (p_Endereco.protocol() == QAbstractSocket::IPv6Protocol) {
        auto* ipv6 = reinterpret_cast<sockaddr_in6*>(&endereco);
        ipv6->sin6_family = AF_INET6;
        const Q_IPV6ADDR bytes = p_Endereco.toIPv6Address();
        std::copy(std::begin(bytes.c), std::end(bytes.c), ipv6->sin6_addr.s6_addr);
        tamanho = sizeof(sockaddr_in6);
    } else {
        return {};
    }
    char nome[NI_MAXHOST];
    // NI_NAMEREQD makes an unresolved address fail; otherwise its numeric text would come back and
    // the cut at the first dot would pass "10" off as a name.
    if (getnameinfo(reinterpret_cast<sockaddr*>(&endereco), tamanho, nome, sizeof nome, nullptr, 0,
                    NI_NAMEREQD) != 0)
        return {};
    return QString::fromLocal8Bit(nome).section(u'.', 0, 0);
}
} // namespace

QString FormataMacAddress(const TEnderecoHardware& p_Endereco) {
    QStringList pares;
    for (unsigned char byte : p_Endereco)
        pares << QStringLiteral("%1").arg(byte, 2, 16, QLatin1Char('0')).toUpper();
    return pares.join(u'-');
}

QString MacAddressDosNos(const TEnderecoHardware& p_No1, const TEnderecoHardware& p_No2) {
    if (p_No1 != p_No2 || !ehEnderecoDeAdaptador(p_No1))
        return {};
    return FormataMacAddress(p_No1);
}

QString RetornaMacAddress() {
    const QString mac = MacAddressDosNos(noDeUuidTemporal(), noDeUuidTemporal());
    // The fallback can be empty as well, when no adapter has a usable address.
    return mac.isEmpty() ? RetornaMacAddressNetBios(0) : mac;
}

QString RetornaMacAddressNetBios(int p_NumeroAdaptador) {
    const QList<TEnderecoHardware> enderecos = enderecosDosAdaptadores();
    if (p_NumeroAdaptador < 0 || p_NumeroAdaptador >= enderecos.size())
        return {};
    return FormataMacAddress(enderecos.at(p_NumeroAdaptador));
}

QString EscolheNomeComputador(const QString& p_NomeMaquina, const QString& p_NomeCliente) {
    if (p_NomeCliente.trimmed().isEmpty() ||
        p_NomeCliente.compare(QLatin1String("CONSOLE"), Qt::CaseInsensitive) == 0)
        return p_NomeMaquina;
    return p_NomeCliente;
}

QString RetornaNomeComputador() {
    const QHostAddress cliente = enderecoClienteRemoto();
    // A null client skips the lookup, and an empty name from either path makes the choice fall to
    // the host name.
    return EscolheNomeComputador(QSysInfo::machineHostName(),
                                 cliente.isNull() ? QString() : nomeDoEndereco(cliente));
}

// A variable holding only blanks counts as unset, since variavel trims it.
bool EhSessaoRemota() {
    // xrdp marks its sessions with XRDP_SESSION.
    for (const char* nome : {"SSH_CONNECTION", "SSH_CLIENT", "SSH_TTY", "XRDP_SESSION"})
        if (!variavel(nome).isEmpty())
            return true;
    return false;
}

QString RetornaIPClienteRemoto() {
    return textoIPv4(enderecoClienteRemoto());
}

QString EscolheIPLocal(const QList<QHostAddress>& p_Resolvidos,
                       const QList<QHostAddress>& p_DasInterfaces) {
    QString loopback;
    // Both lists are searched before a loopback address is accepted: if the host name resolves
    // only to loopback, a network address among the interfaces still wins. Addresses without an
    // IPv4 form are passed over.
    for (const QList<QHostAddress>* lista : {&p_Resolvidos, &p_DasInterfaces})
        for (const QHostAddress& endereco : *lista) {
            const QString texto = textoIPv4(endereco);
            if (texto.isEmpty())
                continue;
            if (!endereco.isLoopback())
                return texto;
            if (loopback.isEmpty())
                loopback = texto;
        }
    return loopback;
}

QString RetornaIP() {
    if (EhSessaoRemota())
        return RetornaIPClienteRemoto();
    // fromName blocks until the lookup ends, so a slow name server delays the caller.
    return EscolheIPLocal(QHostInfo::fromName(QHostInfo::localHostName()).addresses(),
                          QNetworkInterface::allAddresses());
}

QString MontaNomeComputadorComMacAddress(const QString& p_MacAddress,
                                         const QString& p_NomeComputador, int p_TamanhoNome) {
    // With 12, "ESTACAO-FINANCEIRO" becomes "ESTACAO-FINA"; a shorter name is kept whole, and an
    // empty MAC address still leaves the separator in front.
    return p_MacAddress + QStringLiteral(" : ") + p_NomeComputador.left(p_TamanhoNome);
}

QString RetornaNomeComputadorComMacAddress() {
    return MontaNomeComputadorComMacAddress(RetornaMacAddress(), RetornaNomeComputador());
}
