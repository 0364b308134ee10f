/*
 * Runs the app's scripts in a Duktape heap where `document` and the nodes are thin wrappers over a
 * libxml2 tree. create loads both libraries, makes a heap on a counting allocator, stores the
 * HTMLDocument pointer in the global stash and installs the binding; evaluate then runs a source
 * text in a protected call. Getters and methods called by a script find their xmlNode through a
 * hidden pointer on `this`, or the document through the stash, and push the answer on the Duktape
 * stack. The heap lives as long as the context, so globals set by one script are there for the
 * next.
 */
#include "platform/webkit/DOMScriptContext.h"

#include <cstdlib>
#include <cstring>

#include "platform/webkit/DuktapeLibrary.h"
#include "platform/webkit/HTMLDocument.h"
#include "platform/webkit/XMLLibrary.h"

namespace platform {

namespace {

// Code 2 under this domain means a library could not be loaded (create), code 1 that a script
// failed (evaluate).
inline constexpr const char* kScriptErrorDomain = "WebKitJavaScriptErrorDomain";
// Hidden keys (a leading 0xFF byte keeps them out of a script's sight).
inline constexpr const char* kNodeKey = "\xff" "node";
inline constexpr const char* kDocumentKey = "\xff" "document";
inline constexpr const char* kPrototypeKey = "\xff" "nodePrototype";

// The libraries, loaded before the first heap is made (create); every other
// use runs on a heap, after that.
const DuktapeLibrary& scriptLibrary() { return *DuktapeLibrary::shared(); }
const XMLLibrary& xpathLibrary() { return *XMLLibrary::shared(); }

}  // namespace

// The heap and the bookkeeping of its allocator, which refuses to go past the bound.
struct DOMScriptContext::Heap {
    // Stays nullptr when the heap could not be created, which is why the destructor tests it.
    duk_context* ctx = nullptr;
    std::size_t used = 0;
    std::size_t cap = 0;
    ~Heap() {
        // Destroying the heap calls heapFree for its blocks, and that still writes to `used`; it
        // works because the members outlive the destructor's body.
        if (ctx) scriptLibrary().duk_destroy_heap(ctx);
    }
};

namespace {

// Sits in front of each block to remember its size, since Duktape passes only the pointer when it
// frees. The alignment makes sizeof(Header) a multiple of the strictest one, so the memory right
// after it suits any type.
struct alignas(std::max_align_t) Header {
    std::size_t size;
};

void* heapAlloc(void* udata, duk_size_t size) {
    auto* counts = static_cast<std::size_t*>(udata);  // [0] used, [1] cap
    if (size == 0) return nullptr;
    // With 900 used and a cap of 1000, a request for 200 is refused, as 1100 is past the cap. Only
    // the requested bytes count, not the headers.
    if (counts[0] + size > counts[1]) return nullptr;
    auto* block = static_cast<Header*>(std::malloc(sizeof(Header) + size));
    if (!block) return nullptr;
    block->size = size;
    counts[0] += size;
    // Duktape gets the address just past the header; heapFree and heapRealloc step back by one
    // Header to find it again.
    return block + 1;
}

void heapFree(void* udata, void* ptr) {
    if (!ptr) return;
    auto* counts = static_cast<std::size_t*>(udata);
    Header* block = static_cast<Header*>(ptr) - 1;
    counts[0] -= block->size;
    std::free(block);
}

void* heapRealloc(void* udata, void* ptr, duk_size_t size) {
    if (!ptr) return heapAlloc(udata, size);
    if (size == 0) {
        heapFree(udata, ptr);
        return nullptr;
    }
    auto* counts = static_cast<std::size_t*>(udata);
    Header* block = static_cast<Header*>(ptr) - 1;
    const std::size_t old = block->size;
    // Only the growth is tested against the cap: going from 100 to 150 needs 50 more bytes. A
    // refusal returns before anything is touched, so the old block stays valid and counted, as
    // realloc's contract requires.
    if (size > old && counts[0] + (size - old) > counts[1]) return nullptr;
    auto* grown = static_cast<Header*>(std::realloc(block, sizeof(Header) + size));
    if (!grown) return nullptr;
    grown->size = size;
    // Done only after realloc succeeded. With 1000 used, 100 growing to 150 gives 1000 - 100 + 150
    // = 1050.
    counts[0] = counts[0] - old + size;
    return grown + 1;
}

// A fatal error outside any protected call cannot happen here: every script
// runs through a protected call. Should one happen all the same, the process
// ends rather than run on with a broken heap.
void onFatal(void*, const char*) { std::abort(); }

HTMLDocument* documentOf(duk_context* ctx) {
    scriptLibrary().duk_push_global_stash(ctx);
    scriptLibrary().duk_get_prop_string(ctx, -1, kDocumentKey);
    auto* document = static_cast<HTMLDocument*>(scriptLibrary().duk_get_pointer(ctx, -1));
    // Removes both the stash and the pointer value, leaving the caller's stack as it was.
    scriptLibrary().duk_pop_2(ctx);
    return document;
}

xmlNode* nodeAt(duk_context* ctx, duk_idx_t index) {
    // Must come first: reading a property of undefined or null would throw. An object without the
    // hidden key, such as `document` or a plain `{}`, passes this test but yields undefined below,
    // for which duk_get_pointer answers nullptr.
    if (!scriptLibrary().duk_is_object(ctx, index)) return nullptr;
    scriptLibrary().duk_get_prop_string(ctx, index, kNodeKey);
    auto* node = static_cast<xmlNode*>(scriptLibrary().duk_get_pointer(ctx, -1));
    scriptLibrary().duk_pop(ctx);
    return node;
}

// The node behind the `this` of a getter or method, or nullptr when it was called on something
// that is not a node wrapper. Most callers turn that into a TypeError.
xmlNode* thisNode(duk_context* ctx) {
    scriptLibrary().duk_push_this(ctx);
    xmlNode* node = nodeAt(ctx, -1);
    scriptLibrary().duk_pop(ctx);
    return node;
}

// Leaves exactly one value on the stack: null for no node, else a new wrapper. Wrappers are not
// cached, so two reads of the same node give objects that are not `===` in a script.
void pushNode(duk_context* ctx, xmlNode* node) {
    if (!node) {
        scriptLibrary().duk_push_null(ctx);
        return;
    }
    scriptLibrary().duk_push_object(ctx);
    scriptLibrary().duk_push_global_stash(ctx);
    scriptLibrary().duk_get_prop_string(ctx, -1, kPrototypeKey);
    // The stack is wrapper, stash, prototype here, so -3 is the wrapper. The call consumes the
    // prototype, and the pop after it removes the stash.
    scriptLibrary().duk_set_prototype(ctx, -3);
    scriptLibrary().duk_pop(ctx);
    // The wrapper holds a bare pointer and owns nothing, so it is of use only while the node
    // exists in the document's tree.
    scriptLibrary().duk_push_pointer(ctx, node);
    scriptLibrary().duk_put_prop_string(ctx, -2, kNodeKey);
}

void pushText(duk_context* ctx, const std::string& text) {
    scriptLibrary().duk_push_lstring(ctx, text.data(), text.size());
}

std::string lowered(std::string text) {
    for (auto& c : text) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return text;
}

// Maps libxml2's node types to the DOM's numbers. Most agree already, such as 1 for an element and
// 3 for text, but libxml2 has its own numbers for an HTML document and a DTD, which the DOM calls
// 9 and 10.
int nodeTypeOf(const xmlNode* node) {
    switch (node->type) {
    case XML_HTML_DOCUMENT_NODE:
    case XML_DOCUMENT_NODE: return 9;
    case XML_DTD_NODE: return 10;
    default: return static_cast<int>(node->type);
    }
}

// Like the other native functions here, this follows Duktape's return convention: 1 answers the
// value on top of the stack, 0 answers undefined, and a negative DUK_RET code makes Duktape throw
// that error into the script.
duk_ret_t getNodeType(duk_context* ctx) {
    xmlNode* node = thisNode(ctx);
    if (!node) return DUK_RET_TYPE_ERROR;
    scriptLibrary().duk_push_int(ctx, nodeTypeOf(node));
    return 1;
}

duk_ret_t getLocalName(duk_context* ctx) {
    xmlNode* node = thisNode(ctx);
    if (!node) return DUK_RET_TYPE_ERROR;
    if (node->type != XML_ELEMENT_NODE) scriptLibrary().duk_push_null(ctx);
    else pushText(ctx, HTMLDocument::localName(node));
    return 1;
}

// Serves both `nodeName` and `tagName`. An element's name comes in upper case, "input" as "INPUT";
// other nodes give null.
duk_ret_t getTagName(duk_context* ctx) {
    xmlNode* node = thisNode(ctx);
    if (!node) return DUK_RET_TYPE_ERROR;
    if (node->type != XML_ELEMENT_NODE) {
        scriptLibrary().duk_push_null(ctx);
        return 1;
    }
    std::string name = HTMLDocument::localName(node);
    for (auto& c : name) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    pushText(ctx, name);
    return 1;
}

duk_ret_t getId(duk_context* ctx) {
    xmlNode* node = thisNode(ctx);
    if (!node) return DUK_RET_TYPE_ERROR;
    // A missing id reads as "", not null, unlike getAttribute("id").
    pushText(ctx, HTMLDocument::attribute(node, "id").value_or(""));
    return 1;
}

// A form control's type: the attribute in lower case, else "text" for an
// input and "submit" for a button; undefined on other elements.
duk_ret_t getType(duk_context* ctx) {
    xmlNode* node = thisNode(ctx);
    if (!node) return DUK_RET_TYPE_ERROR;
    const std::string name = HTMLDocument::localName(node);
    if (name != "input" && name != "button") return 0;
    pushText(ctx, lowered(HTMLDocument::attribute(node, "type").value_or(name == "input" ? "text" : "submit")));
    return 1;
}

duk_ret_t getDisabled(duk_context* ctx) {
    xmlNode* node = thisNode(ctx);
    if (!node) return DUK_RET_TYPE_ERROR;
    // Presence alone counts: `disabled="false"` still answers true.
    scriptLibrary().duk_push_boolean(ctx, HTMLDocument::attribute(node, "disabled").has_value());
    return 1;
}

duk_ret_t getParentNode(duk_context* ctx) {
    xmlNode* node = thisNode(ctx);
    if (!node) return DUK_RET_TYPE_ERROR;
    // The parent of the root element is libxml2's document node, so a walk upwards meets a wrapper
    // with nodeType 9 and then null. That wrapper is not the global `document` object.
    pushNode(ctx, node->parent);
    return 1;
}

duk_ret_t getPreviousSibling(duk_context* ctx) {
    xmlNode* node = thisNode(ctx);
    if (!node) return DUK_RET_TYPE_ERROR;
    pushNode(ctx, node->prev);
    return 1;
}

duk_ret_t getNextSibling(duk_context* ctx) {
    xmlNode* node = thisNode(ctx);
    if (!node) return DUK_RET_TYPE_ERROR;
    pushNode(ctx, node->next);
    return 1;
}

duk_ret_t getFirstChild(duk_context* ctx) {
    xmlNode* node = thisNode(ctx);
    if (!node) return DUK_RET_TYPE_ERROR;
    // Text and comment nodes are in this list too, so the first child need not be an element.
    pushNode(ctx, node->children);
    return 1;
}

duk_ret_t getValue(duk_context* ctx) {
    xmlNode* node = thisNode(ctx);
    HTMLDocument* document = documentOf(ctx);
    if (!node || !document) return DUK_RET_TYPE_ERROR;
    pushText(ctx, document->value(node));
    return 1;
}

duk_ret_t setValue(duk_context* ctx) {
    xmlNode* node = thisNode(ctx);
    HTMLDocument* document = documentOf(ctx);
    if (!node || !document) return DUK_RET_TYPE_ERROR;
    duk_size_t length = 0;
    // Coerces whatever was assigned to a string without throwing: `value = 5` sets "5". The length
    // is taken along so that a zero byte does not cut the text short.
    const char* text = scriptLibrary().duk_safe_to_lstring(ctx, 0, &length);
    document->setValue(node, std::string(text, length));
    return 0;
}

duk_ret_t getTextContent(duk_context* ctx) {
    xmlNode* node = thisNode(ctx);
    if (!node) return DUK_RET_TYPE_ERROR;
    pushText(ctx, HTMLDocument::textContent(node));
    return 1;
}

duk_ret_t hasAttribute(duk_context* ctx) {
    xmlNode* node = thisNode(ctx);
    if (!node) return DUK_RET_TYPE_ERROR;
    // Names are looked up in lower case, so "HREF" asks for "href".
    const std::string name = lowered(scriptLibrary().safeToString(ctx, 0));
    scriptLibrary().duk_push_boolean(ctx, HTMLDocument::attribute(node, name.c_str()).has_value());
    return 1;
}

duk_ret_t getAttribute(duk_context* ctx) {
    xmlNode* node = thisNode(ctx);
    if (!node) return DUK_RET_TYPE_ERROR;
    const std::string name = lowered(scriptLibrary().safeToString(ctx, 0));
    const auto value = HTMLDocument::attribute(node, name.c_str());
    // A missing attribute gives null and an empty one gives "", so a script can tell them apart.
    if (value) pushText(ctx, *value);
    else scriptLibrary().duk_push_null(ctx);
    return 1;
}

duk_ret_t blurNode(duk_context* ctx) {
    xmlNode* node = thisNode(ctx);
    HTMLDocument* document = documentOf(ctx);
    if (!node || !document) return DUK_RET_TYPE_ERROR;
    document->blur(node);
    return 0;
}

duk_ret_t focusNode(duk_context* ctx) {
    xmlNode* node = thisNode(ctx);
    HTMLDocument* document = documentOf(ctx);
    if (!node || !document) return DUK_RET_TYPE_ERROR;
    document->focus(node);
    return 0;
}

// Leaves a plain array on the stack: a snapshot taken now, not a collection that follows later
// changes of the page.
void pushNodeArray(duk_context* ctx, const std::vector<xmlNode*>& nodes) {
    scriptLibrary().duk_push_array(ctx);
    duk_uarridx_t index = 0;
    for (xmlNode* node : nodes) {
        pushNode(ctx, node);
        // Consumes the wrapper just pushed, so the array is back on top for the next round.
        scriptLibrary().duk_put_prop_index(ctx, -2, index++);
    }
}

duk_ret_t elementsByTagName(duk_context* ctx) {
    HTMLDocument* document = documentOf(ctx);
    if (!document) return DUK_RET_TYPE_ERROR;
    const std::string name = scriptLibrary().safeToString(ctx, 0);
    // Shared by `document` and the nodes. `document` carries no node pointer, so the scope is
    // nullptr there and the whole list is answered instead of a TypeError.
    xmlNode* scope = thisNode(ctx);
    std::vector<xmlNode*> all = document->elementsByTagName(name);
    if (scope && scope->type == XML_ELEMENT_NODE) {
        // Only the descendants of this element.
        std::vector<xmlNode*> inside;
        for (xmlNode* node : all) {
            // Starts at the parent, so an element is not among its own descendants: for a div
            // holding another div, the outer one lists only the inner. The order of the full list
            // is kept.
            for (xmlNode* up = node->parent; up; up = up->parent) {
                if (up == scope) {
                    inside.push_back(node);
                    break;
                }
            }
        }
        all.swap(inside);
    }
    pushNodeArray(ctx, all);
    return 1;
}

duk_ret_t elementsByName(duk_context* ctx) {
    HTMLDocument* document = documentOf(ctx);
    if (!document) return DUK_RET_TYPE_ERROR;
    duk_size_t length = 0;
    const char* name = scriptLibrary().duk_safe_to_lstring(ctx, 0, &length);
    // The view points into the string at stack index 0, which stays there until this function
    // returns.
    pushNodeArray(ctx, document->elementsByName(std::string_view(name, length)));
    return 1;
}

// This and the other `document` getters ignore `this` and read the HTMLDocument anew at each
// access.
duk_ret_t documentBaseURI(duk_context* ctx) {
    HTMLDocument* document = documentOf(ctx);
    if (!document) return DUK_RET_TYPE_ERROR;
    pushText(ctx, document->baseURI());
    return 1;
}

duk_ret_t documentTitle(duk_context* ctx) {
    HTMLDocument* document = documentOf(ctx);
    if (!document) return DUK_RET_TYPE_ERROR;
    pushText(ctx, document->title());
    return 1;
}

duk_ret_t documentElement(duk_context* ctx) {
    HTMLDocument* document = documentOf(ctx);
    if (!document) return DUK_RET_TYPE_ERROR;
    pushNode(ctx, document->documentElement());
    return 1;
}

duk_ret_t documentBody(duk_context* ctx) {
    HTMLDocument* document = documentOf(ctx);
    if (!document) return DUK_RET_TYPE_ERROR;
    pushNode(ctx, document->body());
    return 1;
}

duk_ret_t documentActiveElement(duk_context* ctx) {
    HTMLDocument* document = documentOf(ctx);
    if (!document) return DUK_RET_TYPE_ERROR;
    pushNode(ctx, document->activeElement());
    return 1;
}

// Swallows libxml2's messages, which would otherwise go to stderr; a bad expression reaches the
// script as a SyntaxError instead.
void quietXPathError(void*, const xmlError*) {}

// evaluate(expression, contextNode, resolver, type, result): the first node
// in document order that the expression selects, as { singleNodeValue }.
duk_ret_t xpathEvaluate(duk_context* ctx) {
    HTMLDocument* document = documentOf(ctx);
    if (!document) return DUK_RET_TYPE_ERROR;
    const std::string expression = scriptLibrary().safeToString(ctx, 0);
    // Also nullptr when the script passes `document` or leaves the argument out.
    xmlNode* context = nodeAt(ctx, 1);
    xmlXPathContext* xpath = xpathLibrary().xmlXPathNewContext(document->xmlDocument());
    if (!xpath) return DUK_RET_ERROR;
    // The cast bridges libxml2 headers that declare the callback's error parameter with and
    // without const.
    xpath->error = reinterpret_cast<xmlStructuredErrorFunc>(&quietXPathError);
    // The starting point of relative paths: without a context node, "body" is looked for under the
    // root element. Paths from the root such as "//input" do not depend on it.
    xpath->node = context ? context : document->documentElement();
    xmlXPathObject* result =
        xpathLibrary().xmlXPathEvalExpression(reinterpret_cast<const xmlChar*>(expression.c_str()), xpath);
    if (!result) {
        xpathLibrary().xmlXPathFreeContext(xpath);
        return DUK_RET_SYNTAX_ERROR;
    }
    xmlNode* first = nullptr;
    // An expression may also give a number, string or boolean, as "count(//a)" does. That, like an
    // empty set, leaves `first` null, and the script sees a null singleNodeValue.
    if (result->type == XPATH_NODESET && result->nodesetval && result->nodesetval->nodeNr > 0) {
        // A node set has no promised order, so it is sorted into document order before its first
        // entry is taken.
        xpathLibrary().xmlXPathNodeSetSort(result->nodesetval);
        first = result->nodesetval->nodeTab[0];
    }
    xpathLibrary().xmlXPathFreeObject(result);
    xpathLibrary().xmlXPathFreeContext(xpath);
    scriptLibrary().duk_push_object(ctx);
    pushNode(ctx, first);
    scriptLibrary().duk_put_prop_string(ctx, -2, "singleNodeValue");
    // The same number as XPathResult.FIRST_ORDERED_NODE_TYPE below. The resolver, type and result
    // arguments are not read, so this is the answer whatever type was asked for.
    scriptLibrary().duk_push_int(ctx, 9);
    scriptLibrary().duk_put_prop_string(ctx, -2, "resultType");
    return 1;
}

// Returning an object from a constructor replaces the instance that `new` made, so the script gets
// this one with its `evaluate`.
duk_ret_t xpathEvaluatorConstructor(duk_context* ctx) {
    scriptLibrary().duk_push_object(ctx);
    // With a fixed count of 5, Duktape fills missing arguments with undefined, so the indexes
    // xpathEvaluate reads exist even in a shorter call.
    scriptLibrary().duk_push_c_function(ctx, &xpathEvaluate, 5);
    scriptLibrary().duk_put_prop_string(ctx, -2, "evaluate");
    return 1;
}

// Expects the target object on top of the stack and leaves it there. Without a setter the property
// is read-only: an assignment is ignored, or throws in strict code.
void defineGetter(duk_context* ctx, const char* name, duk_c_function getter, duk_c_function setter = nullptr) {
    scriptLibrary().duk_push_string(ctx, name);
    scriptLibrary().duk_push_c_function(ctx, getter, 0);
    duk_uint_t flags = DUK_DEFPROP_HAVE_GETTER | DUK_DEFPROP_SET_ENUMERABLE;
    if (setter) {
        scriptLibrary().duk_push_c_function(ctx, setter, 1);
        flags |= DUK_DEFPROP_HAVE_SETTER;
    }
    // The target lies under the key and the getter, at -3, and one deeper, at -4, when a setter
    // was pushed too. The call consumes everything above the target.
    scriptLibrary().duk_def_prop(ctx, setter ? -4 : -3, flags);
}

void defineMethod(duk_context* ctx, const char* name, duk_c_function method, duk_idx_t arguments) {
    scriptLibrary().duk_push_c_function(ctx, method, arguments);
    scriptLibrary().duk_put_prop_string(ctx, -2, name);
}

// Builds the node prototype, `document`, `XPathEvaluator` and `XPathResult`.
duk_ret_t installBinding(duk_context* ctx, void*) {
    scriptLibrary().duk_push_global_stash(ctx);
    scriptLibrary().duk_push_object(ctx);  // node prototype
    defineGetter(ctx, "nodeType", &getNodeType);
    defineGetter(ctx, "localName", &getLocalName);
    defineGetter(ctx, "nodeName", &getTagName);
    defineGetter(ctx, "tagName", &getTagName);
    defineGetter(ctx, "id", &getId);
    defineGetter(ctx, "type", &getType);
    defineGetter(ctx, "disabled", &getDisabled);
    defineGetter(ctx, "parentNode", &getParentNode);
    defineGetter(ctx, "previousSibling", &getPreviousSibling);
    defineGetter(ctx, "nextSibling", &getNextSibling);
    defineGetter(ctx, "firstChild", &getFirstChild);
    defineGetter(ctx, "textContent", &getTextContent);
    defineGetter(ctx, "value", &getValue, &setValue);
    defineMethod(ctx, "hasAttribute", &hasAttribute, 1);
    defineMethod(ctx, "getAttribute", &getAttribute, 1);
    defineMethod(ctx, "blur", &blurNode, 0);
    defineMethod(ctx, "focus", &focusNode, 0);
    defineMethod(ctx, "getElementsByTagName", &elementsByTagName, 1);
    // Moves the finished prototype into the stash, where pushNode looks it up for each wrapper.
    // Scripts cannot reach the stash itself.
    scriptLibrary().duk_put_prop_string(ctx, -2, kPrototypeKey);
    scriptLibrary().duk_pop(ctx);

    scriptLibrary().duk_push_global_object(ctx);
    // A plain object with no hidden node pointer: its members find the page through the stash.
    scriptLibrary().duk_push_object(ctx);  // document
    scriptLibrary().duk_push_int(ctx, 9);
    scriptLibrary().duk_put_prop_string(ctx, -2, "nodeType");
    defineGetter(ctx, "title", &documentTitle);
    defineGetter(ctx, "baseURI", &documentBaseURI);
    defineGetter(ctx, "documentElement", &documentElement);
    defineGetter(ctx, "body", &documentBody);
    defineGetter(ctx, "activeElement", &documentActiveElement);
    defineMethod(ctx, "getElementsByTagName", &elementsByTagName, 1);
    defineMethod(ctx, "getElementsByName", &elementsByName, 1);
    scriptLibrary().duk_put_prop_string(ctx, -2, "document");
    scriptLibrary().duk_push_c_function(ctx, &xpathEvaluatorConstructor, 0);
    scriptLibrary().duk_put_prop_string(ctx, -2, "XPathEvaluator");
    scriptLibrary().duk_push_object(ctx);
    scriptLibrary().duk_push_int(ctx, 9);
    scriptLibrary().duk_put_prop_string(ctx, -2, "FIRST_ORDERED_NODE_TYPE");
    scriptLibrary().duk_put_prop_string(ctx, -2, "XPathResult");
    scriptLibrary().duk_pop(ctx);
    return 0;
}

// Runs the script on top of the stack and leaves its completion value as text.
duk_ret_t runScript(duk_context* ctx, void*) {
    // A throw in the script jumps straight out of here, so this function must run only under
    // duk_safe_call, as evaluate does.
    scriptLibrary().eval(ctx);
    if (scriptLibrary().isNullOrUndefined(ctx, -1)) {
        scriptLibrary().duk_pop(ctx);
        scriptLibrary().duk_push_string(ctx, "");
    } else {
        // Stays inside the protected call because converting an object may run its own toString,
        // which can throw. `1 + 2` leaves "3".
        scriptLibrary().duk_to_string(ctx, -1);
    }
    return 1;
}

}  // namespace

DOMScriptContext::DOMScriptContext(std::unique_ptr<Heap> heap) : heap_(std::move(heap)) {}

// Defined here because unique_ptr needs the complete Heap to delete it, and the header only
// declares that type.
DOMScriptContext::~DOMScriptContext() = default;

std::unique_ptr<DOMScriptContext> DOMScriptContext::create(HTMLDocument& document, const WebPageLimits& limits,
                                                           Error* error) {
    std::string reason;
    // Must precede every use of scriptLibrary and xpathLibrary, which dereference the shared
    // pointers without a test. If Duktape is missing, libxml2 is not tried, so the reason speaks
    // of the first failure.
    if (!DuktapeLibrary::shared(&reason) || !XMLLibrary::shared(&reason)) {
        fail(error, Error::withDescription(kScriptErrorDomain, 2, "The script engine is missing: " + reason));
        return nullptr;
    }
    auto heap = std::make_unique<Heap>();
    heap->cap = limits.maxScriptHeapBytes;
    // The allocator reads `used` and `cap` as two consecutive counts.
    static_assert(offsetof(Heap, cap) == offsetof(Heap, used) + sizeof(std::size_t));
    // The allocator keeps the address of `used` for the heap's whole life. Moving the unique_ptr
    // later does not move the Heap it points to, so the address stays good.
    heap->ctx = scriptLibrary().duk_create_heap(&heapAlloc, &heapRealloc, &heapFree, &heap->used, &onFatal);
    if (!heap->ctx) return nullptr;
    duk_context* ctx = heap->ctx;
    scriptLibrary().duk_push_global_stash(ctx);
    scriptLibrary().duk_push_pointer(ctx, &document);
    scriptLibrary().duk_put_prop_string(ctx, -2, kDocumentKey);
    scriptLibrary().duk_pop(ctx);
    // Building the binding allocates and may hit the cap; the protected call turns that into a
    // status. No error is filled in then, only nullptr returned.
    if (scriptLibrary().duk_safe_call(ctx, &installBinding, nullptr, 0, 1) != DUK_EXEC_SUCCESS) return nullptr;
    // Drops the one result requested above, undefined here, so the first script starts on an empty
    // stack.
    scriptLibrary().duk_pop(ctx);
    // The constructor is private, out of make_unique's reach.
    return std::unique_ptr<DOMScriptContext>(new DOMScriptContext(std::move(heap)));
}

std::string DOMScriptContext::evaluate(const std::string& script, Error* error) {
    duk_context* ctx = heap_->ctx;
    scriptLibrary().duk_push_lstring(ctx, script.data(), script.size());
    std::string out;
    // Takes the source as its one argument and leaves one value whether it succeeds or fails, the
    // text or the thrown value, so the single pop at the end balances both paths.
    if (scriptLibrary().duk_safe_call(ctx, &runScript, nullptr, 1, 1) != DUK_EXEC_SUCCESS) {
        // Works for any thrown value, not just Error objects: `throw 42` reports "42".
        const char* message = scriptLibrary().safeToString(ctx, -1);
        fail(error, Error::withDescription(kScriptErrorDomain, 1, message ? message : "The script failed."));
    } else {
        duk_size_t length = 0;
        const char* text = scriptLibrary().duk_get_lstring(ctx, -1, &length);
        if (text) out.assign(text, length);
    }
    scriptLibrary().duk_pop(ctx);
    return out;
}

}  // namespace platform
