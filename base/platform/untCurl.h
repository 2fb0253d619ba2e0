#pragma once

#include <curl/curl.h>

// A new libcurl handle (curl_easy_init), with libcurl set up first, once a process, to take its
// memory zeroed: it reads each FTP and SMTP reply's code with strtol straight from its receive
// buffer, where only the bytes received lie before the rest of the allocation; in zeroed memory
// a NUL follows them, so the read stays inside it (AddressSanitizer's strict string checks
// stop the program otherwise). Null when libcurl fails.
CURL* NovoCurl();
