/*
 * Holds what a bar shows for one button (a title, image, system item or custom view) and the
 * single action it sends when tapped. The setters here store the new value and then go through
 * changed(), which tells the owning bar to refresh its items. For layout, the bar can ask for a
 * text and a width, both worked out on demand from the current content.
 */
#include "platform/uikit/UIBarButtonItem.h"

#include <cmath>

#include "platform/graphics/NSString+UIStringDrawing.h"
#include "platform/graphics/UIFont.h"
#include "platform/uikit/UIBarItemHost.h"
#include "platform/uikit/UIView.h"

namespace platform {

UIBarButtonItem::UIBarButtonItem(std::optional<std::string> title, UIBarButtonItemStyle style)
    : title_(std::move(title)), style_(style) {}

UIBarButtonItem::UIBarButtonItem(std::shared_ptr<UIImage> image, UIBarButtonItemStyle style)
    : image_(std::move(image)), style_(style) {}

UIBarButtonItem::UIBarButtonItem(UIBarButtonSystemItem systemItem) : systemItem_(systemItem) {
    // The Done system item also takes the Done style; other system items keep the default one.
    if (systemItem == UIBarButtonSystemItem::Done) style_ = UIBarButtonItemStyle::Done;
}

UIBarButtonItem::UIBarButtonItem(std::shared_ptr<UIView> customView) : customView_(std::move(customView)) {}

void UIBarButtonItem::setTargetAction(const std::weak_ptr<void>& target, const std::string& selector, Action action) {
    // Starting from an empty list makes this a replacement: an item has one action, unlike a list
    // that collects several.
    actions_ = TargetActionList<UIBarButtonItem>();
    selector_ = selector;
    // The event mask 1 must match the one performAction sends, or the action would not be found.
    actions_.add(target, selector, std::move(action), 1);
}

void UIBarButtonItem::performAction() {
    if (!enabled_) return;
    // The action may remove the item from its bar and drop the last other reference, so the item
    // holds itself until sending is over.
    auto keep = shared_from_this();
    actions_.send(*this, 1);
}

void UIBarButtonItem::setTitle(std::optional<std::string> title) {
    title_ = std::move(title);
    changed();
}

void UIBarButtonItem::setImage(std::shared_ptr<UIImage> image) {
    image_ = std::move(image);
    changed();
}

void UIBarButtonItem::setCustomView(std::shared_ptr<UIView> view) {
    customView_ = std::move(view);
    changed();
}

void UIBarButtonItem::setEnabled(bool enabled) {
    enabled_ = enabled;
    changed();
}

void UIBarButtonItem::changed() {
    // The bar is held weakly, so an item can outlive it. Without a bar, or with an owner that is
    // not a UIBarItemHost, the change is just stored.
    if (auto bar = ownerBar_.lock()) {
        if (auto* host = dynamic_cast<UIBarItemHost*>(bar.get())) host->barItemsChanged();
    }
}

bool UIBarButtonItem::isSpace() const {
    // The optional is tested before it is read, as items made from a title, image or view have no
    // system item.
    return systemItem_ && (*systemItem_ == UIBarButtonSystemItem::FlexibleSpace ||
                           *systemItem_ == UIBarButtonSystemItem::FixedSpace);
}

// An explicit positive width wins, even for spaces. Zero means that no width was worked out from
// text, so the caller has to size the item another way.
double UIBarButtonItem::fittingWidth() const {
    if (width > 0) return width;
    // An image or custom view takes precedence over the title here, so an item with both an image
    // and a title also gives 0.
    if (image_ || customView_ || isSpace()) return 0;
    const std::string title = displayTitle();
    if (title.empty()) return 0;
    // Adds 16 points to the text width and rounds up to a whole point: text 30.2 wide gives 46.2,
    // so 47.
    return std::ceil(UIStringDrawing::sizeWithFont(title, UIFont::systemFontOfSize(17)).width + 16);
}

// Picks the first source that applies: a non-empty title, then the system item's fixed English
// text, then the image. An empty title counts as none, so a Done item with title "" still reads
// "Done".
std::string UIBarButtonItem::displayTitle() const {
    if (title_ && !title_->empty()) return *title_;
    if (systemItem_) {
        switch (*systemItem_) {
            case UIBarButtonSystemItem::Done: return "Done";
            case UIBarButtonSystemItem::Cancel: return "Cancel";
            case UIBarButtonSystemItem::Edit: return "Edit";
            case UIBarButtonSystemItem::Save: return "Save";
            case UIBarButtonSystemItem::Add: return "+";
            case UIBarButtonSystemItem::Compose: return "Compose";
            case UIBarButtonSystemItem::Reply: return "Reply";
            case UIBarButtonSystemItem::Action: return "Share";
            case UIBarButtonSystemItem::Organize: return "Organize";
            case UIBarButtonSystemItem::Bookmarks: return "Bookmarks";
            case UIBarButtonSystemItem::Search: return "Search";
            case UIBarButtonSystemItem::Refresh: return "Refresh";
            case UIBarButtonSystemItem::Stop: return "Stop";
            case UIBarButtonSystemItem::Camera: return "Camera";
            case UIBarButtonSystemItem::Trash: return "Trash";
            case UIBarButtonSystemItem::Play: return "Play";
            case UIBarButtonSystemItem::Pause: return "Pause";
            case UIBarButtonSystemItem::Rewind: return "Rewind";
            case UIBarButtonSystemItem::FastForward: return "Fast Forward";
            case UIBarButtonSystemItem::Undo: return "Undo";
            case UIBarButtonSystemItem::Redo: return "Redo";
            case UIBarButtonSystemItem::PageCurl: return "Page Curl";
            // Spaces return here, so they have no text even if an image was set on them.
            case UIBarButtonSystemItem::FlexibleSpace:
            case UIBarButtonSystemItem::FixedSpace: return "";
        }
    }
    // Image items get a placeholder in angle brackets: an image named "back" gives "<back>", an
    // unnamed one "<image>".
    if (image_ && !image_->name().empty()) return "<" + image_->name() + ">";
    if (image_) return "<image>";
    return "";
}

}  // namespace platform
