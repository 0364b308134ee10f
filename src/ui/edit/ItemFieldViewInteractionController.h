#pragma once

#include <memory>
#include <optional>
#include <string>

#include "platform/graphics/UIGeometry.h"
#include "ui/edit/CustomInputFieldController.h"

namespace platform {
class UIImage;
}

namespace kestrin {

class FieldInteractionController;
class ItemInterationController;

// One field of one item shown in its view of the item's card: the value in
// its display form (dates in the locale's form, passwords as bullets), the
// item's icon in an image button, the notes font for the "add..." fields, the
// text colour of the card, and the description of the field's views that the
// item editor reads from a template. Holds its field and item until released.
class ItemFieldViewInteractionController : public CustomInputFieldController {
public:
    // Placeholder pictures of an image button without item icon, by shape.
    static constexpr const char* kSquarePlaceholderImage = "NoImage-square";
    static constexpr const char* kPortraitPlaceholderImage = "photoID-Placeholder.png";
    static constexpr const char* kLandscapePlaceholderImage = "NoImage-rectangle";
    // The one text view that takes the card's label colour.
    static constexpr const char* kColoredTextViewFieldName = "Note2";
    // The user default naming the notes font, and its default.
    static constexpr const char* kDefaultNotesFontName = "Helvetica";

    // The controller of the field in that template view (see
    // CustomInputFieldController for the kinds of view), attached and ready
    // for loadData. Null when the view, the field or the item is missing.
    static std::shared_ptr<ItemFieldViewInteractionController> ItemFieldViewInteractionControllerBaseOn(
        const std::shared_ptr<platform::UIView>& view, const std::shared_ptr<FieldInteractionController>& fieldIC,
        const std::shared_ptr<ItemInterationController>& itemIC);

    ItemFieldViewInteractionController(const std::shared_ptr<platform::UIView>& view,
                                       std::shared_ptr<FieldInteractionController> fieldIC,
                                       std::shared_ptr<ItemInterationController> itemIC);

    const std::shared_ptr<FieldInteractionController>& fieldIC() const { return fieldIC_; }
    const std::shared_ptr<ItemInterationController>& itemIC() const { return itemIC_; }

    // Puts the item's value into the view: text fields show the display form
    // and are secured for "Password" and "Numeric Password"; text views show
    // the stored text (a template drawn at low resolution keeps the nib's
    // sample text); image buttons show the item icon or a placeholder.
    void loadData() override;
    // Writes the view's value back: a text field's text (and, for a password,
    // its secure flag when it changed), a text view's text trimmed of white
    // space around it. Failures (no key loaded) leave the stored value.
    void saveData() override;

    // Keep and restore the nib text of a text view (template previews).
    void rememberXIBDefaultValueForTextView();
    void overwriteValueForTextViewWithRememberedDefaultValue();

    // {"fieldName", "defaultEnglishValue" (when any), "tag", "type",
    //  "mainView", "associatedField", "helpText" (each when the view exists)}.
    platform::Value dump();

    // The keyboard of the field's type (see CustomInputFieldController).
    void defaultKeyboardValueWithKeyboardController(const std::shared_ptr<KeyobardToolBar>& keyboardController) override;

    platform::UIColor colorForText() override;
    bool needBackgroundInReadOnly() override;
    bool hasImageToShow() override;

    // The display form of a stored value for a field type: "Date" as the
    // locale's short date, "MonthYear" as "MM/yyyy", "Time" as the short
    // time; empty, missing or unreadable values as they are.
    static std::optional<std::string> displayValue(const std::optional<std::string>& type,
                                                   const std::optional<std::string>& value);
    // The same bitmap at the scale that shows it aspect-fit in the size.
    static std::shared_ptr<platform::UIImage> fittedImage(const std::shared_ptr<platform::UIImage>& image,
                                                          platform::CGSize size);

private:
    void loadImageButton();

    std::shared_ptr<FieldInteractionController> fieldIC_;
    std::shared_ptr<ItemInterationController> itemIC_;
    std::optional<std::string> rememberedTextViewValue_;
};

}  // namespace kestrin
