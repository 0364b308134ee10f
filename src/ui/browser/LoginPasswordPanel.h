#pragma once

#include <functional>
#include <memory>
#include <string>

#include "platform/uikit/UIView.h"

namespace platform {
class UIButton;
}

namespace kestrin {

// The private browser's drop-down panel: the item's login and password (in
// clear, in the tint colour), each a button that copies it, and a button
// that pulls the panel up. It sits above its place while up.
class LoginPasswordPanel : public platform::UIView {
public:
    static constexpr double kHeight = 88;
    static constexpr double kAnimationDuration = 0.3;

    struct Actions {
        std::function<void()> copyLogin;
        std::function<void()> copyPassword;
        std::function<void()> close;
    };

    // A panel with its buttons (a view gets subviews once it is owned).
    static std::shared_ptr<LoginPasswordPanel> panelWithFrame(const platform::CGRect& frame);
    explicit LoginPasswordPanel(const platform::CGRect& frame);

    // Titles the buttons ("No Login", "No Password" when empty) and pulls the panel up at once.
    void initShowLoginAndPassword(const std::string& login, const std::string& password);
    void setActions(Actions actions);
    void hideLoginAndPasswordWithAnimation(bool animated);
    void showLoginAndPasswordWithAnimation(bool animated);

    const std::shared_ptr<platform::UIButton>& cardSummaryLogin() const { return login_; }
    const std::shared_ptr<platform::UIButton>& cardSummaryPassword() const { return password_; }
    std::shared_ptr<platform::UIButton> cardSummaryCloseButton() const { return close_.lock(); }

private:
    void addButtons();

    std::shared_ptr<platform::UIButton> login_;
    std::shared_ptr<platform::UIButton> password_;
    std::weak_ptr<platform::UIButton> close_;
    Actions actions_;
};

}  // namespace kestrin
