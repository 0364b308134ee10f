#pragma once

#include "platform/foundation/Value.h"

namespace platform {
class NSManagedObjectModel;
}

namespace kestrin {

// The check of a received item's information ("item-info.plist") before it
// is re-encrypted or inserted: a dictionary of class "ITEM" whose values fit
// the kinds of the item's attributes, and whose "FIELD_VALUES", when present,
// is an array of dictionaries of class "FIELD_VALUE" whose values fit theirs.
// Keys the model does not know are left to the store, which ignores them.
class SharedItemInfoCheck {
public:
    explicit SharedItemInfoCheck(const platform::NSManagedObjectModel& model) : model_(model) {}

    bool isWellFormed(const platform::Value& info) const;

private:
    bool fitsEntity(const platform::Value& form, const char* entityName) const;

    const platform::NSManagedObjectModel& model_;
};

}  // namespace kestrin
