#include "platform/coredata/CompactRow.h"

#include <sqlite3.h>

#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/coredata/SQLiteValue.h"

namespace kestrin::test {
namespace {

using platform::CompactRow;
using platform::NSAttributeDescription;
using platform::NSAttributeType;
using platform::SQLiteValue;
using platform::Value;

struct CloseDatabase {
    void operator()(sqlite3* db) const { sqlite3_close(db); }
};
struct FinalizeStatement {
    void operator()(sqlite3_stmt* st) const { sqlite3_finalize(st); }
};

// Every stored form a column can hold, read as every attribute kind: the
// compact row must answer what a general value read from the column answered.
TEST(CompactRowTest, AnswersEveryAttributeKindAsTheStoredValueReads) {
    const std::vector<std::string> stored = {
        "NULL",  "0",     "-7",        "9223372036854775807", "2.5",  "-1e300", "''",    "'text'",
        "'42'",  "'1.5'", "'caf\xc3\xa9'", "x''",   "x'00ff10'", "x'3132'", "'a\x01z'",
    };
    const std::vector<NSAttributeType> kinds = {NSAttributeType::Integer64, NSAttributeType::Double,
                                                NSAttributeType::Boolean,   NSAttributeType::String,
                                                NSAttributeType::Date,      NSAttributeType::Binary};
    sqlite3* raw = nullptr;
    ASSERT_EQ(sqlite3_open(":memory:", &raw), SQLITE_OK);
    std::unique_ptr<sqlite3, CloseDatabase> db(raw);
    for (const auto& literal : stored) {
        // One row with the literal in as many columns as there are kinds.
        std::string sql = "SELECT 7";
        std::vector<NSAttributeDescription> attributes;
        for (auto kind : kinds) {
            sql += ", " + literal;
            attributes.emplace_back("a" + std::to_string(attributes.size()), kind);
        }
        sqlite3_stmt* st = nullptr;
        ASSERT_EQ(sqlite3_prepare_v2(db.get(), sql.c_str(), -1, &st, nullptr), SQLITE_OK) << sql;
        std::unique_ptr<sqlite3_stmt, FinalizeStatement> statement(st);
        ASSERT_EQ(sqlite3_step(st), SQLITE_ROW);
        const CompactRow row = CompactRow::read(st, 1, attributes);
        ASSERT_EQ(row.size(), kinds.size());
        for (size_t i = 0; i < kinds.size(); ++i) {
            sqlite3_reset(st);
            ASSERT_EQ(sqlite3_step(st), SQLITE_ROW);
            const Value expected = SQLiteValue::read(st, static_cast<int>(i + 1), kinds[i]);
            EXPECT_EQ(row.value(i, kinds[i]), expected) << literal << " as kind " << static_cast<int>(kinds[i]);
            EXPECT_EQ(row.isNull(i), expected.isNull()) << literal;
        }
        EXPECT_TRUE(row.value(kinds.size(), NSAttributeType::String).isNull());  // past the end
    }
}

TEST(CompactRowTest, AnEmptyRowHoldsNothing) {
    const CompactRow row;
    EXPECT_TRUE(row.empty());
    EXPECT_EQ(row.size(), 0u);
    EXPECT_TRUE(row.value(0, NSAttributeType::Integer64).isNull());
}

}  // namespace
}  // namespace kestrin::test
