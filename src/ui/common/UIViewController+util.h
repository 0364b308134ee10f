#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "platform/foundation/NSIndexPath.h"
#include "platform/uikit/UIInterfaceOrientation.h"
#include "platform/uikit/UIViewController.h"

namespace platform {
class UILabel;
class UIProgressHUD;
class UIView;
}  // namespace platform

// Work under way, information messages, presentation and rotation answers
// for any screen. A view carries at most one HUD through these operations
// (except the quick text with a picture, which always adds one); whether it
// has one is read from the view each time, nothing is kept here. Main thread
// only; completions run on the main thread, never inside the call.
namespace util {

using HUDCompletion = std::function<void(const std::shared_ptr<platform::UIProgressHUD>&)>;

// Seconds between a determinate HUD's appearance and its completion.
inline constexpr double kDeterminateCompletionDelay = 0.3;
// Seconds a quick text stays.
inline constexpr double kQuickTextDuration = 0.3;
// The storyboard of the large-type text screen.
inline constexpr const char* kLargeTypeStoryboard = "DisplayText";

// The front-most subview of the key window; null without one.
std::shared_ptr<platform::UIView> topView();

// The view's HUD, unchanged, when it has one; else a new spinner HUD added to
// the view and shown at once, with the text as label when given. Null for a
// null view.
std::shared_ptr<platform::UIProgressHUD> displayHUDIndicatorOnView(const std::shared_ptr<platform::UIView>& view,
                                                                   const std::optional<std::string>& text);
// displayHUDIndicatorOnView on topView(), then the completion (when given)
// with the HUD, after the current main-queue turn.
void displayHUDIndicatorWithText(const std::optional<std::string>& text, HUDCompletion completion);
// The same on the controller's own view.
void displayOnCurrentViewHUDIndicatorWithText(platform::UIViewController& controller,
                                              const std::optional<std::string>& text, HUDCompletion completion);

// The view's HUD with only its grace time changed, when it has one; else a
// new round-progress HUD with that grace time, shown animated, with the text
// as label when given. Null for a null view.
std::shared_ptr<platform::UIProgressHUD> displayDeterminateCircularHUDIndicatorOnView(
    const std::shared_ptr<platform::UIView>& view, const std::optional<std::string>& text, double graceTime);
// A determinate HUD on topView() with the details text (none clears it) and
// progress 0; the completion (when given) gets it 0.3 s later or more.
void displayDeterminateCircularHUDIndicatorWithText(const std::optional<std::string>& text,
                                                    const std::optional<std::string>& detailText,
                                                    HUDCompletion completion, double graceTime = 0);
void displayDeterminateCircularHUDIndicatorWithText(const std::optional<std::string>& text, HUDCompletion completion);

// Hides the view's HUD, animated; it then leaves the view.
void hideHUDIndicatorOnView(const std::shared_ptr<platform::UIView>& view);
// Removes every HUD of the view at once.
void clearAllHUDInView(const std::shared_ptr<platform::UIView>& view);

// A text-only HUD on topView() for `duration` seconds; dropped (nothing shown,
// nothing scheduled) when topView() already has a HUD.
void displayQuicklyText(const std::optional<std::string>& text, double duration);
// displayQuicklyText for 0.3 s.
void diplayQuicklyText(const std::optional<std::string>& text);
// Always a new HUD on topView() showing the main bundle's picture of that name
// (an empty view when there is none) over the text; the front-most HUD of
// topView() is hidden after `duration` seconds.
void displayQuicklyTextWithImageName(const std::optional<std::string>& text, const std::string& imageName,
                                     double duration);

// An alert without title showing the message, with one "OK" (cancel style),
// presented animated by the controller.
void displayInformationMessage(platform::UIViewController& controller, const std::string& message);

// Presents the controller inside a new navigation controller: on a tablet as
// a cross-dissolving form sheet, elsewhere full screen covering vertically;
// always animated, whatever `animated` says.
void presentInNavControllerModalyFormSheetiPadFullScreeniPhoneViewController(
    platform::UIViewController& presenter, const std::shared_ptr<platform::UIViewController>& controller,
    bool animated);

// Rotation answers for screens: always rotate; every orientation on a tablet
// and on the large phones, portrait elsewhere; portrait first except on a
// tablet, which keeps the status bar's orientation.
bool defaultShouldAutorotate();
platform::UIInterfaceOrientationMask defaultSupportedInterfaceOrientations();
platform::UIInterfaceOrientation defaultPreferredInterfaceOrientationForPresentation();

// Presents the large-type text screen with the text over a blurred picture
// of topView(), without animation. Logged and not shown while the app has no
// such screen.
void displayTextInLargeType(platform::UIViewController& controller, const std::string& text,
                            const std::shared_ptr<platform::UILabel>& label,
                            const std::shared_ptr<platform::UIView>& fromView,
                            const std::shared_ptr<platform::UIView>& sourceView);
void displayTextInLargeType(platform::UIViewController& controller, const std::string& text);

// The index path a segue's sender stands for in a table or collection
// controller: a cell's, an index path itself, the table's selected row, the
// collection's first selected item; nullopt for anything else.
std::optional<platform::NSIndexPath> indexPathForSender(platform::UIViewController& controller,
                                                        const platform::UISender& sender);

}  // namespace util
