/*
 * Turns an item into the viewer page that will show it. The item's availability is asked first and
 * outranks its document type: an item that cannot be read gets the "no data" page whatever its
 * type. Whichever page is made then goes through the same two steps, nib name first and item and
 * index second, so the caller gets it ready to be put in the viewer.
 */
#include "ui/viewer/ItemInterationController+ItemDetailController.h"

#include "items/DocumentType.h"
#include "items/ItemInterationController.h"
#include "ui/viewer/FileDocumentQLViewController.h"
#include "ui/viewer/ImageFileDetailViewController.h"
#include "ui/viewer/NoDataAvailableDetailViewController.h"
#include "ui/viewer/ScanCardDetailController.h"
#include "ui/viewer/StandardCardDetailController.h"
#include "ui/viewer/VideoViewController.h"
#include "platform/uikit/UIDevice.h"

namespace kestrin::ItemDetailController {

namespace {

// A type not listed gets the base page rather than null, which lets the caller use the result
// unchecked.
std::shared_ptr<CustomQuickLookDetailViewController> pageForDocumentType(int32_t type) {
    switch (type) {
        case DocumentType::kStandardCard:
            return std::make_shared<StandardCardDetailController>();
        case DocumentType::kImage:
            return std::make_shared<ImageFileDetailViewController>();
        case DocumentType::kScanImage:
        case DocumentType::kScanDoubleImage:
            return std::make_shared<ScanCardDetailController>();
        case DocumentType::kPDF:
        case DocumentType::kOther:
            return std::make_shared<FileDocumentQLViewController>();
        case DocumentType::kVideo:
            return std::make_shared<VideoViewController>();
        default:
            return std::make_shared<CustomQuickLookDetailViewController>();
    }
}

}  // namespace

std::shared_ptr<CustomQuickLookDetailViewController> itemDetailViewControllerAtIndex(
    const std::shared_ptr<ItemInterationController>& item, int64_t index,
    const std::function<bool(const ItemInterationController&)>& canBeOpen) {
    if (!item) return nullptr;
    // Calling an empty std::function throws, so an empty `canBeOpen` is replaced by one that
    // answers true.
    const int availability =
        item->dataAvailability(canBeOpen ? canBeOpen : [](const ItemInterationController&) { return true; });
    std::shared_ptr<CustomQuickLookDetailViewController> page;
    if (availability == 1 || availability == 2) {
        auto noData = std::make_shared<NoDataAvailableDetailViewController>();
        // The code is handed over before the page is returned, because the page picks its picture
        // and label from it once, when it loads.
        noData->setDataAvailability(availability);
        page = noData;
    } else {
        page = pageForDocumentType(item->docType());
    }
    page->setNibName(platform::UI_USER_INTERFACE_IDIOM() == platform::UIUserInterfaceIdiom::Pad
                         ? CustomQuickLookDetailViewController::kNibTablet
                         : CustomQuickLookDetailViewController::kNibPhone);
    page->initWithItemInteractionControllerAtIndex(item, index);
    return page;
}

}  // namespace kestrin::ItemDetailController
