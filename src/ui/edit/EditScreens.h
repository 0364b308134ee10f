#pragma once

namespace kestrin {

// The item screens: the new-item menu and the screens it opens, the item
// detail and the item editor. Main thread; registering again replaces them.
class EditScreens {
public:
    static void registerScreens();
};

}  // namespace kestrin
