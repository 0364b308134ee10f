/*
 * Maps the bold tag to its raw value and back, and puts a tag name into square brackets to form
 * its opening and closing markers.
 */
#include "ZMExtensions/BBCodeTag.h"

namespace zm {

std::string rawValue(BBCodeTag tag) {
    switch (tag) {
        case BBCodeTag::Bold:
            return "b";
    }
    return "b";
}

std::optional<BBCodeTag> bbcodeTagFromRawValue(const std::string& raw) {
    if (raw == "b") return BBCodeTag::Bold;
    return std::nullopt;
}

std::string bbcodeOpeningMarker(const std::string& tagName) { return "[" + tagName + "]"; }

std::string bbcodeClosingMarker(const std::string& tagName) { return "[/" + tagName + "]"; }

}  // namespace zm
