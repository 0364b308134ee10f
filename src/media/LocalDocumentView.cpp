/*
 * Builds a read-only view of a local document, choosing the kind of view by the file's extension.
 * A PDF shows its first page as an image, plain text is shown as it stands, and HTML is first
 * reduced to text by a single pass over its tags. Anything else, and any file that cannot be read
 * or drawn, ends in a view with a page sign and the file's name, so the caller gets a view in each
 * case.
 */
#include "media/LocalDocumentView.h"

#include <algorithm>
#include <cctype>
#include <fstream>

#include "media/PDFPageRenderer.h"
#include "platform/graphics/UIColor.h"
#include "platform/graphics/UIImage.h"
#include "platform/uikit/UIImageView.h"
#include "platform/uikit/UILabel.h"
#include "platform/uikit/UITextView.h"

namespace kestrin {

namespace {

// Lowers the extension so that "Plan.PDF" and "plan.pdf" are treated alike. The characters pass as
// unsigned char because tolower is undefined for negative values, which bytes above 127 can be.
std::string lowerExtension(const std::filesystem::path& file) {
    std::string ext = file.extension().string();
    std::transform(ext.begin(), ext.end(), ext.begin(), [](unsigned char c) { return char(std::tolower(c)); });
    return ext;
}

bool readText(const std::filesystem::path& file, std::string* text) {
    std::ifstream in(file, std::ios::binary);
    if (!in) return false;
    // The buffer is sized to the limit first and then cut to what was read. A longer file is shown
    // only up to kMaxTextBytes, and an empty one gives an empty text and still counts as read.
    text->resize(LocalDocumentView::kMaxTextBytes);
    in.read(text->data(), std::streamsize(text->size()));
    text->resize(size_t(in.gcount()));
    return true;
}

std::string lower(std::string s) {
    std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) { return char(std::tolower(c)); });
    return s;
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
    sign->setFrame({{0, size.height / 2 - 60}, {size.width, 60}});
    sign->setText("\xF0\x9F\x93\x84");  // a page with a curl
    sign->setTextAlignment(platform::NSTextAlignment::Center);
    box->addSubview(sign);
    auto name = std::make_shared<platform::UILabel>();
    // The sign and the name sit around the middle: in a view 100 wide and 200 high the sign spans
    // 40 to 100 and the name 104 to 128, 80 wide. The clamp keeps the width from going negative in
    // views narrower than 20.
    name->setFrame({{10, size.height / 2 + 4}, {std::max(0.0, size.width - 20), 24}});
    name->setText(file.filename().string());
    name->setTextAlignment(platform::NSTextAlignment::Center);
    box->addSubview(name);
    return box;
}

}  // namespace

// Works in two passes: the first drops tags and decodes entities, the second folds white space.
// "<p>A &amp; B</p>" first becomes a line break, "A & B" and another break, then just "A & B".
std::string LocalDocumentView::textOfHTML(const std::string& html) {
    std::string out;
    out.reserve(html.size());
    // Lowering byte by byte keeps the length, so an index into one string fits the other. Tags and
    // entities are matched in the lowered copy, and text is taken from the original.
    const std::string low = lower(html);
    size_t i = 0;
    while (i < html.size()) {
        if (html[i] != '<') {
            if (html[i] == '&') {
                static const std::pair<const char*, const char*> entities[] = {
                    {"&amp;", "&"}, {"&lt;", "<"}, {"&gt;", ">"}, {"&quot;", "\""}, {"&#39;", "'"}, {"&nbsp;", " "}};
                bool decoded = false;
                for (const auto& [name, text] : entities) {
                    const size_t n = std::char_traits<char>::length(name);
                    if (low.compare(i, n, name) == 0) {
                        // The decoded text goes straight to the output and is not scanned again,
                        // so "&amp;lt;" gives "&lt;" and not "<". An entity outside the table
                        // keeps its "&" and is copied as it stands.
                        out += text;
                        i += n;
                        decoded = true;
                        break;
                    }
                }
                if (decoded) continue;
            }
            out += html[i++];
            continue;
        }
        // A script or a style is dropped whole, up to its closing tag.
        bool skipped = false;
        for (const char* block : {"script", "style"}) {
            const std::string open = std::string("<") + block;
            if (low.compare(i, open.size(), open) == 0) {
                const size_t end = low.find(std::string("</") + block, i);
                const size_t close = end == std::string::npos ? std::string::npos : low.find('>', end);
                // A block that is never closed swallows the rest of the text, which also ends the
                // loop.
                i = close == std::string::npos ? html.size() : close + 1;
                skipped = true;
                break;
            }
        }
        if (skipped) continue;
        const size_t close = html.find('>', i);
        // Four characters are enough for the longest prefix tested, "<div". These are prefixes
        // only, so "<h" covers headings and also "<hr" and "<html"; the surplus breaks are folded
        // below.
        const std::string tag = low.substr(i, std::min<size_t>(4, html.size() - i));
        if (tag.rfind("<br", 0) == 0 || tag.rfind("<p", 0) == 0 || tag.rfind("</p", 0) == 0 ||
            tag.rfind("<li", 0) == 0 || tag.rfind("<div", 0) == 0 || tag.rfind("<h", 0) == 0) {
            out += '\n';
        }
        i = close == std::string::npos ? html.size() : close + 1;
    }
    // Folds runs of blanks and of empty lines.
    std::string folded;
    folded.reserve(out.size());
    for (char c : out) {
        if (c == '\r' || c == '\t') c = ' ';
        // Drops a blank at the start of the text, after another blank or at the start of a line.
        if (c == ' ' && (folded.empty() || folded.back() == ' ' || folded.back() == '\n')) continue;
        if (c == '\n') {
            while (!folded.empty() && folded.back() == ' ') folded.pop_back();
            // At most two breaks in a row are kept, so three breaks between two words leave one
            // empty line. Breaks before the first word are dropped.
            if (folded.empty() || (folded.size() >= 2 && folded[folded.size() - 1] == '\n' &&
                                   folded[folded.size() - 2] == '\n')) {
                continue;
            }
        }
        folded += c;
    }
    while (!folded.empty() && (folded.back() == ' ' || folded.back() == '\n')) folded.pop_back();
    return folded;
}

std::shared_ptr<platform::UIView> LocalDocumentView::viewForFile(const std::filesystem::path& file,
                                                                 platform::CGSize size) {
    const std::string ext = lowerExtension(file);
    if (ext == ".pdf") {
        auto document = PDFPageRenderer::open(file);
        // The page count is checked first because a document may have no pages. The scale of 0
        // makes the renderer use the device's own scale. A null page leads to the name view below.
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
        if (readText(file, &html)) return textView(textOfHTML(html), size);
        return nameView(file, size);
    }
    return nameView(file, size);
}

}  // namespace kestrin
