#pragma once

namespace kestrin {

// The picture screens: the picker with its collections, and the photo
// library import of the new-item menu. Main thread; registering again
// replaces them.
class PicturesScreens {
public:
    static void registerScreens();
};

}  // namespace kestrin
