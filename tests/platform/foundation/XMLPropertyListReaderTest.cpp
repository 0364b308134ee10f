// The app's own XML property lists are read without the library's tree; every
// document must still read exactly as the library reads it, accepted or not.
#include "platform/foundation/XMLPropertyListReader.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <random>
#include <string>
#include <vector>

#include "platform/foundation/PropertyList.h"
#include "platform/foundation/XMLPropertyListWriter.h"

using platform::Bytes;
using platform::Date;
using platform::Error;
using platform::PropertyList;
using platform::Value;
using platform::XMLPropertyListReader;

namespace {

// The range is copied byte for byte, so U+0000 and broken UTF-8 reach the reader unchanged.
Bytes bytesOf(const std::string& text) { return Bytes(text.begin(), text.end()); }

std::string textOf(const Bytes& bytes) { return std::string(bytes.begin(), bytes.end()); }

// Puts the writer's own header and ending around a body, so a case that the reader turns down
// differs from the writer's form in its body alone.
std::string document(const std::string& body) {
    return std::string(platform::XMLPropertyListWriter::kHeader) + body + "\n</plist>\n";
}

// PropertyList::read answers what the library alone answers: the same value,
// or the same refusal with the same error.
::testing::AssertionResult readsAsTheLibrary(const Bytes& bytes, const PropertyList::ReadLimits& limits = {}) {
    // Each path gets its own error object, so the two refusals can be compared afterwards.
    Error ours;
    Error library;
    const auto read = PropertyList::read(bytes, limits, &ours);
    const auto reference = PropertyList::readWithLibrary(bytes, limits, &library);
    if (read != reference)
        return ::testing::AssertionFailure() << "the values differ for:\n" << textOf(bytes);
    // By now the two results are equal, so a missing value on our side means that both refused.
    // Errors are compared only then; after a successful read they play no part.
    if (!read && (ours.code != library.code || ours.domain != library.domain || ours.localizedDescription() != library.localizedDescription()))
        return ::testing::AssertionFailure() << "the errors differ for:\n" << textOf(bytes);
    return ::testing::AssertionSuccess();
}

// Random trees of the values the app stores, written by the app's writer.
Value randomValue(std::mt19937_64& random, int depth) {
    // Kinds 8 and 9 are the containers. Below depth 5 they are no longer drawn, so the recursion
    // ends with leaves at depth 6 at the latest.
    std::uniform_int_distribution<int> kind(0, depth > 5 ? 7 : 9);
    std::uniform_int_distribution<int> small(0, 7);
    switch (kind(random)) {
        case 0: {
            std::string text;
            // The pieces mix markup, white space, multi-byte characters and "]]>". The piece
            // "&amp;" is already escaped, so it shows whether text is escaped and unescaped
            // exactly once.
            static const std::vector<std::string> pieces = {"a", "Z", " ", "\t", "\n", "&", "<", ">", "\"", "'",
                                                            ";", "&amp;", "\xC3\xA9", "\xF0\x9F\x94\x91", "]]>"};
            // Between 0 and 14 pieces, so empty texts occur as well.
            for (int i = small(random) * 2; i > 0; --i) text += pieces[random() % pieces.size()];
            return Value(text);
        }
        case 1: {
            Bytes bytes(random() % 200);
            for (auto& byte : bytes) byte = static_cast<uint8_t>(random());
            return Value(std::move(bytes));
        }
        case 2: {
            // The remainder runs from 0 to 2 * bound - 2, and taking bound - 1 away gives -(10^18
            // - 1) to 10^18 - 1. These have at most 18 digits; the 19-digit integers are among the
            // documents the reader leaves to the library.
            const long long bound = 1000000000000000000LL;
            return Value(static_cast<long long>(random() % (2 * bound - 1)) - (bound - 1));
        }
        case 3:
            return Value(static_cast<long long>(random() % 1000) - 500);
        case 4: {
            double real = 0;
            // Random bits give doubles of all magnitudes, subnormals included. Infinities and NaN
            // are drawn again, since the reader does not take reals that are not finite and the
            // caller demands that it reads each document.
            do {
                const uint64_t bits = random();
                std::memcpy(&real, &bits, sizeof real);
            } while (!std::isfinite(real));
            return Value(real);
        }
        case 5:
            // Hundredths from -10000.00 to 10000.00, whole numbers among them. The cast to a
            // signed type comes before the subtraction; unsigned, a small remainder would wrap to
            // a huge value.
            return Value(static_cast<double>(static_cast<int64_t>(random() % 2000001) - 1000000) / 100.0);
        case 6:
            return Value(random() % 2 == 0);
        case 7:
            // Dates on both sides of 2001 and of 1970, within the library's 32-bit seconds.
            return Value(Date::fromTimeIntervalSinceReferenceDate(
                static_cast<double>(static_cast<int64_t>(random() % 4000000000ULL) - 2000000000LL) +
                (random() % 2 ? 0.25 : 0.0)));
        default: {
            // An array, or a dictionary whose keys hold markup or nothing.
            const bool dictionary = random() % 2 == 0;
            // Both containers are declared, but only the one chosen above is filled and returned.
            Value::Array items;
            Value::Dictionary entries;
            for (int i = small(random); i > 0; --i) {
                Value item = randomValue(random, depth + 1);
                if (!dictionary) {
                    items.push_back(std::move(item));
                    continue;
                }
                const uint64_t pick = random() % 5;
                // The number is appended to all three prefixes, so a key is never empty: pick 0
                // with 17 gives "17". With 40 numbers a key can come up twice; the later item then
                // replaces the earlier one, and the dictionary has fewer entries than were drawn.
                entries[pick == 0 ? "" : (pick == 1 ? "\t k&<>\"'\n" : "key") + std::to_string(random() % 40)] =
                    std::move(item);
            }
            return dictionary ? Value(std::move(entries)) : Value(std::move(items));
        }
    }
}

TEST(XMLPropertyListReader, ReadsEveryDocumentOfTheWriterAsTheLibraryDoes) {
    // A fixed seed, so a failing document comes up again on the next run.
    std::mt19937_64 random(20261217);
    for (int i = 0; i < 1500; ++i) {
        const Bytes bytes = PropertyList::write(randomValue(random, 0), PropertyList::Format::XML);
        SCOPED_TRACE(textOf(bytes));
        // The reader itself takes the writer's documents: they are not left to the library.
        const auto own = XMLPropertyListReader::read(textOf(bytes), 512);
        ASSERT_TRUE(own.has_value());
        // Two readings of the same bytes are compared, not the reading and the value that was
        // written. What the text form itself drops, such as the quarter seconds of some dates, is
        // therefore no failure.
        ASSERT_EQ(own, PropertyList::readWithLibrary(bytes, {}));
    }
}

TEST(XMLPropertyListReader, ReadsTheFormsOfItsOwnDocumentsToTheirValues) {
    struct Case {
        const char* what;
        std::string body;
        Value expected;
    };
    // The key and the text together use all five predefined XML entities, and the text also begins
    // and ends with a space that must survive.
    Value entities;
    entities.set("a<b>&\"'", Value(" x < y && 'z' > \"w\" "));
    // Expected values are spelled out here, so a mistake shared by reader and library would still
    // show. The Base64 lines are joined: AAEC gives the bytes 0 1 2 and AwQ= gives 3 4. A real
    // printed as 4919 must stay a real. The last second of 1999 lies 366 days and one second
    // before 2001, because 2000 was a leap year.
    const std::vector<Case> cases = {
        {"entities in keys and texts",
         "<dict>\n\t<key>a&lt;b&gt;&amp;&quot;&apos;</key>\n\t<string> x &lt; y &amp;&amp; &apos;z&apos; &gt; "
         "&quot;w&quot; </string>\n</dict>",
         entities},
        {"data over several lines", "<array>\n\t<data>\n\tAAEC\n\tAwQ=\n\t</data>\n</array>",
         Value(Value::Array{Value(Bytes{0, 1, 2, 3, 4})})},
        {"integers of both signs", "<array>\n\t<integer>-42</integer>\n\t<integer>0</integer>\n\t<integer>"
                                   "999999999999999999</integer>\n</array>",
         Value(Value::Array{Value(-42), Value(0), Value(999999999999999999LL)})},
        {"reals as the library prints them",
         "<array>\n\t<real>1.27</real>\n\t<real>4919</real>\n\t<real>-2.5e-300</real>\n\t<real>1e+20</real>\n</array>",
         Value(Value::Array{Value(1.27), Value(4919.0), Value(-2.5e-300), Value(1e20)})},
        {"dates on both sides of 2001",
         "<array>\n\t<date>2001-01-01T00:00:00Z</date>\n\t<date>1999-12-31T23:59:59Z</date>\n\t"
         "<date>2024-02-29T12:00:00Z</date>\n</array>",
         Value(Value::Array{Value(Date::fromTimeIntervalSinceReferenceDate(0)),
                            Value(Date::fromTimeIntervalSinceReferenceDate(-366 * 86400 - 1)),
                            Value(Date::fromTimeIntervalSince1970(1709208000))})},
        {"empty containers written with an end tag", "<array>\n\t<dict>\n\t</dict>\n\t<array>\n\t</array>\n</array>",
         Value(Value::Array{Value(Value::Dictionary{}), Value(Value::Array{})})},
        {"empty containers, text and data",
         "<array>\n\t<dict/>\n\t<array/>\n\t<string></string>\n\t<data>\n\t</data>\n\t<true/>\n\t<false/>\n</array>",
         Value(Value::Array{Value(Value::Dictionary{}), Value(Value::Array{}), Value(""), Value(Bytes{}), Value(true),
                            Value(false)})},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string text = document(c.body);
        // The reader is called directly first; PropertyList::read alone would hide a document it
        // had turned down, since the library would then answer.
        ASSERT_EQ(XMLPropertyListReader::read(text, 512), c.expected);
        EXPECT_TRUE(readsAsTheLibrary(bytesOf(text)));
    }
}

TEST(XMLPropertyListReader, LeavesEveryOtherDocumentToTheLibrary) {
    // Each is no document of the writer: the reader steps aside and the
    // library's answer, value or refusal, is the answer.
    struct Case {
        const char* what;
        std::string text;
    };
    const std::string header(platform::XMLPropertyListWriter::kHeader);
    // Many of these are valid, but not as the writer would put them. AAF= decodes to two bytes
    // with a set bit left over, as F is 000101 and its last two bits belong to no byte. The date
    // in 1900 lies 36890 days, or 3187296000 seconds, before 2001, more than 32 signed bits hold.
    // Texts with U+0000 need an explicit length, or the string would end at the first zero: 20
    // covers both tags and the three characters between them.
    const std::vector<Case> cases = {
        {"no header", "<plist version=\"1.0\">\n<string>a</string>\n</plist>\n"},
        {"carriage returns", "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n<plist version=\"1.0\">\r\n"
                             "<string>a</string>\r\n</plist>\r\n"},
        {"a comment", document("<!-- note -->\n<string>a</string>")},
        {"character data", document("<string><![CDATA[a<b]]></string>")},
        {"a character reference", document("<string>&#65;</string>")},
        {"an unknown entity", document("<string>&nbsp;</string>")},
        {"a raw greater-than sign", document("<string>a>b</string>")},
        {"a control character", document("<string>a\x01"
                                          "b</string>")},
        {"a self-closed text", document("<string/>")},
        {"an attribute", document("<dict foo=\"1\">\n</dict>")},
        {"spaces between elements", document("<array>\n <true/>\n</array>")},
        {"a key given twice", document("<dict>\n\t<key>a</key>\n\t<integer>1</integer>\n\t<key>a</key>\n\t"
                                       "<integer>2</integer>\n</dict>")},
        {"a key without a value", document("<dict>\n\t<key>a</key>\n</dict>")},
        {"a leading zero", document("<integer>010</integer>")},
        {"a hexadecimal integer", document("<integer>0x10</integer>")},
        {"a plus sign", document("<integer>+5</integer>")},
        {"a minus zero", document("<integer>-0</integer>")},
        {"the largest integers", document("<array>\n\t<integer>9223372036854775807</integer>\n\t"
                                          "<integer>-9223372036854775808</integer>\n\t"
                                          "<integer>18446744073709551615</integer>\n</array>")},
        {"an integer with spaces", document("<integer> 5 </integer>")},
        {"a real without digits before its point", document("<real>.5</real>")},
        {"a real ending in a point", document("<real>1.</real>")},
        {"reals that are not finite", document("<array>\n\t<real>+infinity</real>\n\t<real>-infinity</real>\n</array>")},
        {"a real too large", document("<real>1e400</real>")},
        {"a date with a fraction", document("<date>2024-01-01T00:00:00.5Z</date>")},
        {"a date long before 2001", document("<date>1900-01-01T00:00:00Z</date>")},
        {"a day the month does not have", document("<date>2023-02-29T00:00:00Z</date>")},
        {"a leap second", document("<date>2016-12-31T23:59:60Z</date>")},
        {"a date without its zone", document("<date>2024-01-01T00:00:00</date>")},
        {"data without padding", document("<data>\n\tAAE\n\t</data>")},
        {"data with a foreign character", document("<data>\n\tAA*=\n\t</data>")},
        {"data with bits past its bytes", document("<data>\n\tAAF=\n\t</data>")},
        {"data with a space", document("<data>\n AAEC\n\t</data>")},
        {"text that is no UTF-8", document("<string>\xC3(</string>")},
        {"a key that is no UTF-8", document("<dict>\n\t<key>\xFF</key>\n\t<true/>\n</dict>")},
        {"U+0000", document(std::string("<string>a\0b</string>", 20))},
        {"something after the list", document("<true/>") + "<true/>\n"},
        {"no end", header + "<array>\n\t<true/>\n"},
        {"an unknown element", document("<uid>1</uid>")},
        {"a binary list", std::string("bplist00\x09\x08\x00\x00\x00\x00\x00\x00\x01\x01\x00\x00\x00\x00\x00\x00\x00"
                                      "\x01\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x09",
                                      41)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Checked apart from the comparison below, which would also pass if the reader took the
        // document and happened to give the library's value.
        EXPECT_FALSE(XMLPropertyListReader::read(c.text, 512).has_value());
        EXPECT_TRUE(readsAsTheLibrary(bytesOf(c.text)));
    }
}

TEST(XMLPropertyListReader, LeavesDocumentsDeeperThanTheLimitToTheLibrary) {
    std::string body = "<true/>";
    // Wraps the element from the inside out, so the finished body has 70 arrays around one value.
    for (int depth = 0; depth < 70; ++depth) body = "<array>\n" + body + "\n</array>";
    const Bytes deep = bytesOf(document(body));
    // No value is expected although 70 levels are well within the 512 passed in: the caller's
    // bound does not raise what the reader itself accepts.
    EXPECT_FALSE(XMLPropertyListReader::read(textOf(deep), 512).has_value());
    EXPECT_TRUE(readsAsTheLibrary(deep));
    // A reader's own bound is kept: refused or cut as the library's path does.
    for (bool plain : {false, true}) {
        PropertyList::ReadLimits limits;
        limits.maxDepth = 3;
        // Both settings are tried because the outcome past the depth bound may differ between
        // them; the library is the reference for each.
        limits.plainTypesOnly = plain;
        // Four arrays around an integer, one level more than the bound of 3. The writer produces
        // the text, so its depth is the one thing that can make the reader step aside.
        const Bytes shallow = PropertyList::write(
            Value(Value::Array{Value(Value::Array{Value(Value::Array{Value(Value::Array{Value(1)})})})}),
            PropertyList::Format::XML);
        EXPECT_FALSE(XMLPropertyListReader::read(textOf(shallow), limits.maxDepth).has_value());
        EXPECT_TRUE(readsAsTheLibrary(shallow, limits));
    }
}

}  // namespace
