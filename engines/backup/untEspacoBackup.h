#pragma once

#include <QString>
#include <QStringList>
#include <QtGlobal>
#include <optional>
#include <vector>

// Room before a backup starts: a backup that fills its disk half-way fails late and leaves a
// partial file, so the run checks first whether every folder it writes into has room for the
// file it expects there, with a margin.

// What one folder will receive: its name as the user knows it (for the message), its local
// form (for the file system) and the bytes the run will write there.
struct TEspacoExigido {
    QString Pasta;
    QString Local;
    qint64 Bytes = 0;
};

struct TFaltaEspaco {
    QString Pasta;
    qint64 Livre = 0;
    qint64 Necessario = 0;
};

// The expected size plus 10 % and 64 MiB: the new backup is rarely smaller than the last one,
// and a disk filled to its last byte troubles every other program on it.
qint64 EspacoComMargem(qint64 p_Bytes);

// The first folder whose file system lacks the room (margin included) for what it will
// receive. Folders on the same file system add their bytes up; a folder whose file system
// cannot be asked (missing, not mounted) is left out.
std::optional<TFaltaEspaco> VerificaEspacoLivre(const std::vector<TEspacoExigido>& p_Pastas);

// "Espaço insuficiente em <pasta> para o backup: livres <x>, necessários <y>."
QString MensagemFaltaEspaco(const TFaltaEspaco& p_Falta);

// The check every backup makes before it starts (full and incremental alike): the message of
// the first folder short of room, nothing when all have it.
std::optional<QString> FaltaEspacoAntesDoBackup(const std::vector<TEspacoExigido>& p_Pastas);

// The size of the newest file matching any of p_Filtros (name patterns, "ZUQA_???.FBK") in
// any of p_Pastas, the best guess of the next one; 0 when there is none.
qint64 TamanhoMaisRecente(const QStringList& p_Pastas, const QStringList& p_Filtros);

// A size for people: "512 bytes", "1,5 KiB", "63,2 MiB", "1,57 GiB".
QString TamanhoLegivel(qint64 p_Bytes);
