/*
 * Decides what one item hands to the activity sheet, from the item's document type and the
 * activity the user picked. Cards become text or a freshly exported PDF, while other documents are
 * decrypted to a file whose path, or a web view loading it, is returned. Answers travel in a
 * std::any whose held type depends on the branch taken, so a receiver has to check both for
 * emptiness and for the type. The emailAsPDF_ flag alters the mail branch, so it must be set
 * before the sheet asks for its item.
 */
#include "ui/cards/ItemActivityItemSource.h"

#include <filesystem>

#include "items/DocumentType.h"
#include "items/ItemInterationController.h"
#include "platform/dispatch/MainQueueCheck.h"
#include "platform/foundation/NSBundle.h"
#include "platform/uikit/NSURLRequest.h"
#include "platform/uikit/UIActivity.h"
#include "platform/uikit/UIActivityViewController.h"
#include "platform/uikit/UIWebView.h"
#include "ui/cards/ItemInterationController+ExportAsPDF.h"
#include "ui/cards/ItemInterationController+ShareText.h"

namespace kestrin {

ItemActivityItemSource::ItemActivityItemSource(std::shared_ptr<ItemInterationController> item)
    : item_(std::move(item)) {}

// Reads item_ without a null test, so the caller must have returned on a null item first.
bool ItemActivityItemSource::isCard() const {
    const int type = item_->docType();
    return type == DocumentType::kStandardCard || type == DocumentType::kScanImage ||
           type == DocumentType::kScanDoubleImage;
}

std::any ItemActivityItemSource::cardPDF() {
    // The result is unwrapped before it enters the std::any; wrapping it whole would make a failed
    // export look like a value.
    auto pdf = ExportAsPDF::exportAsPDF(*item_);
    return pdf ? std::any(*pdf) : std::any();
}

std::any ItemActivityItemSource::decryptedDocument() {
    auto copy = item_->fileNotEncryptedOnDisk(false);
    return copy ? std::any(*copy) : std::any();
}

std::any ItemActivityItemSource::activityViewControllerPlaceholderItem(platform::UIActivityViewController&) {
    platform::assertMainQueue();
    if (!item_) return {};
    const int type = item_->docType();
    if (type != DocumentType::kImage && type != DocumentType::kVideo) return cardPDF();
    return decryptedDocument();
}

std::any ItemActivityItemSource::activityViewControllerItemForActivityType(
    platform::UIActivityViewController&, const std::optional<std::string>& activityType) {
    platform::assertMainQueue();
    if (!item_) return {};
    const std::string type = activityType.value_or("");
    if (isCard()) {
        // With emailAsPDF_ set, mail fails this test and the message test too, and so ends at the
        // card PDF.
        if (type == platform::UIActivityTypeMail && !emailAsPDF_) return ShareText::itemHTMLString(*item_);
        if (type == platform::UIActivityTypeMessage) return ShareText::itemSMSString(*item_);
        return cardPDF();
    }
    auto document = item_->fileNotEncryptedOnDisk(false);
    if (!document) return {};
    if (type == platform::UIActivityTypePrint && item_->docType() != DocumentType::kVideo) {
        auto webView = std::make_shared<platform::UIWebView>();
        webView->loadRequest(platform::uikit::NSURLRequest::requestWithURL("file://" + document->string()));
        return webView;
    }
    return *document;
}

std::string ItemActivityItemSource::activityViewControllerSubjectForActivityType(
    platform::UIActivityViewController&, const std::optional<std::string>& activityType) {
    platform::assertMainQueue();
    // An absent activity type compares unequal to an engaged optional, so it needs no null branch
    // of its own.
    if (activityType == std::optional<std::string>(platform::UIActivityTypeMail))
        return platform::NSLocalizedString(kMailSubjectKey);
    return "";
}

}  // namespace kestrin
