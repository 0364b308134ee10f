#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "platform/foundation/Error.h"

namespace platform {
class UIImage;
class UIView;
class UIViewController;
}  // namespace platform

// Feedback while work runs, for any view controller: the app-wide HUD
// (ProgressHUD) with a spinner, a check mark or an error cross, and the
// waiting overlay over the controller's top-most view. No state of their own;
// main thread only. Closures run on the main thread.
namespace zm {

// Main-bundle pictures that replace the HUD's own check mark and cross.
inline constexpr const char* kHUDCheckmarkImageName = "checkmark";
inline constexpr const char* kHUDCrossImageName = "cross";
// The subtitle of the error HUD, the same in every language.
inline constexpr const char* kHUDErrorSubtitle = "Error";
// Seconds between the check mark and the hide, and before a waiting closure runs.
inline constexpr double kHUDQuickHideDelay = 0.3;

// The check mark and the cross: the main bundle's picture when it has one,
// else the HUD's own.
std::shared_ptr<platform::UIImage> hudCheckmarkImage();
std::shared_ptr<platform::UIImage> hudCrossImage();

// Shows the HUD with whatever content it has, then calls `completion` (when
// given) on the main queue after `seconds`. The main thread is never held:
// the wait is a timer. A wait that is not a finite number of seconds of 0 or
// more is taken as 0.
void showHUDWithClosure(platform::UIViewController& controller, double seconds,
                        std::function<void()> completion);
// Shows the HUD with whatever content it has, then calls `closure` at once.
void showHUDWithClosure(platform::UIViewController& controller, std::function<void()> closure);
// A new turning progress view as content, then showHUDWithClosure(closure).
void showProgressHUD(platform::UIViewController& controller, std::function<void()> closure);
// A new titled view (the title over the check mark) as content, then showHUDWithClosure.
void showTitleHUD(platform::UIViewController& controller, const std::string& title,
                  std::function<void()> completion);
// A new subtitled view (the cross over "Error") as content, then showHUDWithClosure.
void showSubtitleHUD(platform::UIViewController& controller, std::function<void()> closure);
// Swaps the HUD's content for an untitled check mark (it does not show the
// HUD), then 0.3 s later hides the HUD animated and calls `closure`.
void showQuickCheckAndHide(platform::UIViewController& controller, std::function<void()> closure = {});
// With an error: hides the HUD at once and shows the error alert; `success`
// is never called. Without: showQuickCheckAndHide(success).
void showCheckAndHide(platform::UIViewController& controller, const std::optional<platform::Error>& error,
                      std::function<void()> success = {});
// Hides the HUD at once, then shows the error alert (with an error; title,
// message and `success` unused) or the message alert whose "OK" runs `success`.
void showMessage(platform::UIViewController& controller, const std::optional<platform::Error>& error,
                 const std::optional<std::string>& title, const std::string& message,
                 std::function<void()> success = {});
// Hides the shared HUD, animated or not.
void hideHUD(platform::UIViewController& controller, bool animated);

// The view of the controller's navigation controller when it has one, else
// the controller's own view (loaded if needed).
std::shared_ptr<platform::UIView> topView(platform::UIViewController& controller);
// Shows (hides) the waiting overlay over topView().
void showWaiting(platform::UIViewController& controller);
void hideWaiting(platform::UIViewController& controller);
// showWaiting, then `closure` on the main queue 0.3 s later (even when the
// overlay was hidden in between).
void showWaiting(platform::UIViewController& controller, std::function<void()> closure);

}  // namespace zm
