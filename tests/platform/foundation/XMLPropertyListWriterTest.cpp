// The XML writer gives exactly the bytes of the property-list library: peers
// and backups read the files it writes, so any difference is a format change.
#include "platform/foundation/XMLPropertyListWriter.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <random>
#include <string>
#include <vector>

#include "platform/foundation/PropertyList.h"

using platform::Bytes;
using platform::Date;
using platform::PropertyList;
using platform::Value;

namespace {

::testing::AssertionResult sameAsLibrary(const Value& value) {
    // Whole outputs are compared as bytes, not as parsed values, so a difference in indentation,
    // line breaks or number format fails too.
    const Bytes ours = PropertyList::write(value, PropertyList::Format::XML);
    const Bytes library = PropertyList::writeWithLibrary(value, PropertyList::Format::XML);
    if (ours == library) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "ours:\n"
                                         << std::string(ours.begin(), ours.end()) << "\nlibrary:\n"
                                         << std::string(library.begin(), library.end());
}

// A repeatable pattern: 11, 48, 85 and so on, modulo 256. As 37 is odd, all 256 byte values occur
// before it repeats.
Bytes bytesOfLength(size_t length) {
    Bytes bytes(length);
    for (size_t i = 0; i < length; ++i) bytes[i] = static_cast<uint8_t>(i * 37 + 11);
    return bytes;
}

// `inner` wrapped in `depth` arrays.
Value nestedIn(Value inner, int depth) {
    // Each round moves the value into a new array of one element and puts that back into inner. A
    // depth of 0 returns the value untouched.
    for (int i = 0; i < depth; ++i) inner = Value(Value::Array{std::move(inner)});
    return inner;
}

TEST(XMLPropertyListWriter, WritesTheLibrarysBytesForEachKindOfValue) {
    struct Case {
        const char* what;
        Value value;
    };
    // One dictionary mixes a null with a real value and the next holds nulls alone, which tests
    // whether a collection left without entries is written as the library writes it.
    Value withNulls;
    withNulls.set("kept", "yes");
    withNulls.set("absent", Value());
    Value onlyNulls(Value::Dictionary{{"a", Value()}, {"b", Value()}});
    // No expected text is given: the library's output is the expectation. Strings that hold U+0000
    // carry their length, for example 12 for six letters, the zero and five letters; without it
    // they would be cut before Value ever saw them.
    const std::vector<Case> cases = {
        {"null root", Value()},
        {"empty dictionary", Value(Value::Dictionary{})},
        {"empty array", Value(Value::Array{})},
        {"a text root", Value("plain")},
        {"markup characters", Value(Value::Dictionary{{"a<&>b", Value("x < y && y > z \"quoted\" 'single'")}})},
        {"control characters and CDATA end", Value(Value::Array{Value(std::string("\r\n\t\x01 ]]> \x7f"))})},
        {"accents and emoji", Value(Value::Array{Value("caf\xC3\xA9 \xF0\x9F\x94\x91")})},
        {"a text holding U+0000", Value(Value::Array{Value(std::string("before\0after", 12))})},
        {"a key holding U+0000", Value(Value::Dictionary{{std::string("k\0ey", 4), Value(1)}})},
        {"empty text", Value(Value::Array{Value("")})},
        {"integers", Value(Value::Array{Value(0), Value(-1), Value(1LL << 62), Value(-(1LL << 62)),
                                        Value(static_cast<long long>(INT64_MIN))})},
        {"booleans", Value(Value::Array{Value(true), Value(false)})},
        {"reals", Value(Value::Array{Value(0.0), Value(-0.0), Value(1.5), Value(12345.67), Value(3.0),
                                     Value(1e300), Value(-2.5e-300), Value(0.1)})},
        {"dates", Value(Value::Array{Value(Date::fromTimeIntervalSince1970(1709647629.25)),
                                     Value(Date::fromTimeIntervalSinceReferenceDate(0)),
                                     Value(Date::fromTimeIntervalSinceReferenceDate(-86400.5))})},
        {"empty data", Value(Value::Array{Value(Bytes{})})},
        {"nulls inside collections", Value(Value::Array{Value(), withNulls, Value(), onlyNulls,
                                                        Value(Value::Array{Value()})})},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_TRUE(sameAsLibrary(c.value));
    }
}

TEST(XMLPropertyListWriter, WritesRealsAndDatesAsTheLibraryDoesOverTheirWholeRange) {
    // Reals and dates have their own text form: checked value by value over
    // every magnitude and sign, halves and integers, subnormals, the limits,
    // values that are not finite, and dates on both sides of 2001 with
    // fractions that round either way.
    std::vector<Value> values;
    // 9007199254740993 is 2^53 + 1, which no double holds, so it enters as 2^53. Near 1e16
    // neighbouring doubles are 2 apart, which makes 1e16 + 2 the very next one. -4.9e-324 is the
    // subnormal closest to zero on the negative side.
    for (double special : {0.0, -0.0, 1.0, -1.0, 0.5, 1e16, 1e16 + 2, 9007199254740993.0, 1e17, 2e17, 1e-320,
                           -4.9e-324, 1.7976931348623157e308, -1.7976931348623157e308, 123456.789e10,
                           std::numeric_limits<double>::infinity(), -std::numeric_limits<double>::infinity(),
                           std::numeric_limits<double>::quiet_NaN()})
        values.emplace_back(special);
    std::mt19937_64 random(20261214);
    for (int i = 0; i < 3000; ++i) {
        uint64_t bits = random();
        double real = 0;
        // Copying the bits reaches all exponents evenly, which a uniform range of reals would not;
        // the few that are not finite are skipped, as they are listed above.
        std::memcpy(&real, &bits, sizeof real);
        if (std::isfinite(real)) values.emplace_back(real);
        // Eighths between -125000 and 125000, all exact in binary, so halves and whole numbers are
        // frequent.
        values.emplace_back(static_cast<double>(static_cast<int64_t>(random() % 2000001) - 1000000) / 8.0);
        // The shift leaves 53 bits, which a double holds exactly, so these are whole numbers below
        // 2^53, with the sign alternating from round to round.
        values.emplace_back(static_cast<double>(static_cast<int64_t>(random() >> 11)) * (i % 2 ? 1 : -1));
    }
    // The fractions lie close to a half or a whole second on either side of zero, and the large
    // values sit at the limits of 32-bit seconds and well beyond them.
    for (double since2001 : {0.0, -0.5, -0.4999995, 0.9999996, -86400.5, -86401.5, 2147483647.9, -2147483648.0,
                             -3e9, 3e9, 1e12})
        values.emplace_back(Date::fromTimeIntervalSinceReferenceDate(since2001));
    // Slightly wider than 2^31, which is 2147483648, so some draws fall outside 32-bit seconds.
    std::uniform_real_distribution<double> span(-2.2e9, 2.2e9);
    for (int i = 0; i < 3000; ++i) values.emplace_back(Date::fromTimeIntervalSinceReferenceDate(span(random)));
    // Stops at the first difference, since thousands of further failures would bury the useful
    // one.
    for (const auto& value : values) ASSERT_TRUE(sameAsLibrary(Value(Value::Array{value})));
}

TEST(XMLPropertyListWriter, CutsDataLinesAsTheLibraryDoesAtEveryDepth) {
    // The library narrows Base64 lines with the depth, down to a floor.
    for (int depth = 0; depth <= 12; ++depth) {
        // 1, 2 and 3 bytes cover the three ways a Base64 group can end. 50 and 51 bytes both take
        // 68 characters and 52 take 72, so a line break can fall between them at some depth; the
        // longer lengths need several lines.
        for (size_t length : {1u, 2u, 3u, 50u, 51u, 52u, 200u, 1000u}) {
            SCOPED_TRACE("depth " + std::to_string(depth) + ", " + std::to_string(length) + " bytes");
            EXPECT_TRUE(sameAsLibrary(nestedIn(Value(bytesOfLength(length)), depth)));
            // Inside a dictionary the data sits one level deeper and follows a key, so the same
            // length is tried again in that place.
            Value inDictionary;
            inDictionary.set("data", bytesOfLength(length));
            EXPECT_TRUE(sameAsLibrary(nestedIn(inDictionary, depth)));
        }
    }
}

// Random trees of every kind, as a second check beside the table.
Value randomValue(std::mt19937& random, int depth) {
    // From depth 5 on the two containers, 8 and 9, are left out, which ends the recursion.
    std::uniform_int_distribution<int> kind(0, depth > 4 ? 7 : 9);
    std::uniform_int_distribution<int> small(0, 6);
    switch (kind(random)) {
        case 0:
            return Value();
        case 1: {
            std::string text;
            // Single bytes are picked from this string, so the two bytes of the accented letter
            // can be separated. Some texts are then not valid UTF-8, and the writer has to match
            // the library on those as well.
            const std::string alphabet = "ab <&>\t\n\xC3\xA9z";
            for (int i = small(random) * 3; i > 0; --i) text += alphabet[random() % alphabet.size()];
            return Value(text);
        }
        case 2:
            return Value(bytesOfLength(random() % 300));
        case 3:
            // The generator gives 32 bits, so this spans -2147483648 to 2147483647.
            return Value(static_cast<long long>(random()) - (1LL << 31));
        case 4:
            // Thousandths from -1000000 up to 3294967.295, most of which have no exact binary form
            // and so test the digits printed.
            return Value(static_cast<double>(random()) / 1000.0 - 1e6);
        case 5:
            return Value(random() % 2 == 0);
        case 6:
            return Value(Date::fromTimeIntervalSince1970(static_cast<double>(random() % 2000000000)));
        case 7:
            return Value("leaf");
        case 8: {
            Value::Array items;
            for (int i = small(random); i > 0; --i) items.push_back(randomValue(random, depth + 1));
            return Value(std::move(items));
        }
        default: {
            Value::Dictionary entries;
            // With 50 possible keys a later value can replace an earlier one, so the dictionary
            // may end up smaller than the number drawn.
            for (int i = small(random); i > 0; --i)
                entries["key" + std::to_string(random() % 50)] = randomValue(random, depth + 1);
            return Value(std::move(entries));
        }
    }
}

TEST(XMLPropertyListWriter, RandomTreesGiveTheLibrarysBytes) {
    std::mt19937 random(20261214);
    for (int i = 0; i < 300; ++i) {
        SCOPED_TRACE("tree " + std::to_string(i));
        // The trace names the tree by its index; with the fixed seed the same index gives the same
        // tree again.
        ASSERT_TRUE(sameAsLibrary(randomValue(random, 0)));
    }
}

// A key and its value written one element at a time are the lines the whole
// document has for them, at every depth (data lines narrow with the depth).
TEST(XMLPropertyListWriter, ElementsWrittenAloneAreTheLinesOfTheDocument) {
    // Keys and texts are paired by index, so the two lists must have the same length. The last
    // pair holds U+0000 in both, where the separate functions have to treat the zero as the
    // library does for a whole document.
    const std::vector<std::string> keys = {"plain", "a<&>b", std::string("k\0ey", 4)};
    const std::vector<std::string> texts = {"", "x < y && z > 1", std::string("cut\0here", 8)};
    // No data at all, one byte, and lengths around line ends: 38 and 39 bytes both take 52 Base64
    // characters and 57 take 76, while 300 need several lines at any depth tried.
    const std::vector<size_t> lengths = {0, 1, 38, 39, 57, 300};
    // Starts at 1 because a key stands inside a dictionary, and the entries of a root dictionary
    // are already one level deep.
    for (int depth = 1; depth <= 10; ++depth) {
        for (size_t k = 0; k < keys.size(); ++k) {
            SCOPED_TRACE(testing::Message() << "depth " << depth << " case " << k);
            // The dictionary itself adds one level, so depth - 1 arrays around it put its key at
            // the depth that is passed to the append functions. The library writes this document,
            // which keeps the reference independent of the code under test.
            const auto document = [&](const Value& value) {
                const Bytes bytes = PropertyList::writeWithLibrary(
                    nestedIn(Value(Value::Dictionary{{keys[k], value}}), depth - 1), PropertyList::Format::XML);
                return std::string(bytes.begin(), bytes.end());
            };
            std::string text;
            // Key and text go into the same string, so the search below also proves that the two
            // lines follow each other directly with the right break and indentation between them.
            platform::XMLPropertyListWriter::appendKey(text, keys[k], static_cast<size_t>(depth));
            platform::XMLPropertyListWriter::appendString(text, texts[k], static_cast<size_t>(depth));
            EXPECT_NE(document(Value(texts[k])).find(text), std::string::npos) << text;
            for (size_t length : lengths) {
                const Bytes bytes = bytesOfLength(length);
                // A new string for each length, so that only one key and its data are searched
                // for.
                std::string data;
                platform::XMLPropertyListWriter::appendKey(data, keys[k], static_cast<size_t>(depth));
                platform::XMLPropertyListWriter::appendData(data, bytes, static_cast<size_t>(depth));
                EXPECT_NE(document(Value(bytes)).find(data), std::string::npos) << data;
            }
        }
    }
}

}  // namespace
