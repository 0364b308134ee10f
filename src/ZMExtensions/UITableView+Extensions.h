#pragma once

#include <memory>

#include "platform/foundation/NSIndexPath.h"
#include "platform/uikit/UITableView.h"

namespace platform {
class UIViewController;
}

namespace zm {

class ZMRowObject;
class ZMTableViewCell;

// The reuse identifier of rows that name none.
inline constexpr const char* kDefaultCellIdentifier = "Cell";

// The one call a table screen makes per row: dequeues the cell registered
// under the row's identifier ("Cell" when it has none), sets it up from the
// row and then runs the row's display block with the index path. Answers
// null (and logs) when no ZMTableViewCell is registered under the identifier.
std::shared_ptr<ZMTableViewCell> dequeueAndSetupCellWithRow(platform::UITableView& tableView,
                                                            const std::shared_ptr<platform::UIViewController>& controller,
                                                            const std::shared_ptr<ZMRowObject>& row,
                                                            const platform::NSIndexPath& indexPath);

}  // namespace zm
