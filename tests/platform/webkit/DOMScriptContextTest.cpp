/*
 * Runs small scripts against parsed HTML and compares the text they answer with. openPage parses
 * the markup and creates a script context on the resulting document, so scripts and C++ calls work
 * on the same elements, and several tests change a value on one side and read it on the other.
 * Results come back as strings, with undefined and null as an empty one. The error argument is
 * therefore what tells an empty answer from a failed script.
 */
#include "platform/webkit/DOMScriptContext.h"

#include <gtest/gtest.h>

#include "platform/webkit/HTMLDocument.h"

namespace {

using platform::DOMScriptContext;
using platform::HTMLDocument;

// Members are destroyed in reverse order, so the script context goes before the document it was
// created on. Keep the document first.
struct Page {
    std::unique_ptr<HTMLDocument> document;
    std::unique_ptr<DOMScriptContext> scripts;
};

// If parsing gives no document, scripts stays null as well, so checking page.scripts is enough for
// the tests. Returning the Page moves the pointers, and the document stays at the address the
// context was given.
Page openPage(const std::string& html, const std::string& url = "http://h/") {
    Page page;
    page.document = HTMLDocument::parse(html, url, {}, nullptr);
    if (page.document) page.scripts = DOMScriptContext::create(*page.document);
    return page;
}

TEST(DOMScriptContextTest, AnswersTheDOMThatTheAppsScriptsUse) {
    auto page = openPage("<html><head><title>T</title></head><body><div id=d><!--c--><input id=i name=n value=v>"
                     "<input name=two></div></body></html>");
    ASSERT_TRUE(page.scripts);
    struct Case {
        const char* script;
        const char* expected;
    };
    // The count of 7 is html, head, title, body, div and the two inputs; '*' leaves the comment
    // out. That comment is still a node, so it is the first input's previous sibling, with node
    // type 8 and no local name. getElementById is not provided and answers empty, as does an XPath
    // search that finds nothing.
    const Case cases[] = {
        {"document.title", "T"},
        {"document.getElementsByTagName('*').length", "7"},
        {"document.getElementsByTagName('input')[1].getAttribute('name')", "two"},
        {"var e = document.getElementsByTagName('input')[0]; e.hasAttribute('id') + ',' + e.id + ',' + e.value", "true,i,v"},
        {"document.getElementsByTagName('input')[0].previousSibling.nodeType", "8"},
        {"document.getElementsByTagName('input')[0].previousSibling.localName", ""},
        {"document.documentElement.parentNode.nodeType", "9"},
        {"document.activeElement.localName", "body"},
        {"document.getElementById", ""},
        {"var r = new XPathEvaluator().evaluate('id(\"d\")/input[2]', document.documentElement, null, "
         "XPathResult.FIRST_ORDERED_NODE_TYPE, null); r.singleNodeValue.getAttribute('name')", "two"},
        {"new XPathEvaluator().evaluate('//form', document.documentElement, null, 9, null).singleNodeValue", ""},
    };
    for (const auto& c : cases) {
        platform::Error error;
        EXPECT_EQ(page.scripts->evaluate(c.script, &error), c.expected) << c.script;
    }
}

TEST(DOMScriptContextTest, SetsValuesAndBlursThroughTheDocument) {
    auto page = openPage("<form><input name=a></form>");
    ASSERT_TRUE(page.scripts);
    // The pointer belongs to the document, so it is good only as long as page lives.
    auto* input = page.document->elementsByTagName("input")[0];
    page.document->focus(input);
    EXPECT_EQ(page.scripts->evaluate("document.activeElement.getAttribute('name')"), "a");
    // The C++ literal hands the script 'x\'y', so the value set is x'y. After blur no field has
    // the focus and the active element falls back to body.
    page.scripts->evaluate("var e = document.activeElement; e.value = 'x\\'y'; e.blur();");
    EXPECT_EQ(page.document->value(input), "x'y");
    EXPECT_EQ(HTMLDocument::localName(page.document->activeElement()), "body");
}

TEST(DOMScriptContextTest, TheBaseURIIsTheFirstBaseHrefResolvedElseThePagesAddress) {
    struct Case {
        const char* name;
        const char* html;
        const char* expected;
    };
    // For the relative href, ../app/ is taken from the folder of /sign/in, which is /sign/, and so
    // gives /app/. A base without an href does not use up the "first" place, but one with an href
    // does: /second/ is ignored.
    const Case cases[] = {
        {"no base element", "<title>T</title><p>x", "http://h/sign/in?next=1"},
        {"a relative href", "<head><base href=../app/></head>", "http://h/app/"},
        {"the first base without an href is passed over",
         "<head><base target=_top><base href='https://other.example/x/'><base href=/second/></head>",
         "https://other.example/x/"},
        {"an href that cannot be resolved", "<head><base href='http://[nope'></head>", "http://h/sign/in?next=1"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto page = openPage(c.html, "http://h/sign/in?next=1");
        ASSERT_TRUE(page.scripts);
        platform::Error error;
        EXPECT_EQ(page.scripts->evaluate("document.baseURI", &error), c.expected);
        // The script's answer and the document's own must agree, as both are read by the app's
        // side.
        EXPECT_EQ(page.document->baseURI(), c.expected);
    }
}

TEST(DOMScriptContextTest, ElementsByNameMatchTheNameExactlyInDocumentOrder) {
    auto page = openPage("<form><input name=user id=a><input name=User id=b><p name=user id=c>"
                         "<input name='' id=d><select name=user id=e></select></form>");
    ASSERT_TRUE(page.scripts);
    // Joins the ids of the matches, so one string shows both which elements were found and in what
    // order.
    const char* ids = "var l = document.getElementsByName(%s), out = []; "
                      "for (var i = 0; i < l.length; i++) out.push(l[i].id); out.join(',')";
    struct Case {
        const char* argument;
        const char* expected;
    };
    // Case counts, so 'user' passes over b, and elements that are not form controls match too, as
    // the p with id c does. The empty name finds only d, whose name is present but empty; elements
    // without the attribute would not be listed.
    const Case cases[] = {
        {"'user'", "a,c,e"},
        {"'User'", "b"},
        {"''", "d"},
        {"'nobody'", ""},
        {"undefined", ""},
    };
    for (const auto& c : cases) {
        std::string script = ids;
        script.replace(script.find("%s"), 2, c.argument);
        platform::Error error;
        EXPECT_EQ(page.scripts->evaluate(script, &error), c.expected) << c.argument;
        // No match and a failed script both answer empty, so the error has to be looked at to tell
        // them apart.
        EXPECT_TRUE(error.domain.empty()) << c.argument;
    }
    // What is found is the page's own element: a value set through it is the form's.
    page.scripts->evaluate("document.getElementsByName('User')[0].value = 'ann'");
    EXPECT_EQ(page.document->value(page.document->elementsByName("User").at(0)), "ann");
}

TEST(DOMScriptContextTest, FormControlsTellTheirTypeAndWhetherTheyAreDisabled) {
    auto page = openPage("<form><input id=a><input id=b type=PassWord disabled><input id=c type=hidden>"
                         "<button id=d>Go</button><button id=e type=reset disabled=disabled></button><p id=f>x</p></form>");
    ASSERT_TRUE(page.scripts);
    struct Case {
        const char* id;
        const char* expected;  // type, then disabled
    };
    // An input without a type is text, a button without one is submit, and a written type comes
    // back in lower case. The presence of disabled counts, whatever its value. A p has no type at
    // all, but still answers false for disabled.
    const Case cases[] = {
        {"a", "text,false"},      {"b", "password,true"}, {"c", "hidden,false"},
        {"d", "submit,false"},    {"e", "reset,true"},    {"f", "undefined,false"},
    };
    // Looks the element up by a loop over all elements because getElementById is not provided.
    // String() turns a missing type into the word "undefined", which can then be compared.
    const std::string find = "var all = document.getElementsByTagName('*'), e = null; "
                             "for (var i = 0; i < all.length; i++) if (all[i].id === '%s') e = all[i]; "
                             "String(e.type) + ',' + e.disabled";
    for (const auto& c : cases) {
        std::string script = find;
        script.replace(script.find("%s"), 2, c.id);
        EXPECT_EQ(page.scripts->evaluate(script), c.expected) << c.id;
    }
}

TEST(DOMScriptContextTest, AScriptThatFailsAnswersEmptyWithAnError) {
    auto page = openPage("<p>");
    ASSERT_TRUE(page.scripts);
    // In turn: a syntax error, a value set on the null that the search gives on a page without
    // inputs, a malformed XPath expression, and a string that doubles without end. The last one
    // would pass a billion characters after 30 rounds, so it has to be stopped by a limit and
    // reported like the others.
    const char* failing[] = {
        "var kestrinValue = 'a' b';",
        "new XPathEvaluator().evaluate('//input', document.documentElement, null, 9, null).singleNodeValue.value = 1",
        "new XPathEvaluator().evaluate('///[', document.documentElement, null, 9, null)",
        "var s = 'x'; while (true) s = s + s;",
    };
    for (const char* script : failing) {
        platform::Error error;
        EXPECT_EQ(page.scripts->evaluate(script, &error), "") << script;
        EXPECT_EQ(error.domain, "WebKitJavaScriptErrorDomain") << script;
    }
    // The heap still serves after a failure.
    EXPECT_EQ(page.scripts->evaluate("1 + 1"), "2");
}

}  // namespace
