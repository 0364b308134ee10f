#pragma once

#include <memory>
#include <string>
#include <vector>

#include "platform/uikit/UICollectionViewDataSource.h"
#include "ui/auth/LoginController.h"
#include "ui/auth/LoginPatternCollectionViewDelegate.h"

namespace kestrin {

class LoginPatternCollectionView;
class LoginPatternLineView;

// The pattern login screen: one stroke over a grid of nine dots; the dot
// numbers in the order the finger entered them ("14789") are the passcode,
// checked, confirmed or handed on by the mode, 0.1 s after the finger
// lifts. A wrong code shakes the grid and vibrates; the try is counted when
// the shake ends, and the grid takes no touch until then. Main thread.
class LoginPatternViewController : public LoginController,
                                   public platform::UICollectionViewDataSource,
                                   public LoginPatternCollectionViewDelegate {
public:
    static constexpr double kSubmitDelay = 0.1;
    static constexpr double kShakeDuration = 0.5;
    static constexpr double kGridSide = 285;

    void viewDidLoad() override;

    void setTriesCount(int count) override;
    void openLoginControllerAnimated(bool animated, std::function<void()> completion) override;
    void closeLoginControllerAnimated(bool animated) override;

    long collectionViewNumberOfItemsInSection(platform::UICollectionView&, long section) override;
    std::shared_ptr<platform::UICollectionViewCell> collectionViewCellForItemAtIndexPath(
        platform::UICollectionView& collectionView, const platform::NSIndexPath& indexPath) override;

    void loginPatternDidDrawPathWithValue(const std::string& pathValue) override;

    void goToPasswordConfirmation();

    std::shared_ptr<LoginPatternCollectionView> collectionView() const { return collectionView_; }
    std::shared_ptr<platform::UIView> linePlaceHolder() const { return linePlaceHolder_; }

protected:
    void enteredPasswordIsWrong() override;
    std::shared_ptr<platform::UIView> keypadView() const override;
    void applyDarkMode() override;

private:
    void makeLineViews();
    void after(double seconds, std::function<void(LoginPatternViewController&)> work);

    std::shared_ptr<LoginPatternCollectionView> collectionView_;
    std::shared_ptr<platform::UIView> linePlaceHolder_;
};

}  // namespace kestrin
