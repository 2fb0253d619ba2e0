/*
 * Binds the libzip functions at run time and keeps them in one table for the life of the process.
 * The first call of Zip() loads the library and fills the table through carregaZip(); later calls
 * hand back the same one.
 */
#include "base/update/untLibZip.h"

#include "base/platform/untBibliotecaSobDemanda.h"

namespace {
TLibZip carregaZip() {
    TBibliotecaSobDemanda biblioteca("libzip.so.4");
    TLibZip z{};
    biblioteca.Liga(z.open, "zip_open");
    biblioteca.Liga(z.discard, "zip_discard");
    biblioteca.Liga(z.get_num_entries, "zip_get_num_entries");
    biblioteca.Liga(z.get_name, "zip_get_name");
    biblioteca.Liga(z.stat_init, "zip_stat_init");
    biblioteca.Liga(z.stat_index, "zip_stat_index");
    biblioteca.Liga(z.fopen_index, "zip_fopen_index");
    biblioteca.Liga(z.fread, "zip_fread");
    biblioteca.Liga(z.fclose, "zip_fclose");
    biblioteca.Liga(z.file_get_external_attributes, "zip_file_get_external_attributes");
    biblioteca.Liga(z.strerror, "zip_strerror");
    biblioteca.Liga(z.file_strerror, "zip_file_strerror");
    biblioteca.Liga(z.error_init_with_code, "zip_error_init_with_code");
    biblioteca.Liga(z.error_strerror, "zip_error_strerror");
    biblioteca.Liga(z.error_fini, "zip_error_fini");
    biblioteca.Mantem();
    return z;
}
} // namespace

const TLibZip& Zip() {
    // When carregaZip() raises, the static stays uninitialised, so the next call tries to load
    // again.
    static const TLibZip zip = carregaZip();
    return zip;
}
