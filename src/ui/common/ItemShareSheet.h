#pragma once

#include <functional>
#include <memory>
#include <vector>

namespace platform {
class UIActivityViewController;
class UIViewController;
}  // namespace platform

namespace kestrin {

class ItemInterationController;

// The share sheet of items, as every screen that shares asks for it. The
// sharing screens register the maker at start-up; until then the sheet
// shares the items' titles only. Main thread.
class ItemShareSheet {
public:
    using Items = std::vector<std::shared_ptr<ItemInterationController>>;
    // Posted (no object) when an activity's own screen is done: the activity
    // ends, and the screen that opened the sheet ends its editing.
    static constexpr const char* kActivityTerminatedNotification = "ActivityTerminated";

    using Maker = std::function<std::shared_ptr<platform::UIActivityViewController>(
        const Items& items, const std::shared_ptr<platform::UIViewController>& parent)>;

    // An empty maker brings the default back.
    static void registerMaker(Maker maker);
    // A new sheet, not presented, for the items opened from `parent`.
    static std::shared_ptr<platform::UIActivityViewController> sheetForItems(
        const Items& items, const std::shared_ptr<platform::UIViewController>& parent);
};

}  // namespace kestrin
