/*
 * Adds pictures and videos to the album folder in two steps: the bytes go into a hidden work file
 * in the album, which is then hard-linked to the next free numbered name. Saving from memory and
 * adding from a file differ in how they check the input and fill the work file, and share the
 * linking step. Requests to add a file are also recorded, refused ones included, in a process-wide
 * list guarded by its own mutex.
 */
#include "platform/media/PhotoLibrary.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <mutex>
#include <string>
#include <unistd.h>

#include "platform/foundation/DeviceFolder.h"
#include "platform/foundation/NSFileManager.h"
#include "platform/media/PHPhotoLibrary.h"

namespace platform {
namespace {

namespace fs = std::filesystem;

// Goes by the leading signature bytes, not by a file name. Data shorter than a signature does not
// match it, so empty input yields nothing.
std::optional<std::string> extensionFor(const Bytes& data) {
    static const Bytes jpeg{0xFF, 0xD8, 0xFF};
    static const Bytes png{0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    auto startsWith = [&](const Bytes& magic) {
        return data.size() >= magic.size() && std::equal(magic.begin(), magic.end(), data.begin());
    };
    if (startsWith(jpeg)) return std::string("JPG");
    if (startsWith(png)) return std::string("PNG");
    return std::nullopt;
}

std::string pictureName(unsigned number, const std::string& extension) {
    char name[32];
    // Four digits are a minimum, not a limit: 7 gives "IMG_0007." and 12345 gives "IMG_12345.".
    // Even a ten-digit number fits the buffer.
    std::snprintf(name, sizeof name, "IMG_%04u.", number);
    return name + extension;
}

// The next number after the highest "IMG_<n>." name in the folder.
unsigned nextNumber(const fs::path& folder) {
    unsigned highest = 0;
    std::error_code ec;
    // The extension plays no part, so after IMG_0001.JPG a PNG becomes number 2. Work files start
    // with a dot and are skipped by the prefix test. A folder that cannot be listed gives 1.
    for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
        const std::string name = it->path().filename().string();
        if (name.rfind("IMG_", 0) != 0) continue;
        const auto dot = name.find('.', 4);
        // The digits start at index 4, so a dot at 4 means there are none and a dot past 13 means
        // more than nine. Nine digits at most keep stoul and the cast to unsigned in range.
        // "IMG_0012.JPG" has its dot at 8 and yields 12.
        if (dot == std::string::npos || dot == 4 || dot > 13) continue;
        const std::string digits = name.substr(4, dot - 4);
        if (digits.find_first_not_of("0123456789") != std::string::npos) continue;
        highest = std::max(highest, static_cast<unsigned>(std::stoul(digits)));
    }
    return highest + 1;
}

// The first bytes of a file, enough to recognise a picture.
Bytes leadingBytes(const fs::path& file) {
    // Eight bytes is the length of the PNG signature, the longest one extensionFor compares. A
    // shorter file shrinks the result to what was read.
    Bytes head(8);
    FILE* in = std::fopen(file.c_str(), "rb");
    if (!in) return {};
    head.resize(std::fread(head.data(), 1, head.size(), in));
    std::fclose(in);
    return head;
}

std::mutex& requestsMutex() {
    static std::mutex mutex;
    return mutex;
}

// Hold requestsMutex() for as long as the returned reference is used.
std::vector<PhotoLibrary::CreationRequest>& recordedRequests() {
    static std::vector<PhotoLibrary::CreationRequest> requests;
    return requests;
}

// Links the finished work file to the first free "IMG_<n>.<ext>" name (a
// link never replaces an existing file, so a name taken in the meantime only
// moves it to the next number), then removes the work file.
std::optional<fs::path> linkUnderNextName(const fs::path& album, const fs::path& staging,
                                          const std::string& extension, Error* error) {
    unsigned number = nextNumber(album);
    std::optional<fs::path> saved;
    Error failure;
    // If IMG_0005.JPG is taken, the next try is IMG_0006.JPG. Only EEXIST moves on; another
    // failure would not be cured by a new number and ends the loop. After 1000 taken names the
    // last EEXIST is reported.
    for (int tries = 0; tries < 1000 && !saved; ++tries, ++number) {
        const fs::path target = album / pictureName(number, extension);
        if (NSFileManager::linkItemAtPath(staging, target, &failure)) {
            saved = target;
        } else if (failure.domain != NSPOSIXErrorDomain || failure.code != EEXIST) {
            break;
        }
    }
    std::error_code ec;
    // Runs after a failure too, so no work file is left over. After a success the data stays
    // reachable through the linked name.
    fs::remove(staging, ec);
    if (!saved) fail(error, failure);
    return saved;
}

}  // namespace

fs::path PhotoLibrary::folder() { return DeviceFolder::home() / "Media" / "PhotoLibrary"; }

std::optional<fs::path> PhotoLibrary::saveImageData(const Bytes& data, Error* error) {
    const auto extension = extensionFor(data);
    // Both checks come before the folder is created, so refused data leaves nothing on disk.
    if (!extension || data.size() > kMaxPictureBytes) {
        fail(error, Error::withDescription(kErrorDomain, kErrorNotAPicture, "The data is not a picture the album takes."));
        return std::nullopt;
    }
    const fs::path album = folder();
    if (!NSFileManager::createDirectoryAtPath(album, error)) return std::nullopt;
    unsigned number = nextNumber(album);
    // For a JPEG and number 3 this is ".IMG_0003.JPG.saving". The number only names the work file;
    // linkUnderNextName scans again for the final one.
    const fs::path staging = album / ("." + pictureName(number, *extension) + ".saving");
    if (!NSFileManager::writeAtomically(staging, data, NSFileManager::Protection::Complete, error)) return std::nullopt;
    return linkUnderNextName(album, staging, *extension, error);
}

std::vector<PhotoLibrary::CreationRequest> PhotoLibrary::creationRequests() {
    // The list is copied while the lock is held, so the caller's copy is not affected by later
    // requests.
    std::lock_guard lock(requestsMutex());
    return recordedRequests();
}

void PhotoLibrary::resetCreationRequests() {
    std::lock_guard lock(requestsMutex());
    recordedRequests().clear();
}

std::optional<fs::path> PhotoLibrary::createAssetFromFile(const fs::path& file, PHAssetMediaType mediaType,
                                                          Error* error) {
    CreationRequest request{file, mediaType, std::nullopt, 0};
    // A local error is used because the caller may pass none, and the record needs the code either
    // way.
    Error failure;
    request.asset = addAsset(file, mediaType, &failure);
    // A failure that carries no code is recorded as -1, so 0 in a record means that the asset was
    // added.
    if (!request.asset) request.errorCode = failure.code ? failure.code : -1;
    {
        // Locked for the append alone, not during the copy, so a long copy does not hold up other
        // requests or readers of the list.
        std::lock_guard lock(requestsMutex());
        recordedRequests().push_back(request);
    }
    if (!request.asset) fail(error, failure);
    return request.asset;
}

std::optional<fs::path> PhotoLibrary::addAsset(const fs::path& file, PHAssetMediaType mediaType, Error* error) {
    const auto status = PHPhotoLibrary::authorizationStatus();
    // NotDetermined is not refused here; only an explicit denial or restriction is.
    if (status == PHAuthorizationStatus::Denied || status == PHAuthorizationStatus::Restricted) {
        fail(error, Error::withDescription(kErrorDomain, kErrorAccessDenied, "The access to the photo library is denied."));
        return std::nullopt;
    }
    std::optional<std::string> extension;
    if (mediaType == PHAssetMediaType::Image) {
        // The content decides: a PNG file named "a.jpg" is added with the extension PNG.
        extension = extensionFor(leadingBytes(file));
    } else if (mediaType == PHAssetMediaType::Video && PHAsset::mediaTypeForFile(file) == PHAssetMediaType::Video) {
        // Drops the dot, so "clip.mov" gives "MOV". This relies on the video check above having
        // accepted a file with an extension, since substr(1) throws on an empty string.
        extension = file.extension().string().substr(1);
        for (auto& c : *extension) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    }
    if (!extension) {
        fail(error, Error::withDescription(kErrorDomain, kErrorUnsupportedFile, "The file is not a picture or video the library takes."));
        return std::nullopt;
    }
    const fs::path album = folder();
    if (!NSFileManager::createDirectoryAtPath(album, error)) return std::nullopt;
    const fs::path staging = album / ("." + pictureName(nextNumber(album), *extension) + ".adding");
    if (!copyInChunks(file, staging, error)) return std::nullopt;
    return linkUnderNextName(album, staging, *extension, error);
}

bool PhotoLibrary::copyInChunks(const fs::path& from, const fs::path& to, Error* error, std::size_t* reads) {
    if (reads) *reads = 0;
    const int in = ::open(from.c_str(), O_RDONLY | O_CLOEXEC);
    if (in < 0) return fail(error, NSFileManager::posixError(errno, from));
    // O_EXCL makes an existing target fail here, before the clean-up at the end, so a file this
    // call did not create is not removed.
    const int out = ::open(to.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (out < 0) {
        // Saved first, because close may change errno.
        const int code = errno;
        ::close(in);
        return fail(error, NSFileManager::posixError(code, to));
    }
    std::vector<char> buffer(kCopyChunkBytes);
    int failedCode = 0;
    fs::path failedPath;
    for (;;) {
        const ssize_t got = ::read(in, buffer.data(), buffer.size());
        if (got < 0) {
            if (errno == EINTR) continue;
            failedCode = errno;
            failedPath = from;
            break;
        }
        // The final empty read counts as well: a file of 2.5 MiB read in full chunks takes three
        // reads with data and one without, so 4. Interrupted reads are not counted.
        if (reads) ++*reads;
        if (got == 0) break;
        // write may take fewer bytes than asked, so the rest is offered again until the whole
        // chunk is out.
        for (ssize_t written = 0; written < got && !failedCode;) {
            const ssize_t put = ::write(out, buffer.data() + written, static_cast<std::size_t>(got - written));
            if (put < 0 && errno == EINTR) continue;
            if (put <= 0) {
                // A write of 0 bytes sets no errno; treating it as EIO keeps the loop from
                // spinning without progress.
                failedCode = put < 0 ? errno : EIO;
                failedPath = to;
            } else {
                written += put;
            }
        }
        if (failedCode) break;
    }
    // The data is flushed before success is reported, so the caller links a name only to a file
    // whose bytes were synced.
    if (!failedCode && ::fsync(out) != 0) {
        failedCode = errno;
        failedPath = to;
    }
    // close can report a late write error, so it counts as a failure, but it does not replace an
    // earlier one.
    if (::close(out) != 0 && !failedCode) {
        failedCode = errno;
        failedPath = to;
    }
    ::close(in);
    if (!failedCode) return true;
    std::error_code ec;
    fs::remove(to, ec);
    return fail(error, NSFileManager::posixError(failedCode, failedPath));
}

}  // namespace platform
