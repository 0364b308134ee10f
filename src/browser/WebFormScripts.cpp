/*
 * Builds the JavaScript source for linking and filling form fields; running it is left to the
 * caller. The active path script names the focused element, and the fill and form scripts later
 * evaluate that path to find it again. WebFillPolicy::mayFillField interprets the form scripts'
 * answers, so the prefix and the empty answer are a contract between the two classes.
 */
#include "browser/WebFormScripts.h"

#include <cstdio>

namespace kestrin {

// The script climbs from the focused element towards the root, putting one segment in front per
// step, and stops at the first unique id. The second input directly inside a form with the unique
// id "login" gives id("login")/input[2]. The index counts only earlier siblings of the same name.
const std::string& WebFormScripts::activePathScript() {
    // Kept character for character: stored paths were made by this script,
    // and a change to it would stop them matching.
    static const std::string script =
        "function createXPathFromElement(elm) {var allNodes = document.getElementsByTagName('*'); for (segs = []; "
        "elm && elm.nodeType == 1; elm = elm.parentNode){ if (elm.hasAttribute('id')) { var uniqueIdCount = 0; for "
        "(var n=0;n < allNodes.length;n++) { if (allNodes[n].hasAttribute('id') && allNodes[n].id == elm.id) "
        "uniqueIdCount++; if (uniqueIdCount > 1) break; }; if ( uniqueIdCount == 1) { segs.unshift('id(\"' + "
        "elm.getAttribute('id') + '\")');return segs.join('/'); } else { segs.unshift(elm.localName.toLowerCase() + "
        "'[@id=\"' + elm.getAttribute('id') + '\"]'); } } else { for (i = 1, sib = elm.previousSibling; sib; sib = "
        "sib.previousSibling) { if (sib.localName == elm.localName)  i++; }; segs.unshift(elm.localName.toLowerCase() "
        "+ '[' + i + ']'); }; }; return segs.length ? '/' + segs.join('/') : null; }; "
        "createXPathFromElement(document.activeElement);";
    return script;
}

// The value is set before the blur, so the page's blur handlers see it. If the path matches
// nothing, the assignment to null throws inside the page and nothing is filled.
std::string WebFormScripts::fillScript(const std::string& value, const std::string& path) {
    return "var kestrinValue = '" + escapedJavaScriptString(value) + "' ;var kestrinPath = '" +
           escapedJavaScriptString(path) +
           "' ;var evaluator = new XPathEvaluator(); var kestrinResult = evaluator.evaluate(kestrinPath, "
           "document.documentElement, null,XPathResult.FIRST_ORDERED_NODE_TYPE, null); var singleKestinResult = "
           "kestrinResult.singleNodeValue; singleKestinResult.value = kestrinValue;singleKestinResult.blur();";
}

namespace {

// Answers kFormAnswerPrefix and the action of the element's nearest form
// ancestor, or "" outside a form.
std::string formOfFunction() {
    // The prefix is pasted into a single-quoted literal unescaped, so it must stay free of quotes,
    // backslashes and line breaks. It also keeps a form without an action (prefix alone) distinct
    // from no form at all.
    return std::string("function kestrinFormOf(elm) { for (; elm && elm.nodeType == 1; elm = elm.parentNode) { if "
                       "(elm.localName == 'form') return '") +
           WebFormScripts::kFormAnswerPrefix + "' + (elm.getAttribute('action') || ''); }; return ''; }; ";
}

}  // namespace

std::string WebFormScripts::formOfElementAtPathScript(const std::string& path) {
    // Evaluates the path with the same root and result type as fillScript, so that the form
    // examined belongs to the element that gets filled; change both together.
    return formOfFunction() + "kestrinFormOf(new XPathEvaluator().evaluate('" +
           escapedJavaScriptString(path) +
           "', document.documentElement, null, XPathResult.FIRST_ORDERED_NODE_TYPE, null).singleNodeValue);";
}

const std::string& WebFormScripts::formOfActiveElementScript() {
    static const std::string script = formOfFunction() + "kestrinFormOf(document.activeElement);";
    return script;
}

std::string WebFormScripts::escapedJavaScriptString(const std::string& text) {
    std::string out;
    out.reserve(text.size() + 8);
    for (std::size_t i = 0; i < text.size(); ++i) {
        // Unsigned, because a UTF-8 byte of 0x80 or above could be negative as a plain char and
        // pass for a control character below.
        const unsigned char c = static_cast<unsigned char>(text[i]);
        switch (c) {
        case '\'': out += "\\'"; break;
        case '"': out += "\\\""; break;
        case '\\': out += "\\\\"; break;
        case '\n': out += "\\n"; break;
        case '\r': out += "\\r"; break;
        case '<': out += "\\x3c"; break;  // never "</script>" in a page
        default:
            if (c < 0x20 || c == 0x7f) {
                char escaped[8];
                // Byte 0x07 becomes \x07: four characters and the terminator, which fit the
                // buffer.
                std::snprintf(escaped, sizeof escaped, "\\x%02x", c);
                out += escaped;
            } else if (c == 0xe2 && i + 2 < text.size() && static_cast<unsigned char>(text[i + 1]) == 0x80 &&
                       (static_cast<unsigned char>(text[i + 2]) == 0xa8 || static_cast<unsigned char>(text[i + 2]) == 0xa9)) {
                // U+2028 and U+2029 end a line inside a string literal.
                out += static_cast<unsigned char>(text[i + 2]) == 0xa8 ? "\\u2028" : "\\u2029";
                // Skips the last two bytes of the sequence; the loop's own step passes the first.
                // A sequence cut off at the end of the text fails the length test and is copied as
                // it is.
                i += 2;
            } else {
                out += static_cast<char>(c);
            }
        }
    }
    return out;
}

}  // namespace kestrin
