/*
 * Reads a property list file into a dictionary and notes whether it was stored as binary or XML.
 * Each check returns nothing on failure, and the size is checked before memory is set aside for
 * the content.
 */
#include "backup/BackupPropertyList.h"

#include <fstream>
#include <iterator>
#include <system_error>

namespace kestrin {

std::optional<BackupPropertyList::Dictionary> BackupPropertyList::readDictionary(const std::filesystem::path& path) {
    std::error_code ec;
    // symlink_status does not follow links, so a link counts as no regular file, even when it
    // points to one.
    const auto status = std::filesystem::symlink_status(path, ec);
    if (ec || !std::filesystem::is_regular_file(status)) return std::nullopt;
    const auto size = std::filesystem::file_size(path, ec);
    // The bound itself still passes: 16 << 20 is 16777216 bytes, and one byte more is refused.
    if (ec || size > kMaximumBytes) return std::nullopt;
    std::ifstream in(path, std::ios::binary);
    if (!in) return std::nullopt;
    platform::Bytes bytes(static_cast<size_t>(size));
    if (size > 0 && !in.read(reinterpret_cast<char*>(bytes.data()), static_cast<std::streamsize>(size)))
        return std::nullopt;
    auto value = platform::PropertyList::read(bytes);
    if (!value || !value->dictionary()) return std::nullopt;
    static const std::string kBinaryMagic = "bplist";
    // The length test must come first, or std::equal would read past the end of a shorter file.
    const bool binary = bytes.size() >= kBinaryMagic.size() &&
                        std::equal(kBinaryMagic.begin(), kBinaryMagic.end(), bytes.begin());
    return Dictionary{*value->dictionary(), binary ? platform::PropertyList::Format::Binary
                                                   : platform::PropertyList::Format::XML};
}

}  // namespace kestrin
