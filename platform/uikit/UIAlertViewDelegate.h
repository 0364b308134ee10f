#pragma once

namespace platform {

class UIAlertView;

// What the older alert tells its delegate when a button is tapped.
class UIAlertViewDelegate {
public:
    virtual ~UIAlertViewDelegate() = default;
    virtual void alertViewClickedButtonAtIndex(UIAlertView&, long) {}
    virtual void alertViewWillDismissWithButtonIndex(UIAlertView&, long) {}
    virtual void alertViewDidDismissWithButtonIndex(UIAlertView&, long) {}
    virtual void alertViewCancel(UIAlertView&) {}
};

}  // namespace platform
