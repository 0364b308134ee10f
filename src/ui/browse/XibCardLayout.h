#pragma once

#include <memory>

#include "store/ZMFileType.h"
#include "ui/cards/FullSizeCardLayout.h"

namespace kestrin {

// The full-size card captured from the item's card layout (the controller the
// item screens show the card with), at the document preview's card size.
class XibCardLayout : public FullSizeCardLayout {
public:
    // Card size the full card is laid out at (the document preview size).
    static constexpr int kFullSizeCardFileType = FileTypePreviewFileDocument;

    std::shared_ptr<platform::UIImage> captureFullSizeCard(ItemInterationController& item,
                                                           bool protectedCard) override;
};

}  // namespace kestrin
