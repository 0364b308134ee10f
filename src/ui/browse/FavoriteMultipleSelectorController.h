#pragma once

#include <memory>
#include <string>

#include "platform/uikit/UISearchBarDelegate.h"
#include "ui/browse/MultipleItemViewController.h"

namespace platform {
class UISearchBar;
}

namespace kestrin {

// "Add to Favorites": a search over the items of every category, listed
// alphabetically by first letter; a tap makes the item a favourite (items that
// already are one are shown but cannot be chosen). It is an item container
// over the search view, so unreadable items ask for their authentication
// first, with the protection manager of the screen that opened it. Made from
// "NewItemCreation" ("FavoriteMultipleSelectorController"). Main thread only.
class FavoriteMultipleSelectorController : public MultipleItemViewController, public platform::UISearchBarDelegate {
public:
    static constexpr const char* kStoryboardIdentifier = "FavoriteMultipleSelectorController";
    static constexpr double kSearchBarHeight = 44;

    // A selector from the storyboard (a new one when it is not registered)
    // that keeps the given protection manager.
    static std::shared_ptr<FavoriteMultipleSelectorController> selectorWithManager(
        std::shared_ptr<DoubleProtectedAuthenticationManager> manager);

    void viewDidLoad() override;
    void viewDidAppear(bool animated) override;
    void searchBarTextDidChange(platform::UISearchBar& searchBar, const std::string& text) override;

    bool isItemDisableAtIndex(const IndexPath& path) override;
    void openItemWithAnimationAtIndexPath(const IndexPath& path) override { setItemAtIndexPath(path); }
    void openItemInFullscreenWithAnimationAtIndexPath(const IndexPath& path) override { setItemAtIndexPath(path); }
    void setItemAtIndexPath(const IndexPath& path);
    bool supportActionAtIndex(const IndexPath&) override { return false; }
    void updateDoubleProtectionCategoryState() override {}
    void setNavigationBarButtonEditing(bool editing) override;
    void cancelButtonPressed();

    std::shared_ptr<platform::UISearchBar> mySearchBar() const { return searchBar_; }

    void viewDidLayoutSubviews() override;

protected:
    void lockDoorWillOpen() override;
    double contentTopInset() const override { return kSearchBarHeight; }

private:
    std::shared_ptr<platform::UISearchBar> searchBar_;
};

}  // namespace kestrin
