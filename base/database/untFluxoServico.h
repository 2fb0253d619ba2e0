#pragma once

#include "base/database/untFbCliente.h"

#include <QByteArray>
#include <QString>
#include <functional>

// The service manager's restore can read its backup from the caller: started with "stdin" as
// its file, it asks the client for the backup piece by piece.

namespace fb {

// The file name that makes a restore read from the caller.
inline const QString kEntradaServico = QStringLiteral("stdin");

// Feeds a restore started with kEntradaServico until the service ends: p_Fornece(destino, n)
// writes at most n bytes of the backup into destino and answers how many, 0 once it has ended;
// p_Linha receives each line the service writes. A failure of the service raises ErroBanco.
void AlimentaEntrada(Servico& p_Servico,
                     const std::function<qsizetype(char* p_Destino, qsizetype p_Maximo)>& p_Fornece,
                     const std::function<void(const QString&)>& p_Linha);

} // namespace fb
