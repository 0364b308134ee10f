#pragma once

#include <functional>
#include <span>
#include <string>
#include <string_view>

#include "platform/foundation/Bytes.h"
#include "platform/foundation/Value.h"

namespace platform {

// Writes a value as an XML property list, byte for byte as the property-list
// library does (same header, tab indentation, escaping, Base64 line widths),
// without building the library's node tree first. Reals and dates, whose text
// form is the library's own, are written by `leaf`, which answers the one
// element of a scalar value ("<real>1.5</real>"). A null root gives an empty
// dictionary; a null inside a collection is skipped; texts and keys end at a
// U+0000, as they do in the library. Holds no state between calls.
class XMLPropertyListWriter {
public:
    using LeafWriter = std::function<std::string(const Value&)>;

    // The text every document starts with, and the one it ends with.
    static constexpr std::string_view kHeader =
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
        "<!DOCTYPE plist PUBLIC \"-//Apple//DTD PLIST 1.0//EN\" \"http://www.apple.com/DTDs/PropertyList-1.0.dtd\">\n"
        "<plist version=\"1.0\">\n";
    static constexpr std::string_view kFooter = "</plist>\n";

    static Bytes write(const Value& value, const LeafWriter& leaf);

    // Single elements at a depth, for a writer that streams its own entries
    // into a document without a value tree: the same bytes as write gives
    // for a key, a text or a data value at that depth.
    static void appendKey(std::string& out, const std::string& key, size_t depth);
    static void appendString(std::string& out, const std::string& text, size_t depth);
    static void appendData(std::string& out, std::span<const uint8_t> bytes, size_t depth);
};

}  // namespace platform
