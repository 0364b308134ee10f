// Opens the pictures that `kestrin --script screenshots.script --screenshots DIR`
// wrote of the demonstration screens and checks their size and known pixels.
// Prints what differs and ends with status 1, or ends with 0.

#include <cstdio>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>

#include "platform/graphics/CGImage.h"
#include "platform/graphics/UIImage.h"

namespace {

using platform::CGImage;
using platform::CGPixel;

int failures = 0;

void expect(bool ok, const std::string& what) {
    if (ok) return;
    ++failures;
    std::printf("FAIL: %s\n", what.c_str());
}

std::shared_ptr<CGImage> open(const std::filesystem::path& path) {
    auto image = platform::UIImage::imageWithContentsOfFile(path.string());
    return image ? image->cgImage() : nullptr;
}

// Whether some pixel of the rectangle (in pixels) passes the test.
bool any(const CGImage& image, size_t x0, size_t y0, size_t x1, size_t y1, const std::function<bool(CGPixel)>& test) {
    for (size_t y = y0; y < y1; ++y) {
        for (size_t x = x0; x < x1; ++x) {
            if (test(image.pixelAt(x, y))) return true;
        }
    }
    return false;
}

bool near(CGPixel p, int r, int g, int b) {
    return std::abs(p.red - r) <= 4 && std::abs(p.green - g) <= 4 && std::abs(p.blue - b) <= 4 && p.alpha == 255;
}

bool dark(CGPixel p) { return p.red < 80 && p.green < 80 && p.blue < 80; }
bool tint(CGPixel p) { return p.blue > 200 && p.red < 80; }

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s FOLDER\n", argv[0]);
        return 2;
    }
    const std::filesystem::path folder = argv[1];
    auto list = open(folder / "screen-001.png");
    auto detail = open(folder / "screen-002.png");
    auto alert = open(folder / "screen-003.png");
    expect(list && detail && alert, "three pictures that open");
    expect(!std::filesystem::exists(folder / "screen-004.png"), "no fourth picture");
    if (!list || !detail || !alert) return 1;

    // A phone screen of 375 x 667 points at scale 2.
    for (const auto& image : {list, detail, alert}) {
        expect(image->width() == 750 && image->height() == 1334, "750 x 1334 pixels");
    }
    // The list: the bar's light grey under the status bar, its tinted "Add" on
    // the right, the rows' dark titles, and white below the rows.
    expect(near(list->pixelAt(10, 60), 247, 247, 247), "the navigation bar's grey");
    expect(any(*list, 600, 40, 750, 128, tint), "the tinted Add button");
    expect(any(*list, 20, 320, 300, 400, dark), "the first row's title");
    expect(near(list->pixelAt(700, 1300), 255, 255, 255), "white under the rows");
    // The detail: a back button in the tint at the left of the bar, its tinted Save button.
    expect(any(*detail, 0, 40, 120, 128, tint), "the tinted back button");
    expect(any(*detail, 300, 430, 450, 500, tint), "the tinted Save button");
    expect(!any(*list, 300, 430, 450, 500, tint), "no Save button on the list");
    // The alert: the screen dimmed, a light panel in the middle with its title.
    expect(near(alert->pixelAt(700, 1300), 153, 153, 153), "the dimmed screen");
    expect(near(alert->pixelAt(375, 600), 247, 247, 247), "the alert's panel");
    expect(any(*alert, 250, 430, 500, 500, dark), "the alert's title");
    if (failures == 0) std::printf("the screenshots are as expected\n");
    return failures == 0 ? 0 : 1;
}
