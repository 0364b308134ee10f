#pragma once

#include <memory>
#include <vector>

#include "platform/coredata/NSManagedObjectContext.h"

namespace kestrin {

// The unsaved changes of one item (its record and the records that point at
// it: fields, sections, values) taken out of its store's shared context after
// a failed commit, so that no other item's save writes them. Only the item's
// own next commit puts them back. Main thread only, like the context.
class ItemSetAsideChanges {
public:
    // Takes the item's changes out of its context; nullptr when the record
    // has no context or nothing of it is changed. A new record leaves the
    // context altogether until restore.
    static std::unique_ptr<ItemSetAsideChanges> setAside(const std::shared_ptr<platform::NSManagedObject>& item);
    // The same for many items of one context together, in one pass.
    static std::unique_ptr<ItemSetAsideChanges> setAside(
        const std::vector<std::shared_ptr<platform::NSManagedObject>>& items);

    // Puts the changes back as unsaved changes of the context (values changed
    // again since keep their newer value). Does nothing once the context is gone.
    void restore();

    ItemSetAsideChanges(std::weak_ptr<platform::NSManagedObjectContext> context,
                        platform::NSManagedObjectContext::SetAsideChanges changes);
    ItemSetAsideChanges(const ItemSetAsideChanges&) = delete;
    ItemSetAsideChanges& operator=(const ItemSetAsideChanges&) = delete;

private:
    std::weak_ptr<platform::NSManagedObjectContext> context_;
    platform::NSManagedObjectContext::SetAsideChanges changes_;
};

}  // namespace kestrin
