#pragma once

#include <string>

namespace kestrin {

class BackgroundSelector;

// Receives the background chooser's decisions. The chooser never closes
// itself: each call is expected to dismiss it (or keep it open on purpose).
class BackgroundSelectorDelegate {
public:
    virtual ~BackgroundSelectorDelegate() = default;
    // The user tapped a background; `fileName` is its list entry's name.
    virtual void BackgroundSelectorImageFile(BackgroundSelector& selector, const std::string& fileName) = 0;
    // The user asked for the item's default background.
    virtual void BackgroundSelectorReset(BackgroundSelector& selector) = 0;
    // The user tapped Done.
    virtual void BackgroundSelectorDismiss(BackgroundSelector& selector) = 0;
};

}  // namespace kestrin
