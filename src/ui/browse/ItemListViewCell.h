#pragma once

#include <memory>
#include <optional>
#include <string>

#include "platform/graphics/UIColor.h"
#include "platform/uikit/UITableViewCell.h"

namespace platform {
class NotificationObserver;
class UIButton;
class UILabel;
class UIProgressView;
}  // namespace platform

namespace kestrin {

class CardView;
class ItemInterationController;
class ItemListViewController;

// One row of the item list: the item's list card, its title with the item's
// synchronisation badge at its end (for an item of a synchronised store that
// is not in step), a second line,
// and in modes without one the login and password-strength controls with the
// buttons that open their menus; an accessory button opens the item's
// document or web site. The buttons report to the list. Main thread only.
class ItemListViewCell : public platform::UITableViewCell {
public:
    static constexpr double kCardWidth = 60;
    // The row's height; in a mode with the login and password controls a
    // row has room for the login and the strength on a line each (a row
    // showing none of them centres its texts).
    static constexpr double kHeight = 64;
    static constexpr double kTallHeight = 82;

    // A new cell with its subviews (the URL, login and password controls when asked).
    static std::shared_ptr<ItemListViewCell> cellWithIdentifier(const std::string& reuseIdentifier,
                                                                bool withDetailControls);
    explicit ItemListViewCell(const std::string& reuseIdentifier);

    void setList(const std::weak_ptr<ItemListViewController>& list) { list_ = list; }

    std::shared_ptr<platform::UILabel> c_textLabel() const { return title_; }
    std::shared_ptr<platform::UILabel> c_detailTextLabel() const { return detail_; }
    std::shared_ptr<CardView> c_cardView() const { return card_; }
    std::shared_ptr<platform::UIButton> c_urlButton() const { return urlButton_; }
    std::shared_ptr<platform::UILabel> c_loginLabel() const { return loginLabel_; }
    std::shared_ptr<platform::UIButton> c_loginButton() const { return loginButton_; }
    std::shared_ptr<platform::UILabel> c_passwordLabel() const { return passwordLabel_; }
    std::shared_ptr<platform::UIProgressView> c_passwordStrengh() const { return strength_; }
    std::shared_ptr<platform::UIButton> c_passwordButton() const { return passwordButton_; }
    std::shared_ptr<platform::UIButton> c_accessoryButton() const { return accessory_; }
    std::shared_ptr<platform::UILabel> c_syncBadgeLabel() const { return syncBadge_; }

    // Shows the item's synchronisation badge and redraws it each time the
    // item announces a new status, until another item (or none) is shown.
    void followSyncStatusOfItem(const std::shared_ptr<ItemInterationController>& item);

    // Shows or hides the URL, login and password controls together.
    void enableURLPasswordFeature(bool enable);
    bool isURLPasswordFeatureEnabled() const { return urlPasswordEnabled_; }
    void showAccesoryAction(bool show);
    bool cellDisable() const { return cellDisable_; }
    void setCellDisable(bool disable);
    void disableCustomButtonBehavior(bool disable);
    // The text colour for the state: white while selected or highlighted, black otherwise.
    platform::UIColor contextualColor() const;
    void refreshColor();
    // The password strength's colour for its label outside selection; none
    // gives the label the contextual colour.
    void setPasswordStrengthColor(std::optional<platform::UIColor> color);
    void setSelected(bool selected, bool animated) override;
    void setHighlighted(bool highlighted, bool animated) override;
    void layoutSubviews() override;

private:
    void buildSubviews(bool withDetailControls);
    void layoutControls(double left, double width);
    void showSyncBadge(const std::optional<std::string>& glyph);
    // Selected or highlighted with its own button behaviour: white texts.
    bool showsLightTexts() const;
    std::shared_ptr<platform::UIButton> makeButton(const std::string& title, void (ItemListViewController::*action)(ItemListViewCell&));

    std::weak_ptr<ItemListViewController> list_;
    std::shared_ptr<platform::UILabel> title_;
    std::shared_ptr<platform::UILabel> detail_;
    std::shared_ptr<CardView> card_;
    std::shared_ptr<platform::UIButton> urlButton_;
    std::shared_ptr<platform::UILabel> loginLabel_;
    std::shared_ptr<platform::UIButton> loginButton_;
    std::shared_ptr<platform::UILabel> passwordLabel_;
    std::shared_ptr<platform::UIProgressView> strength_;
    std::shared_ptr<platform::UIButton> passwordButton_;
    std::shared_ptr<platform::UIButton> accessory_;
    std::shared_ptr<platform::UILabel> syncBadge_;
    std::shared_ptr<platform::NotificationObserver> syncStatusObservation_;
    bool urlPasswordEnabled_ = false;
    std::optional<platform::UIColor> strengthColor_;
    // The selected background outside editing (made once), and the plain one while editing.
    std::shared_ptr<platform::UIView> mySelectedBackgroundView();
    std::shared_ptr<platform::UIView> myTransparentBackgroundView();
    void layoutSelectedBackground();

    bool cellDisable_ = false;
    bool disableButtonBehavior_ = false;
    std::shared_ptr<platform::UIView> selectedBackground_;
    std::shared_ptr<platform::UIView> transparentBackground_;
    std::optional<platform::UIColor> currentColor_;
};

}  // namespace kestrin
