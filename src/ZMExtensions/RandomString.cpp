/*
 * Builds random texts by repeated independent draws from an alphabet; the fixed-alphabet functions
 * only pass their own letters to randomString.
 */
#include "ZMExtensions/RandomString.h"

#include "ZMExtensions/ZMRandom.h"
#include "platform/foundation/UnicodeText.h"

namespace zm {

std::string randomString(long length, const std::string& letters) {
    if (length <= 0) return {};
    const std::u16string units = platform::unicode::toUTF16(letters);
    // An empty alphabet has nothing to draw from, and the draw takes a 32-bit bound, so a larger
    // alphabet would be cut by the cast below.
    if (units.empty() || units.size() > UINT32_MAX) return {};
    std::u16string out;
    out.reserve(static_cast<size_t>(length));
    for (long i = 0; i < length; ++i)
        out += units[ZMRandom::drawBelow(static_cast<uint32_t>(units.size()))];
    return platform::unicode::fromUTF16(out);
}

std::string randomHexStringWithLength(long length) { return randomString(length, kHexAlphabet); }

std::string randomAlphaNumericStringWithLength(long length) {
    return randomString(length, kAlphaNumericAlphabet);
}

std::string randomDigitStringWithLength(long length) { return randomString(length, kDigitAlphabet); }

}  // namespace zm
