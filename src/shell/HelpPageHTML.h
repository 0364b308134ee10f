#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "platform/foundation/Bytes.h"

namespace kestrin {

// The text work on a downloaded help page: decoding its bytes, finding its
// base address and laying it out for a width. Pages come from outside: every
// operation takes any bytes and answers without failing on them. Pure; any
// thread.
class HelpPageHTML {
public:
    static constexpr const char* kBaseMarker = "<base href=";
    static constexpr const char* kWidthStyleFormat = "<style>div {max-width: %fpx;}</style>";

    // The page as UTF-8 text: decoded with the charset the answer's headers
    // name (any name the converters know, in any case), else as UTF-8.
    // Malformed bytes become U+FFFD. nullopt for a charset no converter knows.
    static std::optional<std::string> decode(const platform::Bytes& body, const std::string& charset);

    // The page's own base address: the text after the first "<base href="
    // and its opening double quote, up to the first "?" or closing quote,
    // when that is an http or https address; otherwise `pageAddress`.
    static std::string baseURLFromHTMLString(std::string_view html, const std::string& pageAddress);

    // The page with one more width rule, "<style>div {max-width: Wpx;}</style>",
    // right before the first "<body"; unchanged when there is none. Repeated
    // calls stack their rules, the latest nearest to the body.
    static std::string insertingWidthStyle(const std::string& html, double width);
};

}  // namespace kestrin
