#pragma once

#include <string>

#include "media/CustomQuickLookDetailViewController.h"

namespace kestrin {

// The page of a video: the stored preview picture, fitted and not zoomable,
// and the viewer's playback controls while it is the page in front.
class VideoViewController : public CustomQuickLookDetailViewController {
public:
    // "m:s" as "%02d:%02d", preceded by "h:" from one hour on (75.9 s: "01:15";
    // 3725 s: "1:02:05"). A negative or non-finite time counts as 0.
    static std::string timeDurationForDuration(double seconds);

    void loadVeryLightRepresentationOfFile() override;
    void linkButtonItem() override;
    void setOpenedFromPeekAndPop(bool opened) { openedFromPeekAndPop_ = opened; }
    bool openedFromPeekAndPop() const { return openedFromPeekAndPop_; }

private:
    bool openedFromPeekAndPop_ = false;
};

}  // namespace kestrin
