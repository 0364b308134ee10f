/*
 * Builds property lists of chosen depth and size as raw bytes, in XML and in the binary form, and
 * compares the verdict measure gives with the one each was built to earn. Assembling the bytes by
 * hand allows cycles, dangling references and unclosed tags. The same shapes then go through the
 * tree parser and the reader, which must refuse each one whose verdict is not Within. Two further
 * tests read back a value at the deepest level and check the wording of a refusal.
 */
#include "platform/foundation/PropertyListShape.h"

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/foundation/PropertyList.h"
#include "platform/foundation/PropertyListTree.h"

using platform::Bytes;
using platform::PropertyList;
using platform::PropertyListShape;
using Verdict = PropertyListShape::Verdict;

namespace shape_test {

constexpr const char* kHeader =
    "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
    "<!DOCTYPE plist PUBLIC \"-//Apple//DTD PLIST 1.0//EN\" \"http://www.apple.com/DTDs/PropertyList-1.0.dtd\">\n"
    "<plist version=\"1.0\">\n";

// `levels` times `open`, a leaf, then `levels` times `close`.
std::string nested(std::size_t levels, std::string_view open, std::string_view close,
                   std::string_view leaf = "<true/>") {
    std::string text = kHeader;
    // At 200,000 levels an opening and a closing array tag (7 + 8 bytes) come to 3,000,000 bytes,
    // so room is taken once. The 64 covers a short leaf and the end tag; a longer leaf makes the
    // string grow.
    text.reserve(text.size() + levels * (open.size() + close.size()) + 64);
    for (std::size_t i = 0; i < levels; ++i) text += open;
    text += leaf;
    for (std::size_t i = 0; i < levels; ++i) text += close;
    text += "</plist>\n";
    return text;
}

std::string repeated(std::string_view part, std::size_t times) {
    std::string text;
    text.reserve(part.size() * times);
    for (std::size_t i = 0; i < times; ++i) text += part;
    return text;
}

Bytes bytesOf(const std::string& text) { return Bytes(text.begin(), text.end()); }

void appendBigEndian(Bytes& out, uint64_t value, int width) {
    // Highest byte first: 0x0102 at width 4 becomes 00 00 01 02. A width above 8 would shift past
    // the 64 bits of the value.
    for (int i = width - 1; i >= 0; --i) out.push_back(static_cast<uint8_t>(value >> (8 * i)));
}

// A binary document whose object i is an array of the objects `children[i]`
// names, or the value true when it names none; object 0 is the root.
Bytes binaryDocument(const std::vector<std::vector<uint32_t>>& children) {
    Bytes out = {'b', 'p', 'l', 'i', 's', 't', '0', '0'};
    std::vector<uint64_t> offsets;
    for (const auto& refs : children) {
        // Taken before the object's first byte is written, so entry i is where object i starts;
        // object 0 sits at 8, right after the header.
        offsets.push_back(out.size());
        if (refs.empty()) {
            out.push_back(0x09);
            continue;
        }
        // The low four bits carry a count up to 14: three references give 0xA3. From 15 on all
        // four are set and the count follows, after 0x12, in four bytes of its own.
        if (refs.size() < 15) {
            out.push_back(static_cast<uint8_t>(0xA0 | refs.size()));
        } else {
            out.push_back(0xAF);
            out.push_back(0x12);
            appendBigEndian(out, refs.size(), 4);
        }
        for (uint32_t ref : refs) appendBigEndian(out, ref, 4);
    }
    const uint64_t table = out.size();
    for (uint64_t offset : offsets) appendBigEndian(out, offset, 4);
    // The closing block is 32 bytes: six zeros, two sizes, then object count, root index and table
    // position at eight bytes each. Both sizes must match the width of 4 used above for references
    // and offsets.
    for (int i = 0; i < 6; ++i) out.push_back(0);
    out.push_back(4);  // offset size
    out.push_back(4);  // reference size
    appendBigEndian(out, children.size(), 8);
    appendBigEndian(out, 0, 8);
    appendBigEndian(out, table, 8);
    return out;
}

// Arrays nested `levels` deep around one leaf.
Bytes binaryChain(uint32_t levels) {
    // For 2 levels the lists are {1}, {2}, {}: the extra last entry stays empty and becomes the
    // leaf.
    std::vector<std::vector<uint32_t>> children(levels + 1);
    for (uint32_t i = 0; i < levels; ++i) children[i] = {i + 1};
    return binaryDocument(children);
}

struct ShapeCase {
    const char* name;
    Bytes bytes;
    Verdict verdict;
};

std::vector<ShapeCase> shapeCases() {
    const std::size_t limit = PropertyListShape::kMaxDepth;
    // Each decoy case really nests limit + 1 arrays. A measure that counted the closing tags in
    // comments, character data or the document type would see a shallower document and miss
    // TooDeep. In the case of too many values, the enclosing array brings the count to kMaxValues
    // + 1.
    std::vector<ShapeCase> cases = {
        {"arrays at the limit", bytesOf(nested(limit, "<array>", "</array>")), Verdict::Within},
        {"arrays one past the limit", bytesOf(nested(limit + 1, "<array>", "</array>")), Verdict::TooDeep},
        {"200,000 arrays", bytesOf(nested(200000, "<array>", "</array>")), Verdict::TooDeep},
        {"200,000 dictionaries", bytesOf(nested(200000, "<dict><key>k</key>", "</dict>")), Verdict::TooDeep},
        {"200,000 unclosed arrays", bytesOf(nested(200000, "<array>\n", "")), Verdict::TooDeep},
        {"empty containers open no level", bytesOf(nested(10000, "<array/><dict /><array></array>", "")),
         Verdict::Within},
        {"closing tags in comments close nothing",
         bytesOf(nested(limit + 1, "<array><!-- </array> -->", "</array>")), Verdict::TooDeep},
        {"closing tags in character data close nothing",
         bytesOf(nested(limit + 1, "<array><string><![CDATA[</array>]]></string>", "</array>")), Verdict::TooDeep},
        {"closing tags in the document type close nothing",
         bytesOf("<!DOCTYPE x [ " + repeated("</array>", limit + 1) + "]>" +
                 nested(limit + 1, "<array>", "</array>")),
         Verdict::TooDeep},
        {"a closing tag of another kind", bytesOf(nested(3, "<array>", "</dict>")), Verdict::Malformed},
        {"a closing tag with nothing open", bytesOf(std::string(kHeader) + "</array></plist>"), Verdict::Malformed},
        {"too many values", bytesOf(nested(1, "<array>", "</array>", repeated("<true/>", PropertyListShape::kMaxValues))),
         Verdict::TooMany},
        {"too many bytes", bytesOf(std::string(PropertyListShape::kMaxBytes + 1, ' ')), Verdict::TooLarge},
        {"binary at the limit", binaryChain(limit), Verdict::Within},
        {"binary one past the limit", binaryChain(limit + 1), Verdict::TooDeep},
        {"binary 200,000 levels", binaryChain(200000), Verdict::TooDeep},
        {"binary cycle", binaryDocument({{1}, {0}}), Verdict::Malformed},
        {"binary reference past the table", binaryDocument({{7}}), Verdict::Malformed},
    };
    // Each object refers twice to the next: 2^40 values once expanded.
    std::vector<std::vector<uint32_t>> doubling(41);
    // Object 40 stays empty and is the leaf. The document takes only 565 bytes, so neither its
    // size nor its 41 objects give it away; values must be counted once for each reference.
    for (uint32_t i = 0; i < 40; ++i) doubling[i] = {i + 1, i + 1};
    cases.push_back({"binary references expanding to 2^40 values", binaryDocument(doubling), Verdict::TooMany});
    // An object met first near the root, then again at the end of a chain
    // as long as the limit allows: the deeper meeting counts.
    std::vector<std::vector<uint32_t>> shared(limit + 2);
    for (uint32_t i = 0; i < limit; ++i) shared[i] = {i + 1};
    // The short way comes first. With a limit of 3 the objects are {3, 1}, {2}, {3}, {4}, {}: by
    // 0, 3 the leaf lies under two arrays, by 0, 1, 2, 3 under four. Keeping the depth of the
    // first meeting would answer Within.
    shared[0] = {static_cast<uint32_t>(limit), 1};
    shared[limit] = {static_cast<uint32_t>(limit + 1)};
    cases.push_back({"binary object met near the root, then past the limit", binaryDocument(shared), Verdict::TooDeep});
    return cases;
}

}  // namespace shape_test

using namespace shape_test;

TEST(PropertyListShape, DepthAndSizeAreMeasuredBeforeTheLibraryBuildsATree) {
    for (const ShapeCase& shape : shapeCases()) {
        SCOPED_TRACE(shape.name);
        EXPECT_EQ(PropertyListShape::measure(shape.bytes), shape.verdict);
        // What passes the measure is handed to the library and must be
        // built and freed without stopping the process; what does not is an
        // error of the property-list kind.
        platform::Error error;
        const auto tree = platform::PropertyListTree::parse(shape.bytes, &error);
        if (shape.verdict != Verdict::Within) {
            EXPECT_FALSE(tree);
            EXPECT_EQ(error.code, PropertyList::kReadCorruptError);
        }
        const auto value = PropertyList::read(shape.bytes, &error);
        if (shape.verdict != Verdict::Within) {
            EXPECT_FALSE(value);
        }
    }
}

TEST(PropertyListShape, AValueAtTheDeepestLevelAllowedReadsBack) {
    platform::Value value = platform::Value(true);
    // One array is added around the value on each pass, giving exactly kMaxDepth arrays; the leaf
    // inside them is not counted as a level.
    for (std::size_t i = 0; i < PropertyListShape::kMaxDepth; ++i) value = platform::Value(platform::Value::Array{value});
    for (const auto format : {PropertyList::Format::XML, PropertyList::Format::Binary}) {
        const Bytes bytes = PropertyList::write(value, format);
        EXPECT_EQ(PropertyListShape::measure(bytes), Verdict::Within);
        platform::Error error;
        const auto back = PropertyList::read(bytes, &error);
        ASSERT_TRUE(back) << error.localizedDescription();
        EXPECT_EQ(*back, value);
    }
}

TEST(PropertyListShape, TheRefusalSaysWhy) {
    platform::Error error;
    EXPECT_FALSE(PropertyList::read(bytesOf(nested(200000, "<array>", "</array>")), &error));
    EXPECT_EQ(error.localizedDescription(),
              "The data couldn\xE2\x80\x99t be read because its values are nested too deeply.");
}
