#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/uikit/UITextFieldDelegate.h"
#include "platform/uikit/UIViewController.h"
#include "ui/auth/legacy/CDCircleDelegate.h"
#include "ui/auth/legacy/DetailLoginControllerDelegate.h"
#include "ui/auth/legacy/DetailLoginOutlets.h"

namespace platform {
class NSTimer;
class NotificationObserver;
}  // namespace platform

namespace kestrin {

class CDCircle;
class CDCircleOverlayView;
class TriPinButton;

// The earlier login screen: one class for five layouts (four-digit code, long
// password, pattern on nine dots, combination wheel of four numbers, TriPin
// keypad), chosen by the interface file it is loaded from and recognised by
// the outlets that file connects. It checks nothing: each complete code goes
// to the delegate, which accepts it or not. A sent code ends the entry (the
// code fields are removed, the wheel ignores further turns); the pattern
// starts afresh at the next touch and TriPin keeps its entries until cleared.
// Two countdowns of its own run on the main run loop when switched on before
// the view loads: a 15 s lock-out that ends by sending the empty code once, and
// a 5 s auto-destruction. Inputs are set before the view loads. Main thread.
class DetailLoginController : public platform::UIViewController,
                              public platform::UITextFieldDelegate,
                              public CDCircleDelegate,
                              public CDCircleDataSource {
public:
    // The interface files, one per layout.
    static constexpr const char* kFourDigitNib = "FourDigitController";
    static constexpr const char* kLongPasswordNib = "LongPasswordController";
    static constexpr const char* kPatternNib = "PatternLockController";
    static constexpr const char* kPatternPhoneNib = "PatternLockController_iPhone";
    static constexpr const char* kWheelNib = "WheelController";
    static constexpr const char* kTriPinNib = "TriPinController";
    static constexpr const char* kAutodestructionActivatedNotification = "autodestructionActivated";
    static constexpr int kLockSeconds = 16;
    static constexpr double kAutodestructionSeconds = 5.0;
    static constexpr double kAutodestructionStep = 0.1;
    static constexpr double kFourDigitDelay = 0.1;
    static constexpr double kWheelDelay = 0.3;
    static constexpr double kTriPinDelay = 0.2;
    static constexpr double kTriPinFanDuration = 0.25;
    static constexpr double kKeyboardDelay = 0.3;
    static constexpr double kDotFade = 0.1;

    // A screen loaded from the interface file `nibName` (one of the names above).
    static std::shared_ptr<DetailLoginController> make(const std::string& nibName);
    explicit DetailLoginController(std::string nibName) { setNibName(std::move(nibName)); }
    ~DetailLoginController() override;

    // Inputs, before the view loads.
    void setDelegate(const std::weak_ptr<DetailLoginControllerDelegate>& delegate) { delegate_ = delegate; }
    void setIsDisplayInPopOver(bool on) { isDisplayInPopOver_ = on; }
    void setMustBeLock(bool on) { mustBeLock_ = on; }
    void setMustAutoDestruct(bool on) { mustAutoDestruct_ = on; }
    void setIsSetupMode(bool on) { isSetupMode_ = on; }
    // The source of the TriPin deal; the system's when unset.
    void setRandomSource(std::function<uint32_t()> random) { random_ = std::move(random); }

    void loadView() override;
    void viewDidLoad() override;
    void viewDidAppear(bool animated) override;
    void viewWillDisappear(bool animated) override;
    void viewDidDisappear(bool animated) override;

    // For the presenter.
    bool allowSwipeGesture() const;
    void showDetailController();
    void hideDetailController();
    // Sends the empty code, once per screen (as the end of the lock-out does).
    void AllowChangePassword();

    // Actions of the interface files.
    void inputKeyIn(const std::string& title);
    void cancelKeyIn();
    void backwardKeyIn();
    void textFieldiPhoneChanged(const std::string& text);
    void textDidChanged(const std::string& text);
    void passwordDidEnd();
    void keyPadButtonPressed(long tag);
    void returnButtonPressed();
    void cancelButtonPressed();
    void wheelCancelButtonPressed();
    void returnMenuPressed();
    bool textFieldShouldReturn(platform::UITextField& field) override;

    // The wheel's reports.
    void setPasswordFieldForWheel(int64_t number) override;
    void setCurrentWheelDetail(int64_t number) override;

    // Pattern strokes.
    void touchesBegan(const platform::UITouchSet& touches, const platform::UIEvent& event) override;
    void touchesMoved(const platform::UITouchSet& touches, const platform::UIEvent& event) override;
    void touchesEnded(const platform::UITouchSet& touches, const platform::UIEvent& event) override;
    void touchesCancelled(const platform::UITouchSet& touches, const platform::UIEvent& event) override;

    // What the screen holds, for its presenter and tests.
    const DetailLoginOutlets& outlets() const { return outlets_; }
    DetailLoginOutlets& mutableOutlets() { return outlets_; }
    std::shared_ptr<platform::UIButton> confirmationButton() const { return confirmationButton_; }
    std::shared_ptr<CDCircle> wheel() const { return circle_; }
    int fieldTofill() const { return fieldTofill_; }
    std::string wheelField(int index) const { return passwordFields_.at(static_cast<std::size_t>(index)); }
    long currentSign() const { return currentSign_; }
    int lockRemainingTime() const { return lockRemainingTime_; }
    double autodestuctionTime() const { return autodestuctionTime_; }
    const std::vector<std::shared_ptr<TriPinButton>>& triPinKeyPad() const { return triPinKeyPad_; }
    int triPinPasswordCounter() const { return triPinPasswordCounter_; }
    std::shared_ptr<platform::UIButton> dismissButtonForTriPinSetup() const { return dismissButton_; }
    std::shared_ptr<platform::UIButton> setupColorButton() const { return setupColorButton_; }
    std::shared_ptr<platform::UIButton> setupLogoButton() const { return setupLogoButton_; }
    std::shared_ptr<platform::UIButton> setupKeyNumberButton() const { return setupKeyNumberButton_; }

private:
    std::weak_ptr<DetailLoginController> weakSelf();
    void after(double seconds, std::function<void(DetailLoginController&)> work);
    std::shared_ptr<DetailLoginControllerDelegate> delegate() const { return delegate_.lock(); }
    bool guardsMainPasscode();
    void observeDoor();
    void setUpLongPassword();
    void setUpFourDigit();
    void setUpPattern();
    void setUpWheel();
    void setUpTriPin();
    void takeFocus(const std::shared_ptr<platform::UITextField>& field);
    void decreaseTime();
    void timeDecrease();
    void sendEmptyCodeOnce();
    void codeDidChange();
    void sendFourDigitCode();
    void cancelMovement();
    void wheelSendsPassword();
    // Pattern helpers.
    std::shared_ptr<platform::UIView> dotAt(platform::CGPoint pointInView) const;
    void lightDot(long tag, bool on);
    void flashLine(long from, long to);
    void fadeAllPatternViews();
    bool handlesStrokes() const;
    void showPatternKeyboard(bool show);
    void playTick();
    // TriPin helpers.
    void updateTriPinPlaceHolder();
    void triPinEntryAdded();
    void openSetupFan(long tag);
    void chooseSetupPart(int property);
    void closeSetupFan(bool entered);
    void setAllSubviewsEnabled(bool enabled);

    std::weak_ptr<DetailLoginControllerDelegate> delegate_;
    bool isDisplayInPopOver_ = false;
    bool mustBeLock_ = false;
    bool mustAutoDestruct_ = false;
    bool isSetupMode_ = false;
    std::function<uint32_t()> random_;

    DetailLoginOutlets outlets_;
    std::shared_ptr<platform::UIButton> confirmationButton_;
    std::vector<std::shared_ptr<platform::NotificationObserver>> observers_;
    std::shared_ptr<platform::UITextField> responderBeforeDoorClose_;

    std::string codeText_;
    long currentSign_ = -1;
    bool movementInProcess_ = false;
    bool hasBeenUnlock_ = false;
    int lockRemainingTime_ = 0;
    std::shared_ptr<platform::NSTimer> lockTimer_;
    double autodestuctionTime_ = 0;

    std::shared_ptr<CDCircle> circle_;
    std::shared_ptr<CDCircleOverlayView> overlay_;
    int fieldTofill_ = 1;
    std::array<std::string, 4> passwordFields_;

    std::vector<std::shared_ptr<TriPinButton>> triPinKeyPad_;
    std::vector<std::shared_ptr<TriPinButton>> triPinPassword_;
    std::vector<std::string> triPinPartNames_;
    int triPinPasswordCounter_ = 0;
    std::shared_ptr<TriPinButton> triPinCallingButtonForSetup_;
    std::shared_ptr<platform::UIButton> tripPinButtonSenderForAnimation_;
    std::shared_ptr<platform::UIButton> dismissButton_;
    std::shared_ptr<platform::UIButton> setupColorButton_, setupLogoButton_, setupKeyNumberButton_;
    platform::CGRect fanStart_{};
};

}  // namespace kestrin
