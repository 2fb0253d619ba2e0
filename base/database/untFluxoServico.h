#pragma once

#include "base/database/untFbCliente.h"

#include <QByteArray>
#include <QString>
#include <functional>

// The service manager's backup and restore can stream their file through the caller: a backup
// started with "stdout" as its file hands the backup to the client piece by piece, a restore
// started with "stdin" asks the client for it.

namespace fb {

// The name that makes a backup write to the caller and a restore read from it.
inline const QString kSaidaServico = QStringLiteral("stdout");
inline const QString kEntradaServico = QStringLiteral("stdin");

// The next piece of the output of a backup started with kSaidaServico; false when the output has
// ended. A failure of the service raises ErroBanco.
bool ProximoBlocoSaida(Servico& p_Servico, QByteArray& p_Bloco);

// Feeds a restore started with kEntradaServico until the service ends: p_Fornece(n) answers at
// most n bytes of the backup, empty once it has ended; p_Linha receives each line the service
// writes. A failure of the service raises ErroBanco.
void AlimentaEntrada(Servico& p_Servico, const std::function<QByteArray(qsizetype)>& p_Fornece,
                     const std::function<void(const QString&)>& p_Linha);

} // namespace fb
