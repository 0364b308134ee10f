/*
 * Drives how one field of a card looks and reacts in edit and read mode. The constructor settles
 * the central view; companion labels are found from its tag on first use and then remembered.
 * improveGUIWithMagnification adjusts the frame and may put a white background behind the view, so
 * it belongs before createActionButton, which copies that frame for its cover. Mode changes go
 * through setEditMode to applyPresentation, which derives visibility, masking and editability from
 * the field's content and flags and sets the text colours last.
 */
#include "ui/edit/CustomInputFieldController.h"

#include <cmath>
#include <cstdio>

#include "common/NSString+util.h"
#include "media/iOSMacFileRepresentation.h"
#include "platform/dispatch/MainQueueCheck.h"
#include "platform/graphics/UIImage.h"
#include "platform/uikit/UIButton.h"
#include "platform/uikit/UIImageView.h"
#include "platform/uikit/UILabel.h"
#include "platform/uikit/UITapGestureRecognizer.h"
#include "platform/uikit/UITextField.h"
#include "platform/uikit/UITextView.h"
#include "platform/uikit/UIView.h"
#include "store/EncFileManagement.h"
#include "ui/common/KeyobardToolBar.h"
#include "ui/edit/FieldKeyboard.h"

namespace kestrin {

using platform::CGRect;
using platform::UIButton;
using platform::UIImageView;
using platform::UILabel;
using platform::UITextField;
using platform::UITextView;
using platform::UIView;

namespace {

// A text field in place of a label, so that the field can still show its
// value on the white background when the card needs one.
std::shared_ptr<UITextField> textFieldFromLabel(const UILabel& label) {
    auto field = std::make_shared<UITextField>(label.frame());
    field->setFont(label.font());
    field->setAdjustsFontSizeToFitWidth(label.adjustsFontSizeToFitWidth());
    field->setTextAlignment(label.textAlignment());
    field->setMinimumFontSize(label.font().pointSize / 2);
    // The label's text becomes only the placeholder, so the new field starts out empty;
    // setPreviewMode can later turn it into real text.
    field->setPlaceholder(label.text());
    // Undoes the mirror label's factor: a label tagged -700 gives a field tagged 7, whose caption
    // is then sought at 700 and help text at 7000.
    field->setTag(label.tag() / -100);
    field->setKeyboardType(platform::UIKeyboardType::Default);
    return field;
}

// "%f" writes six decimals, so 17 becomes "17.000000". The decimal separator follows the C locale,
// and snprintf cuts a result that does not fit the buffer.
std::string fontSizeText(double size) {
    char buffer[64];
    std::snprintf(buffer, sizeof buffer, "%f", size);
    return buffer;
}

// Writes one bullet per UTF-8 code point rather than per byte, by skipping continuation bytes
// (10xxxxxx). "pé1" is four bytes long but gives three bullets; an empty text stays empty.
std::string maskedText(const std::string& text) {
    std::string masked;
    for (unsigned char c : text)
        if ((c & 0xC0) != 0x80) masked += "\u2022";
    return masked;
}

// The size goes in as text, not as a number, so a reader of the dictionary has to parse it.
platform::Value fontDictionary(const platform::UIFont& font) {
    platform::Value dictionary(platform::Value::Dictionary{});
    dictionary.set("fontName", font.fontName);
    dictionary.set("fontSize", fontSizeText(font.pointSize));
    return dictionary;
}

}  // namespace

// The delegate cannot be set here, because shared_from_this() needs an owning shared pointer that
// does not exist during construction; attach() does it afterwards.
CustomInputFieldController::CustomInputFieldController(const std::shared_ptr<UIView>& view) {
    if (auto label = std::dynamic_pointer_cast<UILabel>(view)) {
        mirrorLabel_ = label;
        // The label is already known, so mirrorLabel() must return it without searching the
        // superview.
        mirrorLabelSearched_ = true;
        auto field = textFieldFromLabel(*label);
        if (auto superview = label->superview()) superview->addSubview(field);
        centralView_ = field;
        return;
    }
    centralView_ = view;
}

CustomInputFieldController::~CustomInputFieldController() {
    // Clears the delegate only while it is still this controller, so one installed by someone else
    // stays. centralTextField() asserts the main queue, so the last reference has to be released
    // there.
    if (auto field = centralTextField(); field && field->delegate().get() == this) field->setDelegate(nullptr);
}

void CustomInputFieldController::attach() {
    platform::assertMainQueue();
    // Does nothing for a text view or button. For a text field, shared_from_this() throws
    // std::bad_weak_ptr when no shared pointer owns the controller.
    if (auto field = centralTextField())
        field->setDelegate(std::static_pointer_cast<platform::UITextFieldDelegate>(shared_from_this()));
}

// ---- Views ----

bool CustomInputFieldController::isTypeTextField() const { return centralTextField() != nullptr; }
bool CustomInputFieldController::isTypeTextView() const { return centralTextView() != nullptr; }
bool CustomInputFieldController::isTypeButton() const { return centralButton() != nullptr; }

// The kind is tested by a cast on each call, so a null central view simply gives null here and in
// the two accessors below.
std::shared_ptr<UITextField> CustomInputFieldController::centralTextField() const {
    platform::assertMainQueue();
    return std::dynamic_pointer_cast<UITextField>(centralView_);
}
std::shared_ptr<UITextView> CustomInputFieldController::centralTextView() const {
    platform::assertMainQueue();
    return std::dynamic_pointer_cast<UITextView>(centralView_);
}
std::shared_ptr<UIButton> CustomInputFieldController::centralButton() const {
    platform::assertMainQueue();
    return std::dynamic_pointer_cast<UIButton>(centralView_);
}

long CustomInputFieldController::fieldTag() const { return centralView_ ? centralView_->tag() : 0; }

// The caller passes its own flag and cache slot, so each companion label is searched for once. The
// flag is set even when there is no superview yet, so the first lookup must wait until the central
// view sits in its card; an earlier one fixes the answer at null.
std::shared_ptr<UILabel> CustomInputFieldController::lookupLabel(long tag, bool& searched,
                                                                 std::shared_ptr<UILabel>& found) {
    if (!searched && centralView_) {
        // A lookup that finds nothing is remembered too: the tree of a card does not change.
        searched = true;
        if (auto superview = centralView_->superview())
            found = std::dynamic_pointer_cast<UILabel>(superview->viewWithTag(tag));
    }
    return found;
}

std::shared_ptr<UILabel> CustomInputFieldController::associatedField() {
    platform::assertMainQueue();
    return lookupLabel(fieldTag() * 100, associatedFieldSearched_, associatedField_);
}
std::shared_ptr<UILabel> CustomInputFieldController::associatedHelpText() {
    platform::assertMainQueue();
    return lookupLabel(fieldTag() * 1000, helpTextSearched_, helpText_);
}
std::shared_ptr<UILabel> CustomInputFieldController::mirrorLabel() {
    platform::assertMainQueue();
    return lookupLabel(fieldTag() * -100, mirrorLabelSearched_, mirrorLabel_);
}

std::shared_ptr<UIView> CustomInputFieldController::firstResponder() const {
    platform::assertMainQueue();
    if (isTypeTextField() || isTypeTextView()) return centralView_;
    return nullptr;
}

// Looks at the text alone: a placeholder does not count as content. A button, or no view at all,
// counts as not empty.
bool CustomInputFieldController::isEmpty() const {
    if (auto field = centralTextField()) return field->text().empty();
    if (auto text = centralTextView()) return text->text().empty();
    return false;
}

// ---- Magnification and backgrounds ----

void CustomInputFieldController::improveGUIWithMagnification(int magnification, bool optimizedForLowResolution) {
    platform::assertMainQueue();
    optimizedForLowResolution_ = optimizedForLowResolution;
    if (auto field = centralTextField()) {
        // Both adjustments keep the vertical centre. With y 20 and height 30, magnification 1
        // gives y 19 and height 32, magnification 2 gives y 21 and height 28; the centre stays at
        // 35. Other values change nothing. The shift is relative, so a second call moves the field
        // again.
        auto frame = field->frame();
        if (magnification == 1) {
            frame.origin.y -= 1;
            frame.size.height += 2;
        } else if (magnification == 2) {
            frame.origin.y += 1;
            frame.size.height -= 2;
        }
        field->setFrame(frame);
        // Must follow the frame change, since the background takes over the field's frame as it is
        // at that moment.
        applyTextFieldBackgroundRule();
    } else if (centralTextView()) {
        applyTextViewBackgroundRule();
    }
}

void CustomInputFieldController::applyTextFieldBackgroundRule() {
    auto field = centralTextField();
    // A field that brings its own background picture keeps its look.
    if (!field || field->background()) return;
    if (field->borderStyle() == platform::UITextBorderStyle::None) {
        makeBackground();
    } else if (field->borderStyle() == platform::UITextBorderStyle::RoundedRect) {
        // Only the rounded style raises this flag. A borderless field gets a background view too,
        // but unless a subclass overrides needBackgroundInReadOnly(), applyPresentation gives that
        // one alpha 0.
        needReadOnlyBackground_ = true;
        field->setBorderStyle(platform::UITextBorderStyle::None);
        makeBackground();
    }
}

void CustomInputFieldController::applyTextViewBackgroundRule() {
    auto text = centralTextView();
    // Paging marks the templates' boxed text views.
    if (!text || !text->isPagingEnabled()) return;
    // Paging served as the marker and is used up here, so a second call finds nothing to do.
    text->setPagingEnabled(false);
    makeBackground();
}

void CustomInputFieldController::makeBackground() {
    auto superview = centralView_ ? centralView_->superview() : nullptr;
    // An existing background ends the call; otherwise each call would shrink the central view by
    // another inset.
    if (!superview || backgroundView_) return;
    // Truncated to whole points: a ratio of 1.4 would give 8.4, hence 8 points on each side, and a
    // 200 x 40 field would become 184 x 24.
    const double inset = std::trunc(6 * EncFileManagement::expectedRatioForDocType(kBackgroundRatioFileType));
    auto image = platform::UIImage::imageNamed(kWhiteBackgroundImageName);
    auto background = std::make_shared<UIImageView>(centralView_->frame());
    if (image) {
        background->setImage(image->resizableImageWithCapInsets(platform::UIEdgeInsetsMake(10, 10, 10, 10)));
    } else {
        // Without the picture the field still stands on white.
        background->setBackgroundColor(platform::UIColor::whiteColor());
    }
    // The background was created with the full frame above, so shrinking the central view only now
    // leaves a white margin around it.
    centralView_->setFrame(platform::CGRectInset(centralView_->frame(), inset, inset));
    superview->insertSubviewBelowSubview(background, centralView_);
    backgroundView_ = background;
}

// ---- Read-mode presentation ----

bool CustomInputFieldController::needBackgroundInReadOnly() { return needReadOnlyBackground_; }

platform::UIColor CustomInputFieldController::colorForText() { return platform::UIColor::blackColor(); }

void CustomInputFieldController::createActionButton() {
    platform::assertMainQueue();
    // One of the two members being set means the work is done. Without a superview nothing is
    // recorded, so a later call can still make the cover.
    if (coverButton_ || tapRecognizer_ || !centralView_) return;
    if (isTypeTextField() || isTypeButton()) {
        auto superview = centralView_->superview();
        if (!superview) return;
        auto cover = UIButton::buttonWithType(platform::UIButtonType::Custom);
        // The frame is copied once; the cover does not follow later changes to the central view's
        // frame.
        cover->setFrame(centralView_->frame());
        cover->setExclusiveTouch(true);
        cover->setBackgroundColor(platform::UIColor::clearColor());
        superview->insertSubviewAboveSubview(cover, centralView_);
        coverButton_ = cover;
    } else if (auto text = centralTextView()) {
        tapRecognizer_ = std::make_shared<platform::UITapGestureRecognizer>();
        text->addGestureRecognizer(tapRecognizer_);
    }
}

void CustomInputFieldController::setEditMode(bool editMode, bool animated) {
    platform::assertMainQueue();
    // Set at once, even for an animated change, because textFieldShouldBeginEditing answers from
    // this flag.
    editMode_ = editMode;
    if (animated) {
        UIView::animateWithDuration(kEditModeAnimationDuration, [this, editMode] { applyPresentation(editMode); });
    } else {
        applyPresentation(editMode);
    }
}

// Sets the views afresh from the current text and flags, so call setEditMode again after the text
// or secured_ changes.
void CustomInputFieldController::applyPresentation(bool editMode) {
    if (!centralView_) return;
    auto field = centralTextField();
    auto text = centralTextView();
    auto button = centralButton();
    auto caption = associatedField();
    auto help = associatedHelpText();
    auto mirror = mirrorLabel();
    const bool empty = isEmpty();

    if (editMode) {
        centralView_->setAlpha(1);
        if (caption) caption->setAlpha(1);
        if (help) help->setAlpha(1);
        if (field) field->setSecureTextEntry(secured_);
        if (mirror) mirror->setAlpha(0);
        if (text) text->setEditable(true);
        // In edit mode the background shows even behind an empty field; in read mode it needs
        // content as well.
        if (backgroundView_) backgroundView_->setAlpha(needBackgroundInReadOnly() ? 1 : 0);
        setFontColorForMode(true);
        return;
    }

    // A text view stays visible when empty, and its caption with it. An empty text field
    // disappears together with its caption.
    const bool visible = !empty || text != nullptr;
    centralView_->setAlpha(visible ? 1 : 0);
    if (caption) caption->setAlpha(visible ? 1 : 0);
    if (help) help->setAlpha(0);
    if (field) {
        field->setSecureTextEntry(secured_);
        field->setClearButtonMode(platform::UITextFieldViewMode::Never);
        if (mirror) {
            // A label has no secure entry: a secured value shows as bullets.
            mirror->setText(secured_ ? maskedText(field->text()) : field->text());
            const bool showMirror = !needBackgroundInReadOnly();
            mirror->setAlpha(showMirror ? 1 : 0);
            // Overrides the alpha set from visible above: field and mirror carry the same value,
            // so only one of them may show. On a white background the field stays and the mirror
            // is hidden.
            if (showMirror) field->setAlpha(0);
        }
    }
    if (text) text->setEditable(false);
    // Comes after the general alpha, because isEmpty() is false for a button and would leave it
    // visible without an image.
    if (button) button->setAlpha(hasImageToShow() ? 1 : 0);
    if (backgroundView_) backgroundView_->setAlpha(needBackgroundInReadOnly() && !empty ? 1 : 0);
    // Has to come last, since the colour choice reads the background's alpha set just above.
    setFontColorForMode(false);
}

// The mode is ignored here; a subclass may override this to tell the two apart.
void CustomInputFieldController::setFontColorForMode(bool) {
    platform::assertMainQueue();
    const auto color = colorForText();
    if (auto field = centralTextField()) {
        // Black is forced while the background shows, so that a light colour from an overridden
        // colorForText() does not vanish on white.
        const bool onWhite = backgroundView_ && backgroundView_->alpha() > 0;
        field->setTextColor(onWhite ? platform::UIColor::blackColor() : color);
    }
    if (auto text = centralTextView()) text->setTextColor(color);
    for (const auto& label : {associatedField(), associatedHelpText(), mirrorLabel()}) {
        if (!label) continue;
        label->setTextColor(color);
        label->shadowColor = platform::UIColor::clearColor();
    }
}

void CustomInputFieldController::defaultKeyboardValueWithKeyboardController(
    const std::shared_ptr<KeyobardToolBar>& keyboardController) {
    // The plain text default; a subclass with another field type overrides the caller and passes
    // its own type.
    applyKeyboardForFieldType("String", keyboardController);
}

void CustomInputFieldController::applyKeyboardForFieldType(const std::string& type,
                                                           const std::shared_ptr<KeyobardToolBar>& keyboardController) {
    platform::assertMainQueue();
    keyboardToolBar_ = keyboardController;
    const auto keyboardBar = keyboardController ? keyboardController->view() : nullptr;
    if (auto field = centralTextField()) {
        field->setKeyboardType(FieldKeyboard::keyboardTypeForFieldType(type));
        field->setAutocapitalizationType(FieldKeyboard::capitalizationForFieldType(type));
        // applyPresentation also writes secure entry, from secured_ instead of the field type, so
        // whichever runs later decides.
        field->setSecureTextEntry(FieldKeyboard::isSecretFieldType(type));
        field->setInputAccessoryView(keyboardBar);
    } else if (auto text = centralTextView()) {
        text->keyboardType = FieldKeyboard::keyboardTypeForFieldType(type);
        text->autocapitalizationType = FieldKeyboard::capitalizationForFieldType(type);
        text->setInputAccessoryView(keyboardBar);
    }
}

void CustomInputFieldController::setPreviewMode() {
    platform::assertMainQueue();
    // The text is filled in before read mode is applied, because an empty field would be hidden.
    // This changes the field's real text, and without a placeholder it stays empty and hidden.
    if (auto field = centralTextField(); field && field->text().empty())
        field->setText(field->placeholder().value_or(""));
    setEditMode(false, false);
    // Runs after setEditMode, which hides a button when hasImageToShow() is false.
    if (auto button = centralButton()) button->setAlpha(1);
}

// ---- Structure description ----

std::string CustomInputFieldController::alignementName(int alignment) {
    return iOSMacFileRepresentation::alignementFromUIAlignement(alignment);
}

platform::Value CustomInputFieldController::extractCommonInfoForObject(const UIView& view) {
    platform::assertMainQueue();
    platform::Value info(platform::Value::Dictionary{});
    // A view that is no label, text field or text view, such as a button, is described by its
    // frame alone.
    info.set("frame", util::stringFromCGRect(view.frame()));
    if (const auto* label = dynamic_cast<const UILabel*>(&view)) {
        if (label->text()) info.set("text", *label->text());
        info.set("font", fontDictionary(label->font()));
        info.set("textAlignement", alignementName(static_cast<int>(label->textAlignment())));
    } else if (const auto* field = dynamic_cast<const UITextField*>(&view)) {
        info.set("text", field->text());
        info.set("font", fontDictionary(field->font()));
        info.set("textAlignement", alignementName(static_cast<int>(field->textAlignment())));
        if (field->placeholder()) info.set("placeHolder", *field->placeholder());
        // Compares addresses, since the background flag belongs to this controller's own field and
        // says nothing about another view passed in.
        if (&view == centralView_.get() && needBackgroundInReadOnly()) info.set("backgroundFieldType", "whiteBackground");
    } else if (const auto* text = dynamic_cast<const UITextView*>(&view)) {
        info.set("text", text->text());
        info.set("font", fontDictionary(text->font()));
        info.set("textAlignement", alignementName(static_cast<int>(text->textAlignment())));
    }
    return info;
}

}  // namespace kestrin
