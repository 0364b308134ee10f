#pragma once

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/foundation/Error.h"
#include "platform/webkit/WebPageLimits.h"
#include "platform/webkit/WebRequest.h"

struct _xmlDoc;
struct _xmlNode;

namespace platform {

// One parsed page (libxml2's HTML parser, no network access, errors
// recovered), with the state the engine keeps beside the tree: the page's
// address, the focused element and the values of form controls. Pages larger
// than the limits' body bound or nested deeper than their depth bound are
// refused. Not thread-safe: one thread at a time (the main thread in the app).
class HTMLDocument {
public:
    using Node = _xmlNode;

    // The domain and codes of a page refused by parse.
    static constexpr const char* kErrorDomain = "WebKitErrorDomain";
    enum ErrorCode : long { PageTooLarge = 1, PageUnreadable = 2, PageNestedTooDeeply = 3 };

    // A page of the given text and address; nullptr with an error for a page
    // over the bounds or one the parser can make nothing of.
    static std::unique_ptr<HTMLDocument> parse(std::string_view html, const std::string& url,
                                               const WebPageLimits& limits, Error* error);
    ~HTMLDocument();
    HTMLDocument(const HTMLDocument&) = delete;
    HTMLDocument& operator=(const HTMLDocument&) = delete;

    const std::string& url() const { return url_; }
    // The address that relative references of the page resolve against: the
    // href of the first base element that has one, resolved against the
    // page's address, else the page's address itself.
    std::string baseURI() const;
    // The text of the first title element, white space collapsed ("" when none).
    std::string title() const;
    _xmlDoc* xmlDocument() const { return doc_; }
    Node* documentElement() const;
    Node* body() const;

    // The focused element: the body (or the root) until an element is focused.
    Node* activeElement() const;
    // Focuses an element of this page (nullptr: back to the body).
    void focus(Node* element);
    void blur(Node* element);
    // Whether an element takes typed text (text-like inputs and text areas).
    static bool isEditable(const Node* element);

    // A form control's current value: what was set, else its "value"
    // attribute (the text of a text area).
    std::string value(const Node* element) const;
    void setValue(Node* element, const std::string& value);

    // Elements with the local name (case-blind; "*" every element), in document order.
    std::vector<Node*> elementsByTagName(std::string_view name) const;
    // Elements whose name attribute is exactly `name`, in document order.
    std::vector<Node*> elementsByName(std::string_view name) const;
    // The element's form (nearest form ancestor), or nullptr.
    static Node* formOf(Node* element);
    // The request that submits a form (GET: fields in the query; POST: a
    // url-encoded body), with its submit button's name and value when given.
    std::optional<WebRequest> submission(Node* form, Node* submitter = nullptr) const;

    // Attribute helpers over libxml2 nodes.
    static std::optional<std::string> attribute(const Node* element, const char* name);
    static std::string localName(const Node* node);
    // The visible text of a node (scripts and styles left out).
    static std::string textContent(const Node* node);
    // The text with its runs of white space made one space, none at the ends.
    static std::string collapsedWhitespace(const std::string& text);
    // The tree, for walks that do not include libxml2.
    static Node* firstChild(const Node* node);
    static Node* nextSibling(const Node* node);
    static Node* parent(const Node* node);
    // A text node's own text; nullopt for any other node.
    static std::optional<std::string> text(const Node* node);

private:
    HTMLDocument(_xmlDoc* doc, std::string url);

    _xmlDoc* doc_;
    std::string url_;
    Node* focused_ = nullptr;
    struct FieldValue {
        const Node* node;
        std::string value;
    };
    std::vector<FieldValue> values_;
};

}  // namespace platform
