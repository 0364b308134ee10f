#pragma once

#include <memory>

namespace kestrin {

class ContextObject;

// A store restored from a backup of an earlier version keeps every document
// in the folder of its type ("IMPORTED_FILE/<item>") and has no per-item
// tree. Before the restored store is checked for items whose documents are
// missing from their folders, its documents are moved into the items'
// folders (the store's layout upgrade, with the earlier folders removed), so
// that an append or a replace keeps those items. Main thread.
class RestoredStoreUpgrade {
public:
    // Upgrades the store when it has not been yet; YES when it is now in the
    // current layout. An item that could not be brought over stays in the
    // earlier layout for the completeness check to leave out.
    static bool bringToCurrentLayout(const std::shared_ptr<ContextObject>& restored);
};

}  // namespace kestrin
