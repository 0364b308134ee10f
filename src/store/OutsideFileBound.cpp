#include "store/OutsideFileBound.h"

#include <sys/stat.h>

namespace kestrin {

namespace fs = std::filesystem;

uint64_t OutsideFileBound::boundFor(const fs::path& file) {
    return file.extension() == ".plist" ? kPropertyListBytes : kDataBytes;
}

std::string OutsideFileBound::ownerOf(const fs::path& file) {
    const std::string folder = file.parent_path().filename().string();
    if (folder.rfind("i_", 0) == 0) return "item " + folder.substr(2);
    if (folder.rfind("c_", 0) == 0) return "category " + folder.substr(2);
    return "folder " + folder;
}

std::optional<platform::Error> OutsideFileBound::refusal(const fs::path& file, uint64_t size) {
    const uint64_t bound = boundFor(file);
    if (size <= bound) return std::nullopt;
    return platform::Error::withDescription(
        kErrorDomain, kErrorTooLarge,
        "The file " + file.filename().string() + " of the " + ownerOf(file) + " is too large (" +
            std::to_string(size) + " bytes, at most " + std::to_string(bound) + "): it was refused");
}

std::optional<platform::Error> OutsideFileBound::refusal(const fs::path& file) {
    struct stat info {};
    if (::stat(file.c_str(), &info) != 0 || !S_ISREG(info.st_mode)) return std::nullopt;
    return refusal(file, static_cast<uint64_t>(info.st_size));
}

}  // namespace kestrin
