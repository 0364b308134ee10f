#pragma once

#include <filesystem>
#include <optional>

namespace kestrin::extension {

// The extension's own record of wrong passcodes: the count since the last
// good one and the moment a running lock-out ends, kept in a small owner-only
// file beside the app's shared file, so that closing and reopening the
// extension neither resets the count nor ends a lock-out early. What is left
// of a lock-out is capped at its own length (a clock set forward does not
// stretch it). A damaged record is moved aside, reported, and read as a
// lock-out just begun. Main thread.
class ExtensionLockOutRecord {
public:
    static constexpr const char* kFileName = "extension-lockout.plist";
    static constexpr const char* kCountKey = "count";
    static constexpr const char* kLockedUntilKey = "lockedUntil";

    // `path`: the record's file; `lockSeconds`: the length of a lock-out.
    ExtensionLockOutRecord(std::filesystem::path path, double lockSeconds);

    static std::filesystem::path defaultPath();

    int count() const;
    void setCount(int count);
    // The whole seconds of the running lock-out still to wait (rounded up);
    // nothing when none runs.
    std::optional<long> remainingLockSeconds() const;
    void startLockOut();
    void endLockOut();

private:
    struct State {
        int count = 0;
        double lockedUntil = 0;
    };
    State read() const;
    void write(const State& state) const;

    std::filesystem::path path_;
    double lockSeconds_;
};

}  // namespace kestrin::extension
