#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "platform/foundation/Error.h"

namespace platform {
class UIView;
class UIViewController;
}  // namespace platform

// Alerts, presentation and child embedding for any view controller. Every
// alert is an alert-style UIAlertController that the receiver presents
// animated; the call returns at once and the closures run later, on the main
// thread, when the user taps. Main thread only; no state of their own.
namespace zm {

// The title of the button of every error alert, as written in every language.
inline constexpr const char* kErrorAlertButtonTitle = "OK";
// Main-bundle keys of the other buttons.
inline constexpr const char* kAlertOKKey = "OK";
inline constexpr const char* kTextfieldAlertOKKey = "common.actions.ok";
inline constexpr const char* kTextfieldAlertCancelKey = "common.actions.cancel";
// Library-table keys of the retry alert's buttons.
inline constexpr const char* kRetryAlertRetryKey = "ZMExtensions.alert.action.retry";
inline constexpr const char* kRetryAlertAbortKey = "ZMExtensions.alert.action.abort";

// An alert with the title (none for no title), the message and one button
// titled by the main bundle's translation of "OK" in the default style; the
// tap calls `completion` when one is given.
void showAlert(platform::UIViewController& controller, const std::optional<std::string>& title,
               const std::string& message, std::function<void()> completion = {});

// An alert without title showing the error's description, with one "OK"
// button (never translated) in the cancel style that only closes it.
void displayError(platform::UIViewController& controller, const platform::Error& error);

// An alert with the message and two buttons, in this order: the library's
// "retry" text (default style, calls `retry`) and its "abort" text (cancel
// style, calls `cancelation`). A missing closure leaves a button that only closes.
void showRetryAlert(platform::UIViewController& controller, const std::string& message,
                    std::function<void()> cancelation, std::function<void()> retry);

// An alert with one text field (text `defaultValue`, placeholder
// `placeHolder`, each left empty when absent) and two buttons: the main
// bundle's "common.actions.ok" (default style), which calls `completion` once
// with the field's text (the empty text when it has none), and
// "common.actions.cancel" (cancel style), which never calls it.
void showTextfieldAlert(platform::UIViewController& controller, const std::optional<std::string>& title,
                        const std::optional<std::string>& message, const std::optional<std::string>& placeHolder,
                        const std::optional<std::string>& defaultValue,
                        std::function<void(const std::string&)> completion);

// Presents `presented` from the receiver, animated, without completion.
void presentController(platform::UIViewController& controller,
                       const std::shared_ptr<platform::UIViewController>& presented);
// Dismisses what the receiver presents (or the receiver itself when it
// presents nothing), animated, without completion.
void dismissController(platform::UIViewController& controller);

// Makes `child` a child of the receiver whose view fills `containerView`
// edge to edge (two visual-format constraint sets added to the container,
// vertical first), then tells the child it moved to the receiver.
void addChildViewController(platform::UIViewController& controller,
                            const std::shared_ptr<platform::UIViewController>& child,
                            const std::shared_ptr<platform::UIView>& containerView);
// The same; when `animated`, the child's view then fades in from alpha 0 to 1
// over 0.3 s. Not animated leaves the view's alpha as it was.
void addChildViewController(platform::UIViewController& controller,
                            const std::shared_ptr<platform::UIViewController>& child,
                            const std::shared_ptr<platform::UIView>& containerView, bool animated);

}  // namespace zm
