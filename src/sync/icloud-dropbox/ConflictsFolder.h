#pragma once

#include <filesystem>
#include <functional>
#include <optional>
#include <string>

#include "platform/foundation/Date.h"

namespace kestrin {

// The device's owner-only "Conflicts" folder, where a version that lost a
// conflict is kept before it is discarded, so that no edit is lost. Each
// kept file lies in "Conflicts/<folder of the file>/<date> <device>/" under
// its own name (the folder of an item document is the item's "i_" folder),
// still encrypted as it was written. Folders are 0700, files 0600, written
// atomically. Nothing of it is synchronised. The log names the kept path, the
// date and the device, never the content. Safe on any thread.
class ConflictsFolder {
public:
    static constexpr const char* kFolderName = "Conflicts";

    // The folder on this device: "Library/Conflicts" of the device folder.
    static std::filesystem::path defaultLocation();

    explicit ConflictsFolder(std::filesystem::path folder);

    const std::filesystem::path& folder() const { return folder_; }

    // Copies the discarded version of `currentFile` (its content at
    // `versionFile`), written on `date` by `device`, into the folder; the
    // path of the copy, or nothing when it could not be made complete (no
    // partial copy is left).
    std::optional<std::filesystem::path> keepDiscardedVersion(const std::filesystem::path& currentFile,
                                                              const std::filesystem::path& versionFile,
                                                              const platform::Date& date,
                                                              const std::string& device) const;

    // Where a refused content of `currentFile`, written on `date` by
    // `device`, is kept (see keepRefusedVersion).
    std::filesystem::path refusedVersionPath(const std::filesystem::path& currentFile, const platform::Date& date,
                                             const std::string& device) const;
    // Keeps a content that was refused: the owner-only folders of
    // refusedVersionPath are made, then `fetch` puts the content at that
    // path. The kept path, or nothing when it could not be kept.
    using Fetch = std::function<bool(const std::filesystem::path& into)>;
    std::optional<std::filesystem::path> keepRefusedVersion(const std::filesystem::path& currentFile,
                                                            const platform::Date& date, const std::string& device,
                                                            const Fetch& fetch) const;

private:
    std::filesystem::path folder_;
};

}  // namespace kestrin
