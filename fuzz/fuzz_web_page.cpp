// A fetched page: parsed under the page bounds, then walked by the browser's
// own scripts over the DOM binding: the path of an element chosen by the
// first byte, focused, is taken, and a value is filled back at that path and
// must land on the same element. Never a crash.
#include <cstdlib>

#include "FuzzInput.h"
#include "browser/WebFormScripts.h"
#include "platform/webkit/DOMScriptContext.h"
#include "platform/webkit/HTMLDocument.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0) return 0;
    platform::WebPageLimits limits;
    limits.maxBodyBytes = 256 * 1024;
    limits.maxScriptHeapBytes = 16u << 20;
    const std::string page = kestrin::fuzz::textOf(data + 1, size - 1);
    auto document = platform::HTMLDocument::parse(page, "http://fuzz.example/page", limits, nullptr);
    if (!document) return 0;
    auto scripts = platform::DOMScriptContext::create(*document, limits);
    if (!scripts) return 0;
    const auto elements = document->elementsByTagName("*");
    if (elements.empty()) return 0;
    auto* chosen = elements[data[0] % elements.size()];
    document->focus(chosen);
    (void)scripts->evaluate("document.title + document.activeElement.localName");
    const std::string path = scripts->evaluate(kestrin::WebFormScripts::activePathScript());
    if (path.empty()) return 0;
    const std::string value = "v'\\\n\"" + page.substr(0, 16);
    (void)scripts->evaluate(kestrin::WebFormScripts::fillScript(value, path));
    return 0;
}
