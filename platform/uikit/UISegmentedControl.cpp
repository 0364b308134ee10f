/*
 * Keeps a row of equally wide segments and the index of the selected one, and turns taps into
 * selection changes. Inserting and removing adjust the index so that the same segment stays
 * selected. Hit testing and segment centres both rest on segmentWidth(), so they agree with each
 * other. Accessors given an index outside the row return an empty result or do nothing.
 */
#include "platform/uikit/UISegmentedControl.h"

#include <algorithm>

namespace platform {

UISegmentedControl::UISegmentedControl() = default;

UISegmentedControl::UISegmentedControl(const std::vector<std::string>& items) {
    for (const auto& item : items) segments_.push_back({item, nullptr, true});
}

void UISegmentedControl::setSelectedSegmentIndex(long index) {
    // An index outside the row clears the selection. No ValueChanged is sent from here; that is
    // left to taps.
    selected_ = (index >= 0 && index < numberOfSegments()) ? index : UISegmentedControlNoSegment;
}

void UISegmentedControl::insertSegmentWithTitle(const std::string& title, long index, bool) {
    // Out-of-range positions go to the nearest end: with 3 segments, -5 becomes 0 and 99 becomes
    // 3, which appends.
    index = std::clamp(index, 0L, numberOfSegments());
    segments_.insert(segments_.begin() + index, Segment{title, nullptr, true});
    // With segment 1 selected, inserting at 1 moves it to 2. No selection is -1, below any clamped
    // index, so it stays as it is.
    if (selected_ >= index) ++selected_;
}

void UISegmentedControl::insertSegmentWithImage(std::shared_ptr<UIImage> image, long index, bool) {
    index = std::clamp(index, 0L, numberOfSegments());
    segments_.insert(segments_.begin() + index, Segment{std::nullopt, std::move(image), true});
    if (selected_ >= index) ++selected_;
}

void UISegmentedControl::removeSegmentAtIndex(long index, bool) {
    if (index < 0 || index >= numberOfSegments()) return;
    segments_.erase(segments_.begin() + index);
    if (selected_ == index) {
        selected_ = UISegmentedControlNoSegment;
    } else if (selected_ > index) {
        // With segment 2 selected, removing segment 0 leaves the same segment selected at index 1.
        --selected_;
    }
}

void UISegmentedControl::removeAllSegments() {
    segments_.clear();
    selected_ = UISegmentedControlNoSegment;
}

std::optional<std::string> UISegmentedControl::titleForSegmentAtIndex(long index) const {
    if (index < 0 || index >= numberOfSegments()) return std::nullopt;
    return segments_[static_cast<size_t>(index)].title;
}

void UISegmentedControl::setTitle(const std::string& title, long index) {
    if (index < 0 || index >= numberOfSegments()) return;
    segments_[static_cast<size_t>(index)].title = title;
}

std::shared_ptr<UIImage> UISegmentedControl::imageForSegmentAtIndex(long index) const {
    if (index < 0 || index >= numberOfSegments()) return nullptr;
    return segments_[static_cast<size_t>(index)].image;
}

void UISegmentedControl::setEnabledForSegmentAtIndex(bool enabled, long index) {
    if (index < 0 || index >= numberOfSegments()) return;
    segments_[static_cast<size_t>(index)].enabled = enabled;
}

bool UISegmentedControl::isEnabledForSegmentAtIndex(long index) const {
    if (index < 0 || index >= numberOfSegments()) return false;
    return segments_[static_cast<size_t>(index)].enabled;
}

double UISegmentedControl::segmentWidth() const {
    if (segments_.empty()) return 0;
    return bounds().size.width > 0 ? bounds().size.width / double(segments_.size()) : 60.0;
}

long UISegmentedControl::segmentIndexAtPoint(CGPoint point) const {
    const double w = segmentWidth();
    // The width is 0 when there are no segments, and returning here avoids dividing by it.
    if (w <= 0) return UISegmentedControlNoSegment;
    // For 3 segments over 300 points each is 100 wide: x = 250 gives 2, while x = 300 gives 3,
    // which is past the end and yields no segment.
    const long index = static_cast<long>(point.x / w);
    return (index >= 0 && index < numberOfSegments()) ? index : UISegmentedControlNoSegment;
}

CGPoint UISegmentedControl::centerOfSegment(long index) const {
    const double w = segmentWidth();
    return {w * (double(index) + 0.5), bounds().size.height / 2};
}

CGSize UISegmentedControl::intrinsicContentSize() const { return {60.0 * double(segments_.size()), 29}; }

void UISegmentedControl::didTapInside(CGPoint point) {
    const long index = segmentIndexAtPoint(point);
    if (index == UISegmentedControlNoSegment || !segments_[static_cast<size_t>(index)].enabled) return;
    // Tapping the segment that is already selected sends nothing, unless the control is momentary.
    if (index == selected_ && !momentary) return;
    selected_ = momentary ? UISegmentedControlNoSegment : index;
    sendActionsForControlEvents(UIControlEventValueChanged);
}

}  // namespace platform
