#pragma once

// The resident memory of the benchmark process, for the memory counters.
#include <fcntl.h>
#include <sys/resource.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <string>

namespace kestrin::bench {

// The process's peak resident memory since it started, in KiB.
inline long peakResidentKiB() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss;
}

// The peak resident memory since the last resetPeakResident, in KiB, where
// the kernel tells it; otherwise the process peak, and the caller works with
// the difference.
inline long peakResidentSinceResetKiB() {
    std::ifstream status("/proc/self/status");
    for (std::string line; std::getline(status, line);)
        if (line.rfind("VmHWM:", 0) == 0) return std::strtol(line.c_str() + 6, nullptr, 10);
    return peakResidentKiB();
}

// The resident memory now, in KiB; 0 where the kernel does not tell it.
inline long currentResidentKiB() {
    std::ifstream status("/proc/self/status");
    for (std::string line; std::getline(status, line);)
        if (line.rfind("VmRSS:", 0) == 0) return std::strtol(line.c_str() + 6, nullptr, 10);
    return 0;
}

// Starts a new peak for peakResidentSinceResetKiB; answers whether the kernel allowed it.
inline bool resetPeakResident() {
    int fd = ::open("/proc/self/clear_refs", O_WRONLY | O_CLOEXEC);
    if (fd < 0) return false;
    const bool ok = ::write(fd, "5", 1) == 1;
    ::close(fd);
    return ok;
}

}  // namespace kestrin::bench
