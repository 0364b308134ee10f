/*
 * Steps from an index path to its neighbour, using the counts the table reports during the call.
 * Forward and backward treat empty sections differently, so one doesn't always undo the other.
 */
#include "ui/common/UITableView+Utils.h"

#include "platform/uikit/UITableView.h"

using platform::NSIndexPath;

namespace Utils {

std::optional<NSIndexPath> nextIndexPath(const std::shared_ptr<platform::UITableView>& table,
                                         const NSIndexPath& indexPath) {
    if (!table) return std::nullopt;
    if (indexPath.row + 1 < table->numberOfRowsInSection(indexPath.section))
        return NSIndexPath{indexPath.section, indexPath.row + 1};
    // The next section's row count isn't checked, so the row returned may not exist.
    if (indexPath.section + 1 < table->numberOfSections()) return NSIndexPath{indexPath.section + 1, 0};
    return std::nullopt;
}

std::optional<NSIndexPath> previousIndexPath(const std::shared_ptr<platform::UITableView>& table,
                                             const NSIndexPath& indexPath) {
    if (!table) return std::nullopt;
    if (indexPath.row > 0) return NSIndexPath{indexPath.section, indexPath.row - 1};
    // An empty section has no last row: the one before it is looked at instead.
    for (long section = indexPath.section - 1; section >= 0; --section) {
        const long rows = table->numberOfRowsInSection(section);
        // From row 0 of section 3, with section 2 empty and five rows in section 1, this gives
        // section 1, row 4.
        if (rows > 0) return NSIndexPath{section, rows - 1};
    }
    return std::nullopt;
}

}  // namespace Utils
