#pragma once

#include <memory>

#include "ui/viewer/CustomQuickLookDetailViewController.h"

namespace kestrin {

// The page of a standard card: the card as the lists show it, then, once the
// viewer says so, the read-only live card (built once per page). The page
// sits between the viewer's bars.
class StandardCardDetailController : public CustomQuickLookDetailViewController {
public:
    // 540 x 340 points on a tablet, 300 x 189 otherwise.
    static platform::CGSize sizeForCard();

    void loadVeryLightRepresentationOfFile() override;
    void loadFileScreenSize() override;
    bool needCurrentControllerToolBar() override { return true; }

    const std::shared_ptr<platform::UIView>& preview() const { return preview_; }
    const std::shared_ptr<platform::UIView>& liveCard() const { return liveCard_; }

private:
    void removePreview();

    std::shared_ptr<platform::UIView> preview_;
    std::shared_ptr<platform::UIView> liveCard_;
};

}  // namespace kestrin
