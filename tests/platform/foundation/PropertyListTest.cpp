/*
 * Checks that values written as XML or binary property lists read back equal, and that input which
 * cannot be represented is refused with an error. Round trips start from one value holding many
 * types, and stored fixtures tie the reader and the binary writer to bytes made elsewhere. Damaged
 * input comes from cutting written lists short, changing their bytes, or putting zeros and
 * malformed UTF-8 into their texts. The last tests go through real files, where permissions and
 * the error for a missing path matter too.
 */
#include "platform/foundation/PropertyList.h"

#include <algorithm>
#include <random>

#include <gtest/gtest.h>

#include "platform/foundation/NSFileManager.h"
#include "tests/support/TestDevice.h"
#include "tests/support/TestPaths.h"

using platform::Bytes;
using platform::Date;
using platform::PropertyList;
using platform::Value;

namespace {

// The items include edges of their types: an empty text, an empty array and an empty dictionary, a
// negative integer, and 2^40, which does not fit in 32 bits. The text holds an accent and the
// characters XML must escape.
Value everyType() {
    Value root;
    root.set("text", "café & <tea>");
    root.set("empty", "");
    root.set("data", Bytes{0x00, 0x01, 0x02, 0xFF});
    root.set("date", Date::fromTimeIntervalSince1970(1709647629.0));
    root.set("integer", -42);
    root.set("big", 1LL << 40);
    root.set("real", 3.25);
    root.set("true", true);
    root.set("false", false);
    root.set("array", Value::Array{Value("one"), Value(2), Value(Value::Array{})});
    Value nested;
    nested.set("inner", Value::Dictionary{});
    root.set("nested", nested);
    return root;
}

// The parameter is the format, so each TEST_P body below states a rule both formats have to keep.
class PropertyListFormats : public ::testing::TestWithParam<PropertyList::Format> {};

TEST_P(PropertyListFormats, EveryValueTypeSurvivesARoundTrip) {
    const Value original = everyType();
    const Bytes bytes = PropertyList::write(original, GetParam());
    ASSERT_FALSE(bytes.empty());
    platform::Error error;
    auto back = PropertyList::read(bytes, &error);
    ASSERT_TRUE(back) << error.localizedDescription();
    EXPECT_EQ(*back, original);
}

TEST_P(PropertyListFormats, NullEntriesAreLeftOutAndANullRootIsAnEmptyDictionary) {
    Value root;
    root.set("kept", 1);
    root.set("dropped", Value());
    // Leaving out a null in an array closes the gap: \"x\" moves from index 1 to index 0, so
    // positions are not kept across a write.
    root.set("list", Value::Array{Value(), Value("x")});
    auto back = PropertyList::read(PropertyList::write(root, GetParam()));
    ASSERT_TRUE(back);
    EXPECT_FALSE(back->contains("dropped"));
    EXPECT_EQ((*back)["list"], Value(Value::Array{Value("x")}));

    auto empty = PropertyList::read(PropertyList::write(Value(), GetParam()));
    ASSERT_TRUE(empty && empty->dictionary());
    EXPECT_TRUE(empty->dictionary()->empty());
}

// The binary form keeps fractions of a second, on both sides of its 2001 epoch.
TEST(PropertyList, BinaryDatesWithAFractionComeBackToTheMicrosecond) {
    // The 2001 epoch is 978307200 seconds after 1970. The second value lies 1.75 seconds before it
    // and the third 0.75 after, so the stored number is negative for one and positive for the
    // other; the last value is before 1970 as well.
    for (const double since1970 : {1234.5, 978307198.25, 978307200.75, 1709647629.125, -86400.5}) {
        const Value original(Date::fromTimeIntervalSince1970(since1970));
        auto back = PropertyList::read(PropertyList::write(original, PropertyList::Format::Binary));
        ASSERT_TRUE(back && back->date()) << since1970;
        EXPECT_NEAR(back->date()->timeIntervalSince1970(), since1970, 1e-6) << since1970;
    }
}

// Without this the TEST_P bodies have no parameters to run with; each now runs once per format.
INSTANTIATE_TEST_SUITE_P(XMLAndBinary, PropertyListFormats,
                         ::testing::Values(PropertyList::Format::XML, PropertyList::Format::Binary));

TEST(PropertyList, FixturesWrittenByTheLibraryToolsReadBackEqual) {
    const std::string folder = kestrin::test::testFixturesFolder().string() + "/plist/";
    auto xml = PropertyList::readFile(folder + "all-types.xml.plist");
    auto bin = PropertyList::readFile(folder + "all-types.bin.plist");
    ASSERT_TRUE(xml);
    ASSERT_TRUE(bin);
    // Because both fixtures are equal here, the checks on single items of the XML one below hold
    // for the binary one too.
    EXPECT_EQ(*xml, *bin);
    EXPECT_EQ((*xml)["nested"]["text"], Value("café & <tea>"));
    EXPECT_EQ((*xml)["integer"], Value(-42));
    EXPECT_EQ((*xml)["data"], Value(Bytes{0x00, 0x01, 0x02, 0xFF}));
    EXPECT_EQ((*xml)["real"], Value(3.25));
    EXPECT_EQ((*xml)["false"], Value(false));
    // 2024-03-05T14:07:09Z
    ASSERT_TRUE((*xml)["date"].date());
    EXPECT_DOUBLE_EQ((*xml)["date"].date()->timeIntervalSince1970(), 1709647629.0);
}

TEST(PropertyList, WhatWeWriteInBinaryIsByteIdenticalToTheFixture) {
    const std::string folder = kestrin::test::testFixturesFolder().string() + "/plist/";
    auto xml = PropertyList::readFile(folder + "all-types.xml.plist");
    auto fixture = platform::NSFileManager::contentsAtPath(folder + "all-types.bin.plist");
    ASSERT_TRUE(xml && fixture);
    // Stricter than comparing values: the order of the objects and the widths of the numbers in
    // the file must match as well, so a change to the writer's layout fails here even if its
    // output still reads back.
    EXPECT_EQ(PropertyList::write(*xml, PropertyList::Format::Binary), *fixture);
}

TEST(PropertyList, BadInputIsAnErrorNeverACrash) {
    // In order: no bytes, no known format, XML that ends inside a dictionary, a binary header with
    // nothing after it, and a header followed by 32 bytes of 0xFF, which gives the closing block
    // impossible sizes and positions.
    const std::vector<Bytes> cases = {
        {},
        platform::toBytes("not a plist"),
        platform::toBytes("<?xml version=\"1.0\"?><plist><dict><key>a</key>"),
        platform::toBytes("bplist00"),
        platform::toBytes("bplist00\xFF\xFF\xFF\xFF\xFF\xFF\xFF\xFF\xFF\xFF\xFF\xFF\xFF\xFF\xFF\xFF"
                          "\xFF\xFF\xFF\xFF\xFF\xFF\xFF\xFF\xFF\xFF\xFF\xFF\xFF\xFF\xFF\xFF"),
    };
    for (const auto& bytes : cases) {
        platform::Error error;
        EXPECT_FALSE(PropertyList::read(bytes, &error));
        EXPECT_FALSE(error.domain.empty());
    }
}

TEST(PropertyList, TruncatedBinaryNeverCrashes) {
    const Bytes whole = PropertyList::write(everyType(), PropertyList::Format::Binary);
    // Each proper prefix is tried, from no bytes to all but the last one, so the cut falls inside
    // the header, each object, the offset table and the closing block in turn.
    for (size_t length = 0; length < whole.size(); ++length) {
        Bytes cut(whole.begin(), whole.begin() + static_cast<long>(length));
        (void)PropertyList::read(cut);  // any answer but a crash
    }
}

// The bytes of `value` written in `format`, with the first `marker` in them
// (the form the writer gives a placeholder character) replaced by zeros.
Bytes withZeroedMarker(const Value& value, PropertyList::Format format, const Bytes& marker) {
    Bytes bytes = PropertyList::write(value, format);
    // Only the first match is changed, so the value must not produce the marker's bytes anywhere
    // before the placeholder itself.
    auto at = std::search(bytes.begin(), bytes.end(), marker.begin(), marker.end());
    EXPECT_NE(at, bytes.end()) << "the placeholder is in the written bytes";
    // Overwriting in place keeps the length, so the counts and offsets of a binary list still hold
    // and the zero is the only damage. The UTF-16 marker 00 23 becomes 00 00, the one-byte marker
    // 23 becomes 00.
    if (at != bytes.end()) std::fill(at, at + static_cast<long>(marker.size()), 0);
    return bytes;
}

Value dictionaryWith(const std::string& key, const Value& item) {
    Value root;
    root.set(key, item);
    return root;
}

struct NulCase {
    const char* name;
    Value value;                  // holds the placeholder "#" where U+0000 goes
    PropertyList::Format format;
    Bytes marker;                 // how the writer encodes the placeholder
};

TEST(PropertyList, ATextHoldingUPlus0000IsRefusedWithoutStoppingTheProcess) {
    using Format = PropertyList::Format;
    const Bytes utf16{0x00, '#'};  // non-ASCII texts are written as UTF-16
    const Bytes ascii{'#'};
    // The cases cover values and keys, at the root and inside collections, because a check on just
    // one of these places would let the others through. A character outside ASCII beside the
    // placeholder is what selects UTF-16.
    const std::vector<NulCase> cases = {
        {"binary UTF-16 value", dictionaryWith("k", Value("Ã©#b")), Format::Binary, utf16},
        {"binary UTF-16 key", dictionaryWith("Ã©#b", Value("v")), Format::Binary, utf16},
        {"binary UTF-16 value in an array", Value(Value::Array{Value(1), Value("Ã©#")}), Format::Binary, utf16},
        {"binary UTF-16 key of a nested dictionary",
         dictionaryWith("outer", dictionaryWith("Ã©#", Value(2))), Format::Binary, utf16},
        // One-byte texts: the library would cut them short at U+0000.
        {"binary ASCII value", dictionaryWith("k", Value("a#b")), Format::Binary, ascii},
        {"binary ASCII key", dictionaryWith("a#b", Value("v")), Format::Binary, ascii},
        {"XML value", dictionaryWith("k", Value("a#b")), Format::XML, ascii},
        {"XML key", dictionaryWith("a#b", Value("v")), Format::XML, ascii},
    };
    for (const auto& c : cases) {
        const Bytes bytes = withZeroedMarker(c.value, c.format, c.marker);
        platform::Error error;
        EXPECT_FALSE(PropertyList::read(bytes, &error)) << c.name;
        EXPECT_EQ(error.domain, platform::NSCocoaErrorDomain) << c.name;
        // The message has to name the character: a general complaint about a corrupt list would
        // mean that it was refused for some other reason.
        EXPECT_NE(error.localizedDescription().find("U+0000"), std::string::npos)
            << c.name << ": " << error.localizedDescription();
    }
    // The same texts without the zero read back whole.
    auto clean = PropertyList::read(PropertyList::write(dictionaryWith("Ã©#b", Value("a#b")), Format::Binary));
    ASSERT_TRUE(clean);
    EXPECT_EQ((*clean)["Ã©#b"], Value("a#b"));
}

// The XML reader passes any bytes of a text through; a binary list written
// from them could not be read back. Such a list is refused on reading.
TEST(PropertyList, AnXMLTextThatIsNotUTF8IsRefused) {
    // Joins the document as plain bytes instead of using the writer, so that key and text reach
    // the reader exactly as given, malformed or not.
    auto xml = [](const std::string& key, const std::string& text) {
        const std::string document = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\">\n<dict>\n<key>" +
                                     key + "</key>\n<string>" + text + "</string>\n</dict>\n</plist>\n";
        return Bytes(document.begin(), document.end());
    };
    struct Case {
        const char* name;
        Bytes bytes;
    };
    // The first text is split into two literals because b is a hexadecimal digit and would
    // otherwise be taken into the escape before it.
    const std::vector<Case> cases = {
        {"a stray continuation byte in a value", xml("k", "a\x80" "b")},
        {"a cut sequence in a value", xml("k", "caf\xC3")},
        {"an overlong form in a value", xml("k", "\xC0\xAF")},
        {"a surrogate in a value", xml("k", "\xED\xA0\x80")},
        {"a Latin-1 key", xml("caf\xE9", "v")},
        {"in a nested array", [] {
             // The bad text stands two arrays deep and after a good one, so a check that stopped
             // at the top level or at the first item would miss it.
             const std::string document = "<?xml version=\"1.0\"?><plist version=\"1.0\"><array><array>"
                                          "<string>ok</string><string>\xFF</string></array></array></plist>";
             return Bytes(document.begin(), document.end());
         }()},
    };
    for (const auto& c : cases) {
        platform::Error error;
        EXPECT_FALSE(PropertyList::read(c.bytes, &error)) << c.name;
        EXPECT_EQ(error.domain, platform::NSCocoaErrorDomain) << c.name;
        EXPECT_NE(error.localizedDescription().find("UTF-8"), std::string::npos)
            << c.name << ": " << error.localizedDescription();
    }
    // Well-formed texts of every length of sequence read back and survive the binary form.
    const auto good = PropertyList::read(xml("cl\xC3\xA9", "\xE2\x82\xAC \xF0\x9F\x94\x91 \xC3\xA9"));
    ASSERT_TRUE(good);
    const auto again = PropertyList::read(PropertyList::write(*good, PropertyList::Format::Binary));
    ASSERT_TRUE(again);
    EXPECT_EQ(*again, *good);
    EXPECT_EQ((*again)["cl\xC3\xA9"], Value("\xE2\x82\xAC \xF0\x9F\x94\x91 \xC3\xA9"));
}

TEST(PropertyList, DamagedBinaryBytesAreAnErrorOrAValueNeverAStop) {
    // Bytes flipped all over a binary list whose texts sit next to data, dates,
    // numbers and nested collections: whatever the library makes of it, the
    // reader answers.
    Value root = everyType();
    root.set("unicode", "Ã©tÃ©");
    root.set("Ã©key", Value::Array{Value("â¬"), Value("x")});
    const Bytes whole = PropertyList::write(root, PropertyList::Format::Binary);
    // A fixed seed gives the same damage on each run, so a failing round can be repeated.
    std::mt19937 random(21);
    for (int round = 0; round < 3000; ++round) {
        Bytes damaged = whole;
        const int changes = 1 + static_cast<int>(random() % 4);
        for (int i = 0; i < changes; ++i) {
            // Skips the eight header bytes, so the input is still recognised as binary and the
            // damage reaches the objects, the table or the closing block.
            const size_t at = 8 + random() % (damaged.size() - 8);
            // Odd rounds put in a random byte, even rounds flip a single bit, such as 0x5F to
            // 0x57. The small change tends to leave a plausible neighbour of the old marker or
            // count, the other lands anywhere.
            damaged[at] = round % 2 ? static_cast<uint8_t>(random()) : static_cast<uint8_t>(damaged[at] ^ (1u << (random() % 8)));
        }
        (void)PropertyList::read(damaged);
    }
}

class PropertyListFiles : public kestrin::test::TestDevice {};

TEST_F(PropertyListFiles, WriteFileIsReadBackAndProtected) {
    const auto path = root() / "settings.plist";
    ASSERT_TRUE(PropertyList::writeFile(everyType(), path, PropertyList::Format::XML));
    auto back = PropertyList::readFile(path);
    ASSERT_TRUE(back);
    EXPECT_EQ(*back, everyType());
    // Read and write for the owner and nothing for others, mode 0600.
    EXPECT_EQ(std::filesystem::status(path).permissions() & std::filesystem::perms::all,
              std::filesystem::perms::owner_read | std::filesystem::perms::owner_write);
}

TEST_F(PropertyListFiles, AMissingFileIsAnError) {
    platform::Error error;
    EXPECT_FALSE(PropertyList::readFile(root() / "missing.plist", &error));
    // The system's own error is passed on, unlike the refusals of content above, which use the
    // Cocoa domain.
    EXPECT_EQ(error.domain, platform::NSPOSIXErrorDomain);
    EXPECT_EQ(error.code, ENOENT);
}

}  // namespace
