/*
 * Declares the callbacks through which a table asks about heights, header views, permissions and
 * editing choices, and reports what happened to its rows. Nothing here is pure, so a delegate
 * overrides just the questions it cares about and the defaults answer the rest. Selecting,
 * deselecting and moving go through filters that receive an index path and return the one to use;
 * the methods without a result are plain notices. The interface itself adds no state.
 */
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/foundation/NSIndexPath.h"
#include "platform/uikit/UIScrollViewDelegate.h"
#include "platform/uikit/UITableViewCell.h"

namespace platform {

// A forward declaration is enough, as the table is passed by reference and no inline body here
// touches it.
class UITableView;
class UITableViewRowAction;

// What a table asks and tells its delegate (also its scroll view delegate).
// The defaults are the platform's: the table's own heights, selection allowed,
// deletion as the editing style.
class UITableViewDelegate : public UIScrollViewDelegate {
public:
    // The four height methods have no inline body: a default that reads the table's own heights
    // needs the full UITableView type, which this header does not have.
    virtual double tableViewHeightForRowAtIndexPath(UITableView& tableView, const NSIndexPath& indexPath);
    virtual double tableViewEstimatedHeightForRowAtIndexPath(UITableView& tableView, const NSIndexPath& indexPath);
    virtual double tableViewHeightForHeaderInSection(UITableView& tableView, long section);
    virtual double tableViewHeightForFooterInSection(UITableView& tableView, long section);
    // Null says that the delegate supplies no view for this section.
    virtual std::shared_ptr<UIView> tableViewViewForHeaderInSection(UITableView&, long) { return nullptr; }
    virtual std::shared_ptr<UIView> tableViewViewForFooterInSection(UITableView&, long) { return nullptr; }
    virtual void tableViewWillDisplayCellForRowAtIndexPath(UITableView&, UITableViewCell&, const NSIndexPath&) {}
    virtual void tableViewDidEndDisplayingCellForRowAtIndexPath(UITableView&, UITableViewCell&, const NSIndexPath&) {}
    virtual void tableViewWillDisplayHeaderViewForSection(UITableView&, UIView&, long) {}
    virtual void tableViewWillDisplayFooterViewForSection(UITableView&, UIView&, long) {}
    virtual bool tableViewShouldHighlightRowAtIndexPath(UITableView&, const NSIndexPath&) { return true; }
    virtual void tableViewDidHighlightRowAtIndexPath(UITableView&, const NSIndexPath&) {}
    virtual void tableViewDidUnhighlightRowAtIndexPath(UITableView&, const NSIndexPath&) {}
    // The row to select instead, or nullopt to select none.
    virtual std::optional<NSIndexPath> tableViewWillSelectRowAtIndexPath(UITableView&, const NSIndexPath& indexPath) {
        return indexPath;
    }
    virtual void tableViewDidSelectRowAtIndexPath(UITableView&, const NSIndexPath&) {}
    // The counterpart of the selection filter: handing back the same path lets the row be
    // deselected.
    virtual std::optional<NSIndexPath> tableViewWillDeselectRowAtIndexPath(UITableView&,
                                                                           const NSIndexPath& indexPath) {
        return indexPath;
    }
    virtual void tableViewDidDeselectRowAtIndexPath(UITableView&, const NSIndexPath&) {}
    virtual void tableViewAccessoryButtonTappedForRowWithIndexPath(UITableView&, const NSIndexPath&) {}
    virtual UITableViewCellEditingStyle tableViewEditingStyleForRowAtIndexPath(UITableView&, const NSIndexPath&) {
        return UITableViewCellEditingStyle::Delete;
    }
    // The default is fixed English text, so a delegate that wants another wording or language has
    // to override it.
    virtual std::optional<std::string> tableViewTitleForDeleteConfirmationButtonForRowAtIndexPath(UITableView&,
                                                                                                const NSIndexPath&) {
        return std::string("Delete");
    }
    // The buttons a swipe shows; empty for the standard delete button.
    virtual std::vector<std::shared_ptr<UITableViewRowAction>> tableViewEditActionsForRowAtIndexPath(
        UITableView&, const NSIndexPath&) {
        return {};
    }
    virtual bool tableViewShouldIndentWhileEditingRowAtIndexPath(UITableView&, const NSIndexPath&) { return true; }
    virtual void tableViewWillBeginEditingRowAtIndexPath(UITableView&, const NSIndexPath&) {}
    // The path is optional here, unlike in the WillBegin call, so an override must check it before
    // dereferencing.
    virtual void tableViewDidEndEditingRowAtIndexPath(UITableView&, const std::optional<NSIndexPath>&) {}
    // Where a row being moved may go.
    virtual NSIndexPath tableViewTargetIndexPathForMoveFromRowAtIndexPathToProposedIndexPath(
        UITableView&, const NSIndexPath&, const NSIndexPath& proposed) {
        // Accepts the drop position as proposed. An override can return the source path, the first
        // of the two, to send the row back.
        return proposed;
    }
    virtual long tableViewIndentationLevelForRowAtIndexPath(UITableView&, const NSIndexPath&) { return 0; }
};

}  // namespace platform
