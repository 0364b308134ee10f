/*
 * Turns a card template into a view tree filled with one item's values. The nib's first view
 * becomes the root, its static texts are translated, and the item's fields are matched to views by
 * tag; loading, saving and mode changes then walk the resulting list of field controllers. The
 * background card is kept apart from that list and fetched again from the item on a refresh. Order
 * matters: translate before values go in, bind before loading, and scale before the background and
 * the buttons are placed.
 */
#include "ui/browse/XibController.h"

#include <cmath>

#include "items/FieldInteractionController.h"
#include "items/ItemInterationController.h"
#include "media/iOSMacImage.h"
#include "platform/dispatch/MainQueueCheck.h"
#include "platform/foundation/NSBundle.h"
#include "platform/foundation/NSNotificationCenter.h"
#include "platform/graphics/UIImage.h"
#include "platform/log/DDLog.h"
#include "platform/uikit/UIButton.h"
#include "platform/uikit/UIImageView.h"
#include "platform/uikit/UILabel.h"
#include "platform/uikit/UINib.h"
#include "platform/uikit/UITextField.h"
#include "platform/uikit/UITextView.h"
#include "platform/uikit/UIView.h"
#include "store/EncFileManagement.h"
#include "ui/cards/CardView.h"
#include "ui/browse/ItemInterationController+cardView.h"
#include "ui/edit/ItemFieldViewInteractionController.h"

namespace kestrin {

using platform::CGRect;
using platform::UIButton;
using platform::UILabel;
using platform::UITextField;
using platform::UITextView;
using platform::UIView;

namespace {

// With only the right and bottom margins flexible, a subview keeps its origin and size when the
// root's frame changes. The scaling code relies on this: otherwise autoresizing would move the
// views first and the ratio would be applied on top.
constexpr platform::UIViewAutoresizing kFixedToTopLeft =
    platform::UIViewAutoresizingFlexibleRightMargin | platform::UIViewAutoresizingFlexibleBottomMargin;
// The platform's flip from the right (the stand-in names only the left one).
constexpr platform::UIViewAnimationOptions kTransitionFlipFromRight = 2u << 20;

// Counts UTF-8 code points by leaving out continuation bytes, whose top two bits are 10. "Zoë" has
// four bytes, 5A 6F C3 AB; the last one is skipped, so the count is 3. A combining accent counts
// as a character of its own.
size_t characterCount(const std::string& text) {
    size_t count = 0;
    for (unsigned char c : text)
        if ((c & 0xC0) != 0x80) ++count;
    return count;
}

// The mask character takes several bytes in UTF-8, so it is appended as a string; filling a string
// with a single char would not do.
std::string bullets(size_t count) {
    std::string text;
    for (size_t i = 0; i < count; ++i) text += XibController::kMaskCharacter;
    return text;
}

// Strings-file syntax: quotes and backslashes are escaped.
std::string quoted(const std::string& text) {
    std::string out;
    for (char c : text) {
        if (c == '"' || c == '\\') out += '\\';
        // A line break becomes a backslash and an n, which keeps one table entry on one line of
        // the output.
        if (c == '\n') {
            out += "\\n";
            continue;
        }
        out += c;
    }
    return out;
}

// The translation of a key; the nib's own text when the table lacks the key,
// so that a card never shows a bare key.
std::string translated(const std::string& key, const std::string& english) {
    // The lookup hands back the key itself when it finds no entry, so a result equal to the key is
    // read as missing.
    auto text = platform::NSLocalizedString(key);
    return text == key ? english : text;
}

// A null view gives false as well, since casting a null pointer yields null. Callers can pass the
// result of a tag search unchecked.
bool isBindableView(const std::shared_ptr<UIView>& view) {
    return std::dynamic_pointer_cast<UITextField>(view) || std::dynamic_pointer_cast<UITextView>(view) ||
           std::dynamic_pointer_cast<UIButton>(view) || std::dynamic_pointer_cast<UILabel>(view);
}

}  // namespace

// ---- Creation ----

std::shared_ptr<XibController> XibController::loadNib(const std::string& nibName, const platform::NSBundle* bundle) {
    // The controller must be owned by a shared pointer before its view is asked for, because
    // loadView calls shared_from_this. Bundle and nib name are set first for the same reason:
    // view() triggers loadView, which reads both.
    auto controller = std::make_shared<XibController>();
    controller->bundle_ = bundle;
    controller->setNibName(nibName);
    controller->view();
    if (!controller->nibLoaded_) {
        DDLogError("The card template \"{}\" could not be loaded", nibName);
        return nullptr;
    }
    return controller;
}

// The first non-null top-level object of the nib becomes the root view and the rest are ignored.
// The flag is cleared at the start and set only on success; loadNib tests it to tell a loaded
// template from a failed one.
void XibController::loadView() {
    platform::assertMainQueue();
    nibLoaded_ = false;
    if (auto nib = platform::UINib::nibWithNibName(nibName(), bundle_)) {
        for (const auto& object : nib->instantiateWithOwner(shared_from_this())) {
            if (!object) continue;
            setView(object);
            nibLoaded_ = true;
            return;
        }
    }
}

std::shared_ptr<XibController> XibController::initWithNibName(const std::string& nibName,
                                                              const platform::NSBundle* bundle) {
    platform::assertMainQueue();
    auto controller = loadNib(nibName, bundle);
    if (!controller) return nullptr;
    controller->fileType_ = kDefaultFileType;
    // The English text is part of the lookup key, so this has to run while the views still hold
    // the nib's own texts, before an item's values are loaded.
    controller->initLocalizationforIdentifier(nibName);
    return controller;
}

std::shared_ptr<XibController> XibController::initWithNibNameForExport(const std::string& nibName,
                                                                       const platform::NSBundle* bundle) {
    platform::assertMainQueue();
    return loadNib(nibName, bundle);
}

std::shared_ptr<XibController> XibController::xibControllerWithItemIC(
    const std::shared_ptr<ItemInterationController>& itemIC, int docType) {
    platform::assertMainQueue();
    if (!itemIC) return nullptr;
    const auto xibName = itemIC->XIBName();
    if (!xibName || xibName->empty()) {
        DDLogError("An item without card template cannot be drawn as a card");
        return nullptr;
    }
    auto controller = initWithNibName(*xibName, &platform::NSBundle::mainBundle());
    if (!controller) return nullptr;
    controller->itemIC_ = itemIC;
    controller->initItemFieldViewControllers();
    // This clears the masks at all depths, while the resize below does so for the direct subviews
    // only.
    removeAutoresizingMaskForView(controller->view());
    // Scaling comes before the loading because it sets both the card size the background is
    // fetched for and the bounds of the view that hosts it.
    controller->resizeXIBToDocType(docType);
    controller->view()->setClipsToBounds(true);
    controller->loadDataIntoGUI();
    controller->displayFavorite(itemIC->isFavorite());
    controller->improveGUIWithMagnification(2);
    // The buttons are direct subviews of the root and are placed by its bounds. Added before the
    // scaling, they would be shrunk or enlarged along with the template.
    controller->createActionButton();
    return controller;
}

void XibController::initDataContentWithItemIC(const std::shared_ptr<ItemInterationController>& itemIC) {
    platform::assertMainQueue();
    itemIC_ = itemIC;
    initItemFieldViewControllers();
    // Loading overwrites the text views, so the nib's sample texts are remembered before it and
    // put back after it. Swapping these steps would remember the loaded values instead.
    rememberXIBDefaultValueForTextView();
    loadDataIntoGUI();
    overwriteValueForTextViewWithRememberedDefaultValue();
    improveGUIWithMagnification(2);
    setPreviewMode();
}

// ---- Binding and data ----

void XibController::initItemFieldViewControllers() {
    platform::assertMainQueue();
    // The old list is dropped first, so binding again after a change of item does not double the
    // controllers. Without an item the list stays empty.
    itemFieldViewControllers_.clear();
    if (!itemIC_) return;
    auto root = view();
    for (const auto& fieldIC : itemIC_->FieldInteractionControllers()) {
        if (!fieldIC || fieldIC->isFieldInNoteAddressOrWEBSection() || fieldIC->isACustomField()) continue;
        const long tag = fieldIC->tag();
        // Tag 0 is every untagged view (the root among them): never a field's.
        std::shared_ptr<UIView> fieldView = tag != 0 ? root->viewWithTag(tag) : nullptr;
        // A view that carries the tag but is not a text field, text view, button or label is
        // treated as not found, which opens the way to the label fallback.
        if (!isBindableView(fieldView)) fieldView.reset();
        // A field tagged 3 without a usable view of its own is shown by the label tagged 3 x -100
        // = -300, if the template has one.
        if (!fieldView && tag != 0) {
            auto label = std::dynamic_pointer_cast<UILabel>(root->viewWithTag(tag * kLabelTagFactor));
            if (label) fieldView = label;
        }
        if (!fieldView) {
            DDLogWarn(kNoViewLogFormat, itemIC_->defaultTemplateTitle().value_or(""), tag);
            continue;
        }
        // A null controller is not stored, so the loops over this list use its entries without a
        // null check.
        if (auto controller =
                ItemFieldViewInteractionController::ItemFieldViewInteractionControllerBaseOn(fieldView, fieldIC, itemIC_))
            itemFieldViewControllers_.push_back(controller);
    }
}

void XibController::loadDataIntoGUI() {
    platform::assertMainQueue();
    // This replaces the background card. It reads the item, the card size and the low-resolution
    // flag, so those must be set before loading.
    refreshBackground();
    // After the background: a new background card carries no favourite mark.
    if (itemIC_) displayFavorite(itemIC_->isFavorite());
    for (const auto& controller : itemFieldViewControllers_) controller->loadData();
}

void XibController::saveData() {
    platform::assertMainQueue();
    for (const auto& controller : itemFieldViewControllers_) controller->saveData();
}

void XibController::setPreviewMode() {
    platform::assertMainQueue();
    for (const auto& controller : itemFieldViewControllers_) controller->setPreviewMode();
}

void XibController::defaultKeyboardValueWithKeyboardController(
    const std::shared_ptr<KeyobardToolBar>& keyboardController) {
    platform::assertMainQueue();
    for (const auto& controller : itemFieldViewControllers_)
        controller->defaultKeyboardValueWithKeyboardController(keyboardController);
}

void XibController::rememberXIBDefaultValueForTextView() {
    platform::assertMainQueue();
    for (const auto& controller : itemFieldViewControllers_) controller->rememberXIBDefaultValueForTextView();
}

void XibController::overwriteValueForTextViewWithRememberedDefaultValue() {
    platform::assertMainQueue();
    for (const auto& controller : itemFieldViewControllers_)
        controller->overwriteValueForTextViewWithRememberedDefaultValue();
}

// Describes the bound fields only; a field skipped during binding does not appear. The controllers
// must have been created first, or the array is empty.
platform::Value XibController::xibStructure() {
    platform::assertMainQueue();
    platform::Value::Array structure;
    for (const auto& controller : itemFieldViewControllers_) structure.push_back(controller->dump());
    return platform::Value(std::move(structure));
}

std::vector<std::shared_ptr<UIView>> XibController::orderedListOfResponder() {
    platform::assertMainQueue();
    std::vector<std::shared_ptr<UIView>> responders;
    // Controllers without a responder are left out, so an index in this list need not match the
    // index in the list of controllers.
    for (const auto& controller : itemFieldViewControllers_)
        if (auto responder = controller->firstResponder()) responders.push_back(responder);
    return responders;
}

// ---- Modes ----

void XibController::setEditMode(bool editMode, bool animated) {
    platform::assertMainQueue();
    // Recorded before the buttons are updated, because setActionButtonVisible reads it. Both modes
    // end with the open button and the flip mark hidden; a caller that wants them in read mode has
    // to show them afterwards.
    editMode_ = editMode;
    for (const auto& controller : itemFieldViewControllers_) controller->setEditMode(editMode, animated);
    setActionButtonVisible(false);
}

void XibController::setActionButtonVisible(bool visible) {
    platform::assertMainQueue();
    // Only the open button depends on the edit mode; the flip mark follows the visible argument
    // alone. Showing while editing therefore gives alpha 0 for the button and 1 for the mark.
    if (actionOpenFileButton_) actionOpenFileButton_->setAlpha(visible && !editMode_ ? 1 : 0);
    if (backgroundCardView_ && backgroundCardView_->flipImageView())
        backgroundCardView_->flipImageView()->setAlpha(visible ? 1 : 0);
}

void XibController::setActionButtonVisible(bool visible, bool animated) {
    platform::assertMainQueue();
    // The field controllers get the animated flag and handle their own buttons; only the card's
    // button and flip mark are changed in the block below.
    for (const auto& controller : itemFieldViewControllers_) controller->setActionButtonVisible(visible, animated);
    if (animated) {
        UIView::animateWithDuration(kActionButtonAnimationDuration, [this, visible] { setActionButtonVisible(visible); });
    } else {
        setActionButtonVisible(visible);
    }
}

// The low-resolution flag is handed on at the time of the call, so setting it later has no effect
// on fields already improved.
void XibController::improveGUIWithMagnification(int magnification) {
    platform::assertMainQueue();
    for (const auto& controller : itemFieldViewControllers_)
        controller->improveGUIWithMagnification(magnification, optimizedForLowResolution_);
}

void XibController::hidePasswordField() {
    platform::assertMainQueue();
    for (const auto& controller : itemFieldViewControllers_) {
        const auto& field = controller->fieldIC();
        // Text and numeric passwords count alike. The caption, mirror label and background are
        // separate views, so hiding the value's view alone would leave them standing on the card.
        if (!field->isPasswordType() && !field->isNumericPasswordType()) continue;
        if (controller->centralView()) controller->centralView()->setHidden(true);
        if (auto caption = controller->associatedField()) caption->setHidden(true);
        if (auto mirror = controller->mirrorLabel()) mirror->setHidden(true);
        if (controller->associatedBackgroundField()) controller->associatedBackgroundField()->setHidden(true);
    }
}

void XibController::scrollToTopAllTextViews() {
    platform::assertMainQueue();
    // Only controllers whose main view is a text view give one here. Resetting the offset makes a
    // capture show the beginning of a long text.
    for (const auto& controller : itemFieldViewControllers_)
        if (auto text = controller->centralTextView()) text->setContentOffset({0, 0});
}

void XibController::maskView(UIView& view) {
    // Tag 99 is masked and tag 100 is kept. Untagged views have tag 0 and the label fallbacks have
    // negative tags, so both fall on the masked side.
    if (view.tag() >= kFirstReadableTag) return;
    if (auto* label = dynamic_cast<UILabel*>(&view)) {
        // A label may have no text at all, unlike the other two kinds, and is then left without
        // one. The length is kept: "Zoë" becomes three bullets.
        if (label->text()) label->setText(bullets(characterCount(*label->text())));
    } else if (auto* field = dynamic_cast<UITextField*>(&view)) {
        field->setText(bullets(characterCount(field->text())));
    } else if (auto* text = dynamic_cast<UITextView*>(&view)) {
        text->setText(bullets(characterCount(text->text())));
    }
}

// The texts are replaced in the views themselves and no copy is kept, so this suits a controller
// made for one capture.
void XibController::ofuscateData() {
    platform::assertMainQueue();
    for (const auto& subview : view()->subviews()) maskView(*subview);
    // Field views placed deeper in the nib hold values too.
    for (const auto& controller : itemFieldViewControllers_) {
        // Views directly under the root were handled by the loop above, so only those with another
        // parent are left. A second pass would change nothing anyway, as a bullet counts as one
        // character.
        if (controller->centralView() && controller->centralView()->superview().get() != view().get())
            maskView(*controller->centralView());
        if (auto mirror = controller->mirrorLabel(); mirror && mirror->superview().get() != view().get())
            maskView(*mirror);
    }
}

// ---- Background and marks ----

void XibController::refreshBackground() {
    platform::assertMainQueue();
    if (!itemIC_) return;
    auto card = cardView::cardViewForItemControllerWithLowResolutionOption(*itemIC_, optimizedForLowResolution_,
                                                                           fileType_);
    // A null card is passed on too: it takes the old background away rather than leaving an
    // outdated one in place.
    setBackground(card);
    if (card && itemIC_->docType() == CardView::DocTypeTwoSidedScan) card->setFlipImage(true);
}

void XibController::setBackground(const std::shared_ptr<CardView>& card) {
    platform::assertMainQueue();
    // The old card leaves its host before the pointer is replaced; otherwise each refresh would
    // stack one more card behind the fields.
    if (backgroundCardView_) backgroundCardView_->removeFromSuperview();
    backgroundCardView_ = card;
    if (!card) return;
    auto host = view()->viewWithTag(kBackgroundHostTag);
    if (!host) {
        DDLogWarn("The card template \"{}\" has no background host", nibName());
        return;
    }
    // The card takes the host's bounds as they are now, so a later scaling of the template does
    // not go through this line again. Without a host the card stays recorded but is not shown.
    card->setFrame(host->bounds());
    host->addSubview(card);
}

void XibController::displayFavorite(bool favorite) {
    platform::assertMainQueue();
    // The mark belongs to the background card and is lost when that card is replaced, hence the
    // call after each refresh in loadDataIntoGUI.
    if (backgroundCardView_) backgroundCardView_->setFavorite(favorite);
}

void XibController::prepareForCapture(bool capture) {
    platform::assertMainQueue();
    if (!backgroundCardView_) return;
    if (capture) {
        backgroundCardView_->setFavorite(false);
        backgroundCardView_->setFlipImage(false);
        backgroundCardView_->setIgnoreStyle(true);
    } else {
        // Going back reads the marks from the item again instead of remembering them. Without an
        // item both are off.
        backgroundCardView_->setFavorite(itemIC_ && itemIC_->isFavorite());
        backgroundCardView_->setFlipImage(itemIC_ && itemIC_->docType() == CardView::DocTypeTwoSidedScan);
        backgroundCardView_->setIgnoreStyle(false);
    }
    // The layout is forced at once because the capture may follow directly, before the normal
    // layout pass has applied the changed marks and style.
    backgroundCardView_->setNeedsLayout();
    backgroundCardView_->layoutIfNeeded();
}

// ---- Action buttons ----

void XibController::createActionButton() {
    platform::assertMainQueue();
    for (const auto& controller : itemFieldViewControllers_) controller->createActionButton();
    // The field controllers have their buttons by now; the card's own ones are for items with a
    // file document.
    if (!itemIC_ || !itemIC_->hasFileDocument()) return;
    const int docType = itemIC_->docType();
    if (docType == CardView::DocTypeScannedImage) {
        // A scan fills the card with its picture, so the button is invisible and covers
        // everything. A two-sided scan gets the same button through the branch below, and other
        // documents get the visible picture button.
        addBigOpenFileButtonWithImage(false);
    } else {
        addBigOpenFileButtonWithImage(docType != CardView::DocTypeTwoSidedScan);
    }
    // Added after the card-wide button, the flip button lies above it and takes the taps in its
    // corner.
    if (docType == CardView::DocTypeTwoSidedScan) addFlipButton();
}

std::shared_ptr<UIButton> XibController::makeInvisibleButton() const {
    auto button = UIButton::buttonWithType(platform::UIButtonType::Custom);
    button->setExclusiveTouch(true);
    return button;
}

void XibController::addBigOpenFileButtonWithImage(bool withImage) {
    platform::assertMainQueue();
    // A repeated call replaces the earlier button instead of laying a second one over it.
    if (actionOpenFileButton_) actionOpenFileButton_->removeFromSuperview();
    auto root = view();
    auto button = makeInvisibleButton();
    if (withImage) {
        auto image = iOSMacImage::imageNamed(kOpenDocButtonImage);
        if (!image) DDLogWarn("The picture \"{}\" is missing", kOpenDocButtonImage);
        button->setImage(image, platform::UIControlStateNormal);
        // The button gets the picture's size; without a picture it has size zero. The size must be
        // set before the centring further down.
        button->setFrame({{0, 0}, image ? image->size() : platform::CGSize{0, 0}});
    } else {
        button->setFrame(root->bounds());
    }
    root->addSubview(button);
    const auto bounds = root->bounds();
    // Centring places the picture button in the middle. The card-wide button already has the
    // root's bounds, so it does not move.
    button->setCenter({bounds.size.width / 2, bounds.size.height / 2});
    // The controller owns the view, which owns the button, so a strong reference in the handler
    // would close a cycle and keep the whole card alive.
    std::weak_ptr<XibController> weak = std::static_pointer_cast<XibController>(shared_from_this());
    button->addTarget(weak, "openFilePressed", [weak](platform::UIControl&) {
        if (auto self = weak.lock()) self->openFilePressed();
    }, platform::UIControlEventTouchUpInside);
    actionOpenFileButton_ = button;
}

void XibController::openFilePressed() {
    platform::assertMainQueue();
    // The notification carries no object, so an observer cannot tell from it which card was
    // tapped.
    platform::NSNotificationCenter::defaultCenter().postNotificationName(kOpenFullScreenNotification, nullptr);
}

void XibController::addFlipButton() {
    platform::assertMainQueue();
    auto root = view();
    const auto bounds = root->bounds();
    // On a root of 540 by 340 points the side is 135, which puts the button's origin at (405,
    // 205). The width alone decides the size.
    const double side = bounds.size.width / 4;
    auto button = makeInvisibleButton();
    button->setFrame({{bounds.size.width - side, bounds.size.height - side}, {side, side}});
    // The left and top margins stretch but the right and bottom ones do not, so the button stays
    // in its corner when the root is resized.
    button->setAutoresizingMask(platform::UIViewAutoresizingFlexibleLeftMargin | platform::UIViewAutoresizingFlexibleWidth |
                                platform::UIViewAutoresizingFlexibleTopMargin |
                                platform::UIViewAutoresizingFlexibleHeight);
    std::weak_ptr<XibController> weak = std::static_pointer_cast<XibController>(shared_from_this());
    button->addTarget(weak, "flipButtonPressed:", [weak](platform::UIControl&) {
        if (auto self = weak.lock()) self->flipButtonPressed();
    }, platform::UIControlEventTouchUpInside);
    root->addSubview(button);
    if (flipButton_) flipButton_->removeFromSuperview();
    flipButton_ = button;
}

void XibController::flipButtonPressed() {
    platform::assertMainQueue();
    if (!itemIC_) return;
    // The item holds the side shown, so the change is made there first; the refresh below fetches
    // the background from the item. The new side is then read back to choose the direction:
    // turning to the front flips from the left, to the back from the right.
    itemIC_->setCardSide(itemIC_->isFrontCardSide() ? kBackSide : kFrontSide);
    const bool frontNowShown = itemIC_->isFrontCardSide();
    std::weak_ptr<XibController> weak = std::static_pointer_cast<XibController>(shared_from_this());
    UIView::transitionWithView(view(), kFlipDuration,
                               frontNowShown ? platform::UIViewAnimationOptionTransitionFlipFromLeft
                                             : kTransitionFlipFromRight,
                               [weak] {
                                   // The background is exchanged inside the transition, so that
                                   // the flip runs from the old side to the new one. Fields and
                                   // buttons are not rebuilt.
                                   if (auto self = weak.lock()) self->refreshBackground();
                               });
}

// ---- Sizing ----

void XibController::removeAutoresizingMaskForView(const std::shared_ptr<UIView>& view) {
    platform::assertMainQueue();
    if (!view) return;
    view->setAutoresizingMask(kFixedToTopLeft);
    for (const auto& subview : view->subviews()) removeAutoresizingMaskForView(subview);
}

// Scales from the current sizes, not from the template's, so a second call multiplies the ratios:
// 0.5 twice leaves a quarter. Call it once for each loaded nib. Views below the direct subviews
// keep their own frames and fonts.
void XibController::scaleDirectSubviews(double ratio, bool scaleShadows) {
    for (const auto& subview : view()->subviews()) {
        if (auto field = std::dynamic_pointer_cast<UITextField>(subview)) {
            field->setFont(field->font().fontWithSize(ratio * field->font().pointSize));
            field->setMinimumFontSize(field->minimumFontSize() * ratio);
        } else if (auto label = std::dynamic_pointer_cast<UILabel>(subview)) {
            label->setFont(label->font().fontWithSize(ratio * label->font().pointSize));
            label->setMinimumScaleFactor(ratio * 0.5);
            if (scaleShadows) label->shadowOffset = {label->shadowOffset.width * ratio, label->shadowOffset.height * ratio};
        } else if (auto text = std::dynamic_pointer_cast<UITextView>(subview)) {
            text->setFont(text->font().fontWithSize(ratio * text->font().pointSize));
        }
        // With a ratio of 0.5, a frame at (100, 40) of 200 by 30 becomes one at (50, 20) of 100 by
        // 15. Fractions are kept here, unlike in manualResizeOfView.
        const auto frame = subview->frame();
        subview->setFrame({{frame.origin.x * ratio, frame.origin.y * ratio},
                           {frame.size.width * ratio, frame.size.height * ratio}});
    }
}

void XibController::resizeXIBToDocType(int docType) {
    platform::assertMainQueue();
    const auto size = EncFileManagement::expectedSizeForDocType(docType);
    const double ratio = EncFileManagement::expectedRatioForDocType(docType);
    // Recorded before the early return, since refreshBackground needs the card size even when
    // nothing has to be scaled.
    fileType_ = docType;
    // A card size without expected size would shrink the card to nothing.
    if (ratio == 1.0 || ratio <= 0) return;
    // The masks must be fixed before the root's frame changes, or autoresizing would shift the
    // subviews and the ratio would be applied to the shifted frames.
    for (const auto& subview : view()->subviews()) subview->setAutoresizingMask(kFixedToTopLeft);
    view()->setFrame({{0, 0}, size});
    scaleDirectSubviews(ratio, false);
}

void XibController::resizeXIBToRect(const CGRect& rect) {
    platform::assertMainQueue();
    // Only the width sets the ratio: 270 points give 270 / 540 = 0.5. The height of the rectangle
    // goes to the root alone, so it should match the template's proportions. The subviews must
    // still have their template sizes.
    const double ratio = rect.size.width / kTemplateWidth;
    for (const auto& subview : view()->subviews()) subview->setAutoresizingMask(kFixedToTopLeft);
    view()->setFrame(rect);
    scaleDirectSubviews(ratio, true);
}

void XibController::manualResizeOfView(const std::shared_ptr<UIView>& view, const CGRect& rect) {
    platform::assertMainQueue();
    if (!view) return;
    // Read before the new frame is set, because the ratio for the subviews is the new width over
    // this one.
    const double initialWidth = view->frame().size.width;
    auto setFrameKeepingBorder = [](const std::shared_ptr<UIView>& target, const CGRect& frame) {
        auto field = std::dynamic_pointer_cast<UITextField>(target);
        const bool rounded = field && field->borderStyle() == platform::UITextBorderStyle::RoundedRect;
        if (rounded) field->setBorderStyle(platform::UITextBorderStyle::None);
        target->setFrame(frame);
        if (rounded) field->setBorderStyle(platform::UITextBorderStyle::RoundedRect);
    };
    setFrameKeepingBorder(view, rect);
    if (auto text = std::dynamic_pointer_cast<UITextView>(view)) text->setContentInset(platform::UIEdgeInsetsZero);
    // Takes out the filler that the caller one level up put into an empty field before this call.
    if (auto field = std::dynamic_pointer_cast<UITextField>(view); field && field->text() == kEmptyFieldFiller)
        field->setText("");
    // A view without width gives no ratio to divide by; it has its new frame, and its subviews
    // stay as they are.
    if (initialWidth <= 0) return;
    const double ratio = rect.size.width / initialWidth;
    for (const auto& subview : view->subviews()) {
        if (auto field = std::dynamic_pointer_cast<UITextField>(subview)) {
            const bool rounded = field->borderStyle() == platform::UITextBorderStyle::RoundedRect;
            if (rounded) field->setBorderStyle(platform::UITextBorderStyle::None);
            // The filler keeps an empty field's size computed like a filled one's.
            if (field->text().empty()) field->setText(kEmptyFieldFiller);
            // Cut to whole points: 17 at a ratio of 0.5 is 8.5 and becomes 8. The smallest font
            // size below keeps its fraction.
            field->setFont(field->font().fontWithSize(std::trunc(ratio * field->font().pointSize)));
            field->setMinimumFontSize(field->minimumFontSize() * ratio);
            if (rounded) field->setBorderStyle(platform::UITextBorderStyle::RoundedRect);
        } else if (auto label = std::dynamic_pointer_cast<UILabel>(subview)) {
            label->setFont(label->font().fontWithSize(std::trunc(ratio * label->font().pointSize)));
            label->setMinimumScaleFactor(0.5);
        }
        const auto frame = subview->frame();
        // The recursion works out its own ratio from the truncated width. A subview 101 points
        // wide at 0.5 becomes 50, so its children are scaled by 50 / 101, slightly less than half.
        manualResizeOfView(subview, {{std::trunc(ratio * frame.origin.x), std::trunc(ratio * frame.origin.y)},
                                     {std::trunc(ratio * frame.size.width), std::trunc(ratio * frame.size.height)}});
    }
}

// ---- Localisation ----

std::string XibController::localizationKey(const std::string& nibName, const std::string& kind,
                                           const std::string& text) {
    platform::assertMainQueue();
    // The label "Name" in a nib called "Card" gives "Card-L-Name". Rewording a text in the nib
    // changes its key, so the table entry has to follow.
    return nibName + "-" + kind + "-" + text;
}

void XibController::initLocalizationforIdentifier(const std::string& nibName) {
    platform::assertMainQueue();
    // A text field can hold two static texts, placeholder and content, each with a key of its own
    // kind. The kinds and the tests for empty texts must match those in
    // extractXibStringWithIdentifier, or the table and the lookups drift apart.
    for (const auto& subview : view()->subviews()) {
        if (auto label = std::dynamic_pointer_cast<UILabel>(subview)) {
            if (label->text() && !label->text()->empty())
                label->setText(translated(localizationKey(nibName, kKindLabel, *label->text()), *label->text()));
        } else if (auto field = std::dynamic_pointer_cast<UITextField>(subview)) {
            if (field->placeholder() && !field->placeholder()->empty())
                field->setPlaceholder(
                    translated(localizationKey(nibName, kKindPlaceholder, *field->placeholder()), *field->placeholder()));
            if (!field->text().empty())
                field->setText(translated(localizationKey(nibName, kKindTextFieldText, field->text()), field->text()));
        } else if (auto text = std::dynamic_pointer_cast<UITextView>(subview)) {
            if (!text->text().empty())
                text->setText(translated(localizationKey(nibName, kKindTextView, text->text()), text->text()));
        }
    }
}

std::string XibController::extractXibStringWithIdentifier(const std::string& nibName) {
    platform::assertMainQueue();
    auto nib = platform::UINib::nibWithNibName(nibName, bundle_);
    if (!nib) return {};
    std::shared_ptr<UIView> root;
    // A fresh copy of the nib is read, so the lines hold the untranslated texts even if this
    // controller's view is already localised. As in loadView, the first non-null object counts as
    // the root.
    for (const auto& object : nib->instantiateWithOwner(nullptr))
        if (object) {
            root = object;
            break;
        }
    if (!root) return {};
    std::string lines;
    auto add = [&](const char* kind, const std::string& text) {
        const auto english = quoted(text);
        // Key and value are escaped separately. A label reading Say "hi" in the nib "Card" gives
        // "Card-L-Say \"hi\"" = "Say \"hi\""; as its line. Two labels with the same text give the
        // same line twice.
        lines += "\"" + quoted(localizationKey(nibName, kind, text)) + "\" = \"" + english + "\";\n";
    };
    for (const auto& subview : root->subviews()) {
        if (auto label = std::dynamic_pointer_cast<UILabel>(subview)) {
            if (label->text() && !label->text()->empty()) add(kKindLabel, *label->text());
        } else if (auto field = std::dynamic_pointer_cast<UITextField>(subview)) {
            if (field->placeholder() && !field->placeholder()->empty()) add(kKindPlaceholder, *field->placeholder());
            if (!field->text().empty()) add(kKindTextFieldText, field->text());
        } else if (auto text = std::dynamic_pointer_cast<UITextView>(subview)) {
            if (!text->text().empty()) add(kKindTextView, text->text());
        }
    }
    return lines;
}

}  // namespace kestrin
