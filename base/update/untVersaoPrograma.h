#pragma once

// The ELF section in which the build leaves the program's version text, so that VersaoArquivo
// reads it from the executable file as it reads a Windows module's version resource.
#define MIRAX_SECAO_VERSAO ".mirax_versao"
