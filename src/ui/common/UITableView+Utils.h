#pragma once

#include <memory>
#include <optional>

#include "platform/foundation/NSIndexPath.h"

namespace platform {
class UITableView;
}

// Stepping through a table's rows as its data source counts them. Main thread only.
namespace Utils {

// The next row of the section; after a section's last row, row 0 of the next
// section (even an empty one); nullopt after the last section.
std::optional<platform::NSIndexPath> nextIndexPath(const std::shared_ptr<platform::UITableView>& table,
                                                   const platform::NSIndexPath& indexPath);
// The previous row of the section; before row 0, the last row of the
// previous section, skipping empty sections; nullopt before the first row.
std::optional<platform::NSIndexPath> previousIndexPath(const std::shared_ptr<platform::UITableView>& table,
                                                       const platform::NSIndexPath& indexPath);

}  // namespace Utils
