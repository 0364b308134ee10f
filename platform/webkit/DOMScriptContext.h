#pragma once

#include <cstddef>
#include <memory>
#include <string>

#include "platform/foundation/Error.h"
#include "platform/webkit/WebPageLimits.h"

struct duk_hthread;

namespace platform {

class HTMLDocument;

// A JavaScript heap (Duktape) over one page, for the app's own scripts: a
// page's scripts are never run. The page is seen through a small DOM:
// `document` (title, baseURI, documentElement, body, activeElement,
// getElementsByTagName, getElementsByName), nodes (nodeType, localName,
// tagName, id, type, disabled, parentNode, previousSibling, nextSibling,
// firstChild, value, textContent, hasAttribute, getAttribute, blur, focus,
// getElementsByTagName) and `XPathEvaluator` with `XPathResult` over
// libxml2's XPath. The heap takes at most the limits' script bound of memory.
// The document must outlive the context; one thread at a time.
class DOMScriptContext {
public:
    // nullptr when the engine could not start (with an error naming the
    // missing library when it could not be loaded).
    static std::unique_ptr<DOMScriptContext> create(HTMLDocument& document, const WebPageLimits& limits = {},
                                                    Error* error = nullptr);
    ~DOMScriptContext();
    DOMScriptContext(const DOMScriptContext&) = delete;
    DOMScriptContext& operator=(const DOMScriptContext&) = delete;

    // Runs a script and answers its completion value as text: "" for null and
    // undefined, and "" with an error when the script threw.
    std::string evaluate(const std::string& script, Error* error = nullptr);

private:
    struct Heap;
    explicit DOMScriptContext(std::unique_ptr<Heap> heap);

    std::unique_ptr<Heap> heap_;
};

}  // namespace platform
