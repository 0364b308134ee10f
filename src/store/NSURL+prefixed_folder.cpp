/*
 * Tests the last component of a path for a prefix and cuts the identifier out behind it, working
 * on the name alone without touching the disk.
 */
#include "store/NSURL+prefixed_folder.h"

#include <cstring>

namespace kestrin::prefixed_folder {

namespace fs = std::filesystem;

bool hasPrefix(const fs::path& url, const char* prefix) {
    const std::string name = url.filename().string();
    // Searching backwards from position 0 can match only at the start. With "i_", the name "i_7"
    // is too short, while "i_42" passes and identifier gives "42".
    return name.size() >= 4 && name.rfind(prefix, 0) == 0;
}

std::optional<std::string> identifier(const fs::path& url, const char* prefix) {
    if (!hasPrefix(url, prefix)) return std::nullopt;
    return url.filename().string().substr(std::strlen(prefix));
}

}  // namespace kestrin::prefixed_folder
