#pragma once

#include <string>

namespace kestrin {

// The scripts the private browser runs in a page to link and fill form
// fields. Stateless.
class WebFormScripts {
public:
    // Answers the XPath of the focused element: `id("x")` anchored at the
    // nearest element whose id is unique, else an absolute path of
    // `name[n]` and `name[@id="x"]` segments; null when nothing is focused.
    static const std::string& activePathScript();

    // Sets `value` as the value of the first element at `path` and blurs it.
    // Both enter as JavaScript string literals, escaped, so that quotes,
    // backslashes, line breaks and any other character arrive exactly.
    static std::string fillScript(const std::string& value, const std::string& path);

    // The text between single quotes that a JavaScript string literal needs
    // to mean exactly `text` (UTF-8 kept as it is).
    static std::string escapedJavaScriptString(const std::string& text);
};

}  // namespace kestrin
