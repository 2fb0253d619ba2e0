#pragma once

#include <QString>

// The blocking row of UC_RESTRICAO_IP: an address no machine has, so the suite's modules let
// no one in while it is the only row.
QString IPBloqueioAtualizacao();

// Blocks ("B") or releases (any other value) the suite through UC_RESTRICAO_IP on a fresh
// main connection, closed again afterwards. Blocking keeps the customer's own rows in the file
// MIRAX_RESTRICAO_IP.JSON of the program folder (written before they leave the table), removes
// them and puts the single blocking row; blocking again keeps what was kept the first time.
// Releasing removes only the blocking row, puts the kept rows back and then deletes the file.
// Each runs in one transaction: true when it committed. A database error is logged as itself
// and answers false; the connection is closed in every case.
bool RestricaoIP_Para_Atualizacao(const QString& p_Situacao);

// For the update terminal at start-up: a blocking row left by a run that never released it
// (the program ended without going back) is released and logged. True when there was one.
bool LiberaBloqueioDeixado();
