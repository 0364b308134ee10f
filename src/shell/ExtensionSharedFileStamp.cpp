/*
 * Builds a text that changes when an input of the shared file changes, and keeps one such text on
 * disk for comparison. current joins the key file's digest, a block for each available store and
 * the shared file's identity, and gives up with nullopt as soon as one store cannot be vouched
 * for. record and recorded write and read that text unchanged, so stamps are compared as plain
 * strings.
 */
#include "shell/ExtensionSharedFileStamp.h"

#include <sys/stat.h>

#include <ctime>

#include "crypto/DataKeyFactory.h"
#include "crypto/OpenSSLCipher.h"
#include "platform/coredata/NSManagedObjectContext.h"
#include "platform/foundation/DeviceFolder.h"
#include "platform/foundation/NSFileManager.h"
#include "store/ContextManagement.h"
#include "store/ContextObject.h"

namespace kestrin {

namespace {

constexpr const char* kStampFileName = "ExtensionSharedFile.stamp";

// Appends the identity of the file at path to the stamp; answers false when
// the file was modified too recently to be trusted. An empty file counts as
// missing (an empty journal holds nothing).
bool appendFile(std::string& stamp, const std::filesystem::path& path, std::time_t now) {
    struct stat info {};
    if (::stat(path.c_str(), &info) != 0 || info.st_size == 0) {
        stamp += path.string() + " -\n";
        return true;
    }
    // With now = 100, a file modified at 98 is refused (98 + 2 >= 100) and one modified at 97 is
    // accepted. A modification time in the future is refused too.
    if (info.st_mtim.tv_sec + ExtensionSharedFileStamp::kRecentSeconds >= now) return false;
    // Device and inode show a file replaced by another of equal size; the change time shows an
    // edit whose modification time was set back.
    stamp += path.string() + ' ' + std::to_string(info.st_dev) + ' ' + std::to_string(info.st_ino) + ' ' +
             std::to_string(info.st_size) + ' ' + std::to_string(info.st_mtim.tv_sec) + '.' +
             std::to_string(info.st_mtim.tv_nsec) + ' ' + std::to_string(info.st_ctim.tv_sec) + '.' +
             std::to_string(info.st_ctim.tv_nsec) + '\n';
    return true;
}

std::string hexDigest(const platform::Bytes& bytes) {
    static constexpr char kHex[] = "0123456789abcdef";
    std::string out;
    for (uint8_t byte : openssl::sha256(bytes)) {
        // High half first, so the byte 0x3a becomes "3a".
        out += kHex[byte >> 4];
        out += kHex[byte & 15];
    }
    return out;
}

}  // namespace

std::optional<std::string> ExtensionSharedFileStamp::current(const std::filesystem::path& dataFile) {
    const std::time_t now = std::time(nullptr);
    std::string stamp = "keys ";
    std::optional<platform::Bytes> keyFile = platform::NSFileManager::contentsAtPath(DataKeyFactory::mainKeyFilePath());
    // The digest stands in for the key file's bytes, which thus stay out of the stamp. The "-" of
    // a missing file cannot equal a digest.
    stamp += keyFile ? hexDigest(*keyFile) : std::string("-");
    stamp += '\n';
    for (const auto& store : ContextManagement::sharedInstance()->userAvailableFileContext()) {
        // Unsaved changes live in memory, where no file's identity would show them.
        if (store->moc() && store->moc()->hasChanges()) return std::nullopt;
        stamp += "store\n";
        const std::filesystem::path& database = store->dataBasePath();
        // SQLite may hold committed changes in the "-wal" file while the database file itself is
        // unchanged, so each is stamped on its own.
        for (const char* suffix : {"", "-wal", "-journal"}) {
            if (!appendFile(stamp, database.string() + suffix, now)) return std::nullopt;
        }
        for (const std::string& category : store->notProtectedCatIDs()) stamp += "open " + category + '\n';
    }
    stamp += "data\n";
    // The shared file itself: written by this class's caller, so only its
    // identity matters (a removed or replaced file is written again).
    struct stat info {};
    // No test for a recent change here: a file just written would fail it, and no stamp could be
    // taken right after a write.
    if (::stat(dataFile.c_str(), &info) != 0) {
        stamp += "-\n";
    } else {
        stamp += std::to_string(info.st_dev) + ' ' + std::to_string(info.st_ino) + ' ' + std::to_string(info.st_size) +
                 ' ' + std::to_string(info.st_mtim.tv_sec) + '.' + std::to_string(info.st_mtim.tv_nsec) + '\n';
    }
    return stamp;
}

std::optional<std::string> ExtensionSharedFileStamp::recorded() {
    std::optional<platform::Bytes> bytes = platform::NSFileManager::contentsAtPath(path());
    // Two empty optionals compare equal, so a caller must make sure that a stamp exists before it
    // takes equality for "unchanged".
    if (!bytes) return std::nullopt;
    return std::string(bytes->begin(), bytes->end());
}

void ExtensionSharedFileStamp::record(const std::optional<std::string>& stamp) {
    // Removal reports through the error code and does not throw when there is no file.
    if (!stamp) {
        std::error_code ignored;
        std::filesystem::remove(path(), ignored);
        return;
    }
    platform::NSFileManager::writeAtomically(path(), platform::Bytes(stamp->begin(), stamp->end()),
                                             platform::NSFileManager::Protection::Complete);
}

std::filesystem::path ExtensionSharedFileStamp::path() { return platform::DeviceFolder::library() / kStampFileName; }

}  // namespace kestrin
