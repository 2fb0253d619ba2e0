#pragma once

#include <unistd.h>

// An open file descriptor, closed once with its owner (-1 holds none).
class TDescritor {
public:
    explicit TDescritor(int p_Fd) : FFd(p_Fd) {}
    ~TDescritor() {
        if (FFd >= 0)
            ::close(FFd);
    }
    TDescritor(const TDescritor&) = delete;
    TDescritor& operator=(const TDescritor&) = delete;
    int fd() const { return FFd; }

private:
    int FFd;
};
