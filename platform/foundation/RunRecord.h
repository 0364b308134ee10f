#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace platform {

// Tells a start whether earlier runs of the processes that write into the
// device folder may have left work behind: a temporary file of an atomic
// write killed before its rename, or a mode an earlier version left loose.
//
// Each run of a process is recorded, while it runs, by a file of its own in
// the record folder ("<process>-<pid>-<start>.run", written atomically and
// owner-only before the process writes anything else); a run that ends
// cleanly removes it, and the folder is synced. A record left behind is a run
// that crashed or was killed. The version of the last swept start is kept in
// the folder too ("version"): a missing or other version (first launch, the
// app was updated) also asks for a sweep. Not copyable.
class RunRecord {
public:
    // The record folder of the app and its extension, in the app's library.
    static constexpr const char* kFolderName = "Runs";
    static constexpr const char* kVersionFileName = "version";
    static constexpr const char* kRecordSuffix = ".run";

    // Looks at what earlier runs left in `folder` (made owner-only when
    // missing), then records this run of `process` (a name without '/').
    RunRecord(std::filesystem::path folder, std::string process, std::string version);
    RunRecord(const RunRecord&) = delete;
    RunRecord& operator=(const RunRecord&) = delete;

    // True when an earlier run of any process did not end cleanly, when no
    // start of this version swept yet, or when the folder cannot be read.
    bool needsSweep() const { return needsSweep_; }
    // After the sweep, with nothing else writing: forgets the unfinished runs
    // seen at construction whose processes have ended (one still running is
    // kept, so the next start sweeps again) and keeps this version.
    void sweepDone();
    // At a clean end, once this process writes nothing more: removes this
    // run's record for good. Answers false when it could not (the next start
    // then sweeps).
    bool endedCleanly();

    // The records of unfinished runs found at construction.
    const std::vector<std::filesystem::path>& unfinishedRuns() const { return unfinished_; }
    // This run's record; empty when it could not be written.
    const std::filesystem::path& ownRecord() const { return own_; }

    // The start time of a running process, in clock ticks since boot (the
    // 22nd field of /proc/<pid>/stat); nullopt when it is not running.
    static std::optional<std::uint64_t> processStartTicks(long pid);

private:
    void look();
    void record();
    static bool isRunning(const std::filesystem::path& runRecord);

    std::filesystem::path folder_;
    std::string process_;
    std::string version_;
    bool needsSweep_ = true;
    bool versionKept_ = false;
    std::vector<std::filesystem::path> unfinished_;
    std::filesystem::path own_;
};

}  // namespace platform
