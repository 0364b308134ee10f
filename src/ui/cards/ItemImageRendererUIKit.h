#pragma once

#include <memory>

#include "items/ItemImageRenderer.h"
#include "ui/cards/FullSizeCardLayout.h"

namespace kestrin {

// The item model's drawing service on the app's views: cards captured from
// their layouts, document previews, protected placeholders and the card
// title image. Main thread.
class ItemImageRendererUIKit : public ItemImageRenderer {
public:
    // The full-size cards are captured from `fullSizeCards`; without it the
    // renderer draws no full-size card (and reports each as not drawn).
    explicit ItemImageRendererUIKit(std::shared_ptr<FullSizeCardLayout> fullSizeCards);

    std::shared_ptr<platform::UIImage> generateCardFullSizeiOSProtected(ItemInterationController& item,
                                                                        bool protectedCard) override;
    std::shared_ptr<platform::UIImage> generateCardTitleFullSize(ItemInterationController& item) override;
    std::shared_ptr<platform::UIImage> generateDocumentPreviewiOS(ItemInterationController& item) override;
    std::shared_ptr<platform::UIImage> generateProtectedDocumentPreview(ItemInterationController& item) override;
    std::shared_ptr<platform::UIImage> compositeImageFor2SideCard(ItemInterationController& item) override;

private:
    std::shared_ptr<FullSizeCardLayout> fullSizeCards_;
};

// Makes ItemImageRendererUIKit, capturing full-size cards from
// `fullSizeCards`, the renderer of every item controller; the app calls it
// once at start-up, before any item is drawn.
void registerItemImages(std::shared_ptr<FullSizeCardLayout> fullSizeCards);

}  // namespace kestrin
