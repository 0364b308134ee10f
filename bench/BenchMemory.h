#pragma once

// The resident memory of the benchmark process, for the memory counters.
#include <fcntl.h>
#include <sys/resource.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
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

// Runs this program again, in a fresh process, with the arguments `mode`
// and `count`, and answers the N of the line "peak_above_open_vault_kib N"
// it prints; negative when it printed none or failed. A fresh process per
// run: a peak read after pages freed by an earlier run would undercount.
inline long peakAboveOpenVaultInFreshProcessKiB(const std::string& mode, long count) {
    std::error_code ec;
    const auto program = std::filesystem::read_symlink("/proc/self/exe", ec);
    if (ec) return -1;
    const std::string command = "'" + program.string() + "' " + mode + " " + std::to_string(count);
    std::FILE* pipe = ::popen(command.c_str(), "r");
    if (!pipe) return -1;
    long kib = -1;
    char line[256];
    while (std::fgets(line, sizeof line, pipe)) std::sscanf(line, "peak_above_open_vault_kib %ld", &kib);
    return ::pclose(pipe) == 0 ? kib : -1;
}

}  // namespace kestrin::bench
