#pragma once

#include <memory>
#include <string>
#include <vector>

#include "platform/uikit/UICollectionViewDataSource.h"
#include "platform/uikit/UICollectionViewDelegate.h"
#include "ui/auth/LoginController.h"

namespace platform {
class UICollectionView;
class UIImageView;
class UIView;
}  // namespace platform

namespace kestrin {

// The four-digit PIN screen: a keypad of ten digits in a grid of three
// columns (the Touch ID key in the bottom-left place when it can be used),
// four padlocks that open one by one as digits are typed (the digits
// themselves are never shown), an erase key and the header. At the fourth
// digit the code goes, 0.1 s later, to the check of its mode. A wrong code
// shakes the padlocks and vibrates; the try is counted when the shake ends.
// Main thread.
class LoginDigitViewController : public LoginController,
                                 public platform::UICollectionViewDataSource,
                                 public platform::UICollectionViewDelegate {
public:
    static constexpr std::size_t kCodeLength = 4;
    static constexpr double kKeySize = 75;
    static constexpr double kSubmitDelay = 0.1;
    static constexpr double kShakeDuration = 0.5;
    // The key text of the Touch ID place in the content list.
    static constexpr const char* kTouchIDKey = "TouchID";

    void viewDidLoad() override;

    // ---- LoginController ----
    void resetLoginController() override;
    void setTriesCount(int count) override;
    void openLoginControllerAnimated(bool animated, std::function<void()> completion) override;
    void closeLoginControllerAnimated(bool animated) override;

    // ---- Keypad ----
    long collectionViewNumberOfItemsInSection(platform::UICollectionView&, long section) override;
    std::shared_ptr<platform::UICollectionViewCell> collectionViewCellForItemAtIndexPath(
        platform::UICollectionView& collectionView, const platform::NSIndexPath& indexPath) override;
    void collectionViewDidHighlightItemAtIndexPath(platform::UICollectionView&,
                                                   const platform::NSIndexPath& indexPath) override;

    void eraseButtonPressed();
    void goToPasswordConfirmation();

    const std::vector<std::string>& contentData() const { return contentData_; }
    std::shared_ptr<platform::UICollectionView> keypad() const { return keypad_; }
    std::shared_ptr<platform::UIView> enteredDigitsDotsView() const { return enteredDigitsDotsView_; }
    // The padlocks, open for each digit entered.
    std::vector<bool> openedLocks() const;

protected:
    void enteredPasswordIsWrong() override;
    std::shared_ptr<platform::UIView> keypadView() const override;
    void applyDarkMode() override;
    void touchIDDidProvidePassword(const std::string& password) override;

private:
    void initEnteredDigitsCircleViews();
    void initContentData();
    void updateEnteredDigitDots();
    void clearLastEnteredDigitDots();
    void clearAllEnteredDigitDots();
    void fullAllDots();
    void setImageViewToLock(platform::UIImageView& icon);
    void setImageViewToUnlock(platform::UIImageView& icon);
    void showEraseButtonAnimated();
    void hideEraseButtonAnimated();
    void digitPressed(const std::string& digit);
    void after(double seconds, std::function<void(LoginDigitViewController&)> work);

    std::vector<std::string> contentData_;
    std::shared_ptr<platform::UICollectionView> keypad_;
    std::shared_ptr<platform::UIView> enteredDigitsDotsView_;
    std::vector<std::shared_ptr<platform::UIImageView>> lockIcons_;
    std::vector<bool> opened_;
    std::shared_ptr<platform::UIButton> eraseButton_;
};

}  // namespace kestrin
