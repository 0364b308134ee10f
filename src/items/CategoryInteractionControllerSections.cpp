// CategoryInteractionController: the sections whose work its collaborators do,
// each made on first use, and the forwards to them.
#include "items/CategoryInteractionController.h"
#include "items/CategoryPresentation.h"
#include "platform/graphics/UIColor.h"
#include "platform/graphics/UIImage.h"

namespace fs = std::filesystem;

namespace kestrin {

// Defined where CategoryPresentation is a complete type, because std::unique_ptr needs that to
// delete its object.
CategoryInteractionController::~CategoryInteractionController() = default;

// ---- Presentation ----

CategoryPresentation& CategoryInteractionController::presentation() const {
    // Made on the first call, even from a const method. The const_cast is needed because the
    // helper also changes the category, as in setLongDescription; it is valid as long as the
    // controller itself was not created const. No lock guards the creation, so first use must stay
    // on one thread.
    if (!presentation_)
        presentation_ = std::make_unique<CategoryPresentation>(const_cast<CategoryInteractionController&>(*this));
    // The reference stays valid while the controller lives, since presentation_ owns the helper.
    // The helper in turn refers back to this controller and must not outlive it.
    return *presentation_;
}

std::string CategoryInteractionController::categoryNameOnTheFly() const {
    return presentation().categoryNameOnTheFly();
}
std::string CategoryInteractionController::longDescription() const { return presentation().longDescription(); }
// The helper compares with the text shown now and marks a change on the controller only when they
// differ.
void CategoryInteractionController::setLongDescription(const std::string& text) {
    presentation().setLongDescription(text);
}
std::string CategoryInteractionController::searchingPlaceholderText() const {
    return presentation().searchingPlaceholderText();
}
std::string CategoryInteractionController::pageControllerImage() const { return presentation().pageControllerImage(); }

bool CategoryInteractionController::isIconFile() const { return presentation().isIconFile(); }
// Static like its target: it judges a name alone, so no controller or helper is created.
// isIconFile applies the same test to this category's icon.
bool CategoryInteractionController::isImageFile(const std::string& name) {
    return CategoryPresentation::isImageFile(name);
}
std::optional<fs::path> CategoryInteractionController::iconURL() const { return presentation().iconURL(); }
// Lists icons from the app bundle, which are the same for every category, so no instance is
// needed.
std::vector<std::string> CategoryInteractionController::catIconAvailable() {
    return CategoryPresentation::catIconAvailable();
}

std::string CategoryInteractionController::themeNameFromiPadCategoryName() const {
    return presentation().themeNameFromiPadCategoryName();
}
// The static theme functions take the theme by name. themeImageForType instead derives the name
// from the record and then follows the same path.
std::optional<std::string> CategoryInteractionController::themeResourceNameForType(const std::string& theme,
                                                                                   int element) {
    return CategoryPresentation::themeResourceNameForType(theme, element);
}
std::shared_ptr<platform::UIImage> CategoryInteractionController::themeNamedForType(const std::string& theme,
                                                                                    int element) {
    return CategoryPresentation::themeNamedForType(theme, element);
}
std::shared_ptr<platform::UIImage> CategoryInteractionController::themeImageForType(int element) const {
    return presentation().themeImageForType(element);
}
std::string CategoryInteractionController::getThemeIconiPad() const { return presentation().getThemeIconiPad(); }
std::string CategoryInteractionController::getThemeIconiPhone() const { return presentation().getThemeIconiPhone(); }
// Chooses between the two functions above by device type.
std::string CategoryInteractionController::getIconThemeIconName() const {
    return presentation().getIconThemeIconName();
}
platform::UIColor CategoryInteractionController::themeTextColor() const { return presentation().themeTextColor(); }

std::string CategoryInteractionController::categoryBadgeIconMoon() { return presentation().categoryBadgeIconMoon(); }
// An empty optional means there is no question to ask: the category is a smart view or holds no
// items.
std::optional<std::string> CategoryInteractionController::shouldDeleteCategory() {
    return presentation().shouldDeleteCategory();
}
// Depends only on the number of items passed in, so it works for a selection that spans
// categories.
std::string CategoryInteractionController::shouldDeleteTitleWarningForItemsIC(
    const std::vector<std::shared_ptr<ItemInterationController>>& items) {
    return CategoryPresentation::shouldDeleteTitleWarningForItemsIC(items);
}
std::string CategoryInteractionController::shouldDeleteMessageWarningForItemsIC(
    const std::vector<std::shared_ptr<ItemInterationController>>& items) {
    return CategoryPresentation::shouldDeleteMessageWarningForItemsIC(items);
}

}  // namespace kestrin
