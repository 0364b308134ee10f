/*
 * Finds pictures by file name and draws a replacement in code for certain names the bundle lacks.
 * A request tries the bundle first, then a chain of name comparisons, where a match leads to a
 * drawing function. Those functions pass their strokes and fills to one shared helper, which sets
 * up the bitmap and wraps the result as an image. Nothing is cached here, so a drawn picture is
 * made anew at each request.
 */
#include "ui/auth/legacy/DetailLoginPictures.h"

#include <cmath>
#include <functional>
#include <numbers>

#include "platform/graphics/CGContext.h"
#include "platform/graphics/UIImage.h"
#include "platform/uikit/UIScreen.h"

namespace kestrin {
namespace {

using platform::CGContext;
using platform::CGRectMake;
using platform::UIColor;

// The size is in points. The scale goes to both the context and the finished image, so a 24-point
// lamp at scale 2 gets 48 pixels a side and still measures 24 points. Null when the context or its
// picture can't be made.
std::shared_ptr<platform::UIImage> drawn(platform::CGSize size, const std::function<void(CGContext&)>& draw) {
    const double scale = platform::UIScreen::mainScreen()->scale();
    auto context = CGContext::createImageContext(size, false, scale);
    if (!context) return nullptr;
    draw(*context);
    auto image = context->makeImage();
    return image ? platform::UIImage::imageWithCGImage(image, scale) : nullptr;
}

// Four slots, the first `filled` of them taken.
std::shared_ptr<platform::UIImage> progress(int filled) {
    return drawn({200, 40}, [filled](CGContext& c) {
        for (int i = 0; i < 4; ++i) {
            // Slots start 46 points apart, at x 14, 60, 106 and 152; the last ends at 180 of 200.
            // A taken slot gets a disc inset by 5 points, 28 - 2 × 5 = 18 wide.
            const auto slot = CGRectMake(14 + 46.0 * i, 6, 28, 28);
            c.setStrokeColor(UIColor::whiteColor());
            c.setLineWidth(2);
            c.strokeEllipseInRect(slot);
            if (i < filled) {
                c.setFillColor(UIColor::whiteColor());
                c.fillEllipseInRect(CGRectMake(slot.origin.x + 5, slot.origin.y + 5, 18, 18));
            }
        }
    });
}

std::shared_ptr<platform::UIImage> lamp(bool lit) {
    return drawn({24, 24}, [lit](CGContext& c) {
        c.setFillColor(lit ? UIColor::colorWithRed(0, 0.77, 1, 1) : UIColor::colorWithWhite(0.3, 1));
        c.fillEllipseInRect(CGRectMake(2, 2, 20, 20));
        c.setStrokeColor(UIColor::colorWithWhite(0.8, 1));
        c.setLineWidth(1.5);
        c.strokeEllipseInRect(CGRectMake(2, 2, 20, 20));
    });
}

// A dark ring of 100 ticks, one in ten longer, around an empty middle.
std::shared_ptr<platform::UIImage> dial() {
    return drawn({280, 280}, [](CGContext& c) {
        c.setFillColor(UIColor::colorWithWhite(0.18, 1));
        c.fillEllipseInRect(CGRectMake(0, 0, 280, 280));
        c.setFillColor(UIColor::colorWithWhite(0.05, 1));
        c.fillEllipseInRect(CGRectMake(50, 50, 180, 180));
        c.setStrokeColor(UIColor::colorWithWhite(0.85, 1));
        for (int i = 0; i < 100; ++i) {
            // Ticks are 3.6 degrees apart, starting at the right-hand side. They end at radius
            // 134, inside the ring between 90 and 140.
            const double a = 2 * std::numbers::pi * i / 100;
            const double inner = i % 10 == 0 ? 108 : 122;
            c.setLineWidth(i % 10 == 0 ? 3 : 1);
            c.beginPath();
            c.moveToPoint(140 + inner * std::cos(a), 140 + inner * std::sin(a));
            c.addLineToPoint(140 + 134 * std::cos(a), 140 + 134 * std::sin(a));
            c.strokePath();
        }
    });
}

}  // namespace

std::shared_ptr<platform::UIImage> DetailLoginPictures::imageNamed(const std::string& name) {
    if (auto bundled = platform::UIImage::imageNamed(name)) return bundled;
    if (name == "passwordKeyBackground.png") return progress(0);
    static const std::string kProgress = "passwordKeyBackground_";
    // The length test leaves exactly one character between the prefix and ".png", so "_12.png"
    // fails here, while "_0.png" and "_5.png" fail the range test below; such names end in null.
    if (name.size() == kProgress.size() + 5 && name.starts_with(kProgress) && name.ends_with(".png")) {
        const char count = name[kProgress.size()];
        if (count >= '1' && count <= '4') return progress(count - '0');
    }
    if (name == "LiteLed.png") return lamp(true);
    if (name == "OffLed.png") return lamp(false);
    if (name == kWheelImageName) return dial();
    return nullptr;
}

}  // namespace kestrin
