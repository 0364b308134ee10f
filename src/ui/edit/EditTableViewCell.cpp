/*
 * Lets one field be typed in a table row and offers proposals in a bar above the keyboard. A
 * configuration connects the field's events, builds the bar, makes the cell the field's delegate
 * and sets mode_, which decides what later events do. Typing refreshes the login or web-site
 * proposals, while a password cell gets a new proposal when one is taken or editing ends. Values
 * typed or taken are announced to the editor through the weakly held EditTableViewCellDelegate.
 * The bar must exist before it is filled, because the filling methods return at once without one.
 */
#include "ui/edit/EditTableViewCell.h"

#include "items/autocompletion/HTAutocompleteManager.h"
#include "platform/dispatch/MainQueueCheck.h"
#include "platform/foundation/Bytes.h"
#include "platform/foundation/NSBundle.h"
#include "platform/uikit/UIBarButtonItem.h"
#include "platform/uikit/UIButton.h"
#include "platform/uikit/UILabel.h"
#include "platform/uikit/UITextField.h"
#include "platform/uikit/UIToolbar.h"
#include "settings/UIColor+util.h"
#include "ui/edit/EditCellProposalSources.h"
#include "ui/edit/EditTableViewCellDelegate.h"

namespace kestrin {

using platform::UIBarButtonItem;
using platform::UIBarButtonSystemItem;

namespace {
constexpr double kMargin = 15;
constexpr double kCaptionHeight = 18;
constexpr double kFieldHeight = 30;

std::shared_ptr<UIBarButtonItem> flexibleSpace() {
    return std::make_shared<UIBarButtonItem>(UIBarButtonSystemItem::FlexibleSpace);
}
}  // namespace

// Only creates the views. Adding them waits for installSubviews, as the cell is not yet owned by a
// shared pointer while it is being constructed.
EditTableViewCell::EditTableViewCell(platform::UITableViewCellStyle style, std::optional<std::string> reuseIdentifier)
    : platform::UITableViewCell(style, std::move(reuseIdentifier)) {
    fieldTitle_ = std::make_shared<platform::UILabel>();
    fieldValue_ = std::make_shared<platform::UITextField>();
}

void EditTableViewCell::installSubviews() {
    if (subviewsInstalled_) return;
    subviewsInstalled_ = true;
    contentView()->addSubview(fieldTitle_);
    contentView()->addSubview(fieldValue_);
}

void EditTableViewCell::layoutSubviews() {
    // Covers a cell that is laid out before anyone has asked for its caption or field.
    installSubviews();
    platform::UITableViewCell::layoutSubviews();
    // A content view 320 wide leaves 290 for both views. The field starts at 6 + 18 + 2 = 26 and
    // ends at 56, whatever the height of the row.
    const double width = std::max(0.0, contentView()->bounds().size.width - 2 * kMargin);
    fieldTitle_->setFrame(platform::CGRectMake(kMargin, 6, width, kCaptionHeight));
    fieldValue_->setFrame(platform::CGRectMake(kMargin, 6 + kCaptionHeight + 2, width, kFieldHeight));
}

// Connects the field's events once in the life of the cell. The flag matters because
// resetConfiguration and each configuration call this, and a reused cell goes through them again
// and again.
void EditTableViewCell::connectActions() {
    if (actionsConnected_) return;
    actionsConnected_ = true;
    // The cell owns the field and the field owns these handlers, so a strong pointer here would
    // keep the cell alive forever.
    std::weak_ptr<EditTableViewCell> weak = sharedAs<EditTableViewCell>();
    fieldValue_->addTarget(
        weak, "fieldValueBeginEditing:",
        [weak](platform::UIControl&) {
            if (auto me = weak.lock()) me->fieldValueBeginEditing();
        },
        platform::UIControlEventEditingDidBegin);
    fieldValue_->addTarget(
        weak, "fieldValueChanged:",
        [weak](platform::UIControl&) {
            if (auto me = weak.lock()) me->fieldValueChanged();
        },
        platform::UIControlEventEditingChanged);
}

// Clears what a former row left behind but keeps the text, the mask and the event connections. A
// plain cell therefore still reports typing to the editor through fieldValueChanged; with mode
// None it just makes no proposals.
void EditTableViewCell::resetConfiguration() {
    connectActions();
    setAccessoryView(nullptr);
    fieldValue_->setInputAccessoryView(nullptr);
    fieldValue_->setSecureTextEntry(false);
    fieldValue_->setDelegate(nullptr);
    predictionBar_.reset();
    proposedPassword_.clear();
    mode_ = Mode::None;
}

void EditTableViewCell::buildPredictionBar() {
    predictionBar_ = std::make_shared<platform::UIToolbar>(
        platform::CGRectMake(0, 0, bounds().size.width, kBarHeight));
    // The bar's tint fills it: the toolkit's toolbar draws its background colour.
    predictionBar_->setBackgroundColor(util::colorWithIntegerRed(173, 180, 189, 1));
    predictionBar_->setTintColor(platform::UIColor::whiteColor());
    // The disabled empty item between two spaces holds the place of a proposal.
    // reloadPasswordGeneratorToolBarWithValue relies on this shape of three items and replaces the
    // middle one.
    auto empty = std::make_shared<UIBarButtonItem>(std::string(), platform::UIBarButtonItemStyle::Plain);
    empty->setEnabled(false);
    predictionBar_->setItems({flexibleSpace(), empty, flexibleSpace()}, true);
    fieldValue_->setInputAccessoryView(predictionBar_);
}

void EditTableViewCell::applyLoginConfiguration() {
    connectActions();
    buildPredictionBar();
    fieldValue_->setDelegate(sharedAs<EditTableViewCell>());
    fieldValue_->setSecureTextEntry(false);
    mode_ = Mode::Login;
    // Proposals are ready before editing starts, and fieldValueBeginEditing works them out again
    // from the text present then.
    updatePredictionForCurrentLogin();
}

void EditTableViewCell::applyURLConfiguration() {
    connectActions();
    buildPredictionBar();
    fieldValue_->setDelegate(sharedAs<EditTableViewCell>());
    fieldValue_->setSecureTextEntry(false);
    // No proposals are looked up here; the bar stays empty until editing begins.
    mode_ = Mode::URL;
}

void EditTableViewCell::applyPasswordConfiguration() {
    connectActions();
    buildPredictionBar();
    // Needs the bar from the line above, since the generated password goes into its middle item.
    showNewGeneratedPassword();
    fieldValue_->setDelegate(sharedAs<EditTableViewCell>());
    // A password is a secret: it stays masked on screen, also while edited.
    fieldValue_->setSecureTextEntry(true);
    mode_ = Mode::Password;
}

std::shared_ptr<platform::UIButton> EditTableViewCell::makeProposalButton(const std::string& title, double width) {
    auto button = platform::UIButton::buttonWithType(platform::UIButtonType::Custom);
    button->setFrame(platform::CGRectMake(0, 0, width, kBarHeight));
    button->setTitle(title, platform::UIControlStateNormal);
    button->titleLabel()->setLineBreakMode(platform::NSLineBreakMode::ByTruncatingTail);
    button->titleLabel()->setTextAlignment(platform::NSTextAlignment::Center);
    std::weak_ptr<EditTableViewCell> weak = sharedAs<EditTableViewCell>();
    // The handler keeps its own copy of the title, so a tap applies the full text even where the
    // label cuts it off.
    button->addTarget(
        weak, "applyPrediction:",
        [weak, title](platform::UIControl&) {
            if (auto me = weak.lock()) me->applyPrediction(title);
        },
        platform::UIControlEventTouchUpInside);
    return button;
}

// Replaces the whole content of the bar. One value gives space, proposal, space; two values give
// seven items, with a thin separator and a space between the two proposals. Without values a
// disabled item shows noMatchText.
void EditTableViewCell::buildPredictionBarWithValues(const std::vector<std::string>& values,
                                                     const std::string& noMatchText) {
    if (!predictionBar_) return;
    std::vector<std::shared_ptr<UIBarButtonItem>> items{flexibleSpace()};
    if (values.empty()) {
        auto none = std::make_shared<UIBarButtonItem>(noMatchText, platform::UIBarButtonItemStyle::Plain);
        none->setEnabled(false);
        items.push_back(none);
        items.push_back(flexibleSpace());
    } else {
        // A single proposal takes the full width. With two, a cell 320 wide gives 320 / 2.3, about
        // 139 each, which leaves some 42 for the separator and the spaces.
        const double divisor = values.size() < 2 ? 1.0 : kTwoProposalsDivisor;
        const double width = bounds().size.width / divisor;
        for (size_t i = 0; i < values.size(); ++i) {
            if (i > 0) {
                auto separator = std::make_shared<platform::UIView>(platform::CGRectMake(0, 0, 1, kBarHeight));
                separator->setBackgroundColor(platform::UIColor::colorWithWhite(1, 0.8));
                auto separatorItem = std::make_shared<UIBarButtonItem>(separator);
                separatorItem->width = 1;
                items.push_back(separatorItem);
                items.push_back(flexibleSpace());
            }
            // The bar lays custom views out at the item's width.
            auto proposal = std::make_shared<UIBarButtonItem>(makeProposalButton(values[i], width));
            proposal->width = width;
            items.push_back(proposal);
            items.push_back(flexibleSpace());
        }
    }
    predictionBar_->setItems(std::move(items), true);
}

std::vector<std::string> EditTableViewCell::proposalTitles() const {
    std::vector<std::string> titles;
    if (!predictionBar_) return titles;
    for (const auto& item : predictionBar_->items()) {
        if (item->isSpace()) continue;
        // The separator is also a custom view but not a button, so it matches neither branch and
        // is left out. Items without a custom view, such as the masked password, give their own
        // title.
        if (auto button = std::dynamic_pointer_cast<platform::UIButton>(item->customView())) {
            titles.push_back(button->titleForState(platform::UIControlStateNormal).value_or(""));
        } else if (!item->customView()) {
            titles.push_back(item->title().value_or(""));
        }
    }
    return titles;
}

std::vector<std::shared_ptr<platform::UIButton>> EditTableViewCell::proposalButtons() const {
    std::vector<std::shared_ptr<platform::UIButton>> buttons;
    if (!predictionBar_) return buttons;
    for (const auto& item : predictionBar_->items())
        if (auto button = std::dynamic_pointer_cast<platform::UIButton>(item->customView())) buttons.push_back(button);
    return buttons;
}

// An empty field proposes the most used logins; any text switches to stored logins that begin with
// it, ignoring case.
void EditTableViewCell::updatePredictionForCurrentLogin() {
    auto manager = HTAutocompleteManager::sharedManager();
    std::vector<std::string> logins;
    const std::string& text = fieldValue_->text();
    if (text.empty()) {
        logins = manager->getMostUsedLogins(kMaxProposals);
    } else {
        auto found = manager->loginForPrefixIgnoreCaseWithLoginsCount(text, true, kMaxProposals);
        for (auto& login : found) {
            logins.push_back(platform::toString(login));
            // Stored logins are wiped from memory once turned into proposals.
            std::fill(login.begin(), login.end(), uint8_t{0});
        }
    }
    buildPredictionBarWithValues(logins, "");
}

void EditTableViewCell::updatePredictionForCurrentURL() {
    const auto& names = EditCellProposalSources::current().webSiteNames;
    std::vector<std::string> found;
    // The source may be unset, in which case the bar is emptied. The limit is passed along and
    // also enforced afterwards, because the width of the buttons allows for two proposals at most.
    if (names) found = names(fieldValue_->text(), kMaxProposals);
    if (found.size() > kMaxProposals) found.resize(kMaxProposals);
    buildPredictionBarWithValues(found, "");
}

void EditTableViewCell::fieldValueBeginEditing() {
    if (mode_ == Mode::Login) updatePredictionForCurrentLogin();
    if (mode_ == Mode::URL) updatePredictionForCurrentURL();
}

void EditTableViewCell::fieldValueChanged() {
    // The editor takes over the typed text before the proposals are renewed.
    if (auto delegate = editCellDelegate()) delegate->updateAllCardDataFromView();
    if (mode_ == Mode::Login) updatePredictionForCurrentLogin();
    if (mode_ == Mode::URL) updatePredictionForCurrentURL();
}

// The title refers to the string kept in the tapped button's handler, and refreshing the proposals
// replaces that button. Both modes therefore use the title before they refresh.
void EditTableViewCell::applyPrediction(const std::string& title) {
    platform::assertMainQueue();
    if (mode_ == Mode::Login) {
        fieldValue_->setText(title);
        // Setting the text in code does not raise the editing-changed event in UIKit, so the
        // editor has to be told here.
        if (auto delegate = editCellDelegate()) delegate->updateAllCardDataFromView();
        updatePredictionForCurrentLogin();
    } else if (mode_ == Mode::URL) {
        applyURLPrediction(title);
    }
    if (auto delegate = editCellDelegate()) delegate->textFieldShouldReturnFromCell(*fieldValue_);
}

// Looks up the site by its proposed name and fills in more than the field: the address goes into
// the text field, while the title and icon go to the editor. Details the lookup does not give
// become empty strings.
void EditTableViewCell::applyURLPrediction(const std::string& title) {
    const auto& infoFor = EditCellProposalSources::current().webSiteInfo;
    const platform::Value info = infoFor ? infoFor(title) : platform::Value();
    fieldValue_->setText(info["url"].stringOr(""));
    auto delegate = editCellDelegate();
    if (delegate) {
        delegate->updateItemTitleFromTemplateTitle(info["title"].stringOr(""));
        delegate->updateIconWithImageName(info["icon"].stringOr(""));
        delegate->updateAllCardDataFromView();
        delegate->textFieldShouldReturnFromCell(*fieldValue_);
    }
    updatePredictionForCurrentURL();
}

void EditTableViewCell::showNewGeneratedPassword() {
    const auto& generate = EditCellProposalSources::current().generatePassword;
    // Without a generator the bar keeps the item it already has.
    if (generate) reloadPasswordGeneratorToolBarWithValue(generate());
}

void EditTableViewCell::reloadPasswordGeneratorToolBarWithValue(const std::string& password) {
    if (!predictionBar_) return;
    auto items = predictionBar_->items();
    // Only a bar that has been through buildPredictionBar has the outer spaces that are kept
    // around the new proposal.
    if (items.size() < 3) return;
    // The bar shows the proposal masked; the password itself is kept aside
    // until it is taken.
    proposedPassword_ = password;
    auto proposal = std::make_shared<UIBarButtonItem>(std::string(kMaskedProposal), platform::UIBarButtonItemStyle::Plain);
    // The visible title is just dots, so the label tells a screen reader what the item is.
    proposal->accessibilityLabel = platform::NSLocalizedString(kGeneratedPasswordLabel);
    std::weak_ptr<EditTableViewCell> weak = sharedAs<EditTableViewCell>();
    proposal->setTargetAction(weak, "applyGeneratedPassword:", [weak](UIBarButtonItem&) {
        if (auto me = weak.lock()) me->applyGeneratedPassword();
    });
    items = {items.front(), proposal, items.back()};
    predictionBar_->setItems(std::move(items), true);
}

void EditTableViewCell::applyGeneratedPassword() {
    platform::assertMainQueue();
    // Does nothing when the bar is gone or no password has been generated, so a tap cannot
    // overwrite the field with an empty text.
    if (!predictionBar_ || proposedPassword_.empty()) return;
    fieldValue_->setText(proposedPassword_);
    if (auto delegate = editCellDelegate()) {
        delegate->updateAllCardDataFromView();
        delegate->textFieldShouldReturnFromCell(*fieldValue_);
        delegate->hidePasswordOptions();
    }
    // Replaces the password just taken, so the bar does not offer the same one twice. If the
    // delegate reset the cell meanwhile, there is no bar and the new password is dropped.
    showNewGeneratedPassword();
}

bool EditTableViewCell::textFieldShouldReturn(platform::UITextField& textField) {
    if (auto delegate = editCellDelegate()) delegate->textFieldShouldReturnFromCell(textField);
    return true;
}

void EditTableViewCell::textFieldDidEndEditing(platform::UITextField&) {
    // Leaving the field also renews the proposal, so the next edit starts with a different
    // password on offer.
    if (mode_ == Mode::Password) showNewGeneratedPassword();
}

}  // namespace kestrin
