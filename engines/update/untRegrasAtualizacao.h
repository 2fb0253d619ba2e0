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

// Where p_Outra stands against p_Atual by ComparaVersao, the rule stored versions rely on, when
// the versions' numbers, compared one by one (a missing one as 0, so 1.5.01 is 1.5.1), agree
// with it; SemOrdem when they do not: the rule ranks 1.100.00 before 1.99.99, 10.0.0 before
// 9.0.0 and 1.124.0 equal to 1.123.0, so no walk by the rule gets from one to the other.
// Raises std::invalid_argument unless both versions are valid.
enum class TOrdemVersao { Anterior, Igual, Posterior, SemOrdem };
TOrdemVersao OrdemVersao(const QString& p_Atual, const QString& p_Outra);

// The name with its extension (from the last "." on) replaced by p_Extensao, or p_Extensao
// appended when it has none.
QString TrocaExtensao(const QString& p_Nome, const QString& p_Extensao);

// The archive of a module on the server: the executable's name in lower case (letters a to z)
// with the extension ".zip".
QString NomeArquivoZip(const QString& p_Executavel);

// The section of the client version file that records an item: its name up to the first "."
// (the whole name when it has none), letters a to z in upper case.
QString SecaoVersaoCliente(const QString& p_Item);
