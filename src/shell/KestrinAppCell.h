#pragma once

#include <memory>
#include <string>

#include "platform/uikit/UITableViewCell.h"

namespace platform {
class UIButton;
class UIImageView;
class UILabel;
}  // namespace platform

namespace kestrin {

// One edition of the product in the other-apps list: icon, title,
// description, a picture and a button that opens the edition's page. A cell
// without an address shows an alert instead and opens nothing; opening is
// recorded with the analytics service. The cell comes from the nib
// "KestrinAppCell" (registerNib). Main thread.
class KestrinAppCell : public platform::UITableViewCell {
public:
    static constexpr const char* kNibName = "KestrinAppCell";
    static constexpr const char* kNoURLTitle = "There is no URL associated to this application!";
    static constexpr const char* kOpenButtonTitle = "Open";
    static constexpr const char* kAnalyticsCategory = "otherApps";

    // An empty cell; the nib's factory builds its parts.
    explicit KestrinAppCell(const std::optional<std::string>& reuseIdentifier = std::nullopt);

    // Registers the nib, whose one top-level object is a new cell.
    static void registerNib();

    std::shared_ptr<platform::UILabel> appTitle() const { return appTitle_; }
    std::shared_ptr<platform::UILabel> appDescription() const { return appDescription_; }
    std::shared_ptr<platform::UIImageView> appIcon() const { return appIcon_; }
    std::shared_ptr<platform::UIImageView> appDescriptionImage() const { return appDescriptionImage_; }
    std::shared_ptr<platform::UIButton> actionButton() const { return actionButton_; }
    std::string actionURL;

    // The button's action: the no-address alert on the top screen when
    // actionURL is empty; otherwise the analytics event (category
    // "otherApps", action the title, label "otherApps-<title>-<iPhone|iPad>")
    // and then the system opens the address.
    void actionTouched();
    // The analytics record of one opening, as actionTouched sends it.
    static std::string analyticsEvent(const std::string& title, bool isPhone);

    void layoutSubviews() override;

private:
    // Makes the parts (once the cell is owned: they are added as subviews).
    void build();

    std::shared_ptr<platform::UILabel> appTitle_;
    std::shared_ptr<platform::UILabel> appDescription_;
    std::shared_ptr<platform::UIImageView> appIcon_;
    std::shared_ptr<platform::UIImageView> appDescriptionImage_;
    std::shared_ptr<platform::UIButton> actionButton_;
};

}  // namespace kestrin
