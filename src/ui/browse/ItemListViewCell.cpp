/*
 * Builds, colours and lays out one row of the item list. cellWithIdentifier creates the cell and
 * then its subviews; the list later fills the labels through the accessors and switches parts on
 * or off. Selection, disabling and editing each change a flag and end in refreshColor, which
 * derives a single text colour from those flags. Positions are worked out in layoutSubviews from
 * what is hidden at that moment, with layoutControls placing the login and password lines. Taps go
 * to the list, which is held weakly.
 */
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
    // Without these controls the six pointers stay null, which is why the methods that loop over
    // them test each one.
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
        passwordButton_ = makeButton("Password", &ItemListViewController::passwordButton);
    }
    accessory_ = makeButton("Open", &ItemListViewController::accessoryButton);
    setBackgroundColor(platform::UIColor::clearColor());
    // These calls set the starting state and need the subviews above: setCellDisable colours the
    // labels and the accessory, and the last call also installs the dark selected background.
    showAccesoryAction(false);
    enableURLPasswordFeature(false);
    setCellDisable(false);
    disableCustomButtonBehavior(false);
}

std::shared_ptr<platform::UIView> ItemListViewCell::mySelectedBackgroundView() {
    if (!selectedBackground_) {
        // A dark rounded band inside the row: the white texts of a selected row stand out on it.
        selectedBackground_ = std::make_shared<platform::UIView>();
        // The band starts without a size; layoutSelectedBackground gives it one from the row's
        // bounds.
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
    // Each button is named after what its menu acts on, in the size of the texts beside it.
    button->setTitle(title, platform::UIControlStateNormal);
    if (title != "Open") button->titleLabel()->setFont(customCaption1());
    button->setAccessibilityLabel(title);
    // The list is looked up at the time of the tap, so setList may come after the button is made.
    // With no list set, or one already gone, the tap does nothing.
    button->addTarget(std::weak_ptr<void>(), title, [this, action](platform::UIControl&) {
        // The cell owns the button, so it outlives every tap on it.
        if (auto list = list_.lock()) (list.get()->*action)(*this);
    }, platform::UIControlEventTouchUpInside);
    contentView()->addSubview(button);
    return button;
}

void ItemListViewCell::enableURLPasswordFeature(bool enable) {
    // Kept beside the hidden states because layoutSubviews asks for both: the feature must be on
    // and at least one of the three buttons visible before the control lines are laid out.
    urlPasswordEnabled_ = enable;
    for (auto view : std::initializer_list<std::shared_ptr<platform::UIView>>{
             urlButton_, loginButton_, loginLabel_, strength_, passwordLabel_, passwordButton_}) {
        if (view) view->setHidden(!enable);
    }
}

void ItemListViewCell::followSyncStatusOfItem(const std::shared_ptr<ItemInterationController>& item) {
    // Drops the previous item's observation first, so a reused cell no longer reacts to the item
    // it showed before. With no item the badge is cleared and nothing is observed.
    syncStatusObservation_.reset();
    showSyncBadge(item ? item->iCloudStatusIconString() : std::nullopt);
    if (!item) return;
    // Held weakly, so the observer stored in this cell does not keep the item alive.
    const std::weak_ptr<ItemInterationController> weakItem = item;
    // The cell owns the observation, so it outlives every announcement.
    syncStatusObservation_ = item->addObserverForKey(kSyncBadgeKey, [this, weakItem](const std::string&, bool prior) {
        // A prior call announces a change that is still to come, so the glyph is read only on the
        // call after it.
        if (prior) return;
        if (const auto followed = weakItem.lock()) showSyncBadge(followed->iCloudStatusIconString());
    });
}

void ItemListViewCell::showSyncBadge(const std::optional<std::string>& glyph) {
    const bool shown = glyph && !glyph->empty();
    // Leaves early when both visibility and text already match, which spares a layout pass. An
    // absent or empty glyph hides the badge.
    if (shown == !syncBadge_->isHidden() && syncBadge_->text() == glyph) return;
    syncBadge_->setText(shown ? glyph : std::nullopt);
    syncBadge_->setHidden(!shown);
    // The title's width depends on whether the badge shows, so the row has to be laid out again.
    setNeedsLayout();
}

void ItemListViewCell::showAccesoryAction(bool show) { accessory_->setHidden(!show); }

void ItemListViewCell::setCellDisable(bool disable) {
    cellDisable_ = disable;
    // Forgetting the last colour makes refreshColor paint every label again instead of returning
    // early.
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
    // The buttons stay visible but stop taking taps. The URL, login and password ones are null in
    // a cell built without controls.
    for (auto button : {accessory_, urlButton_, passwordButton_, loginButton_}) {
        if (button) button->setUserInteractionEnabled(!disable);
    }
    // While editing a selected row keeps its dark texts on the row itself.
    selectedBackgroundView = disable ? myTransparentBackgroundView() : mySelectedBackgroundView();
    // showsLightTexts depends on the flag set above, so a selected row turns from white to black
    // texts here when editing starts, and back when it ends.
    refreshColor();
}

void ItemListViewCell::layoutSelectedBackground() {
    // The background is made on first use, so there may be nothing to place yet.
    if (!selectedBackground_ || selectedBackground_->subviews().empty()) return;
    const auto b = bounds();
    selectedBackground_->setFrame(b);
    // Insets of 6 at the sides and 1 above and below: a row of 320 by 64 gets a band of 308 by 62.
    // The limit at 0 keeps a very small row from giving a negative size.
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

// Paints only when the contextual colour differs from the last one painted. A change that leaves
// that colour as it was, such as a new strength colour, must reset currentColor_ first or it will
// not show.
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
    // The contextual colour does not change with the strength colour, so without this reset
    // refreshColor would return early and keep the old one.
    currentColor_.reset();
    refreshColor();
}

void ItemListViewCell::setSelected(bool selected, bool animated) {
    // The base class goes first because refreshColor reads isSelected(), which must already have
    // the new state.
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
    // Texts start at 8 + 60 + 10 = 78. In a content view 320 wide they get 320 - 78 - 8 = 234, or
    // 174 when the accessory is shown and takes 60.
    const double left = 8 + kCardWidth + 10;
    const double accessoryWidth = accessory_->isHidden() ? 0 : 60;
    const double width = std::max(0.0, bounds.size.width - left - accessoryWidth - 8);
    card_->setFrame(platform::CGRectMake(8, (bounds.size.height - 40) / 2, kCardWidth, 40));
    // The badge ends the title's line; the title gives it room only when shown.
    const double badge = syncBadge_->isHidden() ? 0 : kSyncBadgeWidth;
    // With 234 available, a visible badge leaves the title 214 and starts right where it ends; a
    // hidden one has width 0 and the title takes the whole line.
    title_->setFrame(platform::CGRectMake(left, 4, std::max(0.0, width - badge), 22));
    syncBadge_->setFrame(platform::CGRectMake(left + width - badge, 4, badge, 22));
    // The flag is tested first, so the buttons, null in a cell without controls, are not touched
    // while the feature is off.
    const bool controls = urlPasswordEnabled_ && !(urlButton_->isHidden() && loginButton_->isHidden() &&
                                                   passwordButton_->isHidden());
    if (!controls) {
        // The title and its second line, in the middle of a row taller than they need.
        const double shift = std::max(0.0, std::floor((bounds.size.height - kHeight) / 2));
        title_->setFrame(platform::CGRectOffset(title_->frame(), 0, shift));
        syncBadge_->setFrame(platform::CGRectOffset(syncBadge_->frame(), 0, shift));
        detail_->setFrame(platform::CGRectMake(left, 30 + shift, width, 18));
    } else {
        layoutControls(left, width);
    }
    // Ends 8 before the right edge and is 56 wide, so the 60 reserved above leaves a gap of 4
    // after the texts.
    accessory_->setFrame(platform::CGRectMake(bounds.size.width - 64, (bounds.size.height - 30) / 2, 56, 30));
}

// Second line: the URL and its button at the line's end. Then the login
// followed by its button, and the strength words, gauge and the password's
// button at the line's end: on one line each when both show, else on the
// third line. A text is cut only when its line has no room left for it
// beside its button; nothing overlaps.
void ItemListViewCell::layoutControls(double left, double width) {
    constexpr double kGap = 4;
    constexpr double kGaugeMinimum = 24;
    // Rounded up, so that a fraction of a point does not cut the last letter.
    const auto textWidth = [](const platform::UILabel& label) {
        return std::ceil(platform::UIStringDrawing::sizeWithFont(label.text().value_or(""), label.font()).width);
    };
    // A hidden button counts as 0, which gives its room back to the text beside it.
    const auto buttonWidth = [](const platform::UIButton& button) {
        return button.isHidden() ? 0.0 : std::ceil(button.intrinsicContentSize().width);
    };
    const double urlMenu = buttonWidth(*urlButton_);
    // With 234 available and a URL button 30 wide, the line gets 200 and the button starts 204
    // from the left; with the button hidden the line keeps all 234 and no gap is taken off.
    detail_->setFrame(platform::CGRectMake(left, 26, std::max(0.0, width - urlMenu - (urlMenu > 0 ? kGap : 0)), 16));
    urlButton_->setFrame(platform::CGRectMake(left + width - urlMenu, 26, urlMenu, 16));

    double y = 44;
    // The visibility of the two buttons stands for their whole group: it decides which of the
    // lines are used.
    const bool login = !loginButton_->isHidden();
    const bool strength = !passwordButton_->isHidden();
    const double loginMenu = buttonWidth(*loginButton_);
    if (login) {
        // The label is as wide as its text, up to the room left by the button and gap, so the
        // button follows the text directly: a login 100 wide puts its button at left + 104.
        const double loginWidth = std::min(textWidth(*loginLabel_), std::max(0.0, width - loginMenu - kGap));
        loginLabel_->setFrame(platform::CGRectMake(left, y, loginWidth, 16));
        loginButton_->setFrame(platform::CGRectMake(left + loginWidth + kGap, y, loginMenu, 16));
        // Moves the strength line from 44 to 62 only when the login is above it; it then ends at
        // 78, inside the tall row of 82. Alone, the strength keeps the line at 44.
        if (strength) y += 18;
    } else {
        // Zero widths take a login without a button off the line, which the strength then uses
        // from its left end.
        loginLabel_->setFrame(platform::CGRectMake(left, y, 0, 16));
        loginButton_->setFrame(platform::CGRectMake(left, y, 0, 16));
    }
    const double passwordMenu = buttonWidth(*passwordButton_);
    const double line = std::max(0.0, width - passwordMenu - kGap);
    // The words give way before the gauge does. With a width of 234 and a button of 60 the line is
    // 170, so the words get at most 170 - 24 - 4 = 142 and the gauge keeps its 24. Shorter words
    // leave the gauge more.
    const double labelWidth = std::min(textWidth(*passwordLabel_), std::max(0.0, line - kGaugeMinimum - kGap));
    passwordLabel_->setFrame(platform::CGRectMake(left, y, labelWidth, 16));
    // An offset of 6 centres the gauge, 4 high, on the text line of 16.
    strength_->setFrame(
        platform::CGRectMake(left + labelWidth + kGap, y + 6, std::max(0.0, line - labelWidth - kGap), 4));
    passwordButton_->setFrame(platform::CGRectMake(left + width - passwordMenu, y, passwordMenu, 16));
}

}  // namespace kestrin
