#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "platform/foundation/Bytes.h"
#include "platform/foundation/Error.h"

namespace platform {

// The other versions of a file that synchronisation keeps beside it when two
// devices changed it at once; the file itself is the current version. The
// versions of "<folder>/<name>" live in the hidden folder
// "<folder>/.<name>.versions": "<n>.conflict" while unresolved,
// "<n>.resolved" once resolved; the name of the device that saved version
// <n>, when known, in "<n>.device". Safe on any thread (files only).
class NSFileVersion {
public:
    // The unresolved conflict versions of the file, oldest first; empty for none.
    static std::vector<NSFileVersion> unresolvedConflictVersionsOfItemAtURL(const std::filesystem::path& url);
    // Removes every version but the current file; YES when none is left.
    static bool removeOtherVersionsOfItemAtURL(const std::filesystem::path& url, Error* error = nullptr);
    // Records the bytes as a new unresolved conflict version of the file
    // (written atomically, owner-only); none when it cannot be written.
    static std::optional<NSFileVersion> addConflictVersionOfItemAtURL(const std::filesystem::path& url,
                                                                      const Bytes& contents, Error* error = nullptr);
    // Records a copy of the file `contents` as the unresolved conflict version
    // numbered `number` (>= 0); a version of that number that exists already
    // is kept as it is. The copy is owner-only and appears only once complete.
    static std::optional<NSFileVersion> addConflictVersionOfItemAtURLFromFile(const std::filesystem::path& url,
                                                                              const std::filesystem::path& contents,
                                                                              long number, Error* error = nullptr);
    // Records the name of the device that saved the version numbered
    // `number` of the file (written atomically, owner-only); an empty name
    // records nothing.
    static bool setNameOfSavingComputer(const std::filesystem::path& url, long number, const std::string& name,
                                        Error* error = nullptr);
    // Every other version of the file, resolved or not, oldest first.
    static std::vector<NSFileVersion> otherVersionsOfItemAtURL(const std::filesystem::path& url);
    // The hidden folder of the file's versions (not created).
    static std::filesystem::path versionsFolderOfItemAtURL(const std::filesystem::path& url);

    // Where this version's content is.
    const std::filesystem::path& URL() const { return url_; }
    bool isResolved() const;
    // The name of the device that saved this version; none when unknown.
    std::optional<std::string> localizedNameOfSavingComputer() const;
    // The version's number (its place among the file's versions).
    long number() const;
    // Marks the version resolved (or not); NO when it could not be renamed.
    bool setResolved(bool resolved, Error* error = nullptr);

private:
    explicit NSFileVersion(std::filesystem::path url) : url_(std::move(url)) {}
    std::filesystem::path url_;
};

}  // namespace platform
