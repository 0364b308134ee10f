#pragma once

#include <any>
#include <functional>
#include <memory>
#include <vector>

namespace kestrin {

class ItemInterationController;

// What the viewer's "Share" hands to the platform's activity sheet for an
// item. The sharing screens register the item's own activity sources at
// start-up; until then the item's title alone is shared.
class QuickLookActivityItems {
public:
    using Provider = std::function<std::vector<std::any>(const std::shared_ptr<ItemInterationController>&)>;
    // An empty provider brings the default back.
    static void registerProvider(Provider provider);
    static std::vector<std::any> activityItemsForItem(const std::shared_ptr<ItemInterationController>& item);
};

}  // namespace kestrin
