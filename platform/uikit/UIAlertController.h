#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/uikit/UIViewController.h"

namespace platform {

class UIAlertAction;
class UITextField;
class UIButton;
class UILabel;

enum class UIAlertControllerStyle { ActionSheet = 0, Alert };

// An alert or action sheet: a title, a message, text fields (alerts only) and
// actions. Presented, it lies over the screen without making the presenter
// disappear (an action sheet on a tablet is a popover). A tap on an action
// dismisses the alert and then runs the action's handler.
class UIAlertController : public UIViewController {
public:
    static std::shared_ptr<UIAlertController> alertControllerWithTitle(std::optional<std::string> title,
                                                                       std::optional<std::string> message,
                                                                       UIAlertControllerStyle style);
    UIAlertController(std::optional<std::string> title, std::optional<std::string> message,
                      UIAlertControllerStyle style);

    const std::optional<std::string>& message() const { return message_; }
    void setMessage(std::optional<std::string> message);
    UIAlertControllerStyle preferredStyle() const { return style_; }
    void addAction(const std::shared_ptr<UIAlertAction>& action);
    const std::vector<std::shared_ptr<UIAlertAction>>& actions() const { return actions_; }
    std::shared_ptr<UIAlertAction> preferredAction() const { return preferredAction_; }
    void setPreferredAction(std::shared_ptr<UIAlertAction> action) { preferredAction_ = std::move(action); }
    // Adds a text field (alerts only; ignored, and logged, for action sheets).
    void addTextFieldWithConfigurationHandler(const std::function<void(UITextField&)>& configuration);
    const std::vector<std::shared_ptr<UITextField>>& textFields() const { return textFields_; }

    // The actions in the order the alert shows them: a cancel action goes last,
    // except in an alert of exactly two buttons, where it comes first.
    std::vector<std::shared_ptr<UIAlertAction>> displayedActions() const;
    // What a tap on an action's button does: dismiss, then the handler.
    void actionTapped(const std::shared_ptr<UIAlertAction>& action);
    // The button that shows an action, once the view is loaded.
    std::shared_ptr<UIButton> buttonForAction(const std::shared_ptr<UIAlertAction>& action);

    void loadView() override;
    // The first text field takes the keyboard as the alert shows.
    void viewDidAppear(bool animated) override;
    void setTitle(std::optional<std::string> title) override;
    // A view resized after it loaded (an action sheet in a popover takes the
    // popover's size) lays its content out again for that size.
    void viewDidLayoutSubviews() override;

private:
    void rebuild();
    // Whether the view is one the alert lays out itself (title, message, field, button).
    bool isOwnView(const std::shared_ptr<UIView>& view) const;

    std::optional<std::string> message_;
    UIAlertControllerStyle style_;
    std::vector<std::shared_ptr<UIAlertAction>> actions_;
    std::shared_ptr<UIAlertAction> preferredAction_;
    std::vector<std::shared_ptr<UITextField>> textFields_;
    std::vector<std::pair<std::weak_ptr<UIAlertAction>, std::shared_ptr<UIButton>>> buttons_;
    std::shared_ptr<UILabel> titleLabel_;
    std::shared_ptr<UILabel> messageLabel_;
    bool handled_ = false;
    CGSize builtSize_;
};

}  // namespace platform
