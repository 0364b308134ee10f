#pragma once

#include <memory>

#include "ui/viewer/CustomQuickLookDetailViewController.h"

namespace platform {
class UIImage;
}

namespace kestrin {

// The page of a scanned card (one or two sides): the small card first, then
// the side being shown as a card at its own size, zoomable. A tap on a
// two-sided card turns it; the side shown is stored in the item and
// committed, so the lists show the side last viewed.
class ScanCardDetailController : public CustomQuickLookDetailViewController {
public:
    static constexpr double kFlipDuration = 0.3;

    void viewDidLoad() override;
    void loadVeryLightRepresentationOfFile() override;
    void loadFileScreenSize() override;

    bool isCardDoubleSide();
    bool isScanCard(ImageScrollView&) override { return true; }
    // Turns the card unless a turn is running; commits the side when it ends.
    void askToFlipSideOnViewForCard(ImageScrollView& scrollView, const std::shared_ptr<platform::UIImageView>& imageView,
                                    const std::shared_ptr<platform::UIView>& card) override;
    // The picture of the side the item shows (its back side or its front side).
    std::shared_ptr<platform::UIImage> imageForScanCard();
    bool isAnimating() const { return isAnimating_; }
    const std::shared_ptr<platform::UIView>& preview() const { return preview_; }

private:
    void removePreview();

    bool loadDileAlreadyDone_ = false;
    bool isAnimating_ = false;
    std::shared_ptr<platform::UIView> preview_;
};

}  // namespace kestrin
