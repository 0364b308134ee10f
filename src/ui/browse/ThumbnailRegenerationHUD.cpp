/*
 * Lists the missing thumbnails, puts up a progress HUD if there are any, and hands the list to
 * ThumbnailCardManager, whose callbacks drive the HUD and finally take it down. generating_ is
 * true from just before the HUD appears until the run ends, and turns away further requests
 * meanwhile.
 */
#include "ui/browse/ThumbnailRegenerationHUD.h"

#include <cmath>

#include "platform/foundation/NSBundle.h"
#include "platform/uikit/UIProgressHUD.h"
#include "ui/browse/ThumbnailCardManager.h"
#include "ui/common/UIViewController+util.h"

namespace kestrin {

void ThumbnailRegenerationHUD::regenerateMissingThumbnailWithCompletion(const std::shared_ptr<platform::UIView>& view,
                                                                        std::function<void(bool)> completion) {
    if (generating_) {
        if (completion) completion(false);
        return;
    }
    ThumbnailCardManager::Work work = ThumbnailCardManager::itemMissingThumbnails();
    if (work.items.empty()) {
        // No run will follow to record these stores, so they are marked here; otherwise they would
        // count as due for a full redraw again next time.
        ThumbnailCardManager::contextsHaveBeenRegenerated(work.storesToMark);
        if (completion) completion(true);
        return;
    }
    // The flag and the HUD must be in place before the run starts, because its first progress
    // report comes inside the call below.
    generating_ = true;
    hud_ = util::displayDeterminateCircularHUDIndicatorOnView(view, progressText(0), 0);
    if (hud_) {
        hud_->setDetailsLabelText(platform::NSLocalizedString(kDetailText));
        hud_->setProgress(0);
    }
    // The object may go before the run ends (the door closes for good): the
    // run then only finishes its work.
    std::weak_ptr<bool> alive = alive_;
    ThumbnailCardManager::generateThumbnailForWork(
        std::move(work),
        [this, alive](double progress) {
            // The weak flag is tested before any member is touched, as `this` may already be gone.
            if (alive.expired() || !hud_) return;
            hud_->setProgress(static_cast<float>(progress));
            hud_->setLabelText(progressText(progress));
        },
        [this, alive, completion = std::move(completion)](bool success) {
            if (!alive.expired()) {
                if (hud_) {
                    hud_->removeFromSuperViewOnHide = true;
                    hud_->hide(false);
                }
                hud_.reset();
                // Cleared before the completion is called, so the completion may itself request a
                // new run.
                generating_ = false;
            }
            if (completion) completion(success);
        });
}

std::string ThumbnailRegenerationHUD::progressText(double progress) {
    // The cast drops the fraction, so 0.999 shows 99 and 100 appears only when the run reports 1.
    int percent = static_cast<int>(progress * 100.0);
    return std::to_string(percent) + " %";
}

}  // namespace kestrin
