#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/coredata/NSManagedObject.h"

namespace kestrin {

// CloudKit state of one record table of a user store. Values live in the store; this class only names them.
class SyncStatus : public platform::NSManagedObject {
public:
    static constexpr const char* kEntityName = "SyncStatus";

    // the table
    std::optional<std::string> tableName() const { return stringValue("tableName"); }
    void settableName(const std::optional<std::string>& value) { setStringValue("tableName", value); }
    // last check
    std::optional<platform::Date> lastSyncCheck() const { return dateValue("lastSyncCheck"); }
    void setlastSyncCheck(std::optional<platform::Date> value) { setDateValue("lastSyncCheck", value); }
    // last record received
    std::optional<platform::Date> lastSyncRecord() const { return dateValue("lastSyncRecord"); }
    void setlastSyncRecord(std::optional<platform::Date> value) { setDateValue("lastSyncRecord", value); }
    // last deletion received
    std::optional<platform::Date> lastSyncDelete() const { return dateValue("lastSyncDelete"); }
    void setlastSyncDelete(std::optional<platform::Date> value) { setDateValue("lastSyncDelete", value); }
    // subscription
    std::optional<std::string> lastSubscriptionID() const { return stringValue("lastSubscriptionID"); }
    void setlastSubscriptionID(const std::optional<std::string>& value) { setStringValue("lastSubscriptionID", value); }
    // not read
    std::optional<std::string> customSegmentedColumn() const { return stringValue("customSegmentedColumn"); }
    void setcustomSegmentedColumn(const std::optional<std::string>& value) {
        setStringValue("customSegmentedColumn", value);
    }
};

}  // namespace kestrin
