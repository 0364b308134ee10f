#pragma once

#include <memory>
#include <string>

namespace kestrin {

class ContextObject;

// What the sync objects of one store work with: the store whose context holds
// the objects and whose tree holds their files, and this device's identifier
// (a key record that names it is this device's own). The engine that owns the
// sync objects makes it once; the objects keep the store alive while they live.
struct SyncRecordScope {
    std::shared_ptr<ContextObject> store;
    std::string deviceID;
};

}  // namespace kestrin
