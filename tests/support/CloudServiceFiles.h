#pragma once

#include <sqlite3.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <ostream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/cloudkit/CKDatabaseStore.h"
#include "platform/foundation/Bytes.h"
#include "platform/foundation/PropertyList.h"
#include "platform/foundation/Value.h"
#include "tests/support/DeepPropertyList.h"

namespace kestrin::test {

// The record service's database file in a container's folder, and what a
// damaged or hostile peer leaves in it. The caller closes the service's own
// connection first (CKDatabase::closeStore).
inline std::filesystem::path serviceDatabase(const std::filesystem::path& containerFolder) {
    return containerFolder / platform::CKDatabaseStore::kDatabaseFileName;
}

inline std::string fileBytes(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

inline void writeFileBytes(const std::filesystem::path& path, const std::string& bytes) {
    std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
}

// Replaces the stored fields of a record, in place (its change tag and its
// position in the zone's log stay), through a connection of the test's own.
inline void setStoredFields(const std::filesystem::path& containerFolder, const std::string& recordName,
                            const platform::Bytes& fields) {
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open_v2(serviceDatabase(containerFolder).c_str(), &db, SQLITE_OPEN_READWRITE, nullptr), SQLITE_OK);
    sqlite3_busy_timeout(db, 5000);
    sqlite3_stmt* statement = nullptr;
    ASSERT_EQ(sqlite3_prepare_v2(db, "UPDATE records SET fields = ? WHERE name = ?", -1, &statement, nullptr), SQLITE_OK);
    sqlite3_bind_blob(statement, 1, fields.data(), static_cast<int>(fields.size()), SQLITE_TRANSIENT);
    sqlite3_bind_text(statement, 2, recordName.c_str(), -1, SQLITE_TRANSIENT);
    EXPECT_EQ(sqlite3_step(statement), SQLITE_DONE);
    sqlite3_finalize(statement);
    EXPECT_EQ(sqlite3_changes(db), 1) << recordName;
    sqlite3_close(db);
}

// Folds the write-ahead log into the database file, so that the file alone
// holds the service's data (it stays a write-ahead-log database, as the
// service keeps it).
inline void foldServiceLog(const std::filesystem::path& containerFolder) {
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open_v2(serviceDatabase(containerFolder).c_str(), &db, SQLITE_OPEN_READWRITE, nullptr), SQLITE_OK);
    sqlite3_busy_timeout(db, 5000);
    EXPECT_EQ(sqlite3_exec(db, "PRAGMA wal_checkpoint(TRUNCATE);", nullptr, nullptr, nullptr),
              SQLITE_OK);
    sqlite3_close(db);
}

inline platform::Value nestedArrays(int depth) {
    platform::Value value = platform::Value(platform::Value::Array{platform::Value("leaf")});
    for (int i = 0; i < depth; ++i) value = platform::Value(platform::Value::Array{value});
    return value;
}

inline platform::Bytes storedFields(const std::string& key, platform::Value value) {
    platform::Value fields = platform::Value(platform::Value::Dictionary{});
    fields.set(key, std::move(value));
    return platform::PropertyList::write(fields, platform::PropertyList::Format::Binary);
}

// Stored fields that the service cannot read, each as a peer could leave them.
struct UnreadableFields {
    const char* name;
    platform::Bytes bytes;
};
inline std::vector<UnreadableFields> unreadableFieldCases() {
    return {
        {"a field of a type the service does not know", storedFields("ITEM_ID", platform::Value(true))},
        {"a field nested too deep", storedFields("s_FIELD_VALUES", nestedArrays(1000))},
        {"fields nested 200,000 levels", platform::toBytes(deepPropertyList())},
        {"fields too large", storedFields("ITEM_ID", platform::Value(platform::Bytes(platform::CKRecordCoder::kMaxFieldBytes + 1, 'x')))},
        {"fields that are no property list", platform::toBytes("these bytes are no property list at all")},
    };
}

// Damage to the service's database file, made while nothing has it open;
// each case changes the file's bytes.
struct DatabaseDamage {
    const char* name;
    std::function<std::string(const std::string&)> damage;
};
inline void PrintTo(const DatabaseDamage& c, std::ostream* out) { *out << c.name; }
inline std::vector<DatabaseDamage> databaseDamageCases() {
    return {
        {"overwritten: no database any more", [](const std::string& bytes) { return std::string(bytes.size(), '\x5a'); }},
        {"its pages after the first overwritten",
         [](const std::string& bytes) {
             std::string damaged = bytes;
             for (size_t i = 4096; i < damaged.size(); ++i) damaged[i] = static_cast<char>(0xa5 ^ (i & 0xff));
             return damaged;
         }},
    };
}

}  // namespace kestrin::test
