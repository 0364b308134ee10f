#pragma once

namespace kestrin {

// Registers the browsing screens by their storyboard identifiers: the
// category list and its sections, the search, the item collection, the item
// container and its list child in "KestrinMainStoryboard", and the
// favourites selector in "NewItemCreation"; installs the item sections as the
// category data source's grouping, the editor's template structure reader and
// proposal sources, and the viewer's card views. Main thread; registering
// again replaces them.
class BrowseStoryboards {
public:
    static void registerStoryboards();
};

}  // namespace kestrin
