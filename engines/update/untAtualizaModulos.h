#pragma once

#include <QString>
#include <optional>

// Stores the zip archive p_Arquivo and its version into the UC_VERSAO row p_Id_Versao, on a
// fresh main connection closed again afterwards. Only an archive whose every entry reads back
// with its CRC is stored; the archive of this program (module DIDUVU) only when the program
// inside carries p_Versao. A refused archive, an id that matches no row, or a database error
// show "Não foi possível atualizar a versão do módulo ..." with the reason and answer false.
// The archive's SHA-256 goes with it, and p_Sequencia, the sequence of the signed manifest that
// vouched for it (none: stored unsigned).
bool GravaArquivoVersao(int p_Id_Versao, const QString& p_Versao, const QString& p_Arquivo,
                        std::optional<qint64> p_Sequencia = std::nullopt);
