#pragma once

#include <memory>

#include "items/ItemICFactory.h"
#include "store/ItemFileChangeDelegate.h"

namespace kestrin {

// Keeps thumbnails in step with items that a store updates from their files:
// the item's thumbnail information is outdated through its interaction
// controller, and the item is queued on the status queue, which draws it again.
class ItemThumbnailBridge : public ItemFileChangeDelegate {
public:
    // A bridge to the controllers and queue of the vault `services` are of;
    // without, of the app's vault as it is at each change.
    explicit ItemThumbnailBridge(std::shared_ptr<const ItemServices> services = nullptr);

    // Makes every store use a bridge of the app's vault. Called at start-up.
    static void install();

    void deprecateThumbnails(const std::shared_ptr<ContextObject>& store, const std::shared_ptr<ITEM>& item) override;
    void queueForThumbnailGeneration(const std::shared_ptr<ContextObject>& store,
                                     const std::shared_ptr<ITEM>& item) override;

private:
    ItemICFactory factory() const;

    std::shared_ptr<const ItemServices> services_;
};

}  // namespace kestrin
