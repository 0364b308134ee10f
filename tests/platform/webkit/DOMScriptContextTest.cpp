#include "platform/webkit/DOMScriptContext.h"

#include <gtest/gtest.h>

#include "platform/webkit/HTMLDocument.h"

namespace {

using platform::DOMScriptContext;
using platform::HTMLDocument;

struct Page {
    std::unique_ptr<HTMLDocument> document;
    std::unique_ptr<DOMScriptContext> scripts;
};

Page openPage(const std::string& html) {
    Page page;
    page.document = HTMLDocument::parse(html, "http://h/", {}, nullptr);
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
    auto* input = page.document->elementsByTagName("input")[0];
    page.document->focus(input);
    EXPECT_EQ(page.scripts->evaluate("document.activeElement.getAttribute('name')"), "a");
    page.scripts->evaluate("var e = document.activeElement; e.value = 'x\\'y'; e.blur();");
    EXPECT_EQ(page.document->value(input), "x'y");
    EXPECT_EQ(HTMLDocument::localName(page.document->activeElement()), "body");
}

TEST(DOMScriptContextTest, AScriptThatFailsAnswersEmptyWithAnError) {
    auto page = openPage("<p>");
    ASSERT_TRUE(page.scripts);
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
