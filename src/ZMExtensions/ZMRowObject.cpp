/*
 * Builds list rows: small factories each create a row, fill the fields they are named for and
 * leave the others at their defaults. The longer factories build on the shorter ones, so title
 * handling sits in one place. Each construction draws a new identity from a process-wide counter,
 * which cells later compare to decide whether they need a refresh.
 */
#include "ZMExtensions/ZMRowObject.h"

#include <atomic>
#include <cstdio>

#include "platform/dispatch/MainQueueCheck.h"
#include "platform/graphics/UIImage.h"

namespace zm {

std::string ZMRowObject::makeRowId() {
    platform::assertMainQueue();
    // A counter rather than a random draw: two rows must never share an
    // identity, or a cell would skip the refresh of the second one.
    static std::atomic<uint64_t> next{1};
    // Sixteen hexadecimal digits, the most a 64-bit value needs, plus the terminator fit in 24
    // bytes.
    char buffer[24];
    // fetch_add returns the value before the increment, so the first row gets "000001" and the
    // 255th "0000ff". Six is a minimum width: past ffffff the text grows to seven digits instead
    // of wrapping.
    std::snprintf(buffer, sizeof buffer, "%06llx", static_cast<unsigned long long>(next.fetch_add(1)));
    return buffer;
}

// The identity belongs to construction: copying a row object copies its rowId too, so a cell would
// treat the copy as the same row.
ZMRowObject::ZMRowObject() : rowId(makeRowId()) {}

std::shared_ptr<ZMRowObject> ZMRowObject::initWithTitle(std::string title) {
    platform::assertMainQueue();
    auto row = std::make_shared<ZMRowObject>();
    row->title = std::move(title);
    return row;
}

std::shared_ptr<ZMRowObject> ZMRowObject::initWithTitleSelectionBlock(std::string title, IndexPathBlock selectionBlock) {
    platform::assertMainQueue();
    auto row = initWithTitle(std::move(title));
    row->selectionBlock = std::move(selectionBlock);
    return row;
}

std::shared_ptr<ZMRowObject> ZMRowObject::initWithTitleSubtitleSelectionBlock(std::string title, std::string subtitle,
                                                                              IndexPathBlock selectionBlock) {
    platform::assertMainQueue();
    auto row = initWithTitle(std::move(title));
    row->subtitle = std::move(subtitle);
    row->selectionBlock = std::move(selectionBlock);
    return row;
}

std::shared_ptr<ZMRowObject> ZMRowObject::initWithTitleImageNameSelectionBlock(std::string title,
                                                                               const std::string& imageName,
                                                                               IndexPathBlock selectionBlock) {
    platform::assertMainQueue();
    auto row = initWithTitleSelectionBlock(std::move(title), std::move(selectionBlock));
    // Looked up when the row is made, not when a cell shows it.
    row->image = platform::UIImage::imageNamed(imageName);
    return row;
}

std::shared_ptr<ZMRowObject> ZMRowObject::initWithAssociatedObjectCellIdentifier(std::any associatedObject,
                                                                                 std::string cellIdentifier) {
    platform::assertMainQueue();
    auto row = std::make_shared<ZMRowObject>();
    row->associatedObject = std::move(associatedObject);
    row->cellIdentifier = std::move(cellIdentifier);
    return row;
}

std::vector<std::shared_ptr<ZMRowObject>> ZMRowObject::rowObjects(const std::vector<std::any>& objects,
                                                                  const std::string& cellIndentifier) {
    platform::assertMainQueue();
    std::vector<std::shared_ptr<ZMRowObject>> rows;
    rows.reserve(objects.size());
    // Each std::any is copied, so the caller's vector stays intact; an object held through a
    // shared pointer is still shared with the row.
    for (const auto& object : objects) rows.push_back(initWithAssociatedObjectCellIdentifier(object, cellIndentifier));
    return rows;
}

}  // namespace zm
