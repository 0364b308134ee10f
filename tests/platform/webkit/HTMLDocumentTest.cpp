/*
 * Parses short HTML strings with HTMLDocument and checks what comes back: the title, the focused
 * element, field values, refusals of oversized pages, and the request a form would send. No server
 * is involved; the base address given to the parser only serves to resolve form actions. A parse
 * yields either a document or an empty pointer with an error filled in, so the tests check the
 * pointer before they use the document.
 */
#include "platform/webkit/HTMLDocument.h"

#include <string>

#include <gtest/gtest.h>

namespace {

using platform::HTMLDocument;
using platform::WebPageLimits;

// A failed parse is recorded here as a non-fatal failure and the empty pointer is still returned,
// so each caller repeats the check with ASSERT_TRUE before dereferencing it.
std::unique_ptr<HTMLDocument> parsedPage(const std::string& html, const WebPageLimits& limits = {}) {
    platform::Error error;
    auto document = HTMLDocument::parse(html, "http://127.0.0.1:8080/dir/page.html", limits, &error);
    EXPECT_TRUE(document) << error.localizedDescription();
    return document;
}

std::string bodyText(const platform::WebRequest& request) { return std::string(request.body.begin(), request.body.end()); }

TEST(HTMLDocumentTest, ReadsTitleActiveElementAndValuesOfABrokenPage) {
    // The paragraph and form are left open and the title holds a line break and runs of spaces,
    // which must come back as the single-spaced "Sign in".
    auto document = parsedPage("<title>  Sign\n in </title><p>Hello<form><input name=a value='x'><textarea name=t>T</textarea>");
    ASSERT_TRUE(document);
    EXPECT_EQ(document->title(), "Sign in");
    EXPECT_EQ(HTMLDocument::localName(document->activeElement()), "body");
    // The upper-case name must still find the lower-case tag.
    auto inputs = document->elementsByTagName("INPUT");
    ASSERT_EQ(inputs.size(), 1u);
    EXPECT_EQ(document->value(inputs[0]), "x");
    document->setValue(inputs[0], "typed");
    EXPECT_EQ(document->value(inputs[0]), "typed");
    EXPECT_EQ(document->value(document->elementsByTagName("textarea")[0]), "T");
    document->focus(inputs[0]);
    EXPECT_EQ(document->activeElement(), inputs[0]);
    document->blur(inputs[0]);
    EXPECT_EQ(HTMLDocument::localName(document->activeElement()), "body");
}

TEST(HTMLDocumentTest, RefusesPagesOverTheBounds) {
    // The body is one byte over its bound (1025 against 1024), while the 40 nested elements pass
    // the depth bound of 20 at only 200 bytes, so each refusal has one possible cause. Ten levels
    // and an empty page stay inside both.
    WebPageLimits limits;
    limits.maxBodyBytes = 1024;
    limits.maxTreeDepth = 20;
    platform::Error error;
    EXPECT_FALSE(HTMLDocument::parse(std::string(1025, 'a'), "http://h/", limits, &error));
    std::string deep;
    for (int i = 0; i < 40; ++i) deep += "<div>";
    EXPECT_FALSE(HTMLDocument::parse(deep, "http://h/", limits, &error));
    EXPECT_EQ(error.localizedDescription(), "The page is nested too deeply.");
    std::string shallow;
    for (int i = 0; i < 10; ++i) shallow += "<div>";
    EXPECT_TRUE(HTMLDocument::parse(shallow, "http://h/", limits, &error));
    EXPECT_TRUE(HTMLDocument::parse("", "http://h/", limits, &error));
}

TEST(HTMLDocumentTest, FormSubmissionsCarryTheFieldsAsTheirMethodSays) {
    struct Case {
        const char* html;
        const char* method;
        const char* url;
        const char* body;
    };
    // The first case leaves out the submit button and the unticked box, and escapes the space as
    // %20 and the ampersand as %26. In the second, the fields replace the action's old=1 and the
    // disabled input is dropped. In the third, a missing action falls back to the page's own
    // address and a ticked box without a value sends "on".
    const Case cases[] = {
        {"<form action='login' method='post'><input name=user value='a b'><input type=password name=pw value='p&q'>"
         "<input type=submit name=go value=Go><input type=checkbox name=c></form>",
         "POST", "http://127.0.0.1:8080/dir/login", "user=a%20b&pw=p%26q"},
        {"<form action='/search?old=1'><input name=q value='x'><select name=s><option value=1>"
         "<option value=2 selected></select><input name=d disabled value=no></form>",
         "GET", "http://127.0.0.1:8080/search?q=x&s=2", ""},
        {"<form><input type=checkbox name=c checked><input type=radio name=r value=v checked></form>", "GET",
         "http://127.0.0.1:8080/dir/page.html?c=on&r=v", ""},
    };
    for (const auto& c : cases) {
        auto document = parsedPage(c.html);
        ASSERT_TRUE(document);
        auto request = document->submission(document->elementsByTagName("form").at(0));
        ASSERT_TRUE(request) << c.html;
        EXPECT_EQ(request->method, c.method) << c.html;
        EXPECT_EQ(request->url, c.url) << c.html;
        EXPECT_EQ(bodyText(*request), c.body) << c.html;
    }
}

}  // namespace
