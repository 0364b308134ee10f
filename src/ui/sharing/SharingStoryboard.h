#pragma once

#include <memory>

#include "ui/sharing/SharingFlowServices.h"

namespace platform {
class UINavigationController;
}  // namespace platform

namespace kestrin {

// The storyboard "SharingStoryboard" of secured sharing: the sending form
// (scene "SharingTableView"), the options screen (segue "SharingSetting")
// and the access-code screen (segues "SecureSharing2" from the form and
// "SecureSharing3" from the options). Main thread.
class SharingStoryboard {
public:
    static constexpr const char* kName = "SharingStoryboard";
    static constexpr const char* kSendingScene = "SharingTableView";
    static constexpr const char* kOptionsScene = "SharingOptions";
    static constexpr const char* kCodeScene = "SharingCode";

    // Registers the storyboard; its screens work with these services.
    static void registerStoryboard(std::shared_ptr<const SharingFlowServices> services);

    // The secured-sharing flow for the selected items: the sending form as
    // the root of a new navigation controller, for the caller to present
    // (and to close when "closeActivityView" is posted). Null when the
    // storyboard is not registered.
    static std::shared_ptr<platform::UINavigationController> securedSharingFlowForItems(
        const SharingFlowServices::Items& items);
};

}  // namespace kestrin
