/*
 * Builds a read-only view for a local file, choosing the way to show it by the file's extension
 * alone. A PDF becomes a picture of its first page, and text and HTML both end in the same
 * non-editable text view. Each of these branches falls back to the name view when opening or
 * drawing fails, so a caller always has something to show. Nothing is kept between calls.
 */
#include "ui/viewer/LocalDocumentView.h"

#include <algorithm>
#include <cctype>
#include <fstream>

#include "media/DocumentText.h"
#include "media/PDFPageRenderer.h"
#include "platform/graphics/UIColor.h"
#include "platform/graphics/UIImage.h"
#include "platform/uikit/UIImageView.h"
#include "platform/uikit/UILabel.h"
#include "platform/uikit/UITextView.h"

namespace kestrin {

namespace {

// "Report.PDF" gives ".pdf", so the comparisons in viewForFile need lower case only. A name
// without an extension gives an empty string and ends in the name view. The character is taken as
// unsigned because std::tolower is undefined for negative values.
std::string lowerExtension(const std::filesystem::path& file) {
    std::string ext = file.extension().string();
    std::transform(ext.begin(), ext.end(), ext.begin(), [](unsigned char c) { return char(std::tolower(c)); });
    return ext;
}

bool readText(const std::filesystem::path& file, std::string* text) {
    std::ifstream in(file, std::ios::binary);
    if (!in) return false;
    // The buffer is opened to the full limit, then cut to what was really read: a 10-byte file
    // leaves 10 bytes, a 300 KiB file its first 262144. A short file makes the read report
    // failure, so gcount is used and not the stream's state. An empty file still counts as read
    // and shows as a blank text.
    text->resize(LocalDocumentView::kMaxTextBytes);
    in.read(text->data(), std::streamsize(text->size()));
    text->resize(size_t(in.gcount()));
    return true;
}

std::shared_ptr<platform::UIView> textView(const std::string& text, platform::CGSize size) {
    auto view = std::make_shared<platform::UITextView>(platform::CGRect{{0, 0}, size});
    view->setEditable(false);
    view->setText(text);
    view->setBackgroundColor(platform::UIColor::whiteColor());
    return view;
}

std::shared_ptr<platform::UIView> nameView(const std::filesystem::path& file, platform::CGSize size) {
    auto box = std::make_shared<platform::UIView>(platform::CGRect{{0, 0}, size});
    auto sign = std::make_shared<platform::UILabel>();
    // The sign ends at the middle of the view and the name starts 4 points below it: at a height
    // of 480 the sign spans 180 to 240 and the name 244 to 268.
    sign->setFrame({{0, size.height / 2 - 60}, {size.width, 60}});
    sign->setText("\xF0\x9F\x93\x84");  // a page with a curl
    sign->setTextAlignment(platform::NSTextAlignment::Center);
    box->addSubview(sign);
    auto name = std::make_shared<platform::UILabel>();
    // Ten points are left free on each side; a view narrower than 20 gets a width of 0 instead of
    // a negative one.
    name->setFrame({{10, size.height / 2 + 4}, {std::max(0.0, size.width - 20), 24}});
    name->setText(file.filename().string());
    name->setTextAlignment(platform::NSTextAlignment::Center);
    box->addSubview(name);
    return box;
}

}  // namespace

std::shared_ptr<platform::UIView> LocalDocumentView::viewForFile(const std::filesystem::path& file,
                                                                 platform::CGSize size) {
    const std::string ext = lowerExtension(file);
    if (ext == ".pdf") {
        auto document = PDFPageRenderer::open(file);
        // The tests run left to right, so an unopened document is not asked for its pages and page
        // 0 is drawn only when there is one.
        auto page = document && document->pageCount() > 0 ? document->imageOfPage(0, size, 0) : nullptr;
        if (page) {
            auto view = std::make_shared<platform::UIImageView>(platform::CGRect{{0, 0}, size});
            view->setImage(page);
            view->setContentMode(platform::UIViewContentMode::ScaleAspectFit);
            view->setBackgroundColor(platform::UIColor::whiteColor());
            return view;
        }
        return nameView(file, size);
    }
    if (ext == ".txt" || ext == ".text" || ext == ".csv" || ext == ".log" || ext == ".md") {
        std::string text;
        if (readText(file, &text)) return textView(text, size);
        return nameView(file, size);
    }
    if (ext == ".html" || ext == ".htm") {
        std::string html;
        // The byte limit applies to the markup, before the text is taken out of it, so the text
        // shown may be much shorter than the limit.
        if (readText(file, &html)) return textView(DocumentText::textOfHTML(html), size);
        return nameView(file, size);
    }
    return nameView(file, size);
}

}  // namespace kestrin
