#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>

namespace kestrin::extension {

// Where the extension keeps its state of wrong passcodes between launches: a
// file beside the app's shared file, sealed (authenticated encryption) under
// a key of the extension's own in the keychain. Beside the key the keychain
// holds the number of the record written last, which the file carries too.
// The key is made with the first record, so it also says that a record must
// exist: a file removed after one was written, a file that does not open
// under the key, one that lost its key, or an older copy put back (its number
// is behind the key's) are not a record, and the caller takes them for the
// strictest state. With neither key nor file (a fresh install), the state is
// that of no wrong code. A file that is not a record is kept aside
// ("<name>.damaged") and reported. Main thread.
class ExtensionLockOutRecord {
public:
    static constexpr const char* kFileName = "extension-lockout.sealed";
    static constexpr const char* kKeyService = "kestrin.extension.lockout";
    static constexpr const char* kKeyAccount = "record";

    struct State {
        // Wrong codes in a row since the last good one (in the extension or the app).
        int wrongCodes = 0;
        // When the last of them was entered (seconds since 1970; 0 for none).
        double lastWrongAt = 0;
        // When the running lock-out ends, and its length; 0 for none.
        double lockedUntil = 0;
        double lockLength = 0;
        // Every code is refused until the app has been unlocked.
        bool refused = false;

        bool operator==(const State&) const = default;
    };

    explicit ExtensionLockOutRecord(std::filesystem::path path);

    // The record in the shared container of this device.
    static std::filesystem::path defaultPath();

    // The state kept; nothing when what is there is not a record (above).
    std::optional<State> read() const;
    // Writes the state as the new record (making the key with the first one);
    // NO when the keychain or the file refused it, reported.
    bool write(const State& state) const;

    const std::filesystem::path& path() const { return path_; }

private:
    struct Key;
    std::optional<Key> readKey() const;
    void setAside() const;

    std::filesystem::path path_;
};

}  // namespace kestrin::extension
