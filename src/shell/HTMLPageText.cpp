/*
 * Turns HTML into one attributed string. pageOf() has the markup library parse the bytes into a
 * tree, and a Walker goes through it in document order, handing each element's style down to its
 * children and appending text as it meets it. White space is collapsed across element borders,
 * which is why the walker remembers the text so far and a pending space between nodes.
 */
#include "shell/HTMLPageText.h"

#include <climits>
#include <cstring>
#include <memory>
#include <optional>

#include "platform/graphics/UIColor.h"
#include "platform/graphics/UIFont.h"
#include "platform/log/DDLog.h"
#include "platform/webkit/XMLLibrary.h"

namespace kestrin {
namespace {

// The markup library, loaded before the first page is parsed (pageOf); every
// other use is on the tree of a parsed page, after that.
const platform::XMLLibrary& xml() { return *platform::XMLLibrary::shared(); }

struct DocumentCloser {
    void operator()(xmlDoc* document) const { xml().xmlFreeDoc(document); }
};

bool named(const xmlNode* node, std::initializer_list<const char*> names) {
    for (const char* name : names) {
        if (xml().xmlStrcasecmp(node->name, reinterpret_cast<const xmlChar*>(name)) == 0) return true;
    }
    return false;
}

// A missing attribute and an empty one both give an empty string. The library allocates the value,
// so it is copied and given back through the library's own free.
std::string attribute(const xmlNode* node, const char* name) {
    xmlChar* value = xml().xmlGetProp(node, reinterpret_cast<const xmlChar*>(name));
    if (!value) return {};
    std::string out(reinterpret_cast<const char*>(value));
    xml().free(value);
    return out;
}

// Names are matched in lower case as written here. An unknown colour gives none, and the text
// keeps the colour it inherited.
std::optional<platform::UIColor> colorNamed(const std::string& name) {
    if (name == "red") return platform::UIColor::colorWithRed(1, 0, 0, 1);
    if (name == "green") return platform::UIColor::colorWithRed(0, 0.5, 0, 1);
    if (name == "blue") return platform::UIColor::colorWithRed(0, 0, 1, 1);
    if (name == "gray" || name == "grey") return platform::UIColor::colorWithWhite(0.5, 1);
    if (name.size() == 7 && name[0] == '#') {
        char* end = nullptr;
        const unsigned long rgb = std::strtoul(name.c_str() + 1, &end, 16);
        // The end check refuses strings with other characters after the digits. "#ff8000" splits
        // into 255, 128 and 0, giving 1.0, about 0.5 and 0.
        if (end && *end == '\0')
            return platform::UIColor::colorWithRed(((rgb >> 16) & 0xff) / 255.0, ((rgb >> 8) & 0xff) / 255.0,
                                                   (rgb & 0xff) / 255.0, 1);
    }
    return std::nullopt;
}

struct Style {
    bool bold = false;
    double size = HTMLPageText::kBodySize;
    std::optional<platform::UIColor> color;
};

class Walker {
public:
    HTMLPageText::Page page;

    // Siblings are taken by the loop and children by recursion, so depth counts nesting and not
    // the length of the page. The style is passed by value: what an element changes ends with that
    // element. A null node, such as the root of an empty document, does nothing.
    void walk(const xmlNode* node, Style style, int depth) {
        // Deeply nested markup stops being read rather than exhausting the stack.
        if (depth > 256) return;
        for (; node; node = node->next) {
            if (node->type == XML_TEXT_NODE || node->type == XML_CDATA_SECTION_NODE) {
                addText(reinterpret_cast<const char*>(node->content), style);
                continue;
            }
            if (node->type != XML_ELEMENT_NODE) continue;
            if (named(node, {"script", "style", "head", "title", "noscript"})) continue;
            if (named(node, {"br"})) {
                newLine();
                continue;
            }
            Style inner = style;
            if (named(node, {"b", "strong", "h1", "h2", "h3", "h4", "h5", "h6", "th"})) inner.bold = true;
            if (named(node, {"h1"})) inner.size = 28;
            if (named(node, {"h2"})) inner.size = 24;
            if (named(node, {"h3"})) inner.size = 20;
            // Alignment belongs to the page as a whole: one such element centres all the text,
            // including what came before it.
            if (named(node, {"center"})) page.alignment = platform::NSTextAlignment::Center;
            if (named(node, {"font"})) {
                if (auto color = colorNamed(attribute(node, "color"))) inner.color = color;
                const std::string size = attribute(node, "size");
                // Relative sizes from 1 to 7 count, three points a step up and two a step down:
                // "+2" on body text gives 17 + 6 = 23, "-2" gives 17 - 4 = 13. Absolute sizes such
                // as "5" are ignored.
                if (size.size() == 2 && (size[0] == '+' || size[0] == '-') && size[1] >= '1' && size[1] <= '7')
                    inner.size += (size[0] == '+' ? 3 : -2) * (size[1] - '0');
            }
            const bool block = named(node, {"p", "div", "h1", "h2", "h3", "h4", "h5", "h6", "li", "tr", "center",
                                            "table", "ul", "ol", "section", "article", "header", "footer"});
            // A break before and after the block keeps it apart from loose text on either side;
            // newLine() drops the doubles between neighbouring blocks.
            if (block) newLine();
            walk(node->children, inner, depth + 1);
            if (block) newLine();
        }
    }

private:
    // Adds no break at the start of the page or after another one, so "<br><br>" ends a line once
    // and leaves no blank line. The pending space is dropped so that the next line does not begin
    // with it.
    void newLine() {
        if (!text_.empty() && text_.back() != '\n') append("\n", Style{});
        pendingSpace_ = false;
    }
    // A run of white space becomes one space, written when the next word comes, so none is left at
    // a line's end. For "a <b>b</b>" the first node adds "a" and leaves the space pending; the
    // second adds " b", the space taking the bold style.
    void addText(const char* content, const Style& style) {
        if (!content) return;
        std::string words;
        for (const char* c = content; *c; ++c) {
            if (*c == ' ' || *c == '\n' || *c == '\t' || *c == '\r' || *c == '\f') {
                pendingSpace_ = true;
                continue;
            }
            if (pendingSpace_) {
                const char last = !words.empty() ? words.back() : (!text_.empty() ? text_.back() : '\n');
                if (last != '\n') words += ' ';
                pendingSpace_ = false;
            }
            words += *c;
        }
        if (!words.empty()) append(words, style);
    }
    void append(const std::string& text, const Style& style) {
        platform::NSAttributes attributes;
        attributes[platform::NSFontAttributeName] = style.bold ? platform::UIFont::boldSystemFontOfSize(style.size)
                                                               : platform::UIFont::systemFontOfSize(style.size);
        if (style.color) attributes[platform::NSForegroundColorAttributeName] = *style.color;
        page.text.appendAttributedString(platform::NSAttributedString(text, attributes));
        // text_ mirrors the bytes of page.text, since newLine() and addText() look at the last
        // character. Text must be added through here to keep the two in step.
        text_ += text;
    }

    std::string text_;
    bool pendingSpace_ = false;
};

}  // namespace

HTMLPageText::Page HTMLPageText::pageOf(const std::string& html) {
    Walker walker;
    // The parser takes the length as an int, so a longer page is refused before the cast below.
    if (html.empty() || html.size() > static_cast<std::size_t>(INT_MAX)) return walker.page;
    std::string reason;
    // xml() dereferences the library without a check, so this return has to come before its first
    // use.
    if (!platform::XMLLibrary::shared(&reason)) {
        DDLogError("HTMLPageText: the page cannot be read: {}", reason);
        return walker.page;
    }
    std::unique_ptr<xmlDoc, DocumentCloser> document(
        xml().htmlReadMemory(html.data(), static_cast<int>(html.size()), nullptr, "UTF-8",
                             HTML_PARSE_RECOVER | HTML_PARSE_NOERROR | HTML_PARSE_NOWARNING | HTML_PARSE_NONET));
    if (!document) return walker.page;
    walker.walk(xml().xmlDocGetRootElement(document.get()), Style{}, 0);
    return walker.page;
}

}  // namespace kestrin
