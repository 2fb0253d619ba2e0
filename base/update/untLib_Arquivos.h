#pragma once

#include <QChar>
#include <QString>
#include <QStringList>

class TMemoProgresso;

// The file routines of the updates and backups. Folders are local paths with "/"; a trailing
// "/" is optional everywhere. Every file they write is complete or absent: a copy or an
// unpacked entry that fails half-way leaves the old target as it was.

// Moves p_Origem/p_Arquivo to p_Destino/p_Arquivo, never over an existing file; false when
// that fails. Two names of the same folder are refused with a message. A name that is not a
// plain file name shows the failure message and raises std::invalid_argument.
bool MoveArquivo(const QString& p_Arquivo, const QString& p_Origem, const QString& p_Destino);

// Moves every entry of p_Origem matching p_Mascara into p_Destino (created when missing, one
// level), stopping at the first move that fails; true when all moved.
bool MoveArquivos(const QString& p_Origem, const QString& p_Mascara, const QString& p_Destino);

// The entries of p_Pasta (files and folders, "." and ".." included) whose names match the
// Windows wildcard p_Mascara, in the order the system gives them; with p_ComCaminho each name
// is preceded by the folder. An unreadable folder gives an empty list.
QStringList ListaArquivos(const QString& p_Pasta, const QString& p_Mascara, bool p_ComCaminho);

// Deletes the files of p_Pasta matching p_Mascara; failures are ignored.
void ExcluiArquivos(const QString& p_Pasta, const QString& p_Mascara);

// True when the folder exists or could be created (one level: missing parents make it fail).
bool CriaPasta(const QString& p_Pasta);

// Replaces p_Pasta/p_Executavel with the entry of that name in the zip archive
// p_Pasta/p_Arquivo (stored folders ignored), keeping the previous file with the extension
// ".Old" when that name is free. A missing archive or a failed extraction (a symbolic link in
// place of the file, or more unpacked than TArquivoZip allows for the archive's size included)
// shows its message, puts the previous file back and answers false; an archive that cannot be
// opened raises std::runtime_error, after the previous file is back.
bool DescompactaArquivo(const QString& p_Pasta, const QString& p_Executavel,
                        const QString& p_Arquivo);

// Copies p_Origem/p_Arquivo over p_Destino/p_Arquivo when either cannot be read or the source
// was modified later; the copy keeps the source's modification time. False when not copied.
bool CopiaArquivoSeMaisNovo(const QString& p_Arquivo, const QString& p_Origem,
                            const QString& p_Destino);

// Copies the files (not the folders) of p_Origem into p_Destino, replacing what is there, or
// with p_SomenteMaisNovos only by CopiaArquivoSeMaisNovo. Each file copied is a line of the
// memo, which is cleared whenever it grows past 500 lines; the last line says the copy ended.
// Answers the outcome of the last file (true for none).
bool CopiaArquivos(const QString& p_Origem, const QString& p_Destino, bool p_SomenteMaisNovos,
                   TMemoProgresso* p_Memo = nullptr);

// Whether the drive with that letter can be used. Linux has no drive letters, so no letter
// names a drive here.
bool UnidadeDisponivel(QChar p_Unidade);
