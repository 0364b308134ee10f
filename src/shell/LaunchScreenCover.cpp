#include "shell/LaunchScreenCover.h"

#include "items/CurrentCategoryManager.h"
#include "platform/graphics/UIColor.h"
#include "platform/uikit/UIImageView.h"
#include "platform/uikit/UILabel.h"
#include "platform/uikit/UIStoryboard.h"
#include "platform/uikit/UIWindow.h"
#include "ui/common/BlurImageManager.h"

namespace kestrin {

namespace {

// The launch screen: the darkened background and the app's name.
class LaunchScreenViewController : public platform::UIViewController {
public:
    void viewDidLoad() override {
        auto root = view();
        root->setBackgroundColor(platform::UIColor::blackColor());
        auto image = std::make_shared<platform::UIImageView>(root->bounds());
        image->setTag(LaunchScreenCover::kImageViewTag);
        image->setAutoresizingMask(platform::UIViewAutoresizingFlexibleWidth |
                                   platform::UIViewAutoresizingFlexibleHeight);
        root->addSubview(image);
    }
};

}  // namespace

void LaunchScreenCover::registerStoryboard() {
    platform::UIStoryboard::registerScene(
        kStoryboardName, "LaunchScreenViewController",
        [](platform::UIStoryboard&) { return std::make_shared<LaunchScreenViewController>(); }, true);
}

void LaunchScreenCover::showLaunchScreen(const std::shared_ptr<platform::UIWindow>& window) {
    if (!window) return;
    if (isLaunchScreenVisible_) {
        // Shown already: it goes back over whatever was laid on the window since.
        if (controller_) window->bringSubviewToFront(controller_->view());
        return;
    }
    auto storyboard = platform::UIStoryboard::storyboardWithName(kStoryboardName);
    auto controller = storyboard ? storyboard->instantiateInitialViewController() : nullptr;
    // Without its storyboard the cover is a plain black controller: the
    // interface must be hidden all the same.
    if (!controller) controller = std::make_shared<LaunchScreenViewController>();
    isLaunchScreenVisible_ = true;
    controller_ = controller;
    auto cover = controller->view();
    cover->setFrame(window->bounds());
    cover->setAutoresizingMask(platform::UIViewAutoresizingFlexibleWidth | platform::UIViewAutoresizingFlexibleHeight);
    cover->setAlpha(1.0);
    window->addSubview(cover);
    if (auto image = std::dynamic_pointer_cast<platform::UIImageView>(cover->viewWithTag(kImageViewTag))) {
        const auto background = CurrentCategoryManager::sharedInstance()->backgroundImageName();
        image->setImage(BlurImageManager::imageNamed(background, 2));
    }
}

void LaunchScreenCover::hideLaunchScreen() {
    if (!isLaunchScreenVisible_) return;
    isLaunchScreenVisible_ = false;
    auto controller = controller_;
    if (!controller) return;
    auto cover = controller->view();
    platform::UIView::animateWithDuration(
        kFadeDuration, [cover] { cover->setAlpha(0); },
        [weak = weak_from_this(), cover, controller](bool) {
            cover->removeFromSuperview();
            auto self = weak.lock();
            // A cover shown again during the fade is a new one: keep it.
            if (self && self->controller_ == controller) self->controller_.reset();
        });
}

}  // namespace kestrin
