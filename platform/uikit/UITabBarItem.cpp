/*
 * Pushes title and badge changes of a tab item to its bar and works out the title to show. Both
 * setters store the value first, then call changed(), which reaches the bar through its
 * UIBarItemHost interface.
 */
#include "platform/uikit/UITabBarItem.h"

#include "platform/uikit/UIBarItemHost.h"
#include "platform/uikit/UIView.h"

namespace platform {

// The bar is held weakly, so an item with no bar, a destroyed bar or a view that is no host skips
// the notice.
void UITabBarItem::changed() {
    if (auto bar = ownerBar_.lock()) {
        if (auto* host = dynamic_cast<UIBarItemHost*>(bar.get())) host->barItemsChanged();
    }
}

void UITabBarItem::setTitle(std::optional<std::string> title) {
    title_ = std::move(title);
    changed();
}

void UITabBarItem::setBadgeValue(std::optional<std::string> badge) {
    badgeValue_ = std::move(badge);
    changed();
}

std::string UITabBarItem::displayTitle() const {
    // An empty title still counts as set and hides the system item's name.
    if (title_) return *title_;
    if (!systemItem_) return "";
    switch (*systemItem_) {
        case UITabBarSystemItem::More: return "More";
        case UITabBarSystemItem::Favorites: return "Favorites";
        case UITabBarSystemItem::Featured: return "Featured";
        case UITabBarSystemItem::TopRated: return "Top Rated";
        case UITabBarSystemItem::Recents: return "Recents";
        case UITabBarSystemItem::Contacts: return "Contacts";
        case UITabBarSystemItem::History: return "History";
        case UITabBarSystemItem::Bookmarks: return "Bookmarks";
        case UITabBarSystemItem::Search: return "Search";
        case UITabBarSystemItem::Downloads: return "Downloads";
        case UITabBarSystemItem::MostRecent: return "Most Recent";
        case UITabBarSystemItem::MostViewed: return "Most Viewed";
    }
    return "";
}

}  // namespace platform
