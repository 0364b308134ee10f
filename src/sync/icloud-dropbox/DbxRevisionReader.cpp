/*
 * Takes a revision through a chain of checks, cheapest first, and replaces the store's file only
 * at the last step. What the revision's details can settle is decided before the content is
 * staged; the content check then runs on the staged copy. Each failure after staging must either
 * remove that copy or move it to the conflicts folder.
 */
#include "sync/icloud-dropbox/DbxRevisionReader.h"

#include <unistd.h>

#include <algorithm>
#include <string>
#include <system_error>

#include "platform/dropbox/DropboxOpenFile.h"
#include "platform/foundation/NSFileManager.h"
#include "sync/icloud-dropbox/OversizeArrival.h"
#include "sync/icloud-dropbox/RefusedContainerVersion.h"

namespace kestrin {

namespace fs = std::filesystem;
using platform::NSFileManager;

namespace {

constexpr const char* kErrorDomain = "Dropbox";

bool fail(platform::Error* error, const std::string& description) {
    if (error) *error = platform::Error::withDescription(kErrorDomain, 1, description);
    return false;
}

}  // namespace

bool DbxRevisionReader::readInto(platform::DropboxOpenFile& file, const fs::path& storeFile,
                                 platform::Error* error) const {
    const auto revision = file.info();
    if (!revision) return fail(error, "The file has no content yet");
    // Each revision is kept aside under its own name, so one kept already was
    // refused and reported before.
    const std::string source = "Dropbox revision " + std::to_string(revision->revision);
    if (NSFileManager::fileExistsAtPath(conflicts_.refusedVersionPath(storeFile, revision->modifiedTime, source)))
        return fail(error, "This version of the file was refused before");
    // A negative size is raised to 0 first, because the cast would turn -1 into an enormous
    // unsigned size and have the file refused as too large.
    if (OversizeArrival(conflicts_).refuse(storeFile, static_cast<uint64_t>(std::max<int64_t>(revision->size, 0)),
                                           revision->modifiedTime, source,
                                           [&](const fs::path& into) { return file.readToFile(into); }))
        return fail(error, "The file is too large");
    if (!NSFileManager::createDirectoryAtPath(storeFile.parent_path(), error)) return false;
    // Read beside the store file under the name of an atomic write, so that
    // an interrupted read leaves nothing the store could take for its own.
    fs::path staged;
    // Only the reserved name is needed, so the descriptor is closed at once and the read goes by
    // path. Staging in the same folder keeps the final rename within one volume, which its atomic
    // replacement depends on.
    const int fd = NSFileManager::createTemporaryFileFor(storeFile, staged, error);
    if (fd < 0) return false;
    ::close(fd);
    const auto removeStaged = [&] {
        std::error_code ignored;
        fs::remove(staged, ignored);
    };
    if (!file.readToFile(staged, error)) {
        removeStaged();
        return false;
    }
    // Checked before the rename, while the store's file is still untouched.
    if (const auto why = RefusedContainerVersion::refusal(staged, storeFile)) {
        const auto kept = conflicts_.keepRefusedVersion(storeFile, revision->modifiedTime, source,
                                                        [&](const fs::path& into) {
                                                            return NSFileManager::moveItemAtPath(staged, into);
                                                        });
        // Keeping the version moves the staged file away; when that fails it is still beside the
        // store file and has to be removed here. The refusal is reported in both cases.
        if (!kept) removeStaged();
        RefusedContainerVersion::report(storeFile, kept, *why);
        if (error) *error = *why;
        return false;
    }
    if (!NSFileManager::renameIntoPlace(staged, storeFile, error)) {
        removeStaged();
        return false;
    }
    return true;
}

}  // namespace kestrin
