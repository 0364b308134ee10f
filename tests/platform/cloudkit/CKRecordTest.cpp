/*
 * Checks the value types beneath the database, with no service, device or files involved: how
 * plain values turn into record fields and back, which source a key lookup on a record draws from,
 * and what form generated record names take.
 */
#include <gtest/gtest.h>

#include "platform/cloudkit/CKRecord.h"

namespace platform::test {
namespace {

TEST(CKRecordValueTest, PropertyListScalarsBecomeFieldValuesAndCollectionsDoNot) {
    const Date date = Date::fromTimeIntervalSince1970(1000);
    struct Case {
        Value value;
        std::optional<CKRecordValue> field;
    };
    // Booleans have no kind of their own among the fields and become the integers 1 and 0. Null,
    // dictionaries and arrays give an empty optional.
    const std::vector<Case> cases = {
        {Value("text"), CKRecordValue("text")},
        {Value(42), CKRecordValue(int64_t{42})},
        {Value(true), CKRecordValue(int64_t{1})},
        {Value(false), CKRecordValue(int64_t{0})},
        {Value(2.5), CKRecordValue(2.5)},
        {Value(date), CKRecordValue(date)},
        {Value(Bytes{1, 2}), CKRecordValue(Bytes{1, 2})},
        {Value(), std::nullopt},
        {Value(Value::Dictionary{{"a", Value(1)}}), std::nullopt},
        {Value(Value::Array{Value(1)}), std::nullopt},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(CKRecordValue::fromValue(c.value), c.field);
    }
    // An asset has no plain value form, so the conversion back yields null and loses it.
    EXPECT_TRUE(CKRecordValue(CKAsset("/tmp/a")).toValue().isNull());
    EXPECT_EQ(CKRecordValue("x").toValue(), Value("x"));
    // 1e300 is far beyond the 64-bit range, about 9.2e18, so no integer is given instead of an
    // overflowing cast.
    EXPECT_FALSE(CKRecordValue(1e300).integer().has_value());
    EXPECT_EQ(CKRecordValue(int64_t{3}).real(), 3.0);
}

TEST(CKRecordTest, KeyLookupGivesFieldsFirstThenTheRecordsOwnProperties) {
    CKRecord record("ITEM", CKRecordID("R1", CKRecordZoneID("syncZone")));
    // A record that was never saved has no tag, and the lookup gives an empty result rather than
    // an empty string.
    EXPECT_FALSE(record.valueForKey("recordChangeTag").has_value());
    EXPECT_EQ(record.valueForKey("recordID"), CKRecordValue("R1"));
    EXPECT_EQ(record.valueForKey("recordType"), CKRecordValue("ITEM"));

    const Date created = Date::fromTimeIntervalSince1970(10);
    const Date modified = Date::fromTimeIntervalSince1970(20);
    record.setServerFields("tag-2", created, modified);
    EXPECT_EQ(record.valueForKey("recordChangeTag"), CKRecordValue("tag-2"));
    EXPECT_EQ(record.valueForKey("creationDate"), CKRecordValue(created));
    EXPECT_EQ(record.valueForKey("modificationDate"), CKRecordValue(modified));

    record.setObjectForKey("NAME", CKRecordValue("Bank"));
    record.setObjectForKey("ORDER", CKRecordValue(int64_t{3}));
    EXPECT_EQ(record.allKeys(), (std::vector<std::string>{"NAME", "ORDER"}));
    EXPECT_EQ(record.valueForKey("NAME"), CKRecordValue("Bank"));
    // Setting an empty optional removes the field, so both lookups then find nothing.
    record.setObjectForKey("NAME", std::nullopt);
    EXPECT_EQ(record.objectForKey("NAME"), nullptr);
    EXPECT_FALSE(record.valueForKey("NAME").has_value());
}

TEST(CKRecordIDTest, FreshRecordNamesAreUpperCaseUUIDsThatDoNotRepeat) {
    const std::string a = CKRecordID::makeRecordName();
    const std::string b = CKRecordID::makeRecordName();
    EXPECT_NE(a, b);
    // 32 hexadecimal digits and four hyphens make 36 characters.
    ASSERT_EQ(a.size(), 36u);
    for (size_t i : {8u, 13u, 18u, 23u}) EXPECT_EQ(a[i], '-');
    // The digit at this position is the UUID version; 4 stands for randomly generated.
    EXPECT_EQ(a[14], '4');
    for (char c : a) EXPECT_TRUE(c == '-' || (c >= '0' && c <= '9') || (c >= 'A' && c <= 'F')) << a;
}

}  // namespace
}  // namespace platform::test
