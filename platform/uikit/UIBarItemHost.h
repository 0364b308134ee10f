#pragma once

namespace platform {

// A bar that shows items (navigation bar, toolbar, tab bar): told when an item
// it shows changed, so that it remakes its item views at the next layout.
class UIBarItemHost {
public:
    virtual ~UIBarItemHost() = default;
    virtual void barItemsChanged() = 0;
};

}  // namespace platform
