#pragma once

namespace kestrin {

class IconSelector;

// Told when a picture of the grid was tapped; the delegate reads the
// selector's choice and closes it.
class IconSelectorDelegate {
public:
    virtual ~IconSelectorDelegate() = default;
    virtual void iconViewFinishedSelecting(IconSelector& selector) = 0;
};

}  // namespace kestrin
