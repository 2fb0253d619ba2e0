#include "base/update/untVersaoPrograma.h"

#include "versao_programa.h"

// The executable's link requires this symbol, so the linker can neither leave this object out
// of the static library's selection nor collect the section.
extern "C" [[gnu::used, gnu::section(MIRAX_SECAO_VERSAO)]] const char mirax_versao_programa[] =
    MIRAX_VERSAO_PROGRAMA;
