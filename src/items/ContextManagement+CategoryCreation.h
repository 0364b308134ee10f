#pragma once

#include <cstddef>
#include <functional>
#include <memory>

namespace kestrin {
class CategoryInteractionController;
class ContextManagement;
class ContextObject;
}  // namespace kestrin

// The creation of a category in a store from a category of another (or the
// same) store: a bare copy of the record, a copy placed among the store's
// categories and committed, and a copy that brings the source's items along,
// copying them or moving them. Main thread; the completions are called before
// these return.
namespace kestrin::CategoryCreation {

using Created = std::function<void(std::shared_ptr<CategoryInteractionController>)>;
using CreatedWithItems = std::function<void(bool complete, std::shared_ptr<CategoryInteractionController>)>;

// A copy of the source's record inserted into the target store under a new
// identifier (encrypted values as they are, the target store given the key
// record of the source's device), marked changed, not committed. Null for a
// source without record or a target store that is not open.
std::shared_ptr<CategoryInteractionController> createCategoryICfromModel(
    const ContextManagement& registry, const std::shared_ptr<CategoryInteractionController>& source,
    const std::shared_ptr<ContextObject>& target);

// The copy, with the source's icon picture, placed at `index` among the
// target store's categories in their order (after the last for an index past
// the end) and committed without change notification. The block (when given)
// gets the copy, or null when it could not be made or committed: then nothing
// of it is left in the target store, neither record nor files.
void insertNewCategoryAmonstExistingCategoryFromModel(const ContextManagement& registry,
                                                      const std::shared_ptr<CategoryInteractionController>& source,
                                                      const std::shared_ptr<ContextObject>& target, size_t index,
                                                      const Created& completionHandler);

// The copy placed as above, then the source's items brought into it, copied
// (copyOption YES) or moved (NO). A move deletes the source category only
// when every item and its documents arrived, and then hands the web-login
// category role ("webLoginCategoryID") to the copy; otherwise the source
// keeps what did not move. The block gets YES with the copy when everything
// arrived (and, for a move, the source is gone), NO with the copy when some
// items did not, NO with null when no copy could be made.
void createCategory(const ContextManagement& registry, const std::shared_ptr<CategoryInteractionController>& source,
                    size_t index, bool copyOption, const std::shared_ptr<ContextObject>& target,
                    const CreatedWithItems& completionHandler);

}  // namespace kestrin::CategoryCreation
