#pragma once

#include <QByteArray>
#include <QString>
#include <QtGlobal>
#include <functional>

// A backup copied into its destination counts only when the copy is the server's file: same
// size and same SHA-256, the copy read back from the disk after it was flushed.

// SHA-256 of the file; empty when it cannot be read. With p_DoDisco the file's cached pages are
// dropped first, so that what is read is what the device holds.
QByteArray Sha256Arquivo(const QString& p_Caminho, bool p_DoDisco);

struct TCopiaConferida {
    enum class Resultado { Copiada, Falhou, Difere };
    Resultado resultado = Resultado::Falhou;
    qint64 tamanhoOrigem = -1;
    qint64 tamanhoCopia = -1;
    QByteArray sha256Origem; // hexadecimal
    QByteArray sha256Copia;
};

// Copies p_Origem into p_Copia (replacing it) and compares the two in the same pass: the origin's
// digest from the blocks as they are read, the copy's from each block read back once it has
// reached the device. p_AposBloco, when given, receives the copy each time a block was written
// into it, before that block is read back. A copy that failed or does not match is removed; a
// good one, flushed, stays for PoeNoLugar.
TCopiaConferida CopiaConferida(const QString& p_Origem, const QString& p_Copia,
                               const std::function<void(const QString&)>& p_AposBloco);

// Puts p_Temporario under the name p_Destino, replacing it, and flushes the folder's entry.
bool PoeNoLugar(const QString& p_Temporario, const QString& p_Destino);
