#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

namespace platform {
class UIImage;
}

namespace kestrin {

// One order of items: the key read from each item (see ItemKeyValue), its
// direction, and whether texts compare without regard to case.
struct DisplayModeSort {
    std::string key;
    bool ascending = true;
    bool caseInsensitive = false;
    bool operator==(const DisplayModeSort&) const = default;
};

// One way the item screens show a category: list rows (type 1) or card
// thumbnails (type 0), the order of the items, the key that cuts them into
// sections, the second line of each item and whether items may be dragged.
// A mode is a value: the factory makes new ones and the user's choice is kept
// by its unique identifier ("<English title>-List" or "-Thumbnail").
// Main thread only.
class DisplayMode {
public:
    static constexpr int32_t kTypeThumbnail = 0;
    static constexpr int32_t kTypeList = 1;
    // Whether card titles show under the cards (true when never set).
    static constexpr const char* kShowTitleOnCollectionViewKey = "showTitleOnCollectionView";
    static constexpr const char* kListIconName = "displaymode-list-icon";
    static constexpr const char* kCardsIconName = "displaymode-cards-icon";

    // A new mode; its title is the localisation of the English title.
    static std::shared_ptr<DisplayMode> displayModeWithTitleIconType(const std::string& englishTitle,
                                                                     const std::string& iconName, int32_t type);
    void setTitleIconType(const std::string& englishTitle, const std::string& iconName, int32_t type);

    bool isSecondaryInformationSecured() const { return secured_; }
    void setIsSecondaryInformationSecured(bool value) { secured_ = value; }
    bool canBeReorder() const { return canBeReorder_; }
    void setCanBeReorder(bool value) { canBeReorder_ = value; }
    int32_t type() const { return type_; }
    void setType(int32_t type) { type_ = type; }
    const std::string& displayModeDescription() const { return description_; }
    // Stores the localisation of the English text.
    void setDisplayModeDescription(const std::string& englishText);
    // Empty: every item in one section.
    const std::optional<std::string>& groupingKey() const { return groupingKey_; }
    void setGroupingKey(std::optional<std::string> key) { groupingKey_ = std::move(key); }
    // "title" ascending until set.
    DisplayModeSort sortingDescriptor() const;
    void setSortingDescriptor(DisplayModeSort sort) { sorting_ = std::move(sort); }
    // The sort of the Favorites view; the main sort until set.
    DisplayModeSort sortingFavoriteDescriptor() const;
    void setSortingFavoriteDescriptor(DisplayModeSort sort) { sortingFavorite_ = std::move(sort); }
    const std::optional<std::string>& secondaryInformationKey() const { return secondaryKey_; }
    void setSecondaryInformationKey(std::optional<std::string> key) { secondaryKey_ = std::move(key); }
    // The image named iconName (null when the app has none).
    std::shared_ptr<platform::UIImage> icon() const;
    const std::string& displayModeTitle() const { return title_; }
    const std::string& englishTitle() const { return englishTitle_; }
    const std::string& iconName() const { return iconName_; }

    // "<English title>-List" for a list mode, "<English title>-Thumbnail" otherwise.
    std::string uniqueID() const;
    bool isList() const { return type_ == kTypeList; }
    // Equal unique identifiers.
    bool isEqual(const DisplayMode& other) const { return uniqueID() == other.uniqueID(); }
    // The name of the image of the display-mode button for this kind.
    std::string mainIconName() const;
    std::shared_ptr<platform::UIImage> mainIcon() const;

    // The stored card-title setting (true when absent); the setter writes and
    // synchronizes the standard defaults at once.
    static bool displayTitle();
    static void setDiplayTitle(bool show);

private:
    bool secured_ = false;
    bool canBeReorder_ = false;
    int32_t type_ = kTypeThumbnail;
    std::string description_;
    std::optional<std::string> groupingKey_;
    std::optional<DisplayModeSort> sorting_;
    std::optional<DisplayModeSort> sortingFavorite_;
    std::optional<std::string> secondaryKey_;
    std::string title_;
    std::string englishTitle_;
    std::string iconName_;
};

}  // namespace kestrin
