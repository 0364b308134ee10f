#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace platform {
class UIViewController;
}

namespace kestrin {
class ItemInterationController;

// Whether a screen presented over an item list shows an item that was just
// deleted: the detail or the editor of that item, or the viewer while one of
// its pages is that item, anywhere in the presented chain and its navigation
// stacks. The editor of a new item, the new-item menu and every other screen
// never show a deleted item, so a deletion leaves them (and what the user is
// typing there) alone.
//
// The deleted item is the one `deletedItemID` names, or any item gone from
// its store. Main thread only.
namespace DeletedItemScreens {

bool showsDeletedItem(const std::shared_ptr<platform::UIViewController>& presented,
                      const std::optional<std::string>& deletedItemID,
                      const std::vector<std::shared_ptr<ItemInterationController>>& viewerPages);

}  // namespace DeletedItemScreens
}  // namespace kestrin
