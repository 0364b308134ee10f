/*
 * Checks how CustomToolbar switches between a clear background, a named picture and a picture
 * passed in directly, and that CustomNavigationBar starts out clear. State is read from the
 * toolbar's accessors, and the drawn result from the middle pixel of the bar rendered on its own.
 */
#include "ui/common/CustomToolbar.h"

#include <gtest/gtest.h>

#include "platform/graphics/CGImage.h"
#include "platform/graphics/UIImage.h"
#include "platform/uikit/ViewRenderer.h"
#include "ZMExtensions/UIImage+Extensions.h"
#include "tests/ui/common/WaitingScreensFixture.h"
#include "ui/common/CustomNavigationBar.h"

namespace kestrin::test {
namespace {

class CustomToolbarTest : public WaitingScreensFixture {
protected:
    // The pixel in the middle of the toolbar drawn alone.
    static platform::CGPixel middlePixel(CustomToolbar& toolbar) {
        auto image = platform::ViewRenderer::imageOfView(toolbar, 1, false);
        auto cg = image->cgImage();
        return cg->pixelAt(cg->width() / 2, cg->height() / 2);
    }
};

TEST_F(CustomToolbarTest, BackgroundChoicesByName) {
    auto toolbar = std::make_shared<CustomToolbar>(platform::CGRect{{0, 0}, {320, 44}});
    EXPECT_EQ(toolbar->backgroundColor(), platform::UIColor::clearColor());
    EXPECT_TRUE(toolbar->isTranslucent());
    EXPECT_FALSE(toolbar->isOpaque());

    struct Case {
        std::optional<std::string> name;
        bool clear;
        bool picture;
    };
    // "CLEAR_IMAGE" is a reserved name, not a picture. All cases run on one toolbar, so each also
    // shows that the previous choice is undone: the missing name, for example, must drop the
    // picture set just before it.
    for (const Case& c : {Case{"CLEAR_IMAGE", true, false}, Case{"FavoriteButton", false, true},
                          Case{std::nullopt, false, false}, Case{"no-such-picture", false, false}}) {
        SCOPED_TRACE(c.name.value_or("none"));
        toolbar->changeBackground(c.name);
        EXPECT_EQ(toolbar->clearImage(), c.clear);
        EXPECT_EQ(toolbar->customBackgroundImage() != nullptr, c.picture);
        EXPECT_EQ(toolbar->frame(), (platform::CGRect{{0, 0}, {320, 44}})) << "the frame comes back";
    }
    toolbar->changeBackground("CLEAR_IMAGE");
    EXPECT_EQ(middlePixel(*toolbar).alpha, 0) << "fully transparent";

    // A red picture is drawn stretched over the whole bar.
    auto red = zm::imageWithColor(platform::UIColor::redColor(), {2, 2});
    toolbar->changeBackgroundWithImage(red);
    EXPECT_FALSE(toolbar->clearImage());
    const auto pixel = middlePixel(*toolbar);
    EXPECT_EQ(pixel.red, 255);
    EXPECT_EQ(pixel.green, 0);
}

TEST_F(CustomToolbarTest, NavigationBarDrawsOverAClearBackground) {
    auto bar = std::make_shared<CustomNavigationBar>();
    EXPECT_EQ(bar->backgroundColor(), platform::UIColor::clearColor());
}

}  // namespace
}  // namespace kestrin::test
