/*
 * Chooses the picture for an item's card (its thumbnail, its document preview or its template
 * background) and passes it to CardView::cardViewWithRowImage with the document type, card size
 * and favourite flag.
 */
#include "ui/browse/ItemInterationController+cardView.h"

#include "common/SystemVersionManager.h"
#include "items/ItemInterationController.h"
#include "store/ZMFileType.h"
#include "ui/cards/CardView.h"

namespace kestrin::cardView {

std::shared_ptr<CardView> cardViewForSpringBoard(ItemInterationController& item) {
    return CardView::cardViewWithRowImage(item.thumbnailCard(), item.docType(), FileTypeThumbnailCardSpringBoard,
                                          item.isFavorite());
}

std::shared_ptr<CardView> cardViewForItemControllerWithLowResolutionOption(ItemInterationController& item,
                                                                           bool lowResolution, int fileType) {
    if (item.hasFileDocument()) {
        auto preview = item.getVisibleDocumentPreview();
        // The template background is no substitute for a missing preview: the item is marked and
        // the caller gets null, which it must handle.
        if (!preview) {
            item.setErrorDocumentPreviewIsMissing(true);
            return nullptr;
        }
        return CardView::cardViewWithRowImage(preview, item.docType(), fileType, false);
    }
    // A retina iPad overrides the request: there, even lowResolution = true takes the full
    // background.
    const bool useLowResolution = lowResolution && !SystemVersionManager::isiPadRetinaDisplay();
    auto background = useLowResolution ? item.getCustomBackgroundLowResolution() : item.getCustomBackground();
    return CardView::cardViewWithRowImage(background, item.docType(), fileType, false);
}

}  // namespace kestrin::cardView
