#pragma once

#include <memory>

namespace platform {
class UIImage;
}

namespace kestrin {

class ItemInterationController;

// The drawing service the item model calls for the pictures that need views
// (cards captured off screen, document previews, protected placeholders). The
// item model itself never includes a view: the app registers an implementation
// at start-up, tests register their own. Every member runs on the main thread
// and answers a null image when it cannot draw; callers treat null as a failed
// drawing (the item's thumbnail generation then fails), never as a crash.
class ItemImageRenderer {
public:
    virtual ~ItemImageRenderer() = default;

    // Registers the renderer every item controller draws through; null
    // unregisters it (tests). Safe on any thread.
    static void setShared(std::shared_ptr<ItemImageRenderer> renderer);
    // The registered renderer, or null when none is registered: the item
    // model then draws nothing and reports the failure.
    static std::shared_ptr<ItemImageRenderer> shared();

    // The item's card layout rendered off screen and captured, its data
    // masked when protectedCard is set; null when the card cannot show its
    // document preview or cannot be drawn.
    virtual std::shared_ptr<platform::UIImage> generateCardFullSizeiOSProtected(ItemInterationController& item,
                                                                              bool protectedCard) = 0;
    // The card title strip drawn over the item's full-size card slot (phones
    // only); null when it cannot be drawn.
    virtual std::shared_ptr<platform::UIImage> generateCardTitleFullSize(ItemInterationController& item) = 0;
    // The preview of the item's first document by document type (picture,
    // scan, PDF first page, video still framed); null for other types or
    // when the document cannot be read. A video also leaves its still as
    // FileTypeVideoPreview through the item's image writer.
    virtual std::shared_ptr<platform::UIImage> generateDocumentPreviewiOS(ItemInterationController& item) = 0;
    // The placeholder shown instead of a document whose content is hidden;
    // null for document types without a placeholder.
    virtual std::shared_ptr<platform::UIImage> generateProtectedDocumentPreview(ItemInterationController& item) = 0;
    // Both sides of a two-sided scan in one picture (front over back), for
    // printing and previews; null when the front cannot be read. A renderer
    // without it answers null.
    virtual std::shared_ptr<platform::UIImage> compositeImageFor2SideCard(ItemInterationController& item) {
        (void)item;
        return nullptr;
    }
};

}  // namespace kestrin
