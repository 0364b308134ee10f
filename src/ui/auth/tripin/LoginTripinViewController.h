#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/uikit/UICollectionViewDataSource.h"
#include "platform/uikit/UICollectionViewDelegate.h"
#include "ui/auth/LoginController.h"
#include "ui/auth/tripin/TripinButtonComponent.h"
#include "ui/auth/tripin/TripinKeypad.h"
#include "ui/auth/tripin/TripinSetupButtonExpansionViewControllerDelegate.h"

namespace platform {
class UICollectionView;
class UIImageView;
class UIView;
}  // namespace platform

namespace kestrin {

class TripinSetupButtonExpansionViewController;

// The TriPin login screen: ten keys that each show a colour, a shape and a
// digit (colours and shapes dealt again at random on every reset, digits in
// place), a Touch ID cell and a blank cell, four padlocks, an erase key and
// the header. A press records a key; after four keys the check tries the
// 81 readings of those keys (Tripin passcode order) against the code of the
// mode, then against the decoy code, and the reading that opened is the
// code handed to the host. In mode 3 the 81 readings go to the host joined
// by ","; in mode 4 each press opens the part-choice overlay and the passcode
// is exactly the parts chosen. Every deal reloads the keypad, so the keys
// shown are always the keys recorded; while the lock opens, the new deal
// waits for the end of the opening. Main thread.
class LoginTripinViewController : public LoginController,
                                  public platform::UICollectionViewDataSource,
                                  public platform::UICollectionViewDelegate,
                                  public TripinSetupButtonExpansionViewControllerDelegate {
public:
    static constexpr std::size_t kCodeLength = 4;
    static constexpr double kSubmitDelay = 0.1;
    static constexpr double kShakeDuration = 0.5;
    static constexpr double kCrossFadeDuration = 0.3;
    static constexpr double kOverlayFadeDuration = 0.3;
    static constexpr double kSplitDelay = 0.2;

    void viewDidLoad() override;

    // The source of the deals; set before the view loads for a repeatable keypad.
    void setRandomSource(TripinKeypad::RandomSource random) { random_ = std::move(random); }

    // ---- LoginController ----
    void resetLoginController() override;
    void setTriesCount(int count) override;
    void openLoginControllerAnimated(bool animated, std::function<void()> completion) override;
    void closeLoginControllerAnimated(bool animated) override;

    // ---- Keypad ----
    long collectionViewNumberOfItemsInSection(platform::UICollectionView&, long section) override;
    std::shared_ptr<platform::UICollectionViewCell> collectionViewCellForItemAtIndexPath(
        platform::UICollectionView& collectionView, const platform::NSIndexPath& indexPath) override;
    void collectionViewDidSelectItemAtIndexPath(platform::UICollectionView& collectionView,
                                                const platform::NSIndexPath& indexPath) override;

    // ---- The part-choice overlay ----
    void didChooseTripinPart(const std::optional<std::string>& part) override;

    void eraseButtonPressed();
    void goToPasswordConfirmation();

    const std::vector<TripinButtonComponent>& contentData() const { return contentData_; }
    const std::vector<TripinButtonComponent>& tripinPassword() const { return tripinPassword_; }
    std::shared_ptr<platform::UICollectionView> collectionView() const { return collectionView_; }
    std::shared_ptr<TripinSetupButtonExpansionViewController> tripinSetupController() const {
        return tripinSetupController_;
    }
    std::shared_ptr<platform::UIButton> eraseButton() const { return eraseButton_; }
    std::shared_ptr<platform::UIView> enteredDigitsDotsView() const { return enteredDigitsDotsView_; }
    // The padlocks, open for each key or part entered.
    std::vector<bool> openedLocks() const { return opened_; }
    int passwordSize() const { return passwordSize_; }
    int confirmedPasswordSize() const { return confirmedPasswordSize_; }

protected:
    void enteredPasswordIsWrong() override;
    std::shared_ptr<platform::UIView> keypadView() const override;
    void applyDarkMode() override;
    void touchIDDidProvidePassword(const std::string& password) override;
    std::vector<std::string> passwordCandidates() const override;

private:
    void initEnteredDigitsCircleViews();
    void initContentData();
    void updateEnteredDigitDots();
    void clearLastEnteredDigitDots();
    void clearAllEnteredDigitDots();
    void setDot(std::size_t index, bool open);
    void showEraseButtonAnimated();
    void hideEraseButtonAnimated();
    void keyPressed(const TripinButtonComponent& key, long index);
    void initSetupView();
    void animateToSetupKeyboard();
    void crossFadeToNewDeal(bool deal);
    // The end of mode 4: equal entries go to the host; different ones shake.
    void confirmSetup();
    void applyDarkModeToCell(class LoginTripinCollectionCell& cell);
    int& currentSize() { return isConfirmation() ? confirmedPasswordSize_ : passwordSize_; }
    void after(double seconds, std::function<void(LoginTripinViewController&)> work);
    std::weak_ptr<LoginTripinViewController> weakTripin();

    TripinKeypad::RandomSource random_;
    std::vector<TripinButtonComponent> contentData_;
    std::vector<TripinButtonComponent> tripinPassword_;
    int passwordSize_ = 0;
    int confirmedPasswordSize_ = 0;
    bool openingAnimationRunning_ = false;
    std::shared_ptr<platform::UICollectionView> collectionView_;
    std::shared_ptr<TripinSetupButtonExpansionViewController> tripinSetupController_;
    std::shared_ptr<platform::UIView> enteredDigitsDotsView_;
    std::vector<std::shared_ptr<platform::UIImageView>> dots_;
    std::vector<bool> opened_;
    std::shared_ptr<platform::UIButton> eraseButton_;
    std::shared_ptr<platform::UIImageView> fakeImageview_;
};

}  // namespace kestrin
