#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/uikit/UIAlertViewDelegate.h"

namespace platform {

class UIAlertView;
class UIAlertController;
class UITextField;

enum class UIAlertViewStyle { Default = 0, SecureTextInput, PlainTextInput, LoginAndPasswordInput };

// The older alert: a cancel button (index 0) and other buttons (1 on), text
// fields by style. show() presents it over the key window's topmost screen
// (as an alert controller). The shown controller's buttons hold the alert
// view, which holds the controller only weakly: the alert view lives as long
// as its alert is on screen, and goes with it however it goes (a button, a
// dismissal by the app, the screens' release at exit).
class UIAlertView : public std::enable_shared_from_this<UIAlertView> {
public:
    UIAlertView(std::optional<std::string> title, std::optional<std::string> message,
                const std::shared_ptr<UIAlertViewDelegate>& delegate, std::optional<std::string> cancelButtonTitle,
                std::vector<std::string> otherButtonTitles);

    const std::optional<std::string>& title() const { return title_; }
    const std::optional<std::string>& message() const { return message_; }
    std::shared_ptr<UIAlertViewDelegate> delegate() const { return delegate_.lock(); }
    void setDelegate(const std::shared_ptr<UIAlertViewDelegate>& d) { delegate_ = d; }
    UIAlertViewStyle alertViewStyle = UIAlertViewStyle::Default;
    long cancelButtonIndex() const { return cancel_ ? 0 : -1; }
    long numberOfButtons() const;
    std::optional<std::string> buttonTitleAtIndex(long index) const;
    long addButtonWithTitle(const std::string& title);
    // The text fields of the style, made on first use (0: login or text, 1: password).
    std::shared_ptr<UITextField> textFieldAtIndex(long index);
    long tag = 0;

    void show();
    bool isVisible() const;
    void dismissWithClickedButtonIndex(long index, bool animated);

private:
    void ensureFields();
    void clicked(long index, bool tellClick);

    std::optional<std::string> title_;
    std::optional<std::string> message_;
    std::weak_ptr<UIAlertViewDelegate> delegate_;
    std::optional<std::string> cancel_;
    std::vector<std::string> others_;
    std::vector<std::shared_ptr<UITextField>> fields_;
    std::weak_ptr<UIAlertController> controller_;
};

}  // namespace platform
