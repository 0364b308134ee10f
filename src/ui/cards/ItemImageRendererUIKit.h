#pragma once

#include <memory>

#include "items/ItemImageRenderer.h"

namespace kestrin {

// The item model's drawing service on the app's views: cards captured from
// their layouts, document previews, protected placeholders and the card
// title image. Main thread.
class ItemImageRendererUIKit : public ItemImageRenderer {
public:
    std::shared_ptr<platform::UIImage> generateCardFullSizeiOSProtected(ItemInterationController& item,
                                                                        bool protectedCard) override;
    std::shared_ptr<platform::UIImage> generateCardTitleFullSize(ItemInterationController& item) override;
    std::shared_ptr<platform::UIImage> generateDocumentPreviewiOS(ItemInterationController& item) override;
    std::shared_ptr<platform::UIImage> generateProtectedDocumentPreview(ItemInterationController& item) override;
    std::shared_ptr<platform::UIImage> compositeImageFor2SideCard(ItemInterationController& item) override;
};

// Makes ItemImageRendererUIKit the renderer of every item controller; the app
// calls it once at start-up, before any item is drawn.
void registerItemImages();

}  // namespace kestrin
