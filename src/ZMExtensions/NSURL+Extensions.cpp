/*
 * Answers questions about items on disk, and turns URL texts into paths and byte counts into
 * readable text. Existence is asked of the file manager, while kind and size come from lstat. The
 * two recursive queries share one shape: a work list of paths, directories opened one level at a
 * time through contentOfDirectory, and a total that saturates. No result is kept between calls.
 */
#include "ZMExtensions/NSURL+Extensions.h"

#include <sys/stat.h>

#include <cctype>
#include <charconv>
#include <limits>
#include <optional>

#include "ZMExtensions/ZMExtensionsBundle.h"
#include "platform/foundation/NSFileManager.h"
#include "platform/foundation/PercentCodec.h"

namespace zm {
namespace {

// Needs a to be zero or more, since max - a would itself overflow for a negative a. The test comes
// before the addition because signed overflow is undefined.
int64_t saturatingAdd(int64_t a, int64_t b) {
    return b > std::numeric_limits<int64_t>::max() - a ? std::numeric_limits<int64_t>::max() : a + b;
}

// The attributes of the item itself, as the file manager reads them: a
// symbolic link is described, never followed.
std::optional<struct stat> attributesOfItem(const std::filesystem::path& url) {
    struct stat st {};
    if (url.empty() || ::lstat(url.c_str(), &st) != 0) return std::nullopt;
    return st;
}

// The decimal text of a scaled size: %.15g in the C locale, with ".0" added
// when it shows neither a decimal point nor an exponent.
std::string sizeNumber(double value) {
    char buffer[64];
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::general, 15);
    std::string text(buffer, result.ptr);
    if (text.find_first_of(".eE") == std::string::npos)
        text += ".0";
    return text;
}

}  // namespace

std::filesystem::path fileNSURL(const std::string& url) {
    size_t p = 0;
    // A scheme: a letter, then letters, digits, "+", "-" or ".", then ":".
    if (!url.empty() && std::isalpha(static_cast<unsigned char>(url[0]))) {
        size_t q = 1;
        while (q < url.size() && (std::isalnum(static_cast<unsigned char>(url[q])) || url[q] == '+' ||
                                  url[q] == '-' || url[q] == '.'))
            ++q;
        if (q < url.size() && url[q] == ':') {
            p = q + 1;
            if (url.compare(p, 2, "//") == 0) {
                // The host ends at the first "/", "?" or "#"; a URL with nothing after its host
                // leaves p at the end and gives an empty path.
                p = url.find_first_of("/?#", p + 2);
                if (p == std::string::npos) p = url.size();
            }
        }
    }
    const size_t end = url.find_first_of("?#", p);
    return platform::PercentCodec::decodeKeepingBadEscapes(
        std::string_view(url).substr(p, end == std::string::npos ? std::string::npos : end - p));
}

bool fileExist(const std::filesystem::path& url) {
    return !url.empty() && platform::NSFileManager::fileExistsAtPath(url);
}

bool isDirectory(const std::filesystem::path& url) {
    if (!fileExist(url)) return false;
    // The existence test follows links but lstat does not, so a link to a directory passes the
    // first and is turned down here. The recursive queries rely on this to stay out of linked
    // trees.
    const auto attributes = attributesOfItem(url);
    return attributes && S_ISDIR(attributes->st_mode);
}

std::vector<std::filesystem::path> contentOfDirectory(const std::filesystem::path& url) {
    std::vector<std::filesystem::path> entries;
    if (!fileExist(url)) return entries;
    const auto names = platform::NSFileManager::contentsOfDirectoryAtPath(url);
    if (!names) return entries;
    entries.reserve(names->size());
    for (const auto& name : *names) entries.push_back(url / name);
    return entries;
}

int64_t filesCount(const std::filesystem::path& url) {
    if (!isDirectory(url)) return 0;
    int64_t count = 0;
    // A work list instead of recursion: a deep tree cannot exhaust the stack.
    std::vector<std::filesystem::path> pending{url};
    while (!pending.empty()) {
        const auto folder = std::move(pending.back());
        pending.pop_back();
        const auto entries = contentOfDirectory(folder);
        // Subdirectories count as entries too: a folder holding one file and one subfolder with
        // two files gives 2 + 2 = 4.
        count = saturatingAdd(count, static_cast<int64_t>(entries.size()));
        for (const auto& entry : entries)
            if (isDirectory(entry)) pending.push_back(entry);
    }
    return count;
}

int64_t sizeInBytes(const std::filesystem::path& url) {
    if (!fileExist(url)) return 0;
    int64_t total = 0;
    std::vector<std::filesystem::path> pending{url};
    while (!pending.empty()) {
        const auto item = std::move(pending.back());
        pending.pop_back();
        // An item can vanish between listing and visiting, and a dangling link does not exist;
        // both add nothing.
        if (!fileExist(item)) continue;
        if (isDirectory(item)) {
            for (auto& entry : contentOfDirectory(item)) pending.push_back(std::move(entry));
            continue;
        }
        // Adding only positive sizes keeps the total within what saturatingAdd needs.
        if (const auto attributes = attributesOfItem(item); attributes && attributes->st_size > 0)
            total = saturatingAdd(total, static_cast<int64_t>(attributes->st_size));
    }
    return total;
}

std::string readableSize(const std::filesystem::path& url) { return formatSize(sizeInBytes(url)); }

// Each unit gives way at 1023, not 1024, so 1023 bytes already read "0.9990234375 KB". Zero and
// negative counts take the first branch.
std::string formatSize(int64_t bytes) {
    if (bytes <= 1022) return std::to_string(bytes) + " " + ZMExtensionsLocalizedString("bytes");
    const double k = static_cast<double>(bytes) / 1024;
    if (k < 1023.0) return sizeNumber(k) + " " + ZMExtensionsLocalizedString("KB");
    const double m = k / 1024;
    if (m < 1023.0) return sizeNumber(m) + " " + ZMExtensionsLocalizedString("MB");
    return sizeNumber(m / 1024) + " " + ZMExtensionsLocalizedString("GB");
}

}  // namespace zm
