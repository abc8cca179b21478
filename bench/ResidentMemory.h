#pragma once

#include <cstring>
#include <fstream>
#include <string>

// The process's resident memory as Linux reports it, in KiB.
namespace ResidentMemory {

// A field of /proc/self/status: "VmRSS:" now, "VmHWM:" the most since the last reset.
inline long kib(const char* field = "VmRSS:") {
    std::ifstream status("/proc/self/status");
    for (std::string line; std::getline(status, line);)
        if (line.rfind(field, 0) == 0) return std::stol(line.substr(std::strlen(field)));
    return 0;
}

// Starts the high-water mark again at what is resident now.
inline void resetPeak() { std::ofstream("/proc/self/clear_refs") << "5"; }

} // namespace ResidentMemory
