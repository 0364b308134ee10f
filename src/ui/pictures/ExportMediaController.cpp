/*
 * Shows a spinner while the screen loads and, on its first appearance, starts the export already
 * queued in the shared manager. The spinner goes after a fixed 0.3 seconds, whether or not the
 * export has finished.
 */
#include "ui/pictures/ExportMediaController.h"

#include "platform/uikit/UIProgressHUD.h"
#include "ui/common/UIViewController+util.h"
#include "ui/pictures/ExportMediaManager.h"
#include "ZMExtensions/DispatchMainAfter.h"

namespace kestrin {

void ExportMediaController::viewDidLoad() {
    platform::UIViewController::viewDidLoad();
    std::weak_ptr<ExportMediaController> weak = std::static_pointer_cast<ExportMediaController>(shared_from_this());
    util::displayHUDIndicatorWithText(std::nullopt, [weak](const std::shared_ptr<platform::UIProgressHUD>& hud) {
        if (auto me = weak.lock()) me->hud_ = hud;
    });
}

void ExportMediaController::viewDidAppear(bool animated) {
    platform::UIViewController::viewDidAppear(animated);
    // UIKit can call this again when the view reappears; the flag keeps a later call from starting
    // the export a second time.
    if (!isFirstLoad_) return;
    isFirstLoad_ = false;
    ExportMediaManager::sharedInstance()->startItemsExport({});
    std::weak_ptr<ExportMediaController> weak = std::static_pointer_cast<ExportMediaController>(shared_from_this());
    zm::dispatchMainAfter(kHUDDuration, [weak] {
        auto me = weak.lock();
        if (!me) return;
        if (me->hud_) me->hud_->hide(false);
        me->hud_.reset();
    });
}

}  // namespace kestrin
