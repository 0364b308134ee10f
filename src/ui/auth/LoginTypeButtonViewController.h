#pragma once

#include <memory>
#include <string>

#include "platform/foundation/Value.h"
#include "platform/uikit/UIViewController.h"

namespace platform {
class UIImageView;
}

namespace kestrin {

class LoginTypeButtonViewController;

// Told which login method the button panel's user picked.
class LoginTypeButtonViewControllerDelegate {
public:
    virtual ~LoginTypeButtonViewControllerDelegate() = default;
    virtual void loginTypeButtonViewControllerPasswordType(LoginTypeButtonViewController& chooser,
                                                           const std::string& passwordType) = 0;
};

// An earlier chooser of the login method as a panel of buttons (icon and
// title, tags 0 to 3 in list order) over a background picture, kept with
// the app and reached by no flow. A press reports the button's storyboard
// identifier. Main thread.
class LoginTypeButtonViewController : public platform::UIViewController {
public:
    void viewDidLoad() override;

    void setDelegate(const std::shared_ptr<LoginTypeButtonViewControllerDelegate>& d) { delegate_ = d; }
    bool isDisplayInPopOver() const { return isDisplayInPopOver_; }
    void setIsDisplayInPopOver(bool on) { isDisplayInPopOver_ = on; }
    const platform::Value::Array& content() const { return content_; }
    std::shared_ptr<platform::UIImageView> backgroundImageView() const { return backgroundImageView_; }

    void buttonPressed(long tag);

private:
    void setupButtons();

    std::weak_ptr<LoginTypeButtonViewControllerDelegate> delegate_;
    bool isDisplayInPopOver_ = false;
    platform::Value::Array content_;
    std::shared_ptr<platform::UIImageView> backgroundImageView_;
};

}  // namespace kestrin
