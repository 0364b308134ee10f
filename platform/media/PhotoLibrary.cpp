#include "platform/media/PhotoLibrary.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <string>

#include "platform/foundation/DeviceFolder.h"
#include "platform/foundation/NSFileManager.h"

namespace platform {
namespace {

namespace fs = std::filesystem;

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
    std::snprintf(name, sizeof name, "IMG_%04u.", number);
    return name + extension;
}

// The next number after the highest "IMG_<n>." name in the folder.
unsigned nextNumber(const fs::path& folder) {
    unsigned highest = 0;
    std::error_code ec;
    for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
        const std::string name = it->path().filename().string();
        if (name.rfind("IMG_", 0) != 0) continue;
        const auto dot = name.find('.', 4);
        if (dot == std::string::npos || dot == 4 || dot > 13) continue;
        const std::string digits = name.substr(4, dot - 4);
        if (digits.find_first_not_of("0123456789") != std::string::npos) continue;
        highest = std::max(highest, static_cast<unsigned>(std::stoul(digits)));
    }
    return highest + 1;
}

}  // namespace

fs::path PhotoLibrary::folder() { return DeviceFolder::home() / "Media" / "PhotoLibrary"; }

std::optional<fs::path> PhotoLibrary::saveImageData(const Bytes& data, Error* error) {
    const auto extension = extensionFor(data);
    if (!extension || data.size() > kMaxPictureBytes) {
        fail(error, Error::withDescription(kErrorDomain, kErrorNotAPicture, "The data is not a picture the album takes."));
        return std::nullopt;
    }
    const fs::path album = folder();
    if (!NSFileManager::createDirectoryAtPath(album, error)) return std::nullopt;
    // The picture is written whole under a hidden name, then linked to its
    // final name: a link never replaces an existing file, so a name taken in
    // the meantime only moves the picture to the next number.
    unsigned number = nextNumber(album);
    const fs::path staging = album / ("." + pictureName(number, *extension) + ".saving");
    if (!NSFileManager::writeAtomically(staging, data, NSFileManager::Protection::Complete, error)) return std::nullopt;
    std::optional<fs::path> saved;
    Error failure;
    for (int tries = 0; tries < 1000 && !saved; ++tries, ++number) {
        const fs::path target = album / pictureName(number, *extension);
        if (NSFileManager::linkItemAtPath(staging, target, &failure)) {
            saved = target;
        } else if (failure.domain != NSPOSIXErrorDomain || failure.code != EEXIST) {
            break;
        }
    }
    std::error_code ec;
    fs::remove(staging, ec);
    if (!saved) fail(error, failure);
    return saved;
}

}  // namespace platform
