#include "ZMExtensions/NSMutableAttributedString+BBCode.h"

#include "ZMExtensions/String+BBCode.h"

namespace zm {

platform::NSMutableAttributedString attributedStringWithBBCode(const std::string& text, BBCodeTag tag,
                                                               const platform::NSAttributes& defaultAttributes,
                                                               const platform::NSAttributes& tagAttributes) {
    std::string cleaned = text;
    const auto ranges = parseBBCode(cleaned, rawValue(tag));
    platform::NSMutableAttributedString result(cleaned, defaultAttributes);
    for (const auto& range : ranges) {
        // A span that holds another opening marker no longer occurs once the
        // markers are gone; it is left unstyled rather than styling a wrong place.
        if (range.location == platform::NSNotFound) continue;
        result.addAttributes(tagAttributes, range);
    }
    return result;
}

}  // namespace zm
