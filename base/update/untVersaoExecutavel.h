#pragma once

#include <QtGlobal>
#include <array>
#include <optional>

// major, minor, release, build.
using NumerosVersao = std::array<quint32, 4>;

// The fixed file version of a Windows PE image (32 or 64 bits): the VS_FIXEDFILEINFO of its
// RT_VERSION resource number 1, first language, as Windows reads it. Malformed or truncated
// images give no version.
std::optional<NumerosVersao> VersaoRecursoPE(const uchar* p_Dados, qint64 p_Tamanho);

// The version text "a.b.c.d" (one to four numbers) that the build leaves in the section
// MIRAX_SECAO_VERSAO of an ELF file (32 or 64 bits, either byte order).
std::optional<NumerosVersao> VersaoSecaoELF(const uchar* p_Dados, qint64 p_Tamanho);
