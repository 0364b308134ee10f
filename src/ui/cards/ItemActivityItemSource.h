#pragma once

#include <any>
#include <memory>
#include <optional>
#include <string>

namespace platform {
class UIActivityViewController;
}

namespace kestrin {

class ItemInterationController;

// What the activity sheet shares for one item. Cards (document types
// kStandardCard, kScanImage and kScanDoubleImage) go out as the HTML body by mail, as the message text by message, and
// as the card PDF to anything else (and to mail when emailAsPDF is set, as
// when several items are shared at once). Other documents go out as their
// decrypted copy, or, for printing (videos excepted), as a web view that
// loads it. Answers are a std::string (texts), a std::filesystem::path
// (files) or a std::shared_ptr<platform::UIWebView> (printing); an empty
// std::any when the file cannot be made. Main thread.
class ItemActivityItemSource {
public:
    // The mail subject key of the main bundle's string table.
    static constexpr const char* kMailSubjectKey = "Secret Thing";

    explicit ItemActivityItemSource(std::shared_ptr<ItemInterationController> item);

    const std::shared_ptr<ItemInterationController>& item() const { return item_; }
    bool emailAsPDF() const { return emailAsPDF_; }
    void setEmailAsPDF(bool asPDF) { emailAsPDF_ = asPDF; }

    // The kind of thing that will be shared: the card PDF for document types
    // other than pictures and videos, else the decrypted document.
    std::any activityViewControllerPlaceholderItem(platform::UIActivityViewController& controller);
    // The thing shared with that activity (see the class comment).
    std::any activityViewControllerItemForActivityType(platform::UIActivityViewController& controller,
                                                       const std::optional<std::string>& activityType);
    // The localised "Secret Thing" for mail, else "".
    std::string activityViewControllerSubjectForActivityType(platform::UIActivityViewController& controller,
                                                             const std::optional<std::string>& activityType);

private:
    bool isCard() const;
    std::any cardPDF();
    std::any decryptedDocument();

    std::shared_ptr<ItemInterationController> item_;
    bool emailAsPDF_ = false;
};

}  // namespace kestrin
