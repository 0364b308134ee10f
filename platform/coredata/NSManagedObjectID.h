#pragma once

#include <cstdint>

namespace platform {

class NSEntityDescription;

// The permanent identity of a stored object: its entity and its primary key
// in the store. An object gets it when it is inserted and keeps it across
// saves and reopenings of the store.
struct NSManagedObjectID {
    const NSEntityDescription* entity = nullptr;
    int64_t primaryKey = 0;

    bool isNull() const { return entity == nullptr || primaryKey == 0; }
    bool operator==(const NSManagedObjectID&) const = default;
};

}  // namespace platform
