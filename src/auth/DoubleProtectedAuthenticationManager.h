#pragma once

#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace platform {
class UIImage;
}

namespace kestrin {

class CategoryInteractionController;
class ItemInterationController;

// Which double-protected categories are open for now, and what their items
// show while closed. A category is open when it is not double-protected, has
// no password yet, or one of the passwords given since the manager was made
// is its password; one password thus opens every category it belongs to.
// Nothing is stored: a new manager closes every protected category again.
// The map is rebuilt by refreshData, so a category made later stays closed
// until the next refresh.
//
// A closed category's items show masked titles ("Ba" and 15 bullets), masked
// texts (18 bullets) and the protected pictures; their thumbnails are neither
// decrypted nor generated. The passwords are wiped when the manager goes.
// Main thread.
class DoubleProtectedAuthenticationManager {
public:
    static constexpr const char* kMaskedTitleSuffix = "•••••••••••••••";
    static constexpr const char* kMaskedInformation = "••••••••••••••••••";
    static constexpr const char* kProtectedThumbnail = "CardStatusProtected";
    static constexpr const char* kProtectedListIcon = "Icon-CardStatusProtected";

    DoubleProtectedAuthenticationManager();
    ~DoubleProtectedAuthenticationManager();
    DoubleProtectedAuthenticationManager(const DoubleProtectedAuthenticationManager&) = delete;
    DoubleProtectedAuthenticationManager& operator=(const DoubleProtectedAuthenticationManager&) = delete;

    // Forgets every password and rebuilds the map.
    void reset();
    // Rebuilds the map from every category of every store.
    void refreshData();
    // Remembers a good category password (the most recent last) and rebuilds the map.
    void authenticateWithPassword(const std::string& password);

    bool isOpen(const CategoryInteractionController& category) const;
    bool isVisible(const ItemInterationController& item) const;
    bool canBeOpen(const ItemInterationController& item) const { return isVisible(item); }

    std::optional<std::string> offuscatedTitleForItem(ItemInterationController& item) const;
    std::string offuscatedInformationForItem(const std::string& information, const ItemInterationController& item) const;
    // Open: the item's card picture (with `withTitle`, its titled thumbnail);
    // when it has none and is not being created, its error picture. Closed:
    // the protected picture, without touching the item's thumbnails.
    std::shared_ptr<platform::UIImage> offuscatedThumbnailForItem(ItemInterationController& item, bool withTitle) const;
    std::shared_ptr<platform::UIImage> offuscatedThumbnailListModeCardOrIconIfAvailableForItem(
        ItemInterationController& item) const;

    // The masked form of a title: its first two characters and 15 bullets.
    static std::string maskedTitle(const std::optional<std::string>& title);

private:
    bool isOpenCategoryID(const std::optional<std::string>& categoryID) const;

    std::vector<std::string> passwords_;
    std::map<std::string, bool> authenticatedCatIDs_;
};

}  // namespace kestrin
