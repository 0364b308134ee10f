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

    // What the form scripts answer for an element inside a form: this prefix,
    // then the form's action attribute as written ("" when it has none). An
    // element outside any form, or no element, answers "".
    static constexpr const char* kFormAnswerPrefix = "form ";
    // The form of the first element at `path` (escaped like fillScript's).
    static std::string formOfElementAtPathScript(const std::string& path);
    // The form of the focused element.
    static const std::string& formOfActiveElementScript();

    // The text between single quotes that a JavaScript string literal needs
    // to mean exactly `text` (UTF-8 kept as it is).
    static std::string escapedJavaScriptString(const std::string& text);
};

}  // namespace kestrin
