#pragma once

#include <functional>
#include <memory>

namespace kestrin {

class CategoryInteractionController;

// Moves the items a restored sharing package put into the import store into
// a category of the vault. The completion (main queue) says whether every
// item arrived; on success the restore folder is gone, on failure it stays
// for another try.
class SharingImportMover {
public:
    virtual ~SharingImportMover() = default;
    virtual void moveRestoredItemsInto(const std::shared_ptr<CategoryInteractionController>& category,
                                       std::function<void(bool succeeded)> completion) = 0;
};

}  // namespace kestrin
