/*
 * Turns the raw bytes of a help page into UTF-8 text, finds the address that is to serve as its
 * base, and adds a width rule to its markup. The operations share no state and do not call each
 * other, but decoding belongs first, because the other two search the text for ASCII markers.
 * UTF-8 pages take a short path, while other charsets go through an ICU converter. When a marker
 * is missing, the answer falls back to what was passed in: the page address or the unchanged page.
 */
#include "shell/HelpPageHTML.h"

#include <cstdio>
#include <memory>
#include <vector>

#include "platform/foundation/UnicodeLibrary.h"
#include "platform/foundation/UnicodeText.h"
#include "platform/log/DDLog.h"

namespace kestrin {
namespace {

// Deleter for the converter's unique_ptr. It carries the library pointer because ucnv_close is
// called through that table.
struct ConverterCloser {
    const platform::UnicodeLibrary* icu;
    void operator()(UConverter* converter) const { icu->ucnv_close(converter); }
};

bool isUTF8Name(const std::string& charset) {
    std::string lower;
    for (char c : charset) lower += static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
    return lower == "utf-8" || lower == "utf8";
}

// The prefix must be in lower case: only the letters of `text` are folded, so a capital in the
// prefix would never match.
bool startsWithIgnoringCase(std::string_view text, std::string_view prefix) {
    if (text.size() < prefix.size()) return false;
    for (std::size_t i = 0; i < prefix.size(); ++i) {
        char c = text[i];
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
        if (c != prefix[i]) return false;
    }
    return true;
}

}  // namespace

std::optional<std::string> HelpPageHTML::decode(const platform::Bytes& body, const std::string& charset) {
    const std::string_view bytes(reinterpret_cast<const char*>(body.data()), body.size());
    // Decoding and encoding again turns each malformed byte into U+FFFD.
    if (charset.empty() || isUTF8Name(charset)) return platform::unicode::encodeUTF8(platform::unicode::decodeUTF8(bytes));
    std::string reason;
    const platform::UnicodeLibrary* icu = platform::UnicodeLibrary::shared(&reason);
    if (!icu) {
        DDLogError("The charset {} cannot be read: the Unicode library could not be loaded ({})", charset, reason);
        return std::nullopt;
    }
    // ICU calls do nothing when the status they are given already holds a failure, so it must
    // start at zero.
    UErrorCode status = U_ZERO_ERROR;
    std::unique_ptr<UConverter, ConverterCloser> converter(icu->ucnv_open(charset.c_str(), &status),
                                                           ConverterCloser{icu});
    if (U_FAILURE(status) || !converter) return std::nullopt;
    // Checked after the converter is open, so an unknown charset gives nullopt even for an empty
    // body.
    if (bytes.empty()) return std::string();
    // No charset turns one byte into more than two UTF-16 units.
    std::vector<UChar> units(bytes.size() * 2 + 1);
    // Opening can leave a warning in the status; it is cleared before the next call.
    status = U_ZERO_ERROR;
    // The capacity counts UTF-16 units and the source length counts bytes: a body of 3 bytes gets
    // 7 units, 6 for text and one for the terminator.
    const int32_t length = icu->ucnv_toUChars(converter.get(), units.data(), static_cast<int32_t>(units.size()),
                                              bytes.data(), static_cast<int32_t>(bytes.size()), &status);
    if (U_FAILURE(status) || length < 0) return std::nullopt;
    return platform::unicode::fromUTF16(
        std::u16string_view(reinterpret_cast<const char16_t*>(units.data()), static_cast<std::size_t>(length)));
}

std::string HelpPageHTML::baseURLFromHTMLString(std::string_view html, const std::string& pageAddress) {
    const std::size_t marker = html.find(kBaseMarker);
    if (marker == std::string_view::npos) return pageAddress;
    const std::size_t quote = html.find('"', marker + std::char_traits<char>::length(kBaseMarker));
    if (quote == std::string_view::npos) return pageAddress;
    const std::size_t start = quote + 1;
    const std::size_t end = html.find_first_of("?\"", start);
    if (end == std::string_view::npos) return pageAddress;
    const std::string_view address = html.substr(start, end - start);
    // Only a web address may stand as base: no script, file or data address.
    const bool web = startsWithIgnoringCase(address, "https://") || startsWithIgnoringCase(address, "http://");
    // One space, control character or angle bracket rejects the whole address. The cast to
    // unsigned matters: where char is signed, the UTF-8 bytes from 0x80 up would be negative and
    // count as control characters.
    bool clean = !address.empty();
    for (char c : address) {
        if (static_cast<unsigned char>(c) <= 0x20 || c == 0x7f || c == '<' || c == '>') clean = false;
    }
    return web && clean ? std::string(address) : pageAddress;
}

std::string HelpPageHTML::insertingWidthStyle(const std::string& html, double width) {
    const std::size_t body = html.find("<body");
    if (body == std::string::npos) return html;
    char style[128];
    // %f writes six decimals, so a width of 320 becomes "max-width: 320.000000px".
    std::snprintf(style, sizeof style, kWidthStyleFormat, width);
    std::string out = html;
    out.insert(body, style);
    return out;
}

}  // namespace kestrin
