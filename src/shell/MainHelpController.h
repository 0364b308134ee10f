#pragma once

#include <memory>
#include <string>
#include <vector>

#include "platform/uikit/UIInterfaceOrientation.h"
#include "platform/uikit/UIViewController.h"
#include "shell/MainHelpControllerDelegate.h"

namespace platform {
class UIButton;
class UIImageView;
class UILabel;
class UITextView;
}  // namespace platform

namespace kestrin {

// The illustrated help page: a portrait and a landscape layout (one shown at a
// time), labels localised on load, a close button and a button to the online
// getting-started guide, whose address is the Info key's when set, else the
// built-in one. Its delegate closes it. Main thread.
class MainHelpController : public platform::UIViewController {
public:
    static constexpr const char* kGettingStartedInfoKey = "ZM_GettingStartedWebSite";
    static constexpr const char* kDefaultGettingStartedPage = "https://kestrin.example/help/getting-started";
    static constexpr const char* kStringTable = "Localizable";
    static constexpr const char* kButtonImage = "GlossyButton-Green.png";
    static constexpr double kLayoutFadeSeconds = 0.4;
    // Where the favourites mark moves on load.
    static constexpr double kFavoritesShiftX = 310;
    static constexpr double kFavoritesShiftY = -90;

    std::weak_ptr<MainHelpControllerDelegate> delegate;

    // The getting-started guide's address.
    static std::string gettingStartedAddress();

    void loadView() override;
    void viewDidLoad() override;
    // Asks the delegate to close the page.
    void closeButtonPressed();
    // Asks the delegate to close the page, then the system opens the guide.
    void openOnlineDocumentation();
    // Portrait and upside-down portrait show the portrait layout, any other
    // value the landscape one; with animation over 0.4 s.
    void refreshLayoutWithOrientation(platform::UIInterfaceOrientation orientation, bool animated);

    std::shared_ptr<platform::UIView> portraitPlaceHolderView() const { return portrait_; }
    std::shared_ptr<platform::UIView> landscapePlaceHolderView() const { return landscape_; }
    // The labels localised on load, in their order.
    const std::vector<std::shared_ptr<platform::UILabel>>& localisedLabels() const { return labels_; }
    std::shared_ptr<platform::UIButton> closeButton() const { return closeButton_; }
    std::shared_ptr<platform::UIButton> onlineDocButton() const { return onlineDocButton_; }
    std::shared_ptr<platform::UIImageView> favorisIconImage() const { return favorisIconImage_; }
    std::shared_ptr<platform::UILabel> favorisLabel() const { return favorisLabel_; }

private:
    std::shared_ptr<platform::UIView> portrait_;
    std::shared_ptr<platform::UIView> landscape_;
    std::shared_ptr<platform::UITextView> portraitTextView_;
    std::shared_ptr<platform::UITextView> landscapeTextView_;
    std::vector<std::shared_ptr<platform::UILabel>> labels_;
    std::shared_ptr<platform::UIButton> closeButton_;
    std::shared_ptr<platform::UIButton> onlineDocButton_;
    std::shared_ptr<platform::UIImageView> favorisIconImage_;
    std::shared_ptr<platform::UILabel> favorisLabel_;
};

}  // namespace kestrin
