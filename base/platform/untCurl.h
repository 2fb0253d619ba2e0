#pragma once

#include <curl/curl.h>

// The libcurl functions the program calls. The library is loaded the first time one is needed,
// not with the program: with the TLS stacks it brings it maps over 3 MB that a program waiting
// in the tray for its next backup never uses.
struct TLibCurl {
    decltype(&curl_global_init_mem) global_init_mem;
    decltype(&curl_version_info) version_info;
    decltype(&curl_easy_init) easy_init;
    decltype(&curl_easy_setopt) easy_setopt;
    decltype(&curl_easy_perform) easy_perform;
    decltype(&curl_easy_reset) easy_reset;
    decltype(&curl_easy_cleanup) easy_cleanup;
    decltype(&curl_easy_strerror) easy_strerror;
    decltype(&curl_slist_append) slist_append;
    decltype(&curl_slist_free_all) slist_free_all;
    decltype(&curl_mime_init) mime_init;
    decltype(&curl_mime_addpart) mime_addpart;
    decltype(&curl_mime_data) mime_data;
    decltype(&curl_mime_filedata) mime_filedata;
    decltype(&curl_mime_type) mime_type;
    decltype(&curl_mime_encoder) mime_encoder;
    decltype(&curl_mime_free) mime_free;
};

// libcurl, loaded once a process (any thread may ask first). Raises std::runtime_error with
// the loader's reason when the library or one of its functions is missing.
const TLibCurl& Curl();

// A new libcurl handle (curl_easy_init), with libcurl set up first, once a process, to take its
// memory zeroed: it reads each FTP and SMTP reply's code with strtol straight from its receive
// buffer, where only the bytes received lie before the rest of the allocation; in zeroed memory
// a NUL follows them, so the read stays inside it (AddressSanitizer's strict string checks
// stop the program otherwise). Null when libcurl fails; raises as Curl() when it cannot load.
CURL* NovoCurl();
