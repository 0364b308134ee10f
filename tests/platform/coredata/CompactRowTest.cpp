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
using Statement = std::unique_ptr<sqlite3_stmt, FinalizeStatement>;

// An in-memory database that answers one-row selects.
class CompactRowTest : public ::testing::Test {
protected:
    void SetUp() override {
        sqlite3* raw = nullptr;
        ASSERT_EQ(sqlite3_open(":memory:", &raw), SQLITE_OK);
        db_.reset(raw);
    }
    // The statement of `sql`, stepped onto its first row; null when it fails.
    Statement rowOf(const std::string& sql) {
        sqlite3_stmt* st = nullptr;
        if (sqlite3_prepare_v2(db_.get(), sql.c_str(), -1, &st, nullptr) != SQLITE_OK) return nullptr;
        Statement statement(st);
        return sqlite3_step(st) == SQLITE_ROW ? std::move(statement) : nullptr;
    }
    static std::vector<NSAttributeDescription> attributesOf(const std::vector<NSAttributeType>& kinds) {
        std::vector<NSAttributeDescription> attributes;
        for (auto kind : kinds) attributes.emplace_back("a" + std::to_string(attributes.size()), kind);
        return attributes;
    }

private:
    std::unique_ptr<sqlite3, CloseDatabase> db_;
};

// Every stored form a column can hold, read as every attribute kind: the
// compact row must answer what a general value read from the column answered.
TEST_F(CompactRowTest, AnswersEveryAttributeKindAsTheStoredValueReads) {
    const std::vector<std::string> stored = {
        "NULL",  "0",     "-7",        "9223372036854775807", "2.5",  "-1e300", "''",    "'text'",
        "'42'",  "'1.5'", "'caf\xc3\xa9'", "x''",   "x'00ff10'", "x'3132'", "'a\x01z'",
        // Integers at each packed width's edges, whole and negative-zero reals.
        "127", "128", "-128", "-129", "32767", "-32769", "2147483648", "-2147483649",
        "(-9223372036854775807 - 1)", "3.0", "-0.0", "-1e15", "9007199254740993.0", "1e300",
        // Values that push a row past 64 KiB.
        "zeroblob(70000)", "printf('%.70000c', 'x')",
    };
    const std::vector<NSAttributeType> kinds = {NSAttributeType::Integer64, NSAttributeType::Double,
                                                NSAttributeType::Boolean,   NSAttributeType::String,
                                                NSAttributeType::Date,      NSAttributeType::Binary};
    const auto attributes = attributesOf(kinds);
    for (const auto& literal : stored) {
        // One row with the literal in as many columns as there are kinds.
        std::string sql = "SELECT 7";
        for (size_t i = 0; i < kinds.size(); ++i) sql += ", " + literal;
        const Statement statement = rowOf(sql);
        ASSERT_TRUE(statement) << sql;
        sqlite3_stmt* st = statement.get();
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

// Cells of different kinds and sizes side by side each read their own value,
// in a narrow row and in one past 64 KiB.
TEST_F(CompactRowTest, MixedCellsKeepTheirBounds) {
    const std::vector<NSAttributeType> kinds = {
        NSAttributeType::String, NSAttributeType::Integer64, NSAttributeType::Binary, NSAttributeType::Double,
        NSAttributeType::String, NSAttributeType::Boolean,   NSAttributeType::Date,   NSAttributeType::Integer64};
    for (const std::string big : {"'big'", "printf('%.70000c', 'y')"}) {
        const Statement statement = rowOf("SELECT 'abc', NULL, x'0102', 2.5, " + big + ", 1, 6.0, -300");
        ASSERT_TRUE(statement);
        const CompactRow row = CompactRow::read(statement.get(), 0, attributesOf(kinds));
        ASSERT_EQ(row.size(), kinds.size());
        EXPECT_EQ(row.text(0), "abc");
        EXPECT_TRUE(row.isNull(1));
        EXPECT_EQ(row.integer(1), 0);
        EXPECT_EQ(std::vector<uint8_t>(row.bytes(2).begin(), row.bytes(2).end()), (std::vector<uint8_t>{1, 2}));
        EXPECT_EQ(row.real(3), 2.5);
        EXPECT_EQ(row.text(4).size(), big == "'big'" ? 3u : 70000u);
        EXPECT_EQ(row.integer(5), 1);
        EXPECT_EQ(row.real(6), 6.0);
        EXPECT_EQ(row.integer(7), -300);
        // A cell read as another kind answers that kind's empty value.
        EXPECT_EQ(row.integer(0), 0);
        EXPECT_TRUE(row.text(3).empty());
    }
}

// Rows read together with one collection of shared texts: each row answers
// its own values whether a text is kept in it or shared, null cells
// anywhere (also past the first 64 attributes) read as null, and the rows
// keep the shared texts after the collection's other holders are gone.
TEST_F(CompactRowTest, RowsReadTogetherAnswerTheirOwnValues) {
    struct Case {
        const char* name;
        std::vector<std::string> literals;  // one row, a column per literal
    };
    // 70 columns, every third null: the cell bits span more than one word.
    std::vector<std::string> wide;
    for (int i = 0; i < 70; ++i) wide.push_back(i % 3 == 0 ? "NULL" : "'w" + std::to_string(i % 4) + "'");
    const std::vector<Case> cases = {
        {"repeated texts", {"'Login'", "'CATEGORY-1'", "'A1'", "NULL"}},
        {"the same again", {"'Login'", "'CATEGORY-1'", "'A2'", "NULL"}},
        {"a change of one", {"'Login'", "'CATEGORY-2'", "'A3'", "'x'"}},
        {"nulls only", {"NULL", "NULL", "NULL", "NULL"}},
        {"a text twice in its row", {"'ID-7'", "'ID-7'", "'ab'", "'ab'"}},
        {"the text twice again", {"'ID-7'", "'ID-7'", "'ID-8'", "'ID-7'"}},
        {"the first again", {"'Login'", "'CATEGORY-1'", "'A1'", "NULL"}},
        {"wide", wide},
        {"wide again", wide},
    };
    auto shared = std::make_shared<platform::SharedTexts>();
    std::vector<CompactRow> rows;
    std::vector<std::vector<Value>> expected;
    for (const auto& c : cases) {
        std::string sql = "SELECT 7";
        for (const auto& literal : c.literals) sql += ", " + literal;
        const Statement statement = rowOf(sql);
        ASSERT_TRUE(statement) << c.name;
        const auto attributes =
            attributesOf(std::vector<NSAttributeType>(c.literals.size(), NSAttributeType::String));
        rows.push_back(CompactRow::read(statement.get(), 1, attributes, shared));
        auto& values = expected.emplace_back();
        for (size_t i = 0; i < c.literals.size(); ++i)
            values.push_back(SQLiteValue::read(statement.get(), static_cast<int>(i + 1), NSAttributeType::String));
    }
    EXPECT_GT(shared->size(), 0u);
    shared.reset();  // the rows hold what they share
    for (size_t r = 0; r < cases.size(); ++r) {
        ASSERT_EQ(rows[r].size(), cases[r].literals.size()) << cases[r].name;
        for (size_t i = 0; i < rows[r].size(); ++i) {
            EXPECT_EQ(rows[r].value(i, NSAttributeType::String), expected[r][i]) << cases[r].name << " cell " << i;
            EXPECT_EQ(rows[r].isNull(i), expected[r][i].isNull()) << cases[r].name << " cell " << i;
        }
    }
}

// Where each value ends is kept in one, two or four bytes, the fewest that
// hold the row's length: rows on both sides of each step answer every cell.
TEST_F(CompactRowTest, RowsAroundEachEndWidthAnswerEveryCell) {
    const auto attributes =
        attributesOf({NSAttributeType::String, NSAttributeType::Integer64, NSAttributeType::Binary});
    std::vector<int> lengths = {0, 1};
    for (int n = 240; n <= 260; ++n) lengths.push_back(n);
    for (int n = 65520; n <= 65540; ++n) lengths.push_back(n);
    for (int length : lengths) {
        const std::string text = length ? "printf('%." + std::to_string(length) + "c', 't')" : "''";
        const Statement statement = rowOf("SELECT " + text + ", -5, x'0a0b'");
        ASSERT_TRUE(statement) << length;
        const CompactRow row = CompactRow::read(statement.get(), 0, attributes);
        ASSERT_EQ(row.size(), 3u);
        EXPECT_EQ(row.text(0), std::string(static_cast<size_t>(length), 't')) << length;
        EXPECT_EQ(row.integer(1), -5) << length;
        EXPECT_EQ(std::vector<uint8_t>(row.bytes(2).begin(), row.bytes(2).end()), (std::vector<uint8_t>{10, 11}))
            << length;
    }
}

// A shared text's index is packed like an integer: rows holding indices
// past one byte and past two answer their own texts.
TEST_F(CompactRowTest, SharedTextsPastEachIndexWidthReadBack) {
    // Each text in three rows running: the column stays followed, and the
    // collection grows past 32,767 texts.
    constexpr int kRows = 3 * 33000;
    const auto attributes = attributesOf({NSAttributeType::String, NSAttributeType::Integer64});
    auto shared = std::make_shared<platform::SharedTexts>();
    std::vector<CompactRow> rows;
    rows.reserve(kRows);
    Statement statement = rowOf("WITH RECURSIVE n(i) AS (SELECT 0 UNION ALL SELECT i + 1 FROM n WHERE i + 1 < " +
                                std::to_string(kRows) + ") SELECT 'text-' || (i / 3), i FROM n");
    ASSERT_TRUE(statement);
    sqlite3_stmt* raw = statement.get();
    int rc = SQLITE_ROW;
    for (; rc == SQLITE_ROW; rc = sqlite3_step(raw)) rows.push_back(CompactRow::read(raw, 0, attributes, shared));
    ASSERT_EQ(rc, SQLITE_DONE);
    ASSERT_EQ(rows.size(), static_cast<size_t>(kRows));
    EXPECT_GT(shared->size(), 32768u);
    for (int i = 0; i < kRows; ++i) {
        ASSERT_EQ(rows[static_cast<size_t>(i)].text(0), "text-" + std::to_string(i / 3)) << i;
        ASSERT_EQ(rows[static_cast<size_t>(i)].integer(1), i);
    }
}

TEST_F(CompactRowTest, AnEmptyRowHoldsNothing) {
    const CompactRow row;
    EXPECT_TRUE(row.empty());
    EXPECT_EQ(row.size(), 0u);
    EXPECT_TRUE(row.value(0, NSAttributeType::Integer64).isNull());
}

}  // namespace
}  // namespace kestrin::test
