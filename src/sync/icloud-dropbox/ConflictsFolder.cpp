/*
 * Stores the losing content of a conflict under the owner folder's name, then date and device,
 * then the file's name. One way in copies a file that is already on disk and looks for an unused
 * folder; the other hands a computed path to the caller's fetch. Both restrict the folders from
 * the top down before content is written, and both answer nothing once a step fails.
 */
#include "sync/icloud-dropbox/ConflictsFolder.h"

#include <fcntl.h>
#include <unistd.h>

#include <array>
#include <fstream>
#include <system_error>

#include "platform/foundation/DeviceFolder.h"
#include "platform/foundation/NSDateFormatter.h"
#include "platform/foundation/NSFileManager.h"
#include "platform/log/DDLog.h"
#include "store/EncFileManagement.h"

namespace kestrin {

namespace fs = std::filesystem;
using platform::NSFileManager;

namespace {

// Owner-only, whoever made the folder first.
bool ownerOnlyFolder(const fs::path& folder) {
    if (!NSFileManager::createDirectoryAtPath(folder)) return false;
    std::error_code error;
    // Replacing the mode, rather than adding to it, also clears group and other access on a folder
    // that existed before.
    fs::permissions(folder, fs::perms::owner_all, fs::perm_options::replace, error);
    return !error;
}

// Streams the file into a new owner-only temporary file beside `target` and
// renames it into place; the temporary file is removed on any failure.
bool copyOwnerOnly(const fs::path& source, const fs::path& target) {
    std::ifstream in(source, std::ios::binary);
    if (!in) return false;
    fs::path temporary;
    const int fd = NSFileManager::createTemporaryFileFor(target, temporary);
    if (fd < 0) return false;
    bool ok = true;
    std::array<char, 64 * 1024> buffer{};
    // The last read is usually short and ends the stream, yet its bytes are still written: a file
    // of 102400 bytes takes reads of 65536 and 36864.
    while (ok && in) {
        in.read(buffer.data(), buffer.size());
        const auto count = in.gcount();
        // One write may take fewer bytes than asked, so the rest is offered again from where it
        // stopped. An interrupted write is repeated; a result of zero counts as failure, which
        // keeps the loop from spinning.
        for (std::streamsize written = 0; ok && written < count;) {
            const auto n = ::write(fd, buffer.data() + written, static_cast<size_t>(count - written));
            if (n < 0 && errno == EINTR) continue;
            ok = n > 0;
            if (ok) written += n;
        }
    }
    // A read error ends the loop just as the end of the file does; only eof tells them apart, and
    // without it a truncated copy would pass.
    ok = ok && in.eof() && ::fsync(fd) == 0;
    // The close stands first in the condition so that the descriptor is released even when an
    // earlier step failed.
    ok = (::close(fd) == 0) && ok;
    if (ok) ok = NSFileManager::renameIntoPlace(temporary, target);
    if (!ok) {
        std::error_code ignored;
        fs::remove(temporary, ignored);
    }
    return ok;
}

// UTC makes the name independent of the device's time zone, so the same date and device give the
// same folder name on each call.
std::string folderNameFor(const platform::Date& date, const std::string& device) {
    platform::NSDateFormatter formatter("yyyy-MM-dd HH-mm-ss");
    formatter.setTimeZone(platform::NSDateFormatter::TimeZone::utc());
    return EncFileManagement::safePathComponent(formatter.stringFromDate(date) + " " + device);
}

}  // namespace

fs::path ConflictsFolder::defaultLocation() { return platform::DeviceFolder::library() / kFolderName; }

ConflictsFolder::ConflictsFolder(fs::path folder) : folder_(std::move(folder)) {}

std::optional<fs::path> ConflictsFolder::keepDiscardedVersion(const fs::path& currentFile,
                                                              const fs::path& versionFile,
                                                              const platform::Date& date,
                                                              const std::string& device) const {
    const std::string owner = EncFileManagement::safePathComponent(currentFile.parent_path().filename().string());
    const std::string name = EncFileManagement::safePathComponent(currentFile.filename().string());
    const fs::path itemFolder = folder_ / owner;
    // The loop below tests for the file, not its folder, so a folder left without the file by a
    // failed copy is used again. A third conflict of the same second finds the plain name and " 2"
    // taken and gets " 3".
    fs::path versionFolder = itemFolder / folderNameFor(date, device);
    // Two conflicts of one second from one device each get their own folder.
    for (int index = 2; NSFileManager::fileExistsAtPath(versionFolder / name); ++index)
        versionFolder = itemFolder / (folderNameFor(date, device) + " " + std::to_string(index));
    const fs::path kept = versionFolder / name;
    if (!ownerOnlyFolder(folder_) || !ownerOnlyFolder(itemFolder) || !ownerOnlyFolder(versionFolder) ||
        !copyOwnerOnly(versionFile, kept)) {
        DDLogError("Could not keep the discarded version of {} (date {}, device {})", currentFile.string(),
                   date.timeIntervalSince1970(), device);
        return std::nullopt;
    }
    platform::NSDateFormatter formatter("yyyy-MM-dd HH:mm:ss");
    formatter.setTimeZone(platform::NSDateFormatter::TimeZone::utc());
    DDLogInfo("Kept the discarded version of {} at {} (date {} UTC, device {})", currentFile.string(),
              kept.string(), formatter.stringFromDate(date), device);
    return kept;
}

// Only computes the path and adds no number: the same file, second and device give the same
// answer, so a caller can learn the place before or after the content is kept.
fs::path ConflictsFolder::refusedVersionPath(const fs::path& currentFile, const platform::Date& date,
                                             const std::string& device) const {
    return folder_ / EncFileManagement::safePathComponent(currentFile.parent_path().filename().string()) /
           folderNameFor(date, device) / EncFileManagement::safePathComponent(currentFile.filename().string());
}

std::optional<fs::path> ConflictsFolder::keepRefusedVersion(const fs::path& currentFile, const platform::Date& date,
                                                            const std::string& device, const Fetch& fetch) const {
    const fs::path kept = refusedVersionPath(currentFile, date, device);
    // The checks run in order and stop at the first failure, so fetch is called only once all
    // three folders are owner-only.
    if (!ownerOnlyFolder(folder_) || !ownerOnlyFolder(kept.parent_path().parent_path()) ||
        !ownerOnlyFolder(kept.parent_path()) || !fetch(kept)) {
        DDLogError("Could not keep the refused version of {} (device {})", currentFile.string(), device);
        return std::nullopt;
    }
    return kept;
}

}  // namespace kestrin
