#pragma once

#include <QString>

// Shares ("\\SRV\MIRAX\...") and drives ("D:\...") name places on other machines; local file
// operations reach them through the folders they are mounted on here, listed in the
// deployment setting MapeamentoCaminhos as "\\SRV\MIRAX=/mnt/mirax;D:=/mnt/d".
namespace MapeamentoCaminhos {
// The setting's name, for the messages that ask for an entry.
QString NomeConfiguracao();

// A share or a drive path, with either separator.
bool EhCaminhoWindows(const QString& p_Caminho);

// The local path of p_Caminho: a local path as it stands; a share or drive path by the
// longest entry of p_Mapeamento it lies in (names compared without regard to case, "\" and
// "/" alike), the rest joined with "/". Empty when no entry covers it.
QString Converte(const QString& p_Caminho, const QString& p_Mapeamento);

// Converte with the deployment setting.
QString CaminhoLocal(const QString& p_Caminho);

// Tells that p_Caminho has no entry in the setting.
QString MensagemNaoMapeado(const QString& p_Caminho);
} // namespace MapeamentoCaminhos
