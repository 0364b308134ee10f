/*
 * Loads files into memory under a size limit and turns an oversized one into an error that names
 * its owner. The limit follows from the file extension unless the caller gives one, and each size
 * check ends in refusalOver, so the error looks the same wherever it arises. readData checks the
 * measured size first and the running total again with each block; readPropertyList puts parsing
 * on top of it.
 */
#include "store/OutsideFileBound.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <cerrno>

#include "platform/foundation/NSFileManager.h"
#include "platform/foundation/PropertyList.h"

namespace kestrin {

namespace fs = std::filesystem;

namespace {

// Closes the descriptor when the read ends, however it ends.
struct OpenFile {
    // Opened without waiting: a named pipe put in place of a file would
    // otherwise hold the open until something writes to it.
    explicit OpenFile(const fs::path& file) : fd(::open(file.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK)) {}
    ~OpenFile() {
        if (fd >= 0) ::close(fd);
    }
    // A copy would close the same descriptor a second time, when its number may already belong to
    // another open file.
    OpenFile(const OpenFile&) = delete;
    OpenFile& operator=(const OpenFile&) = delete;
    const int fd;
};

}  // namespace

uint64_t OutsideFileBound::boundFor(const fs::path& file) {
    // The bounds come to 16,777,216 bytes for a property list and 4,294,967,296 bytes for anything
    // else.
    return file.extension() == ".plist" ? kPropertyListBytes : kDataBytes;
}

std::string OutsideFileBound::ownerOf(const fs::path& file) {
    const std::string folder = file.parent_path().filename().string();
    // The folder holding the file decides: a file in "i_42" belongs to "item 42", one in "c_42" to
    // "category 42", and one in "Inbox" to "folder Inbox".
    if (folder.rfind("i_", 0) == 0) return "item " + folder.substr(2);
    if (folder.rfind("c_", 0) == 0) return "category " + folder.substr(2);
    return "folder " + folder;
}

std::optional<platform::Error> OutsideFileBound::refusalOver(const fs::path& file, uint64_t size, uint64_t bound) {
    // The bound itself is still allowed: with a bound of 100, a file of 100 bytes passes and one
    // of 101 is refused.
    if (size <= bound) return std::nullopt;
    return platform::Error::withDescription(
        kErrorDomain, kErrorTooLarge,
        "The file " + file.filename().string() + " of the " + ownerOf(file) + " is too large (" +
            std::to_string(size) + " bytes, at most " + std::to_string(bound) + "): it was refused");
}

std::optional<platform::Error> OutsideFileBound::refusal(const fs::path& file, uint64_t size) {
    return refusalOver(file, size, boundFor(file));
}

std::optional<platform::Error> OutsideFileBound::refusal(const fs::path& file) {
    struct stat info {};
    // Empty here means only that there is no refusal, not that the file can be read: a missing
    // file and a directory give the same answer.
    if (::stat(file.c_str(), &info) != 0 || !S_ISREG(info.st_mode)) return std::nullopt;
    return refusal(file, static_cast<uint64_t>(info.st_size));
}

bool OutsideFileBound::isRefusal(const platform::Error& error) {
    return error.domain == kErrorDomain && error.code == kErrorTooLarge;
}

std::optional<platform::Bytes> OutsideFileBound::readData(const fs::path& file, platform::Error* error,
                                                          std::optional<uint64_t> bound) {
    const uint64_t limit = bound.value_or(boundFor(file));
    const OpenFile in(file);
    struct stat info {};
    // Measuring the open descriptor instead of the path ties the size to the very file that is
    // read, even if the name is given to another file meanwhile.
    if (in.fd < 0 || ::fstat(in.fd, &info) != 0) {
        platform::fail(error, platform::NSFileManager::posixError(errno, file));
        return std::nullopt;
    }
    // A directory can be opened for reading, so a successful open does not prove that this is a
    // regular file.
    if (!S_ISREG(info.st_mode)) {
        platform::fail(error, platform::NSFileManager::posixError(S_ISDIR(info.st_mode) ? EISDIR : EINVAL, file));
        return std::nullopt;
    }
    if (auto refused = refusalOver(file, static_cast<uint64_t>(info.st_size), limit)) {
        platform::fail(error, *refused);
        return std::nullopt;
    }
    platform::Bytes bytes;
    // Reserving comes after the size check, so the limit also caps this allocation.
    bytes.reserve(static_cast<size_t>(info.st_size));
    std::array<uint8_t, 64 * 1024> block{};
    for (;;) {
        const ssize_t got = ::read(in.fd, block.data(), block.size());
        // A signal interrupted the read before any data arrived; nothing is lost by trying again.
        if (got < 0 && errno == EINTR) continue;
        if (got < 0) {
            platform::fail(error, platform::NSFileManager::posixError(errno, file));
            return std::nullopt;
        }
        // End of file is the only successful way out, so a file that shrank since it was measured
        // comes back shorter, without an error.
        if (got == 0) return bytes;
        // A file still being written is read no further than its bound.
        if (auto refused = refusalOver(file, bytes.size() + static_cast<uint64_t>(got), limit)) {
            platform::fail(error, *refused);
            return std::nullopt;
        }
        bytes.insert(bytes.end(), block.begin(), block.begin() + got);
    }
}

std::optional<platform::Value> OutsideFileBound::readPropertyList(const fs::path& file, platform::Error* error) {
    auto bytes = readData(file, error, kPropertyListBytes);
    if (!bytes) return std::nullopt;
    return platform::PropertyList::read(*bytes, error);
}

}  // namespace kestrin
