#pragma once

namespace kestrin {

// Registers the browsing screens by their storyboard identifiers: the item
// container and its list child in "KestrinMainStoryboard", the favourites
// selector in "NewItemCreation", and the first forms of the item detail
// ("ItemStoryboard") and of the full-screen viewer
// ("CustomQuickLookStoryboard"), and the item editor; installs the item
// sections as the category data source's grouping, and the editor's template
// structure reader and proposal sources, and the viewer's card views. Main thread; registering again replaces them.
class BrowseStoryboards {
public:
    static void registerStoryboards();
};

}  // namespace kestrin
