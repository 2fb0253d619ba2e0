#pragma once

#include <QDate>
#include <QDateTime>
#include <QString>
#include <QStringList>
#include <set>

// The file work of the incremental backup, on local paths. Every step leaves either the old
// state or the new one: a file enters the destination whole or not at all, and a set of files
// enters its folder all together or not at all.
namespace ArquivosIncremental {
// When the file was made: its birth time, or its modification time where the file system keeps
// no birth time. Invalid when the file does not exist.
QDateTime DataCriacaoArquivo(const QString& p_Arquivo);

// The levels of p_NomeBase's files of p_Data in p_Pasta (none for an empty path), only from the
// names the chain writes: a level with a leading zero is some other file.
std::set<int> NiveisNaPasta(const QString& p_Pasta, const QString& p_NomeBase, const QDate& p_Data);

// The names of p_Pasta's entries matching "*.nbk", sorted.
QStringList ArquivosNbk(const QString& p_Pasta);

// Puts p_Origem into the destination under a temporary name there, flushes it to disk, gives
// it the name p_Destino (never over an existing file) and only then removes p_Origem. Answers
// why it could not, or nothing; a failure leaves no file at p_Destino. p_AvisoOrigem gets a
// text when the file is in place but p_Origem could not be removed.
QString MoveParaDestino(const QString& p_Origem, const QString& p_Destino, QString& p_AvisoOrigem);

// Puts the files p_Arquivos of p_Pasta into the folder p_Alvo in place of the files "*.nbk" it
// held: a new folder beside it is filled and flushed, then takes its name; the other entries of
// the old folder (the customer's files and folders) are renamed back into it, and only then are
// the files removed from p_Pasta and the old folder deleted. Answers why it could not, or
// nothing; a failure before the exchange leaves p_Pasta and p_Alvo as they were. A folder left
// by an exchange cut short is recovered first, its other entries put back; a file already in
// p_Alvo as the same file (after a run cut short after the exchange) is only removed from
// p_Pasta.
QString ReuneEmPasta(const QString& p_Pasta, const QStringList& p_Arquivos, const QString& p_Alvo);
} // namespace ArquivosIncremental
