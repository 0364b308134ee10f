#include "ui/browse/ItemListViewCell.h"

#include <algorithm>
#include <cmath>

#include "items/ItemInterationController.h"
#include "platform/graphics/NSString+UIStringDrawing.h"
#include "platform/uikit/CALayer.h"
#include "platform/uikit/UIButton.h"
#include "platform/uikit/UILabel.h"
#include "platform/uikit/UIProgressView.h"
#include "settings/UIFont+kestrin.h"
#include "ui/cards/CardView.h"
#include "ui/browse/ItemListViewController.h"
#include "ui/common/iconFont.h"

namespace kestrin {

namespace {
constexpr double kSyncBadgeWidth = 20;
constexpr const char* kSyncBadgeKey = "iCloudStatusIconString";
}  // namespace

ItemListViewCell::ItemListViewCell(const std::string& reuseIdentifier)
    : platform::UITableViewCell(platform::UITableViewCellStyle::Default, reuseIdentifier) {}

std::shared_ptr<ItemListViewCell> ItemListViewCell::cellWithIdentifier(const std::string& reuseIdentifier,
                                                                       bool withDetailControls) {
    auto cell = std::make_shared<ItemListViewCell>(reuseIdentifier);
    cell->buildSubviews(withDetailControls);
    return cell;
}

// Subviews join the cell once it is owned (a view's children point back at it).
void ItemListViewCell::buildSubviews(bool withDetailControls) {
    auto content = contentView();
    card_ = CardView::initWithFrame(platform::CGRectMake(8, 4, kCardWidth, 40));
    content->addSubview(card_);
    title_ = std::make_shared<platform::UILabel>();
    title_->setFont(customBody());
    content->addSubview(title_);
    detail_ = std::make_shared<platform::UILabel>();
    detail_->setFont(customCaption1());
    content->addSubview(detail_);
    syncBadge_ = std::make_shared<platform::UILabel>();
    if (auto font = iconFont::iconFontAtSize(14)) syncBadge_->setFont(*font);
    syncBadge_->setTextAlignment(platform::NSTextAlignment::Center);
    syncBadge_->setHidden(true);
    content->addSubview(syncBadge_);
    if (withDetailControls) {
        loginLabel_ = std::make_shared<platform::UILabel>();
        loginLabel_->setFont(customCaption1());
        content->addSubview(loginLabel_);
        strength_ = std::make_shared<platform::UIProgressView>();
        content->addSubview(strength_);
        passwordLabel_ = std::make_shared<platform::UILabel>();
        passwordLabel_->setFont(customCaption1());
        content->addSubview(passwordLabel_);
        urlButton_ = makeButton("URL", &ItemListViewController::urlButton);
        loginButton_ = makeButton("Login", &ItemListViewController::loginButton);
        passwordButton_ = makeButton("Strength", &ItemListViewController::passwordButton);
    }
    accessory_ = makeButton("Open", &ItemListViewController::accessoryButton);
    setBackgroundColor(platform::UIColor::clearColor());
    showAccesoryAction(false);
    enableURLPasswordFeature(false);
    setCellDisable(false);
    disableCustomButtonBehavior(false);
}

std::shared_ptr<platform::UIView> ItemListViewCell::mySelectedBackgroundView() {
    if (!selectedBackground_) {
        // A dark rounded band inside the row: the white texts of a selected row stand out on it.
        selectedBackground_ = std::make_shared<platform::UIView>();
        auto band = std::make_shared<platform::UIView>(platform::CGRectMake(6, 1, 0, 0));
        band->setBackgroundColor(platform::UIColor::colorWithWhite(0, 0.5));
        band->layer()->cornerRadius = 2;
        band->setAutoresizingMask(platform::UIViewAutoresizingFlexibleWidth | platform::UIViewAutoresizingFlexibleHeight);
        selectedBackground_->addSubview(band);
    }
    return selectedBackground_;
}

std::shared_ptr<platform::UIView> ItemListViewCell::myTransparentBackgroundView() {
    if (!transparentBackground_) transparentBackground_ = std::make_shared<platform::UIView>();
    return transparentBackground_;
}

std::shared_ptr<platform::UIButton> ItemListViewCell::makeButton(
    const std::string& title, void (ItemListViewController::*action)(ItemListViewCell&)) {
    auto button = platform::UIButton::buttonWithType(platform::UIButtonType::System);
    // The menus of a row show as a small "•••" named after what they act on.
    button->setTitle(title == "Open" ? title : std::string("•••"), platform::UIControlStateNormal);
    button->setAccessibilityLabel(title);
    button->addTarget(std::weak_ptr<void>(), title, [this, action](platform::UIControl&) {
        // The cell owns the button, so it outlives every tap on it.
        if (auto list = list_.lock()) (list.get()->*action)(*this);
    }, platform::UIControlEventTouchUpInside);
    contentView()->addSubview(button);
    return button;
}

void ItemListViewCell::enableURLPasswordFeature(bool enable) {
    urlPasswordEnabled_ = enable;
    for (auto view : std::initializer_list<std::shared_ptr<platform::UIView>>{
             urlButton_, loginButton_, loginLabel_, strength_, passwordLabel_, passwordButton_}) {
        if (view) view->setHidden(!enable);
    }
}

void ItemListViewCell::followSyncStatusOfItem(const std::shared_ptr<ItemInterationController>& item) {
    syncStatusObservation_.reset();
    showSyncBadge(item ? item->iCloudStatusIconString() : std::nullopt);
    if (!item) return;
    const std::weak_ptr<ItemInterationController> weakItem = item;
    // The cell owns the observation, so it outlives every announcement.
    syncStatusObservation_ = item->addObserverForKey(kSyncBadgeKey, [this, weakItem](const std::string&, bool prior) {
        if (prior) return;
        if (const auto followed = weakItem.lock()) showSyncBadge(followed->iCloudStatusIconString());
    });
}

void ItemListViewCell::showSyncBadge(const std::optional<std::string>& glyph) {
    const bool shown = glyph && !glyph->empty();
    if (shown == !syncBadge_->isHidden() && syncBadge_->text() == glyph) return;
    syncBadge_->setText(shown ? glyph : std::nullopt);
    syncBadge_->setHidden(!shown);
    setNeedsLayout();
}

void ItemListViewCell::showAccesoryAction(bool show) { accessory_->setHidden(!show); }

void ItemListViewCell::setCellDisable(bool disable) {
    cellDisable_ = disable;
    currentColor_.reset();
    refreshColor();
    setSelectionStyle(disable ? platform::UITableViewCellSelectionStyle::None
                              : platform::UITableViewCellSelectionStyle::Default);
    const double alpha = disable ? 0.8 : 1.0;
    card_->setAlpha(alpha);
    if (strength_) strength_->setAlpha(alpha);
    accessory_->setAlpha(alpha);
    setUserInteractionEnabled(!disable);
}

void ItemListViewCell::disableCustomButtonBehavior(bool disable) {
    disableButtonBehavior_ = disable;
    for (auto button : {accessory_, urlButton_, passwordButton_, loginButton_}) {
        if (button) button->setUserInteractionEnabled(!disable);
    }
    // While editing a selected row keeps its dark texts on the row itself.
    selectedBackgroundView = disable ? myTransparentBackgroundView() : mySelectedBackgroundView();
    refreshColor();
}

void ItemListViewCell::layoutSelectedBackground() {
    if (!selectedBackground_ || selectedBackground_->subviews().empty()) return;
    const auto b = bounds();
    selectedBackground_->setFrame(b);
    selectedBackground_->subviews().front()->setFrame(
        platform::CGRectMake(6, 1, std::max(0.0, b.size.width - 12), std::max(0.0, b.size.height - 2)));
}

bool ItemListViewCell::showsLightTexts() const {
    return (isSelected() || isHighlighted()) && !disableButtonBehavior_;
}

platform::UIColor ItemListViewCell::contextualColor() const {
    const bool light = showsLightTexts();
    const double alpha = cellDisable_ ? 0.8 : 1.0;
    return light ? platform::UIColor::colorWithWhite(1, alpha) : platform::UIColor::colorWithWhite(0, alpha);
}

void ItemListViewCell::refreshColor() {
    const auto color = contextualColor();
    if (currentColor_ && *currentColor_ == color) return;
    currentColor_ = color;
    for (auto label : {title_, detail_, loginLabel_, passwordLabel_, syncBadge_}) {
        if (label) label->setTextColor(color);
    }
    // A selected row keeps all its texts in one colour.
    if (passwordLabel_ && strengthColor_ && !showsLightTexts()) passwordLabel_->setTextColor(*strengthColor_);
    accessory_->setTintColor(color);
}

void ItemListViewCell::setPasswordStrengthColor(std::optional<platform::UIColor> color) {
    strengthColor_ = std::move(color);
    currentColor_.reset();
    refreshColor();
}

void ItemListViewCell::setSelected(bool selected, bool animated) {
    platform::UITableViewCell::setSelected(selected, animated);
    refreshColor();
}

void ItemListViewCell::setHighlighted(bool highlighted, bool animated) {
    platform::UITableViewCell::setHighlighted(highlighted, animated);
    refreshColor();
}

void ItemListViewCell::layoutSubviews() {
    platform::UITableViewCell::layoutSubviews();
    layoutSelectedBackground();
    const auto bounds = contentView()->bounds();
    const double left = 8 + kCardWidth + 10;
    const double accessoryWidth = accessory_->isHidden() ? 0 : 60;
    const double width = std::max(0.0, bounds.size.width - left - accessoryWidth - 8);
    card_->setFrame(platform::CGRectMake(8, (bounds.size.height - 40) / 2, kCardWidth, 40));
    // The badge ends the title's line; the title gives it room only when shown.
    const double badge = syncBadge_->isHidden() ? 0 : kSyncBadgeWidth;
    title_->setFrame(platform::CGRectMake(left, 4, std::max(0.0, width - badge), 22));
    syncBadge_->setFrame(platform::CGRectMake(left + width - badge, 4, badge, 22));
    if (!urlPasswordEnabled_) {
        detail_->setFrame(platform::CGRectMake(left, 30, width, 18));
    } else {
        // Second line: the URL and its menu; third: login and menu, strength and menu.
        const double menu = 34;
        detail_->setFrame(platform::CGRectMake(left, 26, width - menu - 4, 16));
        urlButton_->setFrame(platform::CGRectMake(left + width - menu, 24, menu, 18));
        // The login is as wide as its text, leaving the strength at least 60
        // points; its menu follows it. The strength label is as wide as its
        // text (at most what leaves the bar 24 points) and the bar takes the
        // rest, up to the password's menu at the end of the line: nothing overlaps.
        const double line = std::max(0.0, width - menu - 6);
        const auto textWidth = [](const platform::UILabel& label) {
            return std::ceil(platform::UIStringDrawing::sizeWithFont(label.text().value_or(""), label.font()).width);
        };
        constexpr double kStrengthMinimum = 60;
        const double loginWidth =
            std::clamp(textWidth(*loginLabel_), 0.0, std::max(0.0, line - menu - 10 - kStrengthMinimum));
        loginLabel_->setFrame(platform::CGRectMake(left, 44, loginWidth, 16));
        loginButton_->setFrame(platform::CGRectMake(left + loginWidth + 4, 42, menu, 18));
        const double strengthLeft = left + loginWidth + 4 + menu + 6;
        const double strengthWidth = std::max(0.0, left + line - strengthLeft);
        const double labelWidth = std::clamp(textWidth(*passwordLabel_), 0.0, std::max(0.0, strengthWidth - 28));
        passwordLabel_->setFrame(platform::CGRectMake(strengthLeft, 44, labelWidth, 16));
        strength_->setFrame(platform::CGRectMake(strengthLeft + labelWidth + 4, 50,
                                                 std::max(0.0, strengthWidth - labelWidth - 4), 4));
        passwordButton_->setFrame(platform::CGRectMake(left + width - menu, 42, menu, 18));
    }
    accessory_->setFrame(platform::CGRectMake(bounds.size.width - 64, (bounds.size.height - 30) / 2, 56, 30));
}

}  // namespace kestrin
