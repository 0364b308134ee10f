// The fit and zoom limits of the viewer's zoomable view.
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "ui/viewer/ImageScrollView.h"
#include "ui/viewer/ImageScrollViewDelegate.h"
#include "platform/graphics/UIImage.h"
#include "platform/uikit/UIImageView.h"

namespace kestrin {
namespace {

using platform::CGSize;

// Checks the arithmetic through a static call, with no view built. Width is the tighter side in
// both plain pictures: 4000 x 3000 gives 374.98 / 4000 = 0.093745, a hair under the full 375 /
// 4000. The largest scale is three times content width over view width, so 3 * 4000 / 375 = 32. A
// scan keeps a fit of 1, and a zero size gives 1, 1 and not valid.
TEST(ImageScrollViewTest, FitAndLargestScaleFollowTheSizes) {
    struct Case {
        std::string name;
        CGSize content, bounds;
        bool scan;
        double fit, largest;
        bool valid;
    };
    const std::vector<Case> cases = {
        {"a large picture fits by its width", {4000, 3000}, {375, 667}, false, 0.093745, 32.0, true},
        {"a small picture is enlarged to fit", {200, 100}, {375, 667}, false, 1.8749, 1.6, true},
        {"a card keeps its own size", {300, 189}, {375, 667}, true, 1.0, 3.0 * 300 / 375, true},
        {"a picture without width", {0, 100}, {375, 667}, false, 1.0, 1.0, false},
        {"a picture without height", {100, 0}, {375, 667}, false, 1.0, 1.0, false},
        {"a view without size", {4000, 3000}, {0, 0}, false, 1.0, 1.0, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const auto zoom = ImageScrollView::zoomForSizes(c.content, c.bounds, c.scan);
        // The tolerance must stay this small: 0.09375 and 0.093745 differ by only 5e-6, and a
        // looser one would no longer tell them apart.
        EXPECT_NEAR(zoom.fit, c.fit, 1e-6);
        EXPECT_NEAR(zoom.largest, c.largest, 1e-6);
        EXPECT_EQ(zoom.valid, c.valid);
    }
}

class ScanDelegate : public ImageScrollViewDelegate {
public:
    bool isScanCard(ImageScrollView&) override { return true; }
};

std::shared_ptr<platform::UIImage> picture(size_t width, size_t height) {
    return platform::UIImage::imageWithSize({double(width), double(height)}, 1);
}

// For the 200 x 100 picture the largest scale, 1.6, lies below the fit, 1.8749, so the maximum is
// expected to rise to the fit and never fall under the minimum.
TEST(ImageScrollViewTest, ZoomLimitsOfTheShownContent) {
    struct Case {
        std::string name;
        CGSize picture;
        bool scan, canZoom, resize;
        double scale, minimum, maximum;
    };
    const std::vector<Case> cases = {
        {"a large picture starts fitted and zooms to 32", {4000, 3000}, false, true, true, 0.093745, 0.093745, 32.0},
        {"a small picture cannot zoom past its fit", {200, 100}, false, true, true, 1.8749, 1.8749, 1.8749},
        {"without zoom and resize the picture stays at 1", {200, 100}, false, false, false, 1.0, 1.0, 1.0},
        {"a card starts at 1 and zooms to three times its ratio", {300, 189}, true, true, true, 1.0, 1.0, 2.4},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto view = ImageScrollView::create({{0, 0}, {375, 667}});
        auto delegate = std::make_shared<ScanDelegate>();
        if (c.scan) view->setMyDelegate(delegate);
        // Both switches are set before displayImage, because the scale and limits read below are
        // those it leaves behind.
        view->canUserZoom = c.canZoom;
        view->mustAdjustToBoundOnRefresh = c.resize;
        view->displayImage(picture(size_t(c.picture.width), size_t(c.picture.height)));
        EXPECT_NEAR(view->zoomScale(), c.scale, 1e-6);
        EXPECT_NEAR(view->minimumZoomScale, c.minimum, 1e-6);
        EXPECT_NEAR(view->maximumZoomScale, c.maximum, 1e-6);
        // The content size stays that of the picture itself, even when it is shown at 0.093745.
        EXPECT_EQ(view->contentSize(), c.picture);
    }
}

TEST(ImageScrollViewTest, EmptyContentNeverDividesByZero) {
    auto view = ImageScrollView::create({{0, 0}, {375, 667}});
    view->canUserZoom = true;
    view->mustAdjustToBoundOnRefresh = true;
    // Both switches are on, so the zero size meets the fitting and zooming settings. An infinite
    // or NaN scale would fail the exact comparisons with 1.
    view->configureForImageSize({0, 0});
    EXPECT_EQ(view->zoomScale(), 1.0);
    EXPECT_EQ(view->minimumZoomScale, 1.0);
    EXPECT_EQ(view->maximumZoomScale, 1.0);
    // A null picture leaves the view as it was.
    view->displayImage(nullptr);
    EXPECT_EQ(view->zoomScale(), 1.0);
}

}  // namespace
}  // namespace kestrin
