/*
 * Draws placeholder pictures that reveal nothing of a document beyond its kind. The document type
 * selects a style, the style builds a small tree of off-screen views around an icon, and
 * ItemViewCapture lays the tree out and turns it into an image. Only the icon style looks at the
 * item's file name, and no style reads the document itself.
 */
#include "ui/cards/ItemInterationController+ProtectedPreview.h"

#include <string_view>
#include <utility>

#include "items/DocumentType.h"
#include "items/ItemInterationController.h"
#include "media/iOSMacImage.h"
#include "platform/graphics/UIImage.h"
#include "platform/uikit/UIImageView.h"
#include "ui/cards/ItemViewCapture.h"

namespace kestrin::ProtectedPreview {

namespace {

using platform::CGRect;

// Shared by the outer views and the icon views, so an icon centred in its own view is also centred
// in the picture.
constexpr CGRect kCanvas{{0, 0}, {kCanvasWidth, kCanvasHeight}};

// Suffix -> icon, tested in this order.
constexpr std::pair<std::string_view, const char*> kGenericIcons[] = {
    {".pages", "doctypeIcon_Pages.png"},       {".numbers", "doctypeIcon_Numbers.png"},
    {".key", "doctypeIcon_Keynote.png"},       {".doc", "doctypeIcon_MSWord.png"},
    {".docx", "doctypeIcon_MSWord.png"},       {".xls", "doctypeIcon_MSExcel.png"},
    {".xlsx", "doctypeIcon_MSExcel.png"},      {".ppt", "doctypeIcon_MSPowerpoint.png"},
    {".pptx", "doctypeIcon_MSPowerpoint.png"}, {".pps", "doctypeIcon_MSPowerpoint.png"},
    {".ppsx", "doctypeIcon_MSPowerpoint.png"}, {".pdf", "doctypeIcon_txt.png"},
};

// The size test must come first: for a text shorter than the suffix the subtraction would wrap and
// substr would throw.
bool endsWith(std::string_view text, std::string_view suffix) {
    return text.size() >= suffix.size() && text.substr(text.size() - suffix.size()) == suffix;
}

// An image view of the canvas bounds showing the icon at its own size, centred.
std::shared_ptr<platform::UIImageView> iconView(std::shared_ptr<platform::UIImage> icon) {
    auto view = std::make_shared<platform::UIImageView>(kCanvas);
    view->setContentMode(platform::UIViewContentMode::Center);
    view->setImage(std::move(icon));
    return view;
}

// The canvas gets no background here, so the area around the icon is left as a plain view draws
// it.
std::shared_ptr<platform::UIImage> canvasWithIcon(std::shared_ptr<platform::UIImage> icon) {
    auto canvas = std::make_shared<platform::UIView>(kCanvas);
    canvas->addSubview(iconView(std::move(icon)));
    return ItemViewCapture::captureView(canvas);
}

}  // namespace

// Only the type is checked here; nothing tests whether the item is really protected, so that
// decision stays with the caller.
std::shared_ptr<platform::UIImage> generateProtectedDocumentPreview(ItemInterationController& item) {
    switch (item.docType()) {
        case DocumentType::kImage:
            return generateProtectedPreviewPhotoBorderStyle();
        case DocumentType::kScanImage:
        case DocumentType::kScanDoubleImage:
            return generateProtectedPreviewNoStyle();
        case DocumentType::kPDF:
        case DocumentType::kOther:
        case DocumentType::kNotSupported:
            return generateProtectedPreviewIconStyle(item);
        case DocumentType::kVideo:
            return generateProtectedPreviewVideoBorderStyle();
        // Standard cards end up here too, so callers must expect null for them.
        default:
            return nullptr;
    }
}

// The icon view is captured directly, without the enclosing canvas that canvasWithIcon adds.
std::shared_ptr<platform::UIImage> generateProtectedPreviewNoStyle() {
    auto view = iconView(iOSMacImage::imageNamed(kOtherDocumentIcon));
    return ItemViewCapture::captureView(view);
}

std::shared_ptr<platform::UIImage> generateProtectedPreviewPhotoBorderStyle() {
    return canvasWithIcon(iOSMacImage::imageNamed(kOtherDocumentIcon));
}

std::shared_ptr<platform::UIImage> generateProtectedPreviewIconStyle(ItemInterationController& item) {
    return canvasWithIcon(getMatchingDocumentGenericThumbnail(item));
}

// The frame image belongs to the outer view and the icon to its subview, so the icon is drawn over
// the frame.
std::shared_ptr<platform::UIImage> generateProtectedPreviewVideoBorderStyle() {
    auto frame = std::make_shared<platform::UIImageView>(kCanvas);
    frame->setImage(iOSMacImage::imageNamed(kVideoMask));
    frame->addSubview(iconView(iOSMacImage::imageNamed(kOtherDocumentIcon)));
    return ItemViewCapture::captureView(frame);
}

// Longer suffixes are not shadowed by shorter ones: "a.docx" does not end in ".doc", so the search
// goes on to ".docx". "A.PDF" matches nothing and gets the generic icon.
std::string genericThumbnailNameForFileName(const std::optional<std::string>& fileName) {
    if (fileName)
        for (const auto& [suffix, icon] : kGenericIcons)
            if (endsWith(*fileName, suffix)) return icon;
    return kOtherDocumentIcon;
}

// Returns the bare icon at its own size; generateProtectedPreviewIconStyle puts it on the canvas.
std::shared_ptr<platform::UIImage> getMatchingDocumentGenericThumbnail(ItemInterationController& item) {
    return iOSMacImage::imageNamed(genericThumbnailNameForFileName(item.fileName()));
}

}  // namespace kestrin::ProtectedPreview
