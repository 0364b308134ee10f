/*
 * Lays out one settings row and its explanation by hand and ties the switch to a boolean in the
 * user defaults, reading it once as the view loads and writing it back when the user moves the
 * switch.
 */
#include "ui/auth/SettingAutodestruct.h"

#include "platform/foundation/NSBundle.h"
#include "platform/foundation/NSUserDefaults.h"
#include "platform/uikit/UILabel.h"
#include "platform/uikit/UISwitch.h"
#include "platform/uikit/UITextView.h"
#include "platform/uikit/UIView.h"
#include "settings/SettingsKeys.h"
#include "ui/auth/AuthColors.h"
#include "ui/auth/LoginController.h"
#include "ui/common/UIView+UTIL.h"

namespace kestrin {

void SettingAutodestruct::viewDidLoad() {
    auto root = view();
    // On a view 320 wide the label spans 16 to 236 and the switch 253 to 304, which leaves the
    // same margin of 16 on both sides.
    const double width = root->bounds().size.width;
    root->setBackgroundColor(AuthColors::lightBackground());
    auto label = std::make_shared<platform::UILabel>(platform::CGRectMake(16, 84, width - 100, 31));
    label->setText(std::string("Autodestruct Settting"));
    root->addSubview(label);
    mySwitch_ = std::make_shared<platform::UISwitch>(platform::CGRectMake(width - 67, 84, 51, 31));
    mySwitch_->setOn(platform::NSUserDefaults::standardUserDefaults()->boolForKey(kSecurityAutodestructKey));
    // The screen owns the switch and the switch keeps this handler, so a strong capture would make
    // a cycle and neither would be freed.
    std::weak_ptr<SettingAutodestruct> weak = sharedAs<SettingAutodestruct>();
    mySwitch_->addTarget(nullptr, "switchChangedValue:", [weak](platform::UIControl&) {
        if (auto self = weak.lock()) self->switchChangedValue();
    }, platform::UIControlEventValueChanged);
    root->addSubview(mySwitch_);
    textView_ = std::make_shared<platform::UITextView>(platform::CGRectMake(16, 128, width - 32, 200));
    textView_->setText(platform::NSLocalizedString(kExplanation));
    textView_->setEditable(false);
    root->addSubview(textView_);
    UTIL::translateView(root);
}

void SettingAutodestruct::switchChangedValue() {
    auto defaults = platform::NSUserDefaults::standardUserDefaults();
    defaults->setBool(mySwitch_->isOn(), kSecurityAutodestructKey);
    defaults->synchronize();
}

}  // namespace kestrin
