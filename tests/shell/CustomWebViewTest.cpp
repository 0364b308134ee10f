/*
 * Checks that a web view which draws its HTML as text can keep the layout between draws without
 * changing the picture. Each capture of the view is compared byte for byte with the same page laid
 * out anew by the test, while the view's layout counter shows how often it did that work. Together
 * they cover both ways a kept layout can go wrong: being rebuilt needlessly, or being reused after
 * the content or the width has changed.
 */
#include "shell/CustomWebView.h"

#include <gtest/gtest.h>

#include <cstring>

#include "platform/graphics/CGContext.h"
#include "platform/graphics/CGImage.h"
#include "platform/graphics/TextLayout.h"
#include "platform/graphics/UIGraphics.h"
#include "platform/graphics/UIImage.h"
#include "platform/uikit/CALayer.h"
#include "shell/HTMLPageText.h"
#include "tests/support/uikit/UIKitTestCase.h"

namespace kestrin::test {
namespace {

using platform::CGRectMake;

// Small pages that touch every style the page text knows.
const std::vector<std::pair<const char*, std::string>> kPages = {
    {"plain paragraphs", "<html><body><p>Keep your items safe.</p><p>A second paragraph that is long enough to wrap "
                         "over more than one line of the view.</p></body></html>"},
    {"headings and bold", "<body><h1>Guide</h1><h2>Items</h2><h3>Notes</h3><p>Tap <b>Save</b> to keep it.</p></body>"},
    {"colours and sizes", "<body><font color=\"red\" size=\"+2\">Warning</font> <font color=\"#0000ff\" "
                          "size=\"-1\">small blue</font><br>next line</body>"},
    {"centred", "<body><center>In the middle<br>of the page</center></body>"},
    {"other scripts", "<body><p>Caf\xC3\xA9 \xE2\x82\xAC \xF0\x9F\x94\x91 \xE6\x97\xA5\xE6\x9C\xAC</p></body>"},
    {"scripts and styles left out", "<head><title>T</title><style>p{}</style></head><body><script>x()</script>"
                                    "<ul><li>one</li><li>two</li></ul></body>"},
    {"nothing to show", "<body></body>"},
};

class CustomWebViewTest : public UIKitTestCase {
protected:
    // Pixels per point: a view of 300 by 260 points becomes an image of 600 by 520 pixels.
    static constexpr double kScale = 2;

    // The view drawn as a screen capture draws it.
    static std::shared_ptr<platform::CGImage> capture(platform::UIView& view) {
        // The false asks for a context that isn't opaque, so pixels nobody draws on keep an alpha
        // of 0. The ink test relies on that.
        platform::UIGraphicsBeginImageContextWithOptions(view.bounds().size, false, kScale);
        auto context = platform::UIGraphicsGetCurrentContext();
        // ASSERT_TRUE can't be used in a function that returns a value, so a missing context is
        // reported here and the drawing is skipped by the check below.
        EXPECT_TRUE(context);
        if (context) view.layer()->renderInContext(*context);
        auto image = platform::UIGraphicsGetImageFromCurrentImageContext();
        // Contexts form a stack, so each begin needs its end, and the image must be taken before
        // the context goes.
        platform::UIGraphicsEndImageContext();
        return image ? image->cgImage() : nullptr;
    }

    // The page laid out afresh for the draw, with the view's margins and font.
    static std::shared_ptr<platform::CGImage> freshlyLaidOut(const std::string& html, platform::CGSize size) {
        platform::UIGraphicsBeginImageContextWithOptions(size, false, kScale);
        auto context = platform::UIGraphicsGetCurrentContext();
        EXPECT_TRUE(context);
        const HTMLPageText::Page page = HTMLPageText::pageOf(html);
        platform::TextLayout::Options options;
        // Margins of 16 points on both sides: 300 - 32 = 268 points for the lines. Margins, font
        // and alignment must equal the view's own, or lines break elsewhere and the pixels differ.
        options.width = size.width - 32;
        options.alignment = page.alignment;
        options.font = platform::UIFont::systemFontOfSize(HTMLPageText::kBodySize);
        if (context) {
            platform::TextLayout(page.text, options)
                .drawInRect(*context, CGRectMake(16, 16, options.width, size.height - 32), false);
        }
        auto image = platform::UIGraphicsGetImageFromCurrentImageContext();
        platform::UIGraphicsEndImageContext();
        return image ? image->cgImage() : nullptr;
    }

    static bool samePixels(const platform::CGImage& a, const platform::CGImage& b) {
        // The sizes are compared first, so memcmp runs only on images of equal dimensions. It uses
        // the row length of the first image for both, so the two must share one row layout, as
        // images made through the same kind of context do.
        return a.width() == b.width() && a.height() == b.height() &&
               std::memcmp(a.data(), b.data(), a.bytesPerRow() * a.height()) == 0;
    }

    static bool anyInk(const platform::CGImage& image) {
        for (size_t y = 0; y < image.height(); ++y) {
            for (size_t x = 0; x < image.width(); ++x) {
                // Even a faint, partly transparent pixel counts as ink, and the search stops at
                // the first one.
                if (image.pixelAt(x, y).alpha != 0) return true;
            }
        }
        return false;
    }
};

TEST_F(CustomWebViewTest, TheKeptLayoutDrawsThePageAsAFreshLayoutDoes) {
    for (const auto& [name, html] : kPages) {
        auto view = std::make_shared<CustomWebView>(CGRectMake(0, 0, 300, 260));
        view->loadHTMLStringBaseURL(html, "");
        const auto expected = freshlyLaidOut(html, view->bounds().size);
        const auto first = capture(*view);
        // Nothing changes between the two captures, so this one has to be served by the layout the
        // first one made.
        const auto second = capture(*view);
        ASSERT_TRUE(expected && first && second) << name;
        EXPECT_TRUE(samePixels(*first, *expected)) << name;
        EXPECT_TRUE(samePixels(*second, *expected)) << name << ": the second draw, from the kept layout";
        // Two blank images would also compare as equal, so this makes sure that something was
        // drawn. The name must match the table's entry for the empty page; it is wrapped in a
        // string because comparing two char pointers would compare addresses.
        EXPECT_EQ(anyInk(*first), std::string(name) != "nothing to show") << name;
        // Two draws but one layout, for the empty page too.
        EXPECT_EQ(view->pageLayout().layoutCount(), 1) << name;
    }
}

// Follows the layout counter through one view's life: 0 without content, 1 after the first page,
// still 1 when only the height grows, 2 after the width changes, 3 after a new page, and still 3
// after a page loaded by address.
TEST_F(CustomWebViewTest, ThePageIsLaidOutAgainOnlyForNewContentOrANewWidth) {
    auto view = std::make_shared<CustomWebView>(CGRectMake(0, 0, 300, 400));
    capture(*view);
    EXPECT_EQ(view->pageLayout().layoutCount(), 0) << "no HTML, nothing to lay out";

    view->loadHTMLStringBaseURL(kPages[0].second, "");
    capture(*view);
    capture(*view);
    EXPECT_EQ(view->pageLayout().layoutCount(), 1);

    // A taller view draws more of the same lines.
    view->setFrame(CGRectMake(0, 0, 300, 600));
    capture(*view);
    EXPECT_EQ(view->pageLayout().layoutCount(), 1);

    // The width goes from 300 to 500, so lines can break at other places and the kept layout no
    // longer fits.
    view->setFrame(CGRectMake(0, 0, 500, 600));
    capture(*view);
    capture(*view);
    EXPECT_EQ(view->pageLayout().layoutCount(), 2);
    const auto wide = capture(*view);
    ASSERT_TRUE(wide);
    EXPECT_TRUE(samePixels(*wide, *freshlyLaidOut(kPages[0].second, {500, 600})));

    // The frame stays as it was, so the new content alone must make the view drop its layout.
    view->loadHTMLStringBaseURL(kPages[1].second, "");
    const auto next = capture(*view);
    capture(*view);
    EXPECT_EQ(view->pageLayout().layoutCount(), 3);
    ASSERT_TRUE(next);
    EXPECT_TRUE(samePixels(*next, *freshlyLaidOut(kPages[1].second, {500, 600}))) << "never the old page's layout";

    // A page loaded by address draws nothing and lays nothing out.
    view->loadRequest(platform::uikit::NSURLRequest::requestWithURL("https://help.kestrin.example/"));
    const auto none = capture(*view);
    // Makes sure there is an image at all, so that a failed capture isn't taken for an empty page.
    ASSERT_TRUE(none);
    EXPECT_FALSE(anyInk(*none));
    EXPECT_EQ(view->pageLayout().layoutCount(), 3);
}

}  // namespace
}  // namespace kestrin::test
