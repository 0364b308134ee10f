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
        bool cut;  // more than one block
    };
    platform::TextLayout::Options centred = optionsOfWidth(180);
    centred.alignment = platform::NSTextAlignment::Center;
    platform::TextLayout::Options limited = optionsOfWidth(180);
    limited.numberOfLines = 3;
    const std::vector<Case> cases{
        {"help page, a block per paragraph", helpPage(), optionsOfWidth(180), 1, true},
        {"help page, blocks of a few paragraphs", helpPage(), optionsOfWidth(180), 300, true},
        {"help page in one block", helpPage(), optionsOfWidth(180), PageBlockLayout::kBlockBytes, false},
        {"runs over the breaks", handMade(), optionsOfWidth(120), 1, true},
        {"runs over the breaks, centred", handMade(), centred, 12, true},
        {"a line limit keeps one block", handMade(), limited, 1, false},
        {"no width keeps one block", handMade(), optionsOfWidth(0), 1, false},
        {"not UTF-8 is not cut", notUTF8(), optionsOfWidth(120), 1, false},
        {"nothing to lay out", NSAttributedString(), optionsOfWidth(120), 1, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const PageBlockLayout blocks(c.text, c.options, c.blockBytes);
        const platform::TextLayout whole(c.text, c.options);
        EXPECT_EQ(blocks.blockCount() > 1, c.cut);
        EXPECT_EQ(blocks.size().width, whole.size().width);
        EXPECT_EQ(blocks.size().height, whole.size().height);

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
