#pragma once

#include <memory>

#include "platform/graphics/UIColor.h"
#include "platform/uikit/UIResponder.h"

namespace kestrin {

class ITEM;
class LauncherItem;
class object;

// Asked by a launcher view when one of its item views becomes visible, so
// that it can load the item's card (`object::setTheCardView`).
class LauncherViewDelegate {
public:
    virtual ~LauncherViewDelegate() = default;
    virtual void objectWillBecomeVisibleForItem(object& view, const std::shared_ptr<ITEM>& item) = 0;
};

// What a launcher item view asks of the launcher that shows it: the caption
// colour, and every tap, touch and badge change of its items. The launcher's
// layout, drag-and-drop and paging are its own. Main thread.
class LauncherView {
public:
    virtual ~LauncherView() = default;
    virtual std::shared_ptr<LauncherViewDelegate> launcherDelegate() const = 0;
    virtual platform::UIColor textTitleColor() const = 0;
    virtual void singleTap(object& view) = 0;
    virtual void invalidateLongTimePressure() = 0;
    virtual void buttonTouchedDownWithEvent(object& view, const platform::UIEvent& event) = 0;
    virtual void ltouchesMoved(const platform::UITouchSet& touches, const platform::UIEvent& event) = 0;
    virtual void touchesEnded(const platform::UITouchSet& touches, const platform::UIEvent& event) = 0;
    // `view` is null when a pan took the touch over.
    virtual void buttonTouchedUpInside(object* view) = 0;
    virtual void buttonTouchedUpOutside(object& view) = 0;
    virtual void updateItemBadge(LauncherItem& item) = 0;
};

}  // namespace kestrin
