#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "platform/foundation/Bytes.h"
#include "platform/foundation/Error.h"

namespace platform {

// File operations of the platform's file manager and data objects. Every
// failure is answered as false (or nullopt) with an error in NSPOSIXErrorDomain
// whose code is the errno value.
class NSFileManager {
public:
    enum class Protection { None, Complete };  // Complete: only the owner may read (mode 0600)

    // The temporary file of writeAtomically is "<target>.tmp-" followed by this
    // many lower-case hexadecimal digits.
    static constexpr const char* kAtomicWriteSuffix = ".tmp-";
    static constexpr std::size_t kAtomicWriteSuffixDigits = 12;

    // Creates a new, empty, owner-only (0600) file under a temporary name of
    // an atomic write beside `target` ("<target>.tmp-" and its digits), so
    // that a process killed before its rename leaves a name that
    // removeAtomicWriteLeftoversAtPath sweeps. Answers its descriptor, open
    // for writing and reading back (the caller closes it), and sets
    // `temporary`; -1 with an error when it cannot be made.
    static int createTemporaryFileFor(const std::filesystem::path& target, std::filesystem::path& temporary,
                                      Error* error = nullptr);

    // Writes the bytes atomically: a temporary file in the same folder, fsync,
    // then rename over the target. On any failure the previous content stays.
    static bool writeAtomically(const std::filesystem::path& path, const Bytes& bytes,
                                Protection protection = Protection::Complete, Error* error = nullptr);
    static std::optional<Bytes> contentsAtPath(const std::filesystem::path& path, Error* error = nullptr);

    static bool fileExistsAtPath(const std::filesystem::path& path, bool* isDirectory = nullptr);
    // Creates the folder and its parents, each new one owner-only (0700);
    // an existing folder is a success and keeps its mode.
    static bool createDirectoryAtPath(const std::filesystem::path& path, Error* error = nullptr);
    // Removes a file or a whole folder; a missing item is an error (ENOENT).
    static bool removeItemAtPath(const std::filesystem::path& path, Error* error = nullptr);
    static bool moveItemAtPath(const std::filesystem::path& from, const std::filesystem::path& to,
                               Error* error = nullptr);
    static bool copyItemAtPath(const std::filesystem::path& from, const std::filesystem::path& to,
                               Error* error = nullptr);
    static bool linkItemAtPath(const std::filesystem::path& from, const std::filesystem::path& to,
                               Error* error = nullptr);
    // Puts `replacement` in place of `original` with one atomic rename
    // (renameIntoPlace).
    static bool replaceItemAtPath(const std::filesystem::path& original,
                                  const std::filesystem::path& replacement, Error* error = nullptr);
    // The commit point of every atomic write: renames a finished temporary
    // file or folder over `target` and flushes the folder. The fault hook runs
    // first; on any failure the target keeps its previous content and the
    // temporary item is left where it is (the caller removes it).
    static bool renameIntoPlace(const std::filesystem::path& temporary, const std::filesystem::path& target,
                                Error* error = nullptr);
    // The names in a folder, sorted, without dot files.
    static std::optional<std::vector<std::string>> contentsOfDirectoryAtPath(
        const std::filesystem::path& path, Error* error = nullptr);
    // Bytes used by a file, or by a folder and everything below it; symbolic
    // links are counted as themselves and never followed.
    static uint64_t recursiveSizeAtPath(const std::filesystem::path& path);

    // The mark that keeps an item out of device backups: an extended attribute,
    // or a hidden marker file beside the item where the file system has none.
    static bool setExcludedFromBackup(const std::filesystem::path& path, bool excluded,
                                      Error* error = nullptr);
    static bool isExcludedFromBackup(const std::filesystem::path& path);
    // Complete protection is mode 0600 for files, 0700 for folders.
    static bool setProtection(const std::filesystem::path& path, Protection protection,
                              Error* error = nullptr);

    // Keeps a damaged file: moves it beside itself to "<path>.damaged", or
    // "<path>.damaged-2", "-3", ... when that is taken; nothing is ever replaced.
    // Answers where it went, or nullopt with an error (the file stays where it was).
    static std::optional<std::filesystem::path> moveItemAsideAtPath(const std::filesystem::path& path,
                                                                    Error* error = nullptr);

    // Whether a file name is that of a temporary file of writeAtomically:
    // a target name, then the suffix and its digits, nothing after.
    static bool isAtomicWriteLeftoverName(const std::string& name);
    // Removes the temporary files that writeAtomically leaves behind when the
    // process is killed before its rename, in the folder and every folder
    // below it (symbolic links are not followed; only regular files go).
    // Call it only while nothing writes there. Answers the paths removed.
    static std::vector<std::filesystem::path> removeAtomicWriteLeftoversAtPath(const std::filesystem::path& folder);

    // An error in NSPOSIXErrorDomain for an errno value and the path concerned.
    static Error posixError(int code, const std::filesystem::path& path);

    // Fault injection for tests: called by renameIntoPlace (so by every atomic
    // write) after the temporary file is complete and before the rename; a
    // non-zero errno answer stops the write there, as a crash or a full disk
    // would. An empty hook removes it.
    using FaultHook = std::function<int(const std::filesystem::path& target)>;
    static void setFaultBeforeRename(FaultHook hook);
    // The same for copyItemAtPath, called with its destination before
    // anything is copied: a non-zero errno answer fails the copy there.
    static void setFaultBeforeCopy(FaultHook hook);
    // The same for removeItemAtPath, called with its path before anything is
    // removed: a non-zero errno answer fails the removal there, the item whole.
    static void setFaultBeforeRemove(FaultHook hook);
    // The same for moveItemAtPath, called with its destination before
    // anything is moved: a non-zero errno answer fails the move there.
    static void setFaultBeforeMove(FaultHook hook);
    // Makes the content of a file open for writing durable (fsync) before the
    // file is renamed into place as `target`; 0 or the errno. The sync fault
    // hook runs first with `target`: a non-zero errno answer fails the sync,
    // which is then not made.
    static int syncBeforeRename(int fd, const std::filesystem::path& target);
    static void setFaultBeforeSync(FaultHook hook);
};

}  // namespace platform
