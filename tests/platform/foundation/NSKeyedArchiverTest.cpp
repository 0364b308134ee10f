/*
 * Checks that values encoded by NSKeyedArchiver come back equal through NSKeyedUnarchiver, and
 * that unacceptable bytes give an empty result with an error in NSCocoaErrorDomain. The refused
 * inputs are property lists built directly with libplist, archives made too deep or cut short, and
 * plain bytes.
 */
#include <gtest/gtest.h>
#include <plist/plist.h>

#include <cstdlib>

#include "platform/foundation/NSKeyedArchiver.h"
#include "platform/foundation/NSKeyedUnarchiver.h"

namespace platform::test {
namespace {

// Takes ownership of root and frees it, so the caller must not use the node afterwards. The buffer
// from libplist is copied into the result and then freed.
Bytes binaryOf(plist_t root) {
    char* bytes = nullptr;
    uint32_t length = 0;
    plist_to_bin(root, &bytes, &length);
    Bytes out(reinterpret_cast<uint8_t*>(bytes), reinterpret_cast<uint8_t*>(bytes) + length);
    std::free(bytes);
    plist_free(root);
    return out;
}

// Wraps a string in depth arrays from the inside out: nested(0) is "leaf" itself, nested(2) is
// [["leaf"]].
Value nested(int depth) {
    Value value("leaf");
    for (int i = 0; i < depth; ++i) value = Value(Value::Array{value});
    return value;
}

TEST(NSKeyedArchiverTest, AcceptedValuesComeBackEqual) {
    const std::vector<Value> values = {
        Value(Bytes{0, 1, 2, 255}),
        Value(Value::Array{Value(Value::Dictionary{{"NAME", Value("PIN")}, {"ORDER", Value(2)}}),
                           Value(Value::Dictionary{{"VALUE", Value(Bytes{9})}, {"when", Value(Date::fromTimeIntervalSince1970(5))}})}),
        Value(Value::Dictionary{{"flag", Value(true)}, {"ratio", Value(0.5)}}),
        nested(NSKeyedUnarchiver::kMaxDepth),
    };
    // The list ends with a value nested exactly kMaxDepth deep, the deepest that must pass; the
    // other test refuses one level more.
    for (const auto& value : values) {
        Error error;
        const auto back = NSKeyedUnarchiver::unarchiveObjectWithData(NSKeyedArchiver::archivedDataWithRootObject(value), &error);
        ASSERT_TRUE(back.has_value()) << error.localizedDescription();
        EXPECT_EQ(*back, value);
    }
    const Bytes archive = NSKeyedArchiver::archivedDataWithRootObject(Value("x"));
    // Must stop the test when it fails, since the next check reads eight bytes from the start.
    ASSERT_GE(archive.size(), 8u);
    EXPECT_EQ(std::string(archive.begin(), archive.begin() + 8), "bplist00");
}

TEST(NSKeyedArchiverTest, ArchivesOfForeignTypesTooDeepTooLargeOrDamagedAreRefused) {
    // Setting or appending a node hands it to its container, so freeing the root in binaryOf
    // releases the children too.
    plist_t dictWithUID = plist_new_dict();
    plist_dict_set_item(dictWithUID, "$top", plist_new_uid(1));
    plist_t arrayWithUID = plist_new_array();
    plist_array_append_item(arrayWithUID, plist_new_string("ok"));
    plist_array_append_item(arrayWithUID, plist_new_uid(7));

    Bytes truncated = NSKeyedArchiver::archivedDataWithRootObject(Value(Value::Array{Value("a"), Value("b")}));
    // A binary property list ends in a trailer that locates its objects, so losing even three
    // bytes there spoils the whole archive.
    truncated.resize(truncated.size() - 3);

    const std::vector<std::pair<std::string, Bytes>> cases = {
        {"an object identifier in a dictionary", binaryOf(dictWithUID)},
        {"an object identifier in an array", binaryOf(arrayWithUID)},
        {"nested too deeply", NSKeyedArchiver::archivedDataWithRootObject(nested(NSKeyedUnarchiver::kMaxDepth + 1))},
        {"over the size bound", Bytes(NSKeyedUnarchiver::kMaxArchiveBytes + 1, 'b')},
        {"cut short", truncated},
        {"empty", Bytes{}},
        {"no property list", toBytes("not an archive")},
    };
    for (const auto& [name, bytes] : cases) {
        // A new error for each case, so a domain left by an earlier one can't satisfy the check.
        Error error;
        EXPECT_FALSE(NSKeyedUnarchiver::unarchiveObjectWithData(bytes, &error).has_value()) << name;
        EXPECT_EQ(error.domain, NSCocoaErrorDomain) << name;
    }
}

}  // namespace
}  // namespace platform::test
