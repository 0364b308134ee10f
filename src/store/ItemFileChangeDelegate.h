#pragma once

#include <memory>

namespace kestrin {

class ContextObject;
class ITEM;

// The item model's part when a store creates or updates an item from its
// files: the store cannot reach item interaction controllers, so the item
// model installs a delegate at start-up. Without one, nothing more is done.
// Both calls come on the main queue, after the store saved the item.
class ItemFileChangeDelegate {
public:
    virtual ~ItemFileChangeDelegate() = default;

    // The item's content changed under its thumbnails: they are outdated.
    virtual void deprecateThumbnails(const std::shared_ptr<ContextObject>& store,
                                     const std::shared_ptr<ITEM>& item) = 0;
    // The item waits for its thumbnails to be drawn again.
    virtual void queueForThumbnailGeneration(const std::shared_ptr<ContextObject>& store,
                                             const std::shared_ptr<ITEM>& item) = 0;

    // The delegate every store uses; null removes it. Thread-safe.
    static void setShared(std::shared_ptr<ItemFileChangeDelegate> delegate);
    static std::shared_ptr<ItemFileChangeDelegate> shared();
};

}  // namespace kestrin
