#include "ui/pictures/MediaProgressAlert.h"

#include "platform/foundation/NSBundle.h"
#include "platform/uikit/UIAlertAction.h"
#include "platform/uikit/UIAlertController.h"
#include "platform/uikit/UILabel.h"
#include "platform/uikit/UIProgressView.h"
#include "platform/uikit/UIView.h"
#include "ui/common/AppearanceManager.h"
#include "ui/pictures/UIAlertController+MessageLabel.h"

namespace kestrin {

std::string MediaProgressAlert::messageFor(const std::string& localized, const std::string& beforeCount,
                                           std::size_t done, std::size_t total) {
    std::string text = localized;
    for (const std::string dots : {"...", "\xE2\x80\xA6"}) {
        for (auto at = text.find(dots); at != std::string::npos; at = text.find(dots)) text.erase(at, dots.size());
    }
    return text + beforeCount + "(" + std::to_string(done) + "/" + std::to_string(total) + ")";
}

std::shared_ptr<platform::UIAlertController> MediaProgressAlert::make(const std::string& message,
                                                                      std::function<void()> onCancel) {
    auto alert = platform::UIAlertController::alertControllerWithTitle(std::nullopt, message,
                                                                      platform::UIAlertControllerStyle::Alert);
    alert->addAction(platform::UIAlertAction::actionWithTitle(
        platform::NSLocalizedString("Cancel"), platform::UIAlertActionStyle::Default,
        [onCancel](platform::UIAlertAction&) {
            if (onCancel) onCancel();
        }));
    alert->view()->setTintColor(AppearanceManager::sharedInstance()->mainTintColor());
    return alert;
}

platform::CGRect MediaProgressAlert::barFrame(platform::UIAlertController& alert) {
    // On the device the alert's view is its box, and the bar lies across it
    // 59 points down: under the message, above the buttons. Here the alert's
    // view covers the screen and lays its box out inside, the message (the
    // alert has no title) at the top of the box and as wide as it; the bar
    // goes across the box right under the message.
    const auto label = MessageLabel::messageLabel(alert);
    if (!label) return platform::CGRectMake(0, kBarTop, alert.view()->frame().size.width, kBarHeight);
    const auto box = label->frame();
    return platform::CGRectMake(box.origin.x, box.origin.y + box.size.height - kBarHeight, box.size.width, kBarHeight);
}

std::shared_ptr<platform::UIProgressView> MediaProgressAlert::addBar(
    const std::shared_ptr<platform::UIAlertController>& alert, std::function<void()> faded) {
    const auto tint = AppearanceManager::sharedInstance()->mainTintColor();
    auto bar = std::make_shared<platform::UIProgressView>(platform::UIProgressViewStyle::Default);
    bar->setFrame(barFrame(*alert));
    bar->setProgress(0);
    bar->progressTintColor = tint;
    bar->trackTintColor = platform::UIColor::clearColor();
    bar->setAlpha(0);
    alert->view()->addSubview(bar);
    platform::UIView::animateWithDuration(kBarFadeDuration, [bar] { bar->setAlpha(1); }, [faded](bool) {
        if (faded) faded();
    });
    return bar;
}

void MediaProgressAlert::update(const std::shared_ptr<platform::UIAlertController>& alert,
                                const std::shared_ptr<platform::UIProgressView>& bar, float progress,
                                const std::string& message) {
    if (bar) bar->setProgress(progress, true);
    if (!alert) return;
    // The alert's own message changes, not only the label drawn for it:
    // whatever reads the alert (the screen reader, the terminal) reads it.
    alert->setMessage(message);
    if (auto label = MessageLabel::messageLabel(*alert)) label->setText(message);
}

}  // namespace kestrin
