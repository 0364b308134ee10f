/*
 * Keeps one marker file per running process, so that a later start can tell which runs never
 * finished. Construction first collects the markers already there and compares the kept version,
 * then writes its own marker. After a sweep the markers of dead processes go and the version is
 * written; a clean end removes the run's own marker. An empty own_ means this run is unrecorded,
 * and the later steps depend on that.
 */
#include "platform/foundation/RunRecord.h"

#include <unistd.h>

#include <fstream>
#include <sstream>

#include "platform/foundation/NSFileManager.h"
#include "platform/foundation/ParallelSync.h"

namespace platform {

namespace fs = std::filesystem;

namespace {

// "<process>-<pid>-<start>.run": the pid and the start ticks, read from the right.
std::optional<std::pair<long, std::uint64_t>> parseRecordName(const std::string& name) {
    if (!name.ends_with(RunRecord::kRecordSuffix)) return std::nullopt;
    const std::string stem = name.substr(0, name.size() - std::string(RunRecord::kRecordSuffix).size());
    const auto startDash = stem.rfind('-');
    if (startDash == std::string::npos || startDash == 0) return std::nullopt;
    // The process name may hold dashes itself: "my-app-1234-98765.run" gives pid 1234 and start
    // 98765. The test for 0 above also keeps startDash - 1 from wrapping.
    const auto pidDash = stem.rfind('-', startDash - 1);
    if (pidDash == std::string::npos) return std::nullopt;
    try {
        std::size_t used = 0;
        const std::string pidText = stem.substr(pidDash + 1, startDash - pidDash - 1);
        const long pid = std::stol(pidText, &used);
        // std::stol stops quietly at the first character that is no digit, so "12x" is caught only
        // by comparing lengths.
        if (used != pidText.size() || pid <= 0) return std::nullopt;
        const std::string startText = stem.substr(startDash + 1);
        const std::uint64_t start = std::stoull(startText, &used);
        if (used != startText.size()) return std::nullopt;
        return std::make_pair(pid, start);
    } catch (const std::exception&) {
        return std::nullopt;
    }
}

}  // namespace

RunRecord::RunRecord(fs::path folder, std::string process, std::string version)
    : folder_(std::move(folder)), process_(std::move(process)), version_(std::move(version)) {
    // Must come before record(), or this run's own marker would be listed as unfinished.
    look();
    record();
}

std::optional<std::uint64_t> RunRecord::processStartTicks(long pid) {
    std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
    std::string line;
    if (!stat || !std::getline(stat, line)) return std::nullopt;
    // The command name (field 2) is in parentheses and may hold spaces.
    const auto close = line.rfind(')');
    if (close == std::string::npos) return std::nullopt;
    std::istringstream fields(line.substr(close + 1));
    std::string field;
    // Fields 3 to 21, then the start time.
    for (int i = 3; i <= 21; ++i)
        if (!(fields >> field)) return std::nullopt;
    std::uint64_t start = 0;
    if (!(fields >> start)) return std::nullopt;
    return start;
}

void RunRecord::look() {
    // Both early returns leave needsSweep_ at its initial true.
    if (!NSFileManager::createDirectoryAtPath(folder_)) return;  // cannot tell: sweep
    const auto names = NSFileManager::contentsOfDirectoryAtPath(folder_);
    if (!names) return;
    for (const auto& name : *names)
        if (name.ends_with(kRecordSuffix)) unfinished_.push_back(folder_ / name);
    const auto kept = NSFileManager::contentsAtPath(folder_ / kVersionFileName);
    versionKept_ = kept && std::string(kept->begin(), kept->end()) == version_;
    needsSweep_ = !versionKept_ || !unfinished_.empty();
}

void RunRecord::record() {
    const long pid = static_cast<long>(::getpid());
    const auto start = processStartTicks(pid);
    const fs::path own = folder_ / (process_ + "-" + std::to_string(pid) + "-" + std::to_string(start.value_or(0)) +
                                    kRecordSuffix);
    if (NSFileManager::writeAtomically(own, toBytes(version_))) {
        // Set only after the write succeeded; while it is empty, sweepDone keeps no version and
        // endedCleanly answers false.
        own_ = own;
        return;
    }
    // Unrecorded, this run could end without anyone knowing: the next start
    // sweeps whatever happens.
    std::error_code ignored;
    if (fs::remove(folder_ / kVersionFileName, ignored)) ParallelSync::syncFolder(folder_);
    versionKept_ = false;
}

bool RunRecord::isRunning(const fs::path& runRecord) {
    const auto parsed = parseRecordName(runRecord.filename().string());
    if (!parsed) return false;  // not a record this class writes: nothing runs under it
    const auto start = processStartTicks(parsed->first);
    // The pid alone is not enough, since the system reuses pids: a marker with pid 1234 and start
    // 500 does not match a process 1234 started at 900.
    return start && *start == parsed->second;
}

void RunRecord::sweepDone() {
    bool removed = false;
    for (const auto& record : unfinished_) {
        if (isRunning(record)) continue;
        std::error_code ignored;
        // The removal stands left of `||` so that it runs for each record; the other way round,
        // the first success would skip the rest.
        removed = fs::remove(record, ignored) || removed;
    }
    unfinished_.clear();
    if (removed) ParallelSync::syncFolder(folder_);
    // Comes after the removals, so a sweep interrupted earlier leaves the old or missing version
    // in place and the next start sweeps again.
    if (!versionKept_ && !own_.empty())
        versionKept_ = NSFileManager::writeAtomically(folder_ / kVersionFileName, toBytes(version_));
}

bool RunRecord::endedCleanly() {
    if (own_.empty()) return false;
    if (::unlink(own_.c_str()) != 0) return false;
    own_.clear();
    // The marker is already unlinked here, but without a sync a power loss could bring it back, so
    // a failed sync answers false.
    return ParallelSync::syncFolder(folder_) == 0;
}

}  // namespace platform
