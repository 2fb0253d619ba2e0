#pragma once

#include <QString>

// Rules for the names and versions the updates exchange with the server and the suite's
// databases.

// A name that may become a file name, an FTP path or an INI section as it stands: not empty,
// no folder, no wildcard, no brackets, no control character, no blank at either end.
bool EhNomeArquivoSimples(const QString& p_Nome);

// One to four numbers separated by dots, each of at most nine digits: what ComparaVersao
// compares without failing and the script and client version files can carry.
bool EhVersaoValida(const QString& p_Versao);

// The name with its extension (from the last "." on) replaced by p_Extensao, or p_Extensao
// appended when it has none.
QString TrocaExtensao(const QString& p_Nome, const QString& p_Extensao);

// The archive of a module on the server: the executable's name in lower case (letters a to z)
// with the extension ".zip".
QString NomeArquivoZip(const QString& p_Executavel);

// The section of the client version file that records an item: its name up to the first "."
// (the whole name when it has none), letters a to z in upper case.
QString SecaoVersaoCliente(const QString& p_Item);
