#pragma once

#include <QByteArray>

// Loads deployment settings made of p_Linhas below "[IMPLANTACAO]", from an owner-only file as
// the program requires; raises when the file cannot be written.
void CarregaImplantacaoTeste(const QByteArray& p_Linhas);
