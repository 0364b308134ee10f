#pragma once

#include <memory>

#include "store/ItemFileChangeDelegate.h"

namespace kestrin {

// Keeps thumbnails in step with items that a store updates from their files:
// the item's thumbnail information is outdated through its interaction
// controller, and the item is queued on the status queue, which draws it again.
class ItemThumbnailBridge : public ItemFileChangeDelegate {
public:
    // Makes every store use this bridge. Called at start-up.
    static void install();

    void deprecateThumbnails(const std::shared_ptr<ContextObject>& store, const std::shared_ptr<ITEM>& item) override;
    void queueForThumbnailGeneration(const std::shared_ptr<ContextObject>& store,
                                     const std::shared_ptr<ITEM>& item) override;
};

}  // namespace kestrin
