#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/graphics/UIImage.h"
#include "platform/uikit/UIControl.h"

namespace platform {

inline constexpr long UISegmentedControlNoSegment = -1;

// Segments with titles or images, one of them selected. A tap on a segment
// selects it and sends ValueChanged. Segments share the width equally (60
// points each while the control has no width yet).
class UISegmentedControl : public UIControl {
public:
    UISegmentedControl();
    explicit UISegmentedControl(const std::vector<std::string>& items);

    long numberOfSegments() const { return static_cast<long>(segments_.size()); }
    long selectedSegmentIndex() const { return selected_; }
    void setSelectedSegmentIndex(long index);
    void insertSegmentWithTitle(const std::string& title, long index, bool animated);
    void insertSegmentWithImage(std::shared_ptr<UIImage> image, long index, bool animated);
    void removeSegmentAtIndex(long index, bool animated);
    void removeAllSegments();
    std::optional<std::string> titleForSegmentAtIndex(long index) const;
    void setTitle(const std::string& title, long index);
    std::shared_ptr<UIImage> imageForSegmentAtIndex(long index) const;
    void setEnabledForSegmentAtIndex(bool enabled, long index);
    bool isEnabledForSegmentAtIndex(long index) const;
    bool momentary = false;

    // The segment under a point of the control.
    long segmentIndexAtPoint(CGPoint point) const;
    // The centre of a segment in the control's coordinates.
    CGPoint centerOfSegment(long index) const;
    double segmentWidth() const;

    CGSize intrinsicContentSize() const override;

protected:
    void didTapInside(CGPoint point) override;

private:
    struct Segment {
        std::optional<std::string> title;
        std::shared_ptr<UIImage> image;
        bool enabled = true;
    };
    std::vector<Segment> segments_;
    long selected_ = UISegmentedControlNoSegment;
};

}  // namespace platform
