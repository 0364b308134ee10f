/*
 * Turns HTML text into a libxml2 tree and answers questions about it: title, elements by tag or
 * name, control values, and the request a form submits. Objects come from parse, which refuses
 * text by size before parsing and the tree by depth after. The object then owns the tree, so the
 * node pointers it hands out are valid only while it lives. Focus and typed values sit beside the
 * tree, keyed by node pointer, and leave the markup unchanged. Searches and submission walk with
 * nextInOrder and read nodes through attribute and localName.
 */
#include "platform/webkit/HTMLDocument.h"

#include <algorithm>
#include <cctype>

#include "platform/foundation/PercentCodec.h"
#include "platform/webkit/WebAddress.h"
#include "platform/webkit/XMLLibrary.h"

namespace platform {

namespace {

// The markup library, loaded before the first page is parsed (parse); every
// other use is on the tree of a parsed page, after that.
const XMLLibrary& markup() { return *XMLLibrary::shared(); }

const char* chars(const xmlChar* s) { return reinterpret_cast<const char*>(s); }

// Lowers byte by byte. The unsigned char parameter keeps bytes above 127 from reaching tolower as
// negative numbers, for which its behaviour is undefined.
std::string lower(std::string s) {
    std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) { return std::tolower(c); });
    return s;
}

bool isElement(const xmlNode* node) { return node && node->type == XML_ELEMENT_NODE; }

// The depth of the deepest element, walked without recursion; stops counting past `limit`.
int depthOf(xmlNode* root, int limit) {
    // The root counts as 0 and each step down to children adds one, text nodes included. Descent
    // stops at limit + 1, which is enough to show a tree over the bound: with limit 3, a chain
    // that goes down five levels yields 4, and parse refuses it because 4 > 3.
    int deepest = 0;
    int depth = 0;
    for (xmlNode* node = root; node;) {
        if (node->children && depth < limit + 1) {
            node = node->children;
            deepest = std::max(deepest, ++depth);
            continue;
        }
        // Climbs until a node has a next sibling, lowering the depth to match; arriving at the
        // root's parent means everything has been seen.
        while (node && !node->next) {
            node = node->parent;
            --depth;
            if (!node || node == root->parent) return deepest;
        }
        if (node) node = node->next;
    }
    return deepest;
}

// Next node in document order below `root`, children first.
xmlNode* nextInOrder(xmlNode* node, const xmlNode* root) {
    if (node->children) return node->children;
    // Stops climbing at root, so root's own siblings never enter the walk, and a root without
    // children ends it at once.
    while (node && node != root) {
        if (node->next) return node->next;
        node = node->parent;
    }
    return nullptr;
}

}  // namespace

std::string HTMLDocument::collapsedWhitespace(const std::string& in) {
    std::string out;
    bool space = false;
    for (unsigned char c : in) {
        if (std::isspace(c)) {
            // A run of white space is only remembered here and written before the next visible
            // character, so one at the end is never written. One at the start is dropped because
            // out is still empty: "  a \n b " becomes "a b".
            space = !out.empty();
            continue;
        }
        if (space) out += ' ';
        space = false;
        out += static_cast<char>(c);
    }
    return out;
}

HTMLDocument::HTMLDocument(xmlDoc* doc, std::string url) : doc_(doc), url_(std::move(url)) {}

// Frees the whole tree, and with it every node that focused_, values_ or a caller still points to.
HTMLDocument::~HTMLDocument() { markup().xmlFreeDoc(doc_); }

std::unique_ptr<HTMLDocument> HTMLDocument::parse(std::string_view html, const std::string& url,
                                                  const WebPageLimits& limits, Error* error) {
    if (html.size() > limits.maxBodyBytes) {
        fail(error, Error::withDescription(kErrorDomain, PageTooLarge, "The page is too large."));
        return nullptr;
    }
    std::string reason;
    const XMLLibrary* library = XMLLibrary::shared(&reason);
    if (!library) {
        fail(error, Error::withDescription(kErrorDomain, PageUnreadable, "The page could not be read: " + reason));
        return nullptr;
    }
    const int options = HTML_PARSE_RECOVER | HTML_PARSE_NONET | HTML_PARSE_NOERROR | HTML_PARSE_NOWARNING;
    // An empty text still makes a page: an empty document.
    const std::string_view source = html.empty() ? std::string_view("<html></html>") : html;
    xmlDoc* doc = library->htmlReadMemory(source.data(), static_cast<int>(source.size()), url.c_str(), nullptr, options);
    // When the parser returns no tree, the page becomes an empty document; only if that fails too
    // is it reported as unreadable. 13 is the length of the literal.
    if (!doc) doc = library->htmlReadMemory("<html></html>", 13, url.c_str(), nullptr, options);
    if (!doc) {
        fail(error, Error::withDescription(kErrorDomain, PageUnreadable, "The page could not be read."));
        return nullptr;
    }
    xmlNode* root = library->xmlDocGetRootElement(doc);
    if (root && depthOf(root, limits.maxTreeDepth) > limits.maxTreeDepth) {
        // No HTMLDocument owns the tree yet, so it has to be freed by hand on this path.
        library->xmlFreeDoc(doc);
        fail(error, Error::withDescription(kErrorDomain, PageNestedTooDeeply, "The page is nested too deeply."));
        return nullptr;
    }
    // The constructor is private, which rules out std::make_unique.
    return std::unique_ptr<HTMLDocument>(new HTMLDocument(doc, url));
}

std::string HTMLDocument::title() const {
    const auto titles = elementsByTagName("title");
    return titles.empty() ? "" : collapsedWhitespace(textContent(titles.front()));
}

HTMLDocument::Node* HTMLDocument::documentElement() const { return markup().xmlDocGetRootElement(doc_); }

// A page without a body element falls back to its root element, which may itself be null.
HTMLDocument::Node* HTMLDocument::body() const {
    const auto bodies = elementsByTagName("body");
    return bodies.empty() ? documentElement() : bodies.front();
}

HTMLDocument::Node* HTMLDocument::activeElement() const { return focused_ ? focused_ : body(); }

// Anything but an element, a text node for instance, clears the focus just as nullptr does.
void HTMLDocument::focus(Node* element) { focused_ = isElement(element) ? element : nullptr; }

// Blurring an element that is not the focused one changes nothing, so a late blur cannot take the
// focus from its successor.
void HTMLDocument::blur(Node* element) {
    if (element && element == focused_) focused_ = nullptr;
}

bool HTMLDocument::isEditable(const Node* element) {
    if (!isElement(element)) return false;
    const std::string name = localName(element);
    if (name == "textarea") return true;
    if (name != "input") return false;
    // An input without a type counts as "text". Types outside the list below, such as "checkbox",
    // are not editable.
    const std::string type = lower(attribute(element, "type").value_or("text"));
    return type == "text" || type == "password" || type == "email" || type == "search" || type == "tel" ||
           type == "url" || type == "number" || type.empty();
}

// A value stored by setValue wins even when it is empty; the markup is read only for controls that
// were never set.
std::string HTMLDocument::value(const Node* element) const {
    for (const auto& field : values_)
        if (field.node == element) return field.value;
    if (localName(element) == "textarea") return textContent(element);
    return attribute(element, "value").value_or("");
}

void HTMLDocument::setValue(Node* element, const std::string& value) {
    if (!isElement(element)) return;
    // Overwriting an existing entry keeps one entry per node, so value can stop at its first
    // match.
    for (auto& field : values_) {
        if (field.node == element) {
            field.value = value;
            return;
        }
    }
    values_.push_back({element, value});
}

std::vector<HTMLDocument::Node*> HTMLDocument::elementsByTagName(std::string_view name) const {
    std::vector<Node*> found;
    xmlNode* root = markup().xmlDocGetRootElement(doc_);
    const bool all = name == "*";
    const std::string wanted = lower(std::string(name));
    for (xmlNode* node = root; node; node = nextInOrder(node, root)) {
        if (isElement(node) && (all || lower(chars(node->name)) == wanted)) found.push_back(node);
    }
    return found;
}

std::vector<HTMLDocument::Node*> HTMLDocument::elementsByName(std::string_view name) const {
    std::vector<Node*> found;
    xmlNode* root = markup().xmlDocGetRootElement(doc_);
    for (xmlNode* node = root; node; node = nextInOrder(node, root)) {
        // A missing attribute is nullopt and equals no name, not even an empty one.
        if (isElement(node) && attribute(node, "name") == name) found.push_back(node);
    }
    return found;
}

std::string HTMLDocument::baseURI() const {
    for (Node* base : elementsByTagName("base")) {
        const auto href = attribute(base, "href");
        // A base without href is passed over, but the first with one decides: if it does not
        // resolve, the page's address is used and later bases are not tried.
        if (!href) continue;
        return WebAddress::resolve(url_, *href).value_or(url_);
    }
    return url_;
}

// The search starts at the element itself, so a form is its own form.
HTMLDocument::Node* HTMLDocument::formOf(Node* element) {
    for (Node* node = element; node; node = node->parent)
        if (isElement(node) && localName(node) == "form") return node;
    return nullptr;
}

std::optional<WebRequest> HTMLDocument::submission(Node* form, Node* submitter) const {
    if (!isElement(form) || localName(form) != "form") return std::nullopt;
    std::string encoded;
    // Appends one name=value pair to the encoded fields, with '&' only between pairs. Controls
    // without a name are left out.
    auto add = [&](const std::string& name, const std::string& value) {
        if (name.empty()) return;
        if (!encoded.empty()) encoded += '&';
        encoded += PercentCodec::encode(name) + "=" + PercentCodec::encode(value);
    };
    for (xmlNode* node = form; node; node = nextInOrder(node, form)) {
        // The mere presence of "disabled" counts, whatever its value, since attribute gives ""
        // rather than nullopt for an attribute without one.
        if (!isElement(node) || attribute(node, "disabled")) continue;
        const std::string tag = localName(node);
        const std::string name = attribute(node, "name").value_or("");
        if (tag == "textarea") {
            add(name, value(node));
        } else if (tag == "select") {
            for (xmlNode* option = node; option; option = nextInOrder(option, node)) {
                if (isElement(option) && localName(option) == "option" && attribute(option, "selected")) {
                    // An option without a value attribute sends its own text, white space
                    // collapsed.
                    add(name, attribute(option, "value").value_or(collapsedWhitespace(textContent(option))));
                    break;
                }
            }
        } else if (tag == "input" || tag == "button") {
            const std::string type = lower(attribute(node, "type").value_or(tag == "button" ? "submit" : "text"));
            if (type == "submit" || type == "image" || type == "button" || type == "reset") {
                // Of all the buttons, only the one that submitted the form sends its name and
                // value.
                if (node == submitter) add(name, value(node));
            } else if (type == "checkbox" || type == "radio") {
                // The state comes from the "checked" attribute in the tree, not from setValue. A
                // checked box without a value sends "on".
                if (attribute(node, "checked")) add(name, attribute(node, "value").value_or("on"));
            } else if (type != "file") {
                add(name, value(node));
            }
        }
    }
    const auto target = WebAddress::formAction(url_, baseURI(), attribute(form, "action"));
    if (!target) return std::nullopt;
    WebRequest request;
    if (lower(attribute(form, "method").value_or("get")) == "post") {
        request.method = "POST";
        request.url = *target;
        request.headers["Content-Type"] = "application/x-www-form-urlencoded";
        request.body.assign(encoded.begin(), encoded.end());
    } else {
        // For GET the fields replace the target's query, and its fragment goes too: "/s?x=1#top"
        // with q=tea becomes "/s?q=tea". Without fields the old query is still dropped.
        std::string base = target->substr(0, target->find('#'));
        base = base.substr(0, base.find('?'));
        request.url = encoded.empty() ? base : base + "?" + encoded;
    }
    return request;
}

// Only the tree's attribute name is lowered, so `name` must be given in lower case to match.
std::optional<std::string> HTMLDocument::attribute(const Node* element, const char* name) {
    if (!isElement(element)) return std::nullopt;
    for (xmlAttr* attr = element->properties; attr; attr = attr->next) {
        if (lower(chars(attr->name)) != name) continue;
        xmlChar* value = markup().xmlNodeListGetString(element->doc, attr->children, 1);
        // An attribute present without a value gives "", which callers tell apart from nullopt for
        // an absent one.
        std::string out = value ? chars(value) : "";
        // libxml2 allocated this string for the caller, so it is released through the library's
        // own free once copied.
        markup().free(value);
        return out;
    }
    return std::nullopt;
}

std::string HTMLDocument::localName(const Node* node) { return isElement(node) ? lower(chars(node->name)) : ""; }

std::string HTMLDocument::textContent(const Node* node) {
    std::string out;
    if (!node) return out;
    xmlNode* root = const_cast<xmlNode*>(node);
    for (xmlNode* n = root; n;) {
        if (n->type == XML_TEXT_NODE || n->type == XML_CDATA_SECTION_NODE) {
            if (n->content) out += chars(n->content);
        }
        // The children of scripts and styles are not entered, which also makes the result empty
        // when the starting node is itself one of them.
        const bool skip = isElement(n) && (localName(n) == "script" || localName(n) == "style");
        if (!skip && n->children) {
            n = n->children;
            continue;
        }
        while (n && n != root && !n->next) n = n->parent;
        // Back at the starting node the walk ends, before its siblings could add their text.
        if (!n || n == root) break;
        n = n->next;
    }
    return out;
}

HTMLDocument::Node* HTMLDocument::firstChild(const Node* node) { return node ? node->children : nullptr; }

HTMLDocument::Node* HTMLDocument::nextSibling(const Node* node) { return node ? node->next : nullptr; }

// The root element's parent is the document node, which is not an element: localName gives "" for
// it and attribute gives nullopt.
HTMLDocument::Node* HTMLDocument::parent(const Node* node) { return node ? node->parent : nullptr; }

std::optional<std::string> HTMLDocument::text(const Node* node) {
    if (!node || node->type != XML_TEXT_NODE) return std::nullopt;
    return node->content ? std::string(reinterpret_cast<const char*>(node->content)) : std::string();
}

}  // namespace platform
