#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace platform {
class UIImage;
struct UIColor;
}

namespace kestrin {

class CategoryInteractionController;
class ItemInterationController;

// The presentation of one category in lists and editors: its texts, icon,
// page-control picture, theme pictures, badge and the questions asked before
// deletions, read from the controller's record and kind. Holds no state of
// its own. Owned by the category's controller (which outlives it); main
// thread, like the records. See CategoryInteractionController for each name.
class CategoryPresentation {
public:
    explicit CategoryPresentation(CategoryInteractionController& owner);
    CategoryPresentation(const CategoryPresentation&) = delete;
    CategoryPresentation& operator=(const CategoryPresentation&) = delete;

    // ---- Texts ----
    std::string categoryNameOnTheFly() const;
    std::string longDescription() const;
    void setLongDescription(const std::string& text);
    std::string searchingPlaceholderText() const;
    std::string pageControllerImage() const;

    // ---- Icon ----
    bool isIconFile() const;
    static bool isImageFile(const std::string& name);
    std::optional<std::filesystem::path> iconURL() const;
    static std::vector<std::string> catIconAvailable();

    // ---- Backgrounds and themes ----
    std::string themeNameFromiPadCategoryName() const;
    static std::optional<std::string> themeResourceNameForType(const std::string& theme, int element);
    static std::shared_ptr<platform::UIImage> themeNamedForType(const std::string& theme, int element);
    std::shared_ptr<platform::UIImage> themeImageForType(int element) const;
    std::string getThemeIconiPad() const;
    std::string getThemeIconiPhone() const;
    std::string getIconThemeIconName() const;
    platform::UIColor themeTextColor() const;

    // ---- Badge and confirmations ----
    std::string categoryBadgeIconMoon();
    std::optional<std::string> shouldDeleteCategory();
    static std::string shouldDeleteTitleWarningForItemsIC(
        const std::vector<std::shared_ptr<ItemInterationController>>& items);
    static std::string shouldDeleteMessageWarningForItemsIC(
        const std::vector<std::shared_ptr<ItemInterationController>>& items);

private:
    CategoryInteractionController& owner_;
};

}  // namespace kestrin
