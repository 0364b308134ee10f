#pragma once

#include <memory>

#include "platform/coredata/NSManagedObjectModel.h"

namespace kestrin {

// The two managed-object models of the stores, described in code: "UserKestrin"
// for every user store and "KestrinHD" for the configuration store. ITEM and
// CATEGORY are the same in both. Each call builds a new model; the store
// registry keeps the one it uses.
class StoreDataModel {
public:
    static constexpr const char* kUserModelName = "UserKestrin";
    static constexpr const char* kConfigModelName = "KestrinHD";

    // ITEM, CATEGORY, FIELD_VALUE, ContextKey, SyncStatus, SyncRecordStatus,
    // the legacy SAFEBOX and KEYS, and every entity their relationships reach.
    static std::shared_ptr<platform::NSManagedObjectModel> makeUserKestrin();
    // ITEM, ITEM_FIELD, FIELD_SECTION, FIELD_VALUE, PREVIEW_SET, TYPE,
    // TYPE_SECTION, CATEGORY_TYPE_SECTION, and the CATEGORY and SAFEBOX that
    // ITEM reaches.
    static std::shared_ptr<platform::NSManagedObjectModel> makeKestrinHD();
};

}  // namespace kestrin
