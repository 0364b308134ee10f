#pragma once

namespace kestrin {

class IconChooser;

// Told when a row of the icon list was tapped; the delegate reads the
// chooser's selectedIcon and closes it.
class IconChooserDelegate {
public:
    virtual ~IconChooserDelegate() = default;
    virtual void iconChooserFinishedSelecting(IconChooser& chooser) = 0;
};

}  // namespace kestrin
