#pragma once

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "platform/backend/BackendObject.h"
#include "platform/backend/BackendQuery.h"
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
