#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/foundation/Bytes.h"
#include "platform/foundation/Value.h"
#include "platform/graphics/UIColor.h"
#include "platform/uikit/UIViewController.h"

namespace platform {
class NotificationObserver;
class UIButton;
class UIImageView;
class UILabel;
class UIView;
}  // namespace platform

namespace kestrin {

// The screen that pairs the activity tracker, shows it paired and unpairs it.
// It follows WithingsActiviteManager through "withingsActiviteDetected":
// Looking (no tracker paired or seen: the scanning ring turns), Found (a
// tracker is seen: "Connect" fades in), Paired (the dial takes the tint and
// "Disconnect" is offered). Leaving it unpaired stops the scan. Made from the
// storyboard "WithingsActivite" as "withingsActivite". Main thread.
class WithingsActiviteViewController : public platform::UIViewController {
public:
    static constexpr const char* kStoryboardName = "WithingsActivite";
    static constexpr const char* kSceneIdentifier = "withingsActivite";
    static constexpr double kFadeDuration = 0.2;
    static constexpr const char* kRotationKey = "rotationAnimation";

    enum class Mode { Looking, Found, Paired };

    // Registers the scene in its storyboard.
    static void registerStoryboard();

    ~WithingsActiviteViewController() override;
    void viewDidLoad() override;
    void viewWillDisappear(bool animated) override;

    void pairButtonPressed();
    void upairButtonPressed();
    void urlButtonPressed();
    void activiteDetected();
    static std::string macAddressFromBluetoothData(const platform::Bytes& data);

    // The diagnostic list of every tracker seen, strongest first, as the rows
    // read ("mac\t|\tdb\t\t|\tN s").
    void refreshData();
    std::vector<std::string> watchRows() const;

    Mode mode() const { return mode_; }
    // Whether the scanning ring turns.
    bool isRotating() const;
    std::shared_ptr<platform::UIButton> connectButton() const { return connectButton_; }
    std::shared_ptr<platform::UIButton> disconnectButton() const { return disconnectButton_; }
    std::shared_ptr<platform::UILabel> macAddressLabel() const { return macAddressLabel_; }
    std::shared_ptr<platform::UIImageView> scanningImageView() const { return scanningImageView_; }
    std::shared_ptr<platform::UIImageView> okImageView() const { return okImageView_; }
    const platform::UIColor& watchScreenColor() const { return watchScreenColor_; }
    const platform::UIColor& mainColor() const { return mainColor_; }

private:
    void buildViews();
    void registerObservers();
    void showLooking();
    void showFound();
    void showPaired();
    void showComponent(const std::shared_ptr<platform::UIView>& view);
    void hideComponent(const std::shared_ptr<platform::UIView>& view);
    void setWatchScreenColor(const platform::UIColor& color, std::function<void()> completion = {});
    void runRefreshAnimation();
    void stopRefreshAnimation();
    void updateMacAddressVisibility();
    std::shared_ptr<WithingsActiviteViewController> self();

    Mode mode_ = Mode::Looking;
    platform::UIColor mainColor_;
    platform::UIColor watchScreenColor_;
    std::shared_ptr<platform::UILabel> explanationLabel_;
    std::shared_ptr<platform::UIButton> connectButton_;
    std::shared_ptr<platform::UIButton> disconnectButton_;
    std::shared_ptr<platform::UIButton> urlButton_;
    std::shared_ptr<platform::UIImageView> okImageView_;
    std::shared_ptr<platform::UIImageView> scanningImageView_;
    std::shared_ptr<platform::UIImageView> watchBodyImageView_;
    std::shared_ptr<platform::UIImageView> watchScreenImageView_;
    std::shared_ptr<platform::UILabel> macAddressLabel_;
    std::vector<platform::Value> allWatches_;
    std::shared_ptr<platform::NotificationObserver> observer_;
};

}  // namespace kestrin
