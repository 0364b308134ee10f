#pragma once

#include <cstddef>
#include <string>

namespace kestrin {

// The texts of the six-digit access key as the recipient enters it. Pure.
class SharingAccessKeyText {
public:
    static constexpr std::size_t kKeyLength = 6;

    // The entry once a seventh character came: the first five and the last
    // one take the six places; a shorter entry is kept as it is.
    static std::string keptKey(const std::string& text);
    // "d d d d d d", "#" for each place not yet typed.
    static std::string displayedKey(const std::string& text);
    // The first six decimal digits of a pasted text, in order.
    static std::string digitsOfPastedText(const std::string& text);
};

}  // namespace kestrin
