#pragma once

#include <memory>

namespace platform {
class UIBarButtonItem;
class UIButton;
class UILabel;
class UINavigationItem;
}  // namespace platform

namespace kestrin {

class CustomQuickLookDetailViewController;
class CustomUISlider;

// The viewer's playback controls, lent to the page in front and taken back
// from every other page.
struct QuickLookSharedControls {
    std::shared_ptr<platform::UIBarButtonItem> playButton;
    std::shared_ptr<platform::UIButton> playButtonBig;
    // Tells its delegate (the video page in front) when a drag starts, moves and ends.
    std::shared_ptr<CustomUISlider> timingSlider;
    std::shared_ptr<platform::UILabel> leftTextSlider;
    std::shared_ptr<platform::UILabel> rightTextSlider;
    std::shared_ptr<platform::UINavigationItem> navigationItem;
};

// What a page asks of the viewer that holds it.
class CustomQuickLookDetailControllerDelegate {
public:
    virtual ~CustomQuickLookDetailControllerDelegate() = default;
    // Action 0: the page's item must be unlocked (missing key or closed category).
    virtual void CustomQuickLookDetailControllerDidMakeAction(CustomQuickLookDetailViewController& page,
                                                              int action) = 0;
    // The controls lent to the page in front.
    virtual QuickLookSharedControls quickLookSharedControls() = 0;
};

}  // namespace kestrin
