#include "shell/PageBlockLayout.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/graphics/CGContext.h"
#include "platform/graphics/CGImage.h"
#include "platform/graphics/UIGraphics.h"
#include "platform/graphics/UIImage.h"
#include "shell/HTMLPageText.h"

namespace kestrin::test {
namespace {

using platform::NSAttributedString;
using platform::NSAttributes;

NSAttributes fontOf(double size, bool bold = false) {
    return {{platform::NSFontAttributeName,
             bold ? platform::UIFont::boldSystemFontOfSize(size) : platform::UIFont::systemFontOfSize(size)}};
}

// A help page of many paragraphs of every style the page text knows.
NSAttributedString helpPage() {
    std::string html = "<body>";
    for (int i = 0; i < 12; ++i) {
        html += "<h2>Section " + std::to_string(i) + "</h2><p>Tap <b>Save</b> to keep a change, or <font color=\"red\" "
                "size=\"+1\">Cancel</font> to leave it as it was; Caf\xC3\xA9 \xE2\x82\xAC \xF0\x9F\x94\x91 and a "
                "line long enough to wrap in the narrow view.</p><br><br><ul><li>one</li><li>two</li></ul>";
    }
    return HTMLPageText::pageOf(html + "</body>").text;
}

// Runs that go on over the breaks where blocks end, a character of two
// UTF-16 units just before a break, empty lines and a trailing break.
NSAttributedString handMade() {
    NSAttributedString text("First run \xF0\x9F\x94\x91\nstill the first\n\n", fontOf(17));
    text.appendAttributedString(NSAttributedString("bold over\ntwo lines \xC3\xA9", fontOf(20, true)));
    NSAttributes red = fontOf(14);
    red[platform::NSForegroundColorAttributeName] = platform::UIColor::colorWithRed(1, 0, 0, 1);
    text.appendAttributedString(NSAttributedString("\nred\n\nlast words\n", red));
    return text;
}

// A page of `body` HTML repeated until it holds `bytes` bytes of text.
NSAttributedString repeated(const std::string& body, std::size_t bytes) {
    std::string html = "<body>";
    for (std::size_t at = 0; at < bytes; at += body.size()) html += body;
    return HTMLPageText::pageOf(html + "</body>").text;
}

// Long paragraphs, one of each shape a page can give: inline styled runs,
// one word without spaces, a single style, nested inline elements, and
// characters of two and three bytes and ideographs.
NSAttributedString styledRuns() {
    return repeated("<b>Save</b> <font color=\"red\">cancel</font> <font size=\"+1\">items</font> sync ", 2500);
}
NSAttributedString oneWord(std::size_t bytes = 2500) { return repeated("abcdefghijklmnopqrstuvwxyz", bytes); }
NSAttributedString singleStyle() { return repeated("encrypted items ", 2500); }
NSAttributedString nestedInline() {
    return repeated("<b><font color=\"blue\"><b><font size=\"-1\">word</font></b> nested</font> deep</b> ", 2500);
}
NSAttributedString wideCharacters() {
    return repeated("Caf\xC3\xA9 \xE2\x82\xAC \xF0\x9F\x94\x91 <b>\xE6\xBC\xA2\xE5\xAD\x97\xE6\xBC\xA2\xE5\xAD\x97</b> ", 2500);
}
// Short paragraphs, an empty line and then a long paragraph, and a short one after it.
NSAttributedString shortThenLong() {
    std::string html = "<body><p>A short first paragraph.</p><p>Another one.</p><br><br>";
    for (int i = 0; i < 60; ++i) html += "<b>Save</b> keeps a <font color=\"red\">change</font> ";
    return HTMLPageText::pageOf(html + "<p>The end.</p></body>").text;
}
// A paragraph of right-to-left words: its lines depend on the whole of it.
NSAttributedString rightToLeft() {
    return repeated("\xD7\xA9\xD7\x9C\xD7\x95\xD7\x9D <b>\xD7\xA2\xD7\x95\xD7\x9C\xD7\x9D</b> 42 ", 2500);
}

// A long text with a stray lead byte just before a break.
NSAttributedString notUTF8() {
    return NSAttributedString(std::string("Before \xF0\nafter, and on for a few more words\nend"), fontOf(17));
}

platform::TextLayout::Options optionsOfWidth(double width) {
    platform::TextLayout::Options options;
    options.width = width;
    options.font = platform::UIFont::systemFontOfSize(HTMLPageText::kBodySize);
    return options;
}

constexpr double kScale = 2;

std::shared_ptr<platform::CGImage> drawn(platform::CGSize size,
                                         const std::function<void(platform::CGContext&)>& draw) {
    platform::UIGraphicsBeginImageContextWithOptions(size, false, kScale);
    auto context = platform::UIGraphicsGetCurrentContext();
    EXPECT_TRUE(context);
    if (context) draw(*context);
    auto image = platform::UIGraphicsGetImageFromCurrentImageContext();
    platform::UIGraphicsEndImageContext();
    return image ? image->cgImage() : nullptr;
}

bool samePixels(const platform::CGImage& a, const platform::CGImage& b) {
    return a.width() == b.width() && a.height() == b.height() &&
           std::memcmp(a.data(), b.data(), a.bytesPerRow() * a.height()) == 0;
}

TEST(PageBlockLayoutTest, TheBlocksMeasureAndDrawAsOneLayoutOfTheWholeText) {
    struct Case {
        const char* name;
        NSAttributedString text;
        platform::TextLayout::Options options;
        std::size_t blockBytes;
        bool cut;      // more than one block
        bool bounded;  // no block lays out more than twice blockBytes
    };
    platform::TextLayout::Options centred = optionsOfWidth(180);
    centred.alignment = platform::NSTextAlignment::Center;
    platform::TextLayout::Options justified = optionsOfWidth(180);
    justified.alignment = platform::NSTextAlignment::Justified;
    platform::TextLayout::Options limited = optionsOfWidth(180);
    limited.numberOfLines = 3;
    const std::vector<Case> cases{
        {"help page, a block per paragraph", helpPage(), optionsOfWidth(180), 1, true, false},
        {"help page, blocks of a few paragraphs", helpPage(), optionsOfWidth(180), 300, true, true},
        {"help page in one block", helpPage(), optionsOfWidth(180), PageBlockLayout::kBlockBytes, false, true},
        {"runs over the breaks", handMade(), optionsOfWidth(120), 1, true, false},
        {"runs over the breaks, centred", handMade(), centred, 12, true, false},
        {"a line limit keeps one block", handMade(), limited, 1, false, false},
        {"no width keeps one block", handMade(), optionsOfWidth(0), 1, false, false},
        {"not UTF-8 is not cut", notUTF8(), optionsOfWidth(120), 1, false, false},
        {"nothing to lay out", NSAttributedString(), optionsOfWidth(120), 1, false, true},
        {"styled runs with no paragraph break", styledRuns(), optionsOfWidth(180), 200, true, true},
        {"styled runs, centred", styledRuns(), centred, 200, true, true},
        {"styled runs, justified", styledRuns(), justified, 200, true, true},
        {"one word without spaces", oneWord(), optionsOfWidth(180), 200, true, true},
        {"one word, in windows shorter than a block", oneWord(6000), optionsOfWidth(400), 2048, true, true},
        {"one word in a view wider than those windows", oneWord(6000), optionsOfWidth(6000), 2048, true, true},
        {"a single style", singleStyle(), optionsOfWidth(180), 200, true, true},
        {"nested inline elements", nestedInline(), optionsOfWidth(180), 200, true, true},
        {"wide characters and ideographs", wideCharacters(), optionsOfWidth(180), 200, true, true},
        {"short paragraphs, then a long one", shortThenLong(), optionsOfWidth(180), 200, true, true},
        {"lines longer than a block stay whole", styledRuns(), optionsOfWidth(2000), 200, false, false},
        {"right-to-left text stays whole", rightToLeft(), optionsOfWidth(180), 200, false, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const PageBlockLayout blocks(c.text, c.options, c.blockBytes);
        const platform::TextLayout whole(c.text, c.options);
        EXPECT_EQ(blocks.blockCount() > 1, c.cut);
        EXPECT_EQ(blocks.size().width, whole.size().width);
        EXPECT_EQ(blocks.size().height, whole.size().height);

        // The blocks show the whole text in order, each from where the one
        // before ends or from just after the line break between them.
        const std::string& string = c.text.string();
        std::size_t shownTo = 0;
        for (const auto& extent : blocks.extents()) {
            if (extent.shown.location != shownTo) {
                EXPECT_EQ(extent.shown.location, shownTo + 1);
                EXPECT_EQ(string[platform::utf8OffsetOfUtf16(string, shownTo)], '\n');
            }
            shownTo = extent.shown.end();
            if (c.bounded) {
                EXPECT_LE(extent.laidOutBytes, 2 * c.blockBytes);
            }
        }
        EXPECT_EQ(shownTo, c.text.length());

        // All of it, then a window into the middle (blocks above and below
        // the clip are left out).
        const double width = c.options.width > 0 ? c.options.width : 400;
        const double height = whole.size().height;
        const platform::CGSize all{width + 20, height + 20};
        const platform::CGSize window{width + 20, 90};
        for (const auto& [size, top] : {std::pair{all, 10.0}, std::pair{window, 45 - height / 2}}) {
            const platform::CGRect rect{{10, top}, {width, height}};
            const auto expected = drawn(size, [&](platform::CGContext& cg) { whole.drawInRect(cg, rect, false); });
            const auto actual = drawn(size, [&](platform::CGContext& cg) { blocks.drawInRect(cg, rect); });
            ASSERT_TRUE(expected && actual);
            EXPECT_TRUE(samePixels(*actual, *expected)) << "drawn from " << top;
        }
    }
}

}  // namespace
}  // namespace kestrin::test
