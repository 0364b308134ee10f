/*
 * Runs the scripts of WebFormScripts in small parsed pages and checks the rules of WebFillPolicy
 * with tables of addresses. The path script turns the focused element into a path, and the fill
 * and form scripts use such a path to find the element again. The form script's answer, a prefix
 * followed by the form's action, is what mayFillField judges, so its format ties the two classes
 * together.
 */
#include "browser/WebFormScripts.h"

#include <optional>
#include <string>

#include <gtest/gtest.h>

#include "browser/WebFillPolicy.h"
#include "platform/webkit/DOMScriptContext.h"
#include "platform/webkit/HTMLDocument.h"

namespace kestrin::test {
namespace {

using platform::HTMLDocument;

// The element of the page marked with data-focus (none: nothing focused).
HTMLDocument::Node* marked(HTMLDocument& document) {
    // Takes the first marked element in document order. A null result is a valid case: the table
    // row for the focused body has no marked element.
    for (auto* element : document.elementsByTagName("*"))
        if (HTMLDocument::attribute(element, "data-focus")) return element;
    return nullptr;
}

TEST(WebFormScriptsTest, ThePathScriptNamesTheFocusedElementAndTheFillScriptFindsItAgain) {
    struct Case {
        const char* name;
        const char* html;
        const char* path;
    };
    // A unique id ends the path early, as in id("login")/input[2]; without one the path starts at
    // /html[1]. Positions count from 1 among siblings of the same element name, and text and
    // comments between them do not count. An id used twice cannot start a path, but still picks
    // the element within its parent, as in input[@id="x"].
    const Case cases[] = {
        {"a unique id", "<form id=f><input id=email data-focus></form>", "id(\"email\")"},
        {"below a unique id", "<div id=login><input><input data-focus></div>", "id(\"login\")/input[2]"},
        {"duplicate ids", "<div><p id=x></p><input id=x data-focus></div>",
         "/html[1]/body[1]/div[1]/input[@id=\"x\"]"},
        {"no ids", "<div></div><div><form><input data-focus></form></div>",
         "/html[1]/body[1]/div[2]/form[1]/input[1]"},
        {"the body focused", "<p>text</p>", "/html[1]/body[1]"},
        {"text between elements", "<form>a<input>b<!-- c --><input data-focus></form>",
         "/html[1]/body[1]/form[1]/input[2]"},
    };
    // Holds both kinds of quote, a backslash, a line break, a closing script tag and a non-ASCII
    // letter. Any of these could break or alter the fill script if the value were not escaped
    // properly.
    const std::string value = "p'w\\\n\"</script>ü";
    for (const auto& c : cases) {
        auto document = HTMLDocument::parse(c.html, "http://site.example/", {}, nullptr);
        ASSERT_TRUE(document) << c.name;
        auto scripts = platform::DOMScriptContext::create(*document);
        ASSERT_TRUE(scripts) << c.name;
        // The focus has to be set before the path script runs, since the script reads it.
        document->focus(marked(*document));
        const std::string path = scripts->evaluate(WebFormScripts::activePathScript());
        EXPECT_EQ(path, c.path) << c.name;

        // The fill puts the exact value on the same element and takes the focus away.
        platform::Error error;
        scripts->evaluate(WebFormScripts::fillScript(value, path), &error);
        // When no element is marked, the path named the body, so the value is looked for there.
        auto* target = marked(*document) ? marked(*document) : document->body();
        EXPECT_EQ(document->value(target), value) << c.name << ": " << error.localizedDescription();
        // The body is the active element when nothing has the focus.
        EXPECT_EQ(document->activeElement(), document->body()) << c.name;
    }
}

TEST(WebFormScriptsTest, AFillAtAPathWithoutElementLeavesThePageAsItWas) {
    auto document = HTMLDocument::parse("<input name=a value=kept>", "http://site.example/", {}, nullptr);
    ASSERT_TRUE(document);
    auto scripts = platform::DOMScriptContext::create(*document);
    platform::Error error;
    scripts->evaluate(WebFormScripts::fillScript("v", "id(\"missing\")"), &error);
    // A path that finds nothing is reported through the error, so a caller can tell it from a fill
    // that worked.
    EXPECT_FALSE(error.domain.empty());
    EXPECT_EQ(document->value(document->elementsByTagName("input")[0]), "kept");
}

TEST(WebFillPolicyTest, FillsOnlyPagesOfTheSameSiteLoadedWithoutOverride) {
    struct Case {
        const char* stored;
        const char* page;
        bool overridden;
        bool fills;
    };
    // Hosts are compared by site and not by text. mail.shop.co.uk and shop.co.uk share the site
    // shop.co.uk, while a.co.uk and b.co.uk share only a public suffix. site.example.evil.example
    // belongs to evil.example, although it begins with the stored name. The stored address may
    // lack a scheme, but an empty one matches nothing, and an override refuses even the identical
    // page.
    const Case cases[] = {
        {"http://site.example/login", "https://www.site.example/other", false, true},
        {"site.example", "http://accounts.site.example/", false, true},
        {"http://site.example/login", "http://evil.example/login", false, false},
        {"http://site.example/login", "http://site.example.evil.example/", false, false},
        {"http://site.example/login", "http://site.example/login", true, false},
        {"https://mail.shop.co.uk/", "https://shop.co.uk/", false, true},
        {"https://a.co.uk/", "https://b.co.uk/", false, false},
        {"http://127.0.0.1:8080/a", "http://127.0.0.1:8080/b", false, true},
        {"", "http://site.example/", false, false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(WebFillPolicy::mayFill(c.stored, c.page, c.overridden), c.fills) << c.stored << " -> " << c.page;
}

TEST(WebFormScriptsTest, TheFormScriptsAnswerTheActionOfTheFieldsForm) {
    auto document = HTMLDocument::parse(
        "<form action=' https://x.example/a '><div><input id=a data-focus></div></form>"
        "<form><input id=b></form><input id=c>",
        "http://site.example/", {}, nullptr);
    ASSERT_TRUE(document);
    auto scripts = platform::DOMScriptContext::create(*document);
    ASSERT_TRUE(scripts);
    const std::string prefix = WebFormScripts::kFormAnswerPrefix;
    // The action comes back with its spaces, as written in the page.
    EXPECT_EQ(scripts->evaluate(WebFormScripts::formOfElementAtPathScript("id(\"a\")")), prefix + " https://x.example/a ");
    // The prefix alone means a form without an action. An empty answer means no form, or no
    // element at the path.
    EXPECT_EQ(scripts->evaluate(WebFormScripts::formOfElementAtPathScript("id(\"b\")")), prefix);
    EXPECT_EQ(scripts->evaluate(WebFormScripts::formOfElementAtPathScript("id(\"c\")")), "");
    EXPECT_EQ(scripts->evaluate(WebFormScripts::formOfElementAtPathScript("id(\"missing\")")), "");
    document->focus(marked(*document));
    EXPECT_EQ(scripts->evaluate(WebFormScripts::formOfActiveElementScript()), prefix + " https://x.example/a ");
}

TEST(WebFillPolicyTest, AFormTakesALoginOnlyWhenItSendsToTheSameSiteWithoutLeavingHTTPS) {
    struct Case {
        const char* name;
        const char* site;
        const char* page;
        const char* base;
        // Keeps a missing action attribute (nullopt) apart from an empty one.
        std::optional<std::string> action;
        bool fills;
    };
    const char* page = "http://www.site.example/login/form";
    const Case cases[] = {
        {"no action", "http://site.example/", page, page, std::nullopt, true},
        {"white space only", "http://site.example/", page, page, " \n", true},
        {"relative", "http://site.example/", page, page, "check", true},
        {"another host of the site", "http://site.example/", page, page, "http://auth.site.example/in", true},
        {"another site", "http://site.example/", page, page, "http://evil.example/steal", false},
        {"a look-alike", "http://site.example/", page, page, "//site.example.evil.example/steal", false},
        {"against a base of another site", "http://site.example/", page, "http://evil.example/", "steal", false},
        {"an empty action under a base of another site", "http://site.example/", page, "http://evil.example/", "",
         true},
        {"another scheme", "http://site.example/", page, page, "javascript:send()", false},
        {"https from http", "http://site.example/", page, page, "https://site.example/in", true},
        {"http from an https site", "https://site.example/", "https://site.example/", "https://site.example/",
         "http://site.example/in", false},
        {"http from an https page", "site.example", "https://site.example/", "https://site.example/",
         "http://site.example/in", false},
        {"relative from an https page", "https://site.example/", "https://site.example/a", "https://site.example/a",
         "in", true},
        {"an address that does not resolve", "http://site.example/", page, page, "http://[zz/", false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(WebFillPolicy::mayFillForm(c.site, c.page, c.base, c.action), c.fills) << c.name;

    // What the page's form script answered decides the same way.
    const std::string prefix = WebFormScripts::kFormAnswerPrefix;
    EXPECT_TRUE(WebFillPolicy::mayFillField("http://site.example/", page, page, ""));  // outside a form
    EXPECT_TRUE(WebFillPolicy::mayFillField("http://site.example/", page, page, prefix + "check"));
    EXPECT_FALSE(WebFillPolicy::mayFillField("http://site.example/", page, page, prefix + "http://evil.example/"));
    // An answer that is neither empty nor starts with the prefix is refused, so a page script that
    // returns something else does not lead to a fill.
    EXPECT_FALSE(WebFillPolicy::mayFillField("http://site.example/", page, page, "unexpected"));
}

}  // namespace
}  // namespace kestrin::test
