#pragma once

#include "engines/update/untManifesto.h"

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <optional>

// The maker's side of the signed manifests, over a folder laid out as the update server's root:
// every folder holding a version file ("versao_e_modulos_*.ini") is one product line's folder,
// and its manifest lists every other file of that folder (not of its subfolders, which are
// other lines' or the customers') with its server path.
namespace AssinaturaPasta {
// The product lines' folders under p_Raiz, as server paths ("/httpdocs/norvel_2012").
QStringList PastasDeLinha(const QString& p_Raiz);

// The manifest of one line's folder as the files are now, with p_Sequencia and the moment.
TManifesto MontaManifesto(const QString& p_Raiz, const QString& p_Pasta, qint64 p_Sequencia);

// Signs every line's folder: writes its manifest and signature beside its files, each written
// whole or not at all. Without p_Sequencia each folder takes the higher of the seconds since
// 1970 and its previous manifest's sequence + 1, so the sequence only grows. Raises
// ErroManifesto. Answers the folders signed.
QStringList Assina(const QString& p_Raiz, const QByteArray& p_ChavePrivada,
                   std::optional<qint64> p_Sequencia = std::nullopt);

// What differs from the signed state, one line per fault (empty: the folder is as signed): a
// line's folder without a manifest, a signature that p_Chaves do not prove, a file missing,
// changed or not listed, announced versions the version file does not hold.
QStringList Verifica(const QString& p_Raiz, const QList<TChavePublica>& p_Chaves);
} // namespace AssinaturaPasta
