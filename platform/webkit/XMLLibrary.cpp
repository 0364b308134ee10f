/*
 * Opens libxml2 at run time and fills a table of pointers to its functions, through which callers
 * reach the parser. The shared entry point hands the configured library name to the helper for
 * shared libraries, while load opens the library, looks up the symbols and then starts the parser.
 */
#include "platform/webkit/XMLLibrary.h"

#include "platform/foundation/DynamicLibrary.h"

namespace platform {

namespace {

// The library's interface version, read from the installed library at
// configuration: the headers the app is built with describe this one.
constexpr const char* kXMLSoname = KESTRIN_LIBXML2_SONAME;

}  // namespace

std::optional<XMLLibrary> XMLLibrary::load(const std::string& soname, std::string* reasonOut) {
    std::string reason;
    void* handle = openDynamicLibrary(soname, reasonOut);
    if (!handle) return std::nullopt;
    XMLLibrary x;
    // One reason text passes through all the lookups and is judged after the last, so a caller
    // gets a full table or none.
    resolveDynamicFunction(handle, "htmlReadMemory", x.htmlReadMemory, reason);
    resolveDynamicFunction(handle, "xmlDocGetRootElement", x.xmlDocGetRootElement, reason);
    resolveDynamicFunction(handle, "xmlFreeDoc", x.xmlFreeDoc, reason);
    resolveDynamicFunction(handle, "xmlGetProp", x.xmlGetProp, reason);
    resolveDynamicFunction(handle, "xmlInitParser", x.xmlInitParser, reason);
    resolveDynamicFunction(handle, "xmlNodeListGetString", x.xmlNodeListGetString, reason);
    resolveDynamicFunction(handle, "xmlStrcasecmp", x.xmlStrcasecmp, reason);
    resolveDynamicFunction(handle, "xmlXPathEvalExpression", x.xmlXPathEvalExpression, reason);
    resolveDynamicFunction(handle, "xmlXPathFreeContext", x.xmlXPathFreeContext, reason);
    resolveDynamicFunction(handle, "xmlXPathFreeObject", x.xmlXPathFreeObject, reason);
    resolveDynamicFunction(handle, "xmlXPathNewContext", x.xmlXPathNewContext, reason);
    resolveDynamicFunction(handle, "xmlXPathNodeSetSort", x.xmlXPathNodeSetSort, reason);
    resolveDynamicFunction(handle, "xmlFree", x.xmlFreeFunction, reason);
    // xmlFree is a variable holding a function, so its content is checked too. The test for an
    // empty reason comes first, because after a failed lookup the pointer may be null.
    if (reason.empty() && !*x.xmlFreeFunction) reason = "xmlFree is not set";
    if (!dynamicLibraryResolved(reason, soname, reasonOut)) return std::nullopt;
    // The parser's global state, set up once before any thread parses.
    x.xmlInitParser();
    return x;
}

const XMLLibrary* XMLLibrary::shared(std::string* reason) {
    return sharedDynamicLibrary<XMLLibrary>(kXMLSoname, reason);
}

}  // namespace platform
