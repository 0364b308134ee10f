/*
 * Flattens a page's element tree into a single column of fixed-height views. layout walks the body
 * in document order and gathers running text in one pending string, which becomes a label whenever
 * a block boundary, link or form control ends the line. Links and controls get a row of their own,
 * with handlers that report to the caller's actions or write straight into the document. The
 * editable fields are remembered with their nodes, so that refreshFromDocument can later carry
 * values and loss of focus from the page back to the views. The handlers and the remembered fields
 * hold plain pointers into the document, which must outlive their use.
 */
#include "platform/uikit/WebPageLayout.h"

#include "platform/uikit/UIButton.h"
#include "platform/uikit/UILabel.h"
#include "platform/uikit/UITextField.h"

namespace platform {

namespace {

constexpr double kRowHeight = 32;
constexpr double kMargin = 8;
constexpr std::size_t kMaxLineBytes = 200;

// Elements named here end the current line of text both where they start and where they end;
// others, such as a span, let it run on.
bool isBlock(const std::string& name) {
    static const char* blocks[] = {"p", "div", "h1", "h2", "h3", "h4", "h5", "h6", "li", "ul", "ol", "form", "table",
                                   "tr", "br", "section", "article", "header", "footer", "nav", "main", "label",
                                   "fieldset", "blockquote", "pre", "hr", "body"};
    for (const char* block : blocks)
        if (name == block) return true;
    return false;
}

// One line of text, white space collapsed, cut at a bound.
std::string collapsed(const std::string& text) {
    std::string out = HTMLDocument::collapsedWhitespace(text);
    if (out.size() > kMaxLineBytes) out.resize(kMaxLineBytes);
    return out;
}

}  // namespace

void WebPageLayout::layout(HTMLDocument& document, UIView& container, double width, Actions actions) {
    // The list is copied first, because removing a view changes the container's subviews during
    // the loop.
    const auto old = container.subviews();
    for (const auto& sub : old) sub->removeFromSuperview();
    fields_.clear();
    height_ = 0;
    std::size_t rows = 0;
    // A width of 320 gives rows of 304. At 16 or less the margins would leave nothing, so the full
    // width is used.
    const double rowWidth = width > 2 * kMargin ? width - 2 * kMargin : width;
    // height_ is both the running total and the top of the next row: the third row starts at 64.
    // Each view is 28 high, which leaves a gap of 4.
    auto place = [&](const std::shared_ptr<UIView>& view) {
        view->setFrame(CGRectMake(kMargin, height_, rowWidth, kRowHeight - 4));
        container.addSubview(view);
        height_ += kRowHeight;
        ++rows;
    };
    std::string pending;
    // pending is cleared even when no label results, so white space between blocks makes no row
    // and does not leak into the next line.
    auto flush = [&] {
        const std::string line = collapsed(pending);
        pending.clear();
        if (line.empty() || rows >= kMaxRows) return;
        auto label = std::make_shared<UILabel>();
        label->setText(line);
        place(label);
    };

    HTMLDocument::Node* root = document.body();
    if (!root) return;
    // Document order without recursion; a skipped element's children are not visited.
    HTMLDocument::Node* node = root;
    while (node && rows < kMaxRows) {
        bool descend = true;
        const std::string name = HTMLDocument::localName(node);
        if (name == "script" || name == "style" || name == "head" || name == "title" || name == "select") {
            descend = false;
        } else if (name == "a") {
            // Text gathered so far stands before the link in the page, so it has to be placed
            // first.
            flush();
            const std::string text = collapsed(HTMLDocument::textContent(node));
            const std::string href = HTMLDocument::attribute(node, "href").value_or("");
            if (!text.empty() && !href.empty()) {
                auto link = UIButton::buttonWithType(UIButtonType::System);
                link->setTitle(text, UIControlStateNormal);
                // The handler runs long after layout has returned, so it takes its own copies of
                // the callback and the address.
                link->addTarget(nullptr, "followLink:", [follow = actions.followLink, href](UIControl&) {
                    if (follow) follow(href);
                }, UIControlEventTouchUpInside);
                place(link);
            }
            descend = false;
        } else if (name == "input" || name == "button" || name == "textarea") {
            flush();
            // The type decides what is built. Without the attribute a button counts as "submit"
            // and the other two as "text"; lower-casing makes "PASSWORD" match as well.
            std::string type = HTMLDocument::attribute(node, "type").value_or(name == "button" ? "submit" : "text");
            for (auto& c : type) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
            if (HTMLDocument::isEditable(node)) {
                auto field = std::make_shared<UITextField>();
                field->setSecureTextEntry(type == "password");
                field->setPlaceholder(HTMLDocument::attribute(node, "placeholder")
                                          .value_or(HTMLDocument::attribute(node, "name").value_or(type)));
                field->setText(document.value(node));
                HTMLDocument* page = &document;
                field->addTarget(nullptr, "focus:", [page, node](UIControl&) { page->focus(node); },
                                 UIControlEventEditingDidBegin);
                field->addTarget(nullptr, "changed:", [page, node](UIControl& sender) {
                    page->setValue(node, static_cast<UITextField&>(sender).text());
                }, UIControlEventEditingChanged);
                // The return key submits without a submitter, hence the null; a tapped button
                // passes its own node.
                field->addTarget(nullptr, "submit:", [submit = actions.submit, node](UIControl&) {
                    if (submit) submit(HTMLDocument::formOf(node), nullptr);
                }, UIControlEventEditingDidEndOnExit);
                fields_.push_back({field, node});
                // A control that is neither editable nor of type submit or image gets no row,
                // though it has already ended the line of text.
                place(field);
            } else if (type == "submit" || type == "image") {
                std::string title = name == "button" ? collapsed(HTMLDocument::textContent(node))
                                                     : HTMLDocument::attribute(node, "value").value_or("Submit");
                if (title.empty()) title = "Submit";
                auto button = UIButton::buttonWithType(UIButtonType::System);
                button->setTitle(title, UIControlStateNormal);
                button->addTarget(nullptr, "submit:", [submit = actions.submit, node](UIControl&) {
                    if (submit) submit(HTMLDocument::formOf(node), node);
                }, UIControlEventTouchUpInside);
                place(button);
            }
            descend = false;
        } else if (isBlock(name)) {
            flush();
        }
        if (auto text = HTMLDocument::text(node)) pending += *text;

        // Next node in document order.
        if (descend && HTMLDocument::firstChild(node)) {
            node = HTMLDocument::firstChild(node);
            continue;
        }
        // Climbs until an ancestor has a next sibling, ending the line at each block left on the
        // way. In "<div>a</div>b" leaving the div flushes "a" before "b" is read. The walk stops
        // at the root and so never leaves the body.
        while (node && node != root && !HTMLDocument::nextSibling(node)) {
            node = HTMLDocument::parent(node);
            if (node && isBlock(HTMLDocument::localName(node))) flush();
        }
        if (!node || node == root) break;
        node = HTMLDocument::nextSibling(node);
    }
    // The last line has no following block to end it.
    flush();
}

void WebPageLayout::refreshFromDocument(HTMLDocument& document) {
    for (const auto& field : fields_) {
        auto view = field.view.lock();
        // The fields are held weakly, so one that has been destroyed since the layout is passed
        // over.
        if (!view) continue;
        const std::string value = document.value(field.node);
        // An equal text is not written again, which leaves the field being typed in alone. Focus
        // goes one way here: the keyboard can be taken from a field but is not given to one.
        if (view->text() != value) view->setText(value);
        if (view->isFirstResponder() && document.activeElement() != field.node) view->resignFirstResponder();
    }
}

}  // namespace platform
