/*
 * Turns a posted part's header into a bare file name, and separately decides whether a name may be
 * stored. Extraction locates the parameter's value, unquotes or trims it, then cuts off any
 * leading path. It does not judge the result, which can still be empty or "..", so the acceptance
 * check has to run on it before a path is built.
 */
#include "backup/http/UploadFileName.h"

#include <strings.h>

#include <array>

namespace kestrin {

namespace {

constexpr std::array<std::string_view, 5> kBackupExtensions = {"vqbx", "vqbd", "vqbz", "vqbu", "vqbk"};

// The start of the "filename" parameter's value, skipping "filename*".
std::optional<std::size_t> filenameValueStart(std::string_view header) {
    std::size_t from = 0;
    std::optional<std::size_t> found;
    while (from < header.size()) {
        const auto semicolon = header.find(';', from);
        if (semicolon == std::string_view::npos) break;
        std::size_t at = semicolon + 1;
        while (at < header.size() && (header[at] == ' ' || header[at] == '\t')) ++at;
        constexpr std::string_view kName = "filename=";
        if (header.size() - at >= kName.size() && strncasecmp(header.data() + at, kName.data(), kName.size()) == 0) {
            // No break here: a later match overwrites an earlier one, so the last "filename="
            // counts.
            found = at + kName.size();
        }
        from = semicolon + 1;
    }
    return found;
}

}  // namespace

std::optional<std::string> UploadFileName::fromContentDisposition(std::string_view header) {
    const auto start = filenameValueStart(header);
    if (!start) return std::nullopt;
    std::string_view value = header.substr(*start);
    if (!value.empty() && value.front() == '"') {
        value.remove_prefix(1);
        const auto close = value.find('"');
        if (close == std::string_view::npos) return std::nullopt;
        value = value.substr(0, close);
    } else {
        value = value.substr(0, value.find(';'));
        while (!value.empty() && (value.back() == ' ' || value.back() == '\t')) value.remove_suffix(1);
    }
    const auto separator = value.find_last_of("/\\");
    if (separator != std::string_view::npos) value.remove_prefix(separator + 1);
    return std::string(value);
}

bool UploadFileName::isAcceptable(std::string_view name) {
    if (name.empty() || name == "." || name == ".." || name.size() > kMaxLength) return false;
    for (char c : name) {
        // Plain char may be signed; without the cast, UTF-8 bytes from 0x80 up would compare as
        // negative and be refused as control characters.
        const auto byte = static_cast<unsigned char>(c);
        if (byte < 0x20 || byte == 0x7f || c == '/' || c == '\\') return false;
    }
    // "a.b.vqbk" is judged by "vqbk". ".vqbx" has its only dot at 0 and is refused, and "a."
    // leaves an empty extension that matches nothing.
    const auto dot = name.rfind('.');
    if (dot == std::string_view::npos || dot == 0) return false;
    const std::string_view extension = name.substr(dot + 1);
    for (const auto candidate : kBackupExtensions) {
        if (extension == candidate) return true;
    }
    return false;
}

}  // namespace kestrin
