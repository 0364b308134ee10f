#pragma once

#include <memory>

#include "platform/uikit/UIViewController.h"

namespace platform {
class UISwitch;
class UITextView;
}  // namespace platform

namespace kestrin {

// One switch for the auto-destruction of the vault at the third wrong main
// passcode when no security questions are defined ("SecurityAutodestruct"),
// with its explanation. The default is written to disk at once. Main thread.
class SettingAutodestruct : public platform::UIViewController {
public:
    static constexpr const char* kExplanation = "AutoDestruct Explanation";

    void viewDidLoad() override;
    void switchChangedValue();

    std::shared_ptr<platform::UISwitch> mySwitch() const { return mySwitch_; }

private:
    std::shared_ptr<platform::UISwitch> mySwitch_;
    std::shared_ptr<platform::UITextView> textView_;
};

}  // namespace kestrin
