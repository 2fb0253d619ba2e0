#pragma once

#include <zip.h>

// The libzip functions the program calls (their names without "zip_"), for module archives and
// the program's own updates. The library is loaded the first time one is needed: with the
// libcrypto it brings it maps some 1.5 MB that a program waiting in the tray never uses.
struct TLibZip {
    decltype(&zip_open) open;
    decltype(&zip_discard) discard;
    decltype(&zip_get_num_entries) get_num_entries;
    decltype(&zip_get_name) get_name;
    decltype(&zip_stat_init) stat_init;
    decltype(&zip_stat_index) stat_index;
    decltype(&zip_fopen_index) fopen_index;
    decltype(&zip_fread) fread;
    decltype(&zip_fclose) fclose;
    decltype(&zip_file_get_external_attributes) file_get_external_attributes;
    decltype(&zip_strerror) strerror;
    decltype(&zip_file_strerror) file_strerror;
    decltype(&zip_error_init_with_code) error_init_with_code;
    decltype(&zip_error_strerror) error_strerror;
    decltype(&zip_error_fini) error_fini;
};

// libzip, loaded once a process (any thread may ask first). Raises std::runtime_error with the
// loader's reason when the library or one of its functions is missing.
const TLibZip& Zip();
