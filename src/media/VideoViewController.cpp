/*
 * Shows a video page's stored preview, puts the playback controls into their starting state and
 * formats times for display. The preview comes from the item controller, and without one the
 * display is left as it was. Each shared control may be absent, so it is tested before it is used.
 */
#include "media/VideoViewController.h"

#include <cmath>
#include <cstdio>

#include "items/ItemInterationController.h"
#include "platform/foundation/NSBundle.h"
#include "platform/uikit/UIBarButtonItem.h"
#include "platform/uikit/UIButton.h"
#include "platform/uikit/UILabel.h"
#include "platform/uikit/UISlider.h"
#include "store/ZMFileType.h"

namespace kestrin {

std::string VideoViewController::timeDurationForDuration(double seconds) {
    // Has to run before the casts below, because converting NaN or infinity to an integer is
    // undefined.
    if (!std::isfinite(seconds) || seconds < 0) seconds = 0;
    const long long h = static_cast<long long>(std::floor(seconds / 3600));
    const long long m = static_cast<long long>(std::floor((seconds - 3600.0 * double(h)) / 60));
    // The cast drops the fraction, so a second counts once it is complete: 7325.9 gives h 2, m 2,
    // s 5 and "2:02:05".
    const long long s = static_cast<long long>(seconds - 60.0 * double(m) - 3600.0 * double(h));
    char text[64];
    if (h >= 1) {
        std::snprintf(text, sizeof text, "%lld:%02lld:%02lld", h, m, s);
    } else {
        std::snprintf(text, sizeof text, "%02lld:%02lld", m, s);
    }
    return text;
}

void VideoViewController::loadVeryLightRepresentationOfFile() {
    if (!itemIC()) return;
    displayImage(itemIC()->getImageForDocumentType(FileTypeVideoPreview), true, false, 4);
}

void VideoViewController::linkButtonItem() {
    const auto& c = sharedControls();
    if (c.playButton) {
        c.playButton->setEnabled(true);
        c.playButton->setTitle(platform::NSLocalizedString("Play"));
    }
    if (c.playButtonBig) c.playButtonBig->setHidden(pageIsScrolling());
    if (c.leftTextSlider) {
        c.leftTextSlider->setHidden(false);
        c.leftTextSlider->setText(std::string());
    }
    if (c.rightTextSlider) {
        c.rightTextSlider->setHidden(false);
        c.rightTextSlider->setText(std::string());
    }
    if (c.timingSlider) {
        c.timingSlider->setHidden(false);
        // Disabled and at 0, so the slider carries no position over from earlier use.
        c.timingSlider->setEnabled(false);
        c.timingSlider->setValue(0);
    }
}

}  // namespace kestrin
