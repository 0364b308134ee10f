/*
 * Carries one field's value between an item and the view that shows it on a card. The factory
 * checks its inputs and attaches the controller; loadData then reads the field and chooses its
 * path by the kind of central view: text field, text view or image button. saveData goes the other
 * way and stores through the item, with no path for image buttons. Nib text that must survive
 * loading has to be remembered before loadData, which may replace it.
 */
#include "ui/edit/ItemFieldViewInteractionController.h"

#include "common/NSDate+Formatter.h"
#include "common/NSDate+Utilities.h"
#include "items/FieldInteractionController.h"
#include "items/ItemInterationController.h"
#include "platform/foundation/NSUserDefaults.h"
#include "platform/graphics/CGImage.h"
#include "platform/graphics/UIFont.h"
#include "platform/graphics/UIImage.h"
#include "platform/log/DDLog.h"
#include "platform/uikit/UIButton.h"
#include "platform/uikit/UILabel.h"
#include "platform/uikit/UITextField.h"
#include "platform/uikit/UITextView.h"
#include "settings/SettingsKeys.h"

namespace kestrin {

namespace {

// The user's notes font (a settings choice) at a size.
platform::UIFont notesFont(double size) {
    auto name = platform::NSUserDefaults::standardUserDefaults()->stringForKey(
        kUserSelectedFontKey);
    // An empty stored name counts as no choice. The setting is read on each call, so a new choice
    // shows at the next loadData.
    if (!name || name->empty()) name = ItemFieldViewInteractionController::kDefaultNotesFontName;
    return platform::UIFont::fontWithName(*name, size);
}

constexpr double kNotesTextFieldFontSize = 22;
constexpr double kNotesTextViewFontSize = 17;
constexpr double kNotesMinimumFontSize = 17;

// Only ASCII white space is cut, and only at the ends: " a b\n" has first 1 and last 3, which
// gives the three characters "a b".
std::string trimmed(const std::string& text) {
    const char* space = " \t\r\n\v\f";
    const auto first = text.find_first_not_of(space);
    // Text of nothing but white space has no first character; without this return, substr would
    // throw on npos.
    if (first == std::string::npos) return {};
    const auto last = text.find_last_not_of(space);
    return text.substr(first, last - first + 1);
}

// A missing type equals neither constant, so such a field is shown unsecured.
bool isSecuredType(const std::optional<std::string>& type) {
    return type == FieldInteractionController::kPasswordType || type == FieldInteractionController::kNumericPasswordType;
}

}  // namespace

std::shared_ptr<ItemFieldViewInteractionController> ItemFieldViewInteractionController::
    ItemFieldViewInteractionControllerBaseOn(const std::shared_ptr<platform::UIView>& view,
                                             const std::shared_ptr<FieldInteractionController>& fieldIC,
                                             const std::shared_ptr<ItemInterationController>& itemIC) {
    // The methods below use the field and item mostly without null checks, so a controller must
    // not be made without them.
    if (!view || !fieldIC || !itemIC) return nullptr;
    auto controller = std::make_shared<ItemFieldViewInteractionController>(view, fieldIC, itemIC);
    // The constructor leaves attaching to its caller, so code that builds a controller directly
    // has to do this step before loadData.
    controller->attach();
    return controller;
}

ItemFieldViewInteractionController::ItemFieldViewInteractionController(
    const std::shared_ptr<platform::UIView>& view, std::shared_ptr<FieldInteractionController> fieldIC,
    std::shared_ptr<ItemInterationController> itemIC)
    : CustomInputFieldController(view), fieldIC_(std::move(fieldIC)), itemIC_(std::move(itemIC)) {}

// ---- Values ----

std::optional<std::string> ItemFieldViewInteractionController::displayValue(const std::optional<std::string>& type,
                                                                           const std::optional<std::string>& value) {
    if (!value || value->empty() || !type) return value;
    const bool date = *type == FieldInteractionController::kDateType;
    const bool monthYear = *type == FieldInteractionController::kMonthYearType;
    const bool time = *type == FieldInteractionController::kTimeType;
    if (!date && !monthYear && !time) return value;
    const auto parsed = Formatter::parseDateString(*value);
    // Text that does not parse as a date is shown as stored, so the user still sees it instead of
    // a blank.
    if (!parsed) return value;
    if (date) return Formatter::dayMonthYearDateString(*parsed);
    if (monthYear) return Formatter::monthYearDateString(*parsed);
    return Utilities::timeString(*parsed);
}

void ItemFieldViewInteractionController::loadData() {
    const auto name = fieldIC_->name();
    // Matches only at position 0, so "add" later in the name does not count.
    const bool notesField = name && name->rfind("add", 0) == 0;
    if (auto field = centralTextField()) {
        if (notesField) {
            field->setFont(notesFont(kNotesTextFieldFontSize));
            field->setMinimumFontSize(kNotesMinimumFontSize);
        }
        const auto type = fieldIC_->type();
        field->setText(displayValue(type, fieldIC_->value()).value_or(""));
        setSecured(isSecuredType(type));
    } else if (auto text = centralTextView()) {
        if (notesField) text->setFont(notesFont(kNotesTextViewFontSize));
        const auto value = fieldIC_->value();
        // A template drawn for its preview keeps the sample text of its nib.
        const bool keepSample = !value && optimizedForLowResolution() && itemIC_->isTemplateConfig();
        // Only a missing value can keep the sample; a stored empty string clears the view.
        if (!keepSample) text->setText(value.value_or(""));
    } else if (isTypeButton()) {
        loadImageButton();
    }
}

void ItemFieldViewInteractionController::saveData() {
    platform::Error error;
    if (auto field = centralTextField()) {
        // The text goes in as typed, untrimmed, unlike that of a text view. A refusal that leaves
        // the error domain empty is passed over without a log entry.
        if (!itemIC_->setValueForFieldIC(field->text(), *fieldIC_, &error))
            if (!error.domain.empty()) DDLogError("The value of a card field was not stored: {}", error.localizedDescription());
        // The flag is written only when it differs from the stored one, which spares the item a
        // needless change.
        if (isSecuredType(fieldIC_->type()) && field->isSecureTextEntry() != fieldIC_->isSecureTextEntry())
            itemIC_->setSecureTextEntryForFieldIC(field->isSecureTextEntry(), *fieldIC_);
    } else if (auto text = centralTextView()) {
        if (!itemIC_->setValueForFieldIC(trimmed(text->text()), *fieldIC_, &error))
            if (!error.domain.empty()) DDLogError("The value of a card field was not stored: {}", error.localizedDescription());
    }
}

// Call this while the view still holds its nib text; a later call replaces what was remembered.
void ItemFieldViewInteractionController::rememberXIBDefaultValueForTextView() {
    if (auto text = centralTextView()) rememberedTextViewValue_ = text->text();
}

void ItemFieldViewInteractionController::overwriteValueForTextViewWithRememberedDefaultValue() {
    // Without a remembered text the view is left alone, whereas a remembered empty text does clear
    // it.
    if (auto text = centralTextView(); text && rememberedTextViewValue_) text->setText(*rememberedTextViewValue_);
}

// ---- Icons ----

std::shared_ptr<platform::UIImage> ItemFieldViewInteractionController::fittedImage(
    const std::shared_ptr<platform::UIImage>& image, platform::CGSize size) {
    if (!image || size.width <= 0 || size.height <= 0 || image->size().width <= 0 || image->size().height <= 0)
        return image;
    const double imageRatio = image->size().width / image->size().height;
    const double buttonRatio = size.width / size.height;
    // The tighter side decides: a 200 x 100 point image in a 50 x 50 button has ratio 2 against 1,
    // so the width gives factor 4. At image scale 2 the new scale is 8, and the 400 x 200 pixel
    // bitmap measures 50 x 25 points. No pixels are resampled.
    const double factor = imageRatio > buttonRatio ? image->size().width / size.width : image->size().height / size.height;
    auto bitmap = image->cgImage();
    if (!bitmap || factor <= 0) return image;
    // The scale is counted from the bitmap's pixels, so that the image's
    // point size is what fits the button.
    const double scale = image->scale() * factor;
    auto fitted = platform::UIImage::imageWithCGImage(bitmap, scale, platform::UIImageOrientation::Up);
    return fitted ? fitted : image;
}

void ItemFieldViewInteractionController::loadImageButton() {
    auto button = centralButton();
    // An icon that is announced but comes back null also ends in the placeholder.
    auto image = itemIC_->hasIcon() ? itemIC_->getIcon() : nullptr;
    if (!image) {
        const auto size = button->frame().size;
        // Square needs exactly equal sides; a 60 x 40 button gets the landscape picture.
        const char* placeholder = size.width == size.height  ? kSquarePlaceholderImage
                                  : size.height > size.width ? kPortraitPlaceholderImage
                                                             : kLandscapePlaceholderImage;
        image = platform::UIImage::imageNamed(placeholder);
    }
    button->setImage(fittedImage(image, button->frame().size), platform::UIControlStateNormal);
}

// ---- Presentation ----

bool ItemFieldViewInteractionController::hasImageToShow() { return itemIC_->hasIcon(); }

bool ItemFieldViewInteractionController::needBackgroundInReadOnly() {
    return itemIC_->needBackgroundField() || CustomInputFieldController::needBackgroundInReadOnly();
}

void ItemFieldViewInteractionController::defaultKeyboardValueWithKeyboardController(
    const std::shared_ptr<KeyobardToolBar>& keyboardController) {
    // A missing field or type falls back to the "String" keyboard.
    applyKeyboardForFieldType(fieldIC_ ? fieldIC_->type().value_or("String") : "String", keyboardController);
}

platform::UIColor ItemFieldViewInteractionController::colorForText() {
    // The order matters: this section test comes first, so even the specially named text view
    // stays black there.
    if (fieldIC_->isFieldInNoteAddressOrWEBSection()) return platform::UIColor::blackColor();
    // A text view without a name also differs from the constant and gets black; text fields go on
    // to the background test.
    if (isTypeTextView() && fieldIC_->name() != kColoredTextViewFieldName) return platform::UIColor::blackColor();
    return itemIC_->labelIsOnDarkBackground() ? platform::UIColor::whiteColor() : platform::UIColor::blackColor();
}

// ---- Structure description ----

platform::Value ItemFieldViewInteractionController::dump() {
    // A missing name or type is written as an empty string, while the default value and the view
    // entries are left out when absent, so readers must expect those keys to be missing.
    platform::Value description(platform::Value::Dictionary{});
    description.set("fieldName", fieldIC_->name().value_or(""));
    if (auto english = fieldIC_->englishValue()) description.set("defaultEnglishValue", *english);
    description.set("tag", static_cast<int>(fieldIC_->tag()));
    description.set("type", fieldIC_->type().value_or(""));
    if (centralView()) description.set("mainView", extractCommonInfoForObject(*centralView()));
    if (auto caption = associatedField()) description.set("associatedField", extractCommonInfoForObject(*caption));
    if (auto help = associatedHelpText()) description.set("helpText", extractCommonInfoForObject(*help));
    return description;
}

}  // namespace kestrin
