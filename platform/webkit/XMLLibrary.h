#pragma once

#include <optional>
#include <string>

#include <libxml/HTMLparser.h>
#include <libxml/globals.h>
#include <libxml/parser.h>
#include <libxml/tree.h>
#include <libxml/xmlstring.h>
#include <libxml/xpath.h>
#include <libxml/xpathInternals.h>

namespace platform {

// The markup library (its HTML parser, tree and XPath), loaded by the first
// page read instead of at every start of the app. The functions the web
// engine and the help pages call are resolved once and kept for the life of
// the process; the parser's global state is set up once, on loading. Safe on
// any thread.
struct XMLLibrary {
    // The library with every function below; nullptr, with the loader's words
    // in `reason`, when it is missing (every later call answers the same).
    static const XMLLibrary* shared(std::string* reason = nullptr);

    // Loads the library of that name and resolves every function below; none,
    // with the loader's words in `reason`, when it or a function is missing.
    // The library stays loaded for the life of the process.
    static std::optional<XMLLibrary> load(const std::string& soname, std::string* reason);

    // Releases text the library handed out (an attribute's value). The
    // library's release function is a variable of its own, read at each call.
    void free(void* memory) const { (*xmlFreeFunction)(memory); }

    decltype(&::htmlReadMemory) htmlReadMemory = nullptr;
    decltype(&::xmlDocGetRootElement) xmlDocGetRootElement = nullptr;
    decltype(&::xmlFreeDoc) xmlFreeDoc = nullptr;
    decltype(&::xmlGetProp) xmlGetProp = nullptr;
    decltype(&::xmlInitParser) xmlInitParser = nullptr;
    decltype(&::xmlNodeListGetString) xmlNodeListGetString = nullptr;
    decltype(&::xmlStrcasecmp) xmlStrcasecmp = nullptr;
    decltype(&::xmlXPathEvalExpression) xmlXPathEvalExpression = nullptr;
    decltype(&::xmlXPathFreeContext) xmlXPathFreeContext = nullptr;
    decltype(&::xmlXPathFreeObject) xmlXPathFreeObject = nullptr;
    decltype(&::xmlXPathNewContext) xmlXPathNewContext = nullptr;
    decltype(&::xmlXPathNodeSetSort) xmlXPathNodeSetSort = nullptr;
    // The address of the library's variable `xmlFree`.
    decltype(&::xmlFree) xmlFreeFunction = nullptr;
};

}  // namespace platform
