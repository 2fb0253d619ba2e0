#pragma once

#include <QHostAddress>
#include <QList>
#include <QString>
#include <array>

// Identity of this machine as the suite's database records it: MAC address, computer name (or
// the remote client's), IPv4 address and the terminal identity built from them. None of these
// routines raises; what cannot be found reads as empty.

using TEnderecoHardware = std::array<unsigned char, 6>;

// "00-1A-2B-3C-4D-5E": upper-case hexadecimal pairs joined by "-".
QString FormataMacAddress(const TEnderecoHardware& p_Endereco);

// The MAC address carried by the node fields of two time-based UUIDs: only when both agree and
// the node is a real adapter address. A generator without an adapter makes up a node with the
// multicast bit set, which is the same in both UUIDs of one process, so that bit rejects it.
QString MacAddressDosNos(const TEnderecoHardware& p_No1, const TEnderecoHardware& p_No2);

// The MAC address of this machine: the node of the time-based UUIDs, else the first adapter's.
QString RetornaMacAddress();

// The hardware address of the adapter with that number, counting the non-loopback interfaces
// that have one in the order of their interface index. Empty when there is no such adapter.
QString RetornaMacAddressNetBios(int p_NumeroAdaptador);

// The client's name when the session has one ("CONSOLE" or empty mean the local console),
// otherwise the machine's name.
QString EscolheNomeComputador(const QString& p_NomeMaquina, const QString& p_NomeCliente);

// The host name, or inside a remote session the name the client's address resolves to (its
// first label); a client whose address does not resolve gives the host name.
QString RetornaNomeComputador();

// Whether the program runs in a remote session (ssh or xrdp); a local session is the console.
bool EhSessaoRemota();

// IPv4 text of the remote session's client; empty when the session does not tell it or the
// client came over IPv6.
QString RetornaIPClienteRemoto();

// The address to report for this machine from the addresses its host name resolves to and
// those of its interfaces: the first IPv4 address that is not loopback, a loopback one only
// when nothing else exists.
QString EscolheIPLocal(const QList<QHostAddress>& p_Resolvidos,
                       const QList<QHostAddress>& p_DasInterfaces);

// The client's address inside a remote session, else this machine's address.
QString RetornaIP();

// MAC address + " : " + the first p_TamanhoNome characters of the computer name.
QString MontaNomeComputadorComMacAddress(const QString& p_MacAddress,
                                         const QString& p_NomeComputador, int p_TamanhoNome = 12);

// This terminal's identity, as the suite's database names it.
QString RetornaNomeComputadorComMacAddress();
