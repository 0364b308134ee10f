// The text the document page shows of an HTML file.
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "media/DocumentText.h"

namespace kestrin {
namespace {

TEST(DocumentTextTest, HTMLShowsItsTextWithoutScriptsOrStyles) {
    // The last two rows are cut short on purpose: an unclosed script swallows the text after it,
    // and an unclosed tag goes together with the space before it. Tag names must match in capitals
    // too, as the third row shows.
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"<p>Hello <b>world</b></p>", "Hello world"},
        {"<script>alert('x')</script>Visible", "Visible"},
        {"<SCRIPT type=x>steal()</SCRIPT>a<style>p{}</style>b", "ab"},
        {"Fish &amp; chips &lt;3", "Fish & chips <3"},
        {"<p>one</p><p>two</p>", "one\n\ntwo"},
        {"<script>never closed", ""},
        {"a <unclosed", "a"},
    };
    for (const auto& [html, text] : cases) {
        SCOPED_TRACE(html);
        EXPECT_EQ(DocumentText::textOfHTML(html), text);
    }
}

}  // namespace
}  // namespace kestrin
