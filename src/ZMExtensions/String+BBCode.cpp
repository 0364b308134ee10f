/*
 * Strips one tag's markers from a text and reports where the tagged spans ended up. The spans are
 * first collected as strings while the markers still stand, then the markers are removed, and last
 * each string is looked up in the cleaned text.
 */
#include "ZMExtensions/String+BBCode.h"

#include "ZMExtensions/BBCodeScanner.h"
#include "ZMExtensions/BBCodeTag.h"
#include "ZMExtensions/String+Extensions.h"

namespace zm {
namespace {

// The marker must not be empty: an empty one would match at start forever.
void removeAll(std::string& text, const std::string& marker) {
    std::string out;
    size_t start = 0;
    for (size_t at = text.find(marker); at != std::string::npos; at = text.find(marker, start)) {
        out.append(text, start, at - start);
        start = at + marker.size();
    }
    out.append(text, start, std::string::npos);
    text = std::move(out);
}

}  // namespace

bool scanBBCodeOpeningTag(BBCodeScanner& scanner, const std::string& tagName) {
    const std::string marker = bbcodeOpeningMarker(tagName);
    scanner.scanUpToString(marker);
    return scanner.scanString(marker);
}

std::optional<std::string> scanBBCodeClosingTag(BBCodeScanner& scanner, const std::string& tagName) {
    const std::string marker = bbcodeClosingMarker(tagName);
    std::string passed;
    const bool moved = scanner.scanUpToString(marker, &passed);
    // Tried even when nothing was passed, so the closing marker of an empty span is consumed
    // although the span itself is dropped.
    const bool closed = scanner.scanString(marker);
    if (closed && moved) return passed;
    return std::nullopt;
}

std::vector<platform::NSRange> parseBBCode(std::string& text, const std::string& tagName) {
    const std::string opening = bbcodeOpeningMarker(tagName);
    const std::string closing = bbcodeClosingMarker(tagName);
    if (!contains(text, opening) || !contains(text, closing)) return {};

    BBCodeScanner scanner(text);
    std::vector<std::string> tagged;
    while (scanBBCodeOpeningTag(scanner, tagName)) {
        if (auto span = scanBBCodeClosingTag(scanner, tagName)) tagged.push_back(std::move(*span));
    }

    removeAll(text, opening);
    removeAll(text, closing);

    std::vector<platform::NSRange> ranges;
    ranges.reserve(tagged.size());
    for (const auto& span : tagged) {
        const auto at = text.find(span);
        if (at == std::string::npos) {
            ranges.push_back({platform::NSNotFound, 0});
        } else {
            // find counts UTF-8 bytes while ranges count UTF-16 units. For "bold" in "é bold" the
            // byte offset is 3, but the range is location 2, length 4.
            ranges.push_back({platform::utf16Length(text.substr(0, at)), platform::utf16Length(span)});
        }
    }
    return ranges;
}

}  // namespace zm
