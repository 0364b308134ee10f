/*
 * Holds what a bar shows for one tab, with a weak link back to that bar. The title and badge
 * setters report to the bar, while the image, tag and enabled setters only store their value.
 */
#pragma once

#include <memory>
#include <optional>
#include <string>

#include "platform/graphics/UIImage.h"

namespace platform {

class UIView;

// A new value also needs a case in displayTitle(), which gives an empty string for a value it does
// not list.
enum class UITabBarSystemItem {
    More, Favorites, Featured, TopRated, Recents, Contacts, History, Bookmarks, Search, Downloads, MostRecent,
    MostViewed
};

// What a tab bar shows for one tab: a title and images, or a system item,
// with an optional badge.
class UITabBarItem {
public:
    UITabBarItem(std::optional<std::string> title, std::shared_ptr<UIImage> image, long tag)
        : title_(std::move(title)), image_(std::move(image)), tag_(tag) {}
    UITabBarItem(std::optional<std::string> title, std::shared_ptr<UIImage> image,
                 std::shared_ptr<UIImage> selectedImage)
        : title_(std::move(title)), image_(std::move(image)), selectedImage_(std::move(selectedImage)) {}
    // Leaves title_ unset, so displayTitle() uses the system item's name until setTitle() supplies
    // one.
    UITabBarItem(UITabBarSystemItem systemItem, long tag) : systemItem_(systemItem), tag_(tag) {}

    const std::optional<std::string>& title() const { return title_; }
    void setTitle(std::optional<std::string> title);
    const std::shared_ptr<UIImage>& image() const { return image_; }
    void setImage(std::shared_ptr<UIImage> image) { image_ = std::move(image); }
    const std::shared_ptr<UIImage>& selectedImage() const { return selectedImage_; }
    void setSelectedImage(std::shared_ptr<UIImage> image) { selectedImage_ = std::move(image); }
    const std::optional<UITabBarSystemItem>& systemItem() const { return systemItem_; }
    long tag() const { return tag_; }
    void setTag(long tag) { tag_ = tag; }
    const std::optional<std::string>& badgeValue() const { return badgeValue_; }
    void setBadgeValue(std::optional<std::string> badge);
    bool isEnabled() const { return enabled_; }
    void setEnabled(bool enabled) { enabled_ = enabled; }

    // The title shown: its own, else the system item's.
    std::string displayTitle() const;

    // Passing null cuts the link, and later title or badge changes then go unreported.
    void setOwnerBar(const std::shared_ptr<UIView>& bar) { ownerBar_ = bar; }

private:
    void changed();

    std::optional<std::string> title_;
    std::shared_ptr<UIImage> image_;
    std::shared_ptr<UIImage> selectedImage_;
    std::optional<UITabBarSystemItem> systemItem_;
    long tag_ = 0;
    std::optional<std::string> badgeValue_;
    bool enabled_ = true;
    // Weak, so an item does not keep its bar alive or form an ownership cycle with a bar that
    // holds it.
    std::weak_ptr<UIView> ownerBar_;
};

}  // namespace platform
