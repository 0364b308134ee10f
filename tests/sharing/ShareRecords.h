#pragma once

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "platform/backend/BackendObject.h"
#include "platform/backend/BackendQuery.h"
#include "platform/foundation/DeviceFolder.h"
#include "tests/support/SettleUntil.h"

namespace kestrin::test {

// The share record of the identifier as the backend has it now; null when it cannot be fetched.
inline std::shared_ptr<platform::BackendObject> fetchShareRecord(const std::string& id) {
    std::optional<std::shared_ptr<platform::BackendObject>> found;
    platform::BackendQuery::getObjectInBackgroundWithId(
        "SenderRequest", id, [&](const std::shared_ptr<platform::BackendObject>& object, const auto&) { found = object; });
    EXPECT_TRUE(settleUntil([&] { return found.has_value(); }));
    return found.value_or(nullptr);
}

// The values of the share record as the backend stores them (the sender's
// keys included, which only the sender's write secret fetches); null when
// there is no such record.
inline nlohmann::json storedShareRecord(const std::string& id) {
    const auto path = platform::DeviceFolder::cloud() / "backend" / "records.sqlite";
    sqlite3* db = nullptr;
    nlohmann::json values;
    if (sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK) {
        sqlite3_busy_timeout(db, 5000);
        sqlite3_stmt* find = nullptr;
        if (sqlite3_prepare_v2(db, "SELECT body FROM records WHERE objectId = ?1", -1, &find, nullptr) == SQLITE_OK) {
            sqlite3_bind_text(find, 1, id.c_str(), -1, SQLITE_TRANSIENT);
            if (sqlite3_step(find) == SQLITE_ROW) {
                const auto* body = reinterpret_cast<const char*>(sqlite3_column_text(find, 0));
                values = nlohmann::json::parse(body ? body : "", nullptr, false);
            }
        }
        sqlite3_finalize(find);
    }
    sqlite3_close(db);
    return values.is_object() ? values : nlohmann::json();
}

// Asks the backend again until the share record meets the condition, within a
// bound of time: the client's saves and calls in the background land whenever
// the service takes them, later on a loaded machine.
inline bool shareRecordBecomes(const std::string& id,
                               const std::function<bool(const platform::BackendObject&)>& condition) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    do {
        const auto record = fetchShareRecord(id);
        if (record && condition(*record)) return true;
    } while (std::chrono::steady_clock::now() < deadline);
    return false;
}

}  // namespace kestrin::test
