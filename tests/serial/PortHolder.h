#pragma once

#include <sys/types.h>
#include <ostream>
#include <string>

// Another program that holds a port device open, in a process of its own, until destroyed.
class PortHolder {
public:
    // exclusiveMode: TIOCEXCL, as many terminal programs do; lock: flock, as Sondrix does.
    PortHolder(const std::string& path, bool exclusiveMode, bool lock);
    ~PortHolder();
    PortHolder(const PortHolder&) = delete;
    PortHolder& operator=(const PortHolder&) = delete;

    // True once the other process has the device open as asked.
    bool Holding() const { return holding_; }

private:
    pid_t pid_ = -1;
    int release_ = -1;  // closing it lets the other process go
    bool holding_ = false;
};

// What became of an open by another program running as an ordinary user.
enum class OtherOpen { Opened, Busy, Failed };

inline const char* Describe(OtherOpen result) {
    switch (result) {
        case OtherOpen::Opened:
            return "opened";
        case OtherOpen::Busy:
            return "busy";
        case OtherOpen::Failed:
            return "failed";
    }
    return "?";
}
inline void PrintTo(OtherOpen result, std::ostream* out) {
    *out << Describe(result);
}

// Opens path read-write in a process of its own (which gives up root first, so that TIOCEXCL
// applies to it) and closes it again.
OtherOpen OpenAsOrdinaryUser(const std::string& path);
