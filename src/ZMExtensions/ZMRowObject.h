#pragma once

#include <any>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/foundation/NSIndexPath.h"
#include "platform/uikit/UITableViewCell.h"

namespace platform {
class UIImage;
}

namespace zm {

// One row of a declarative list: what a cell shows for it, its callbacks and
// the model object it stands for. A passive value holder: setting a field has
// no effect until a cell is set up from the row again. Absent values are
// empty optionals, null pointers and empty functions. Main thread only.
class ZMRowObject {
public:
    using IndexPathBlock = std::function<void(const platform::NSIndexPath&)>;
    using SegmentBlock = std::function<void(long)>;

    // Every field at its default; the row gets a fresh identity.
    ZMRowObject();
    virtual ~ZMRowObject() = default;

    static std::shared_ptr<ZMRowObject> initWithTitle(std::string title);
    static std::shared_ptr<ZMRowObject> initWithTitleSelectionBlock(std::string title, IndexPathBlock selectionBlock);
    static std::shared_ptr<ZMRowObject> initWithTitleSubtitleSelectionBlock(std::string title, std::string subtitle,
                                                                            IndexPathBlock selectionBlock);
    // The image is the main bundle's image of that name; none when it has no such image.
    static std::shared_ptr<ZMRowObject> initWithTitleImageNameSelectionBlock(std::string title,
                                                                             const std::string& imageName,
                                                                             IndexPathBlock selectionBlock);
    static std::shared_ptr<ZMRowObject> initWithAssociatedObjectCellIdentifier(std::any associatedObject,
                                                                               std::string cellIdentifier);
    // One new row per object, in order, each as initWithAssociatedObjectCellIdentifier.
    static std::vector<std::shared_ptr<ZMRowObject>> rowObjects(const std::vector<std::any>& objects,
                                                                const std::string& cellIndentifier);

    // The main text and the second text of the row.
    std::optional<std::string> title;
    std::optional<std::string> subtitle;
    std::shared_ptr<platform::UIImage> image;
    // Given unchanged to the cell's progress view (0 to 1).
    std::optional<float> progressPct;
    // The reuse identifier of the row's cell; none means "Cell".
    std::optional<std::string> cellIdentifier;
    // The table cell's accessory; the disclosure indicator also makes the row selectable.
    std::optional<platform::UITableViewCellAccessoryType> cellDisclosureIndicator;
    // What the owning screen runs when the row is selected (the library never calls it).
    IndexPathBlock selectionBlock;
    // Run by the table's dequeue right after the cell is set up.
    IndexPathBlock cellDisplayBlock;
    // The model object the row stands for.
    std::any associatedObject;
    // The row's identity, unique within the process: cells treat rows with
    // equal identities as the same row.
    std::string rowId;
    // A free label for the owner.
    std::optional<std::string> tag;
    // The titles of the cell's segments, in display order, and the selected one.
    std::optional<std::vector<std::string>> multipleTitle;
    std::optional<int64_t> currentIndex;
    // Called with the newly selected segment when the user changes it.
    SegmentBlock segmentedChangedBlock;

    // A new identity: lowercase hexadecimal, at least six digits, never the
    // same twice in a process.
    static std::string makeRowId();
};

}  // namespace zm
