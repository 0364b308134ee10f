#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "platform/graphics/UIColor.h"
#include "platform/graphics/UIImage.h"
#include "platform/uikit/TargetActionList.h"

namespace platform {

class UIView;

enum class UIBarButtonItemStyle { Plain = 0, Bordered = 1, Done = 2 };
enum class UIBarButtonSystemItem {
    Done, Cancel, Edit, Save, Add, FlexibleSpace, FixedSpace, Compose, Reply, Action, Organize, Bookmarks,
    Search, Refresh, Stop, Camera, Trash, Play, Pause, Rewind, FastForward, Undo, Redo, PageCurl
};

// A button of a navigation bar or toolbar: a title, an image, a system item or
// a custom view, with one target-action. Bars show it through a view of their
// own (or its custom view) and send its action when that view is tapped.
class UIBarButtonItem : public std::enable_shared_from_this<UIBarButtonItem> {
public:
    using Action = std::function<void(UIBarButtonItem& sender)>;

    UIBarButtonItem(std::optional<std::string> title, UIBarButtonItemStyle style);
    UIBarButtonItem(std::shared_ptr<UIImage> image, UIBarButtonItemStyle style);
    explicit UIBarButtonItem(UIBarButtonSystemItem systemItem);
    explicit UIBarButtonItem(std::shared_ptr<UIView> customView);

    // The one action of the item; the target is held weakly (a null target always runs).
    void setTargetAction(const std::weak_ptr<void>& target, const std::string& selector, Action action);
    const std::string& actionSelector() const { return selector_; }
    bool hasAction() const { return !actions_.empty(); }
    // Sends the action, as a tap on the item does (nothing when disabled).
    void performAction();

    const std::optional<std::string>& title() const { return title_; }
    void setTitle(std::optional<std::string> title);
    const std::shared_ptr<UIImage>& image() const { return image_; }
    void setImage(std::shared_ptr<UIImage> image);
    UIBarButtonItemStyle style() const { return style_; }
    void setStyle(UIBarButtonItemStyle style) { style_ = style; }
    const std::optional<UIBarButtonSystemItem>& systemItem() const { return systemItem_; }
    const std::shared_ptr<UIView>& customView() const { return customView_; }
    void setCustomView(std::shared_ptr<UIView> view);
    bool isEnabled() const { return enabled_; }
    void setEnabled(bool enabled);
    std::optional<UIColor> tintColor;
    double width = 0;
    long tag = 0;
    // What the item is for, when its title says something else (as a value it proposes).
    std::optional<std::string> accessibilityLabel;

    // What a bar shows for the item: its title, else the system item's, else
    // the image's name; empty for spaces.
    std::string displayTitle() const;
    bool isSpace() const;
    // The width a bar gives the item: the width set, else, for an item shown
    // as text only (no image, no custom view, not a space), the width of its
    // title in the bars' font with 8 points each side; 0 when the bar decides.
    double fittingWidth() const;

    // The view that shows the item in its bar, when it is in one.
    std::shared_ptr<UIView> view() const { return view_.lock(); }
    // For bars: the view that shows the item, and the bar to tell of changes.
    void setView(const std::shared_ptr<UIView>& view) { view_ = view; }
    void setOwnerBar(const std::shared_ptr<UIView>& bar) { ownerBar_ = bar; }

private:
    void changed();

    std::optional<std::string> title_;
    std::shared_ptr<UIImage> image_;
    UIBarButtonItemStyle style_ = UIBarButtonItemStyle::Plain;
    std::optional<UIBarButtonSystemItem> systemItem_;
    std::shared_ptr<UIView> customView_;
    bool enabled_ = true;
    std::string selector_;
    TargetActionList<UIBarButtonItem> actions_;
    std::weak_ptr<UIView> view_;
    std::weak_ptr<UIView> ownerBar_;
};

}  // namespace platform
