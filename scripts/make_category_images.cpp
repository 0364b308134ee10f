// Draws the category artwork with the toolkit's own drawing layer: the
// built-in category icons ("IconCategory_<name>.png"), the category
// backgrounds ("<name>_Landscape_ItemsBg.jpg") with their miniatures
// ("..._Landscape_ItemsBg_SM.jpg") offered by the category editor, the
// default item pictures ("DefaultIcons/item_default_icon_<key>.jpg") and the
// password generator button of password rows. The pictures are kept in
// resources/images and resources/DefaultIcons; run this again only to change
// the artwork:
//
//   cmake --build build --target platform_uikit
//   c++ -std=c++20 -I. scripts/make_category_images.cpp -Lbuild/platform \
//       -lplatform_uikit -lplatform_foundation -Wl,-rpath,$PWD/build/platform \
//       -o /tmp/make_category_images   (add -fsanitize=address,undefined for a sanitized build tree)
//   /tmp/make_category_images resources
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <numbers>
#include <string>
#include <vector>

#include "platform/graphics/CGContext.h"
#include "platform/graphics/CGGradient.h"
#include "platform/graphics/CGImage.h"
#include "platform/graphics/ImageEncoder.h"

using namespace platform;

namespace {

// Each colour byte is shifted down, masked and divided by 255, so 0x3B6EA8 becomes 59/255, 110/255
// and 168/255. Bits above the lowest 24 are ignored; opacity comes from alpha alone.
UIColor hex(unsigned rgb, double alpha = 1) {
    return {((rgb >> 16) & 0xff) / 255.0, ((rgb >> 8) & 0xff) / 255.0, (rgb & 0xff) / 255.0, alpha};
}

// Gives paint a fresh canvas, then encodes and writes what it drew. paint runs before this
// returns, so the callers' lambdas may capture their locals by reference. A missing context, image
// or encoding gives false before the file is opened.
bool draw(const std::filesystem::path& path, CGSize size, bool jpeg, const std::function<void(CGContext&)>& paint) {
    auto context = CGContext::createImageContext(size, jpeg, 1);
    if (!context) return false;
    paint(*context);
    auto image = context->makeImage();
    if (!image) return false;
    const auto bytes = jpeg ? ImageEncoder::jpeg(*image, 0.8) : ImageEncoder::png(*image);
    if (!bytes) return false;
    // An open that fails leaves the stream in a failed state; the write then does nothing and
    // bool(out) at the end gives false.
    std::ofstream out(path, std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes->data()), std::streamsize(bytes->size()));
    std::printf("%s (%zu bytes)\n", path.c_str(), bytes->size());
    return bool(out);
}

void gradient(CGContext& c, unsigned top, unsigned bottom, CGSize size) {
    CGGradient g{{hex(top), hex(bottom)}, {}};
    // The axis runs from corner to corner, so the colours change diagonally and top is the colour
    // at (0, 0).
    c.drawLinearGradient(g, {0, 0}, {size.width, size.height},
                         kCGGradientDrawsBeforeStartLocation | kCGGradientDrawsAfterEndLocation);
}

// A category icon: a rounded tile of its colour with a white pictogram.
struct Icon {
    const char* name;
    unsigned colour;
    // Draws in the coordinates of the 60 by 60 tile and sets no colour itself, so the caller must
    // choose the fill first.
    std::function<void(CGContext&)> figure;
};

// The lid spans y 12 to 19 and the body starts at 18, so they overlap by one unit and no seam
// shows; the lid juts out 3 units on both sides.
void box(CGContext& c) { c.fillRect({12, 18, 36, 26}); c.fillRect({9, 12, 42, 7}); }
void briefcase(CGContext& c) { c.fillRect({9, 20, 42, 26}); c.fillRect({23, 13, 14, 8}); }
void wallet(CGContext& c) { c.beginPath(); c.addRoundedRect({9, 16, 42, 30}, 5); c.fillPath(); }
void notepad(CGContext& c) { c.fillRect({15, 10, 30, 40}); }
// The roof's base lies at y 30, exactly where the walls begin, and overhangs them by 7 units left
// and right.
void house(CGContext& c) {
    c.beginPath(); c.moveToPoint(30, 10); c.addLineToPoint(52, 30); c.addLineToPoint(8, 30); c.closePath(); c.fillPath();
    c.fillRect({15, 30, 30, 18});
}
void person(CGContext& c) {
    c.fillEllipseInRect({22, 10, 16, 16});
    // closePath shuts the half circle along its diameter at y 50, which makes the shoulders a
    // solid shape.
    c.beginPath(); c.addArc(30, 50, 17, std::numbers::pi, 0, false); c.closePath(); c.fillPath();
}
// The panel ends at y 40 and the foot starts at 42, so a strip of the tile's colour separates
// them.
void screen(CGContext& c) { c.beginPath(); c.addRoundedRect({9, 12, 42, 28}, 3); c.fillPath(); c.fillRect({22, 42, 16, 5}); }
void star(CGContext& c) {
    c.beginPath();
    for (int i = 0; i < 10; ++i) {
        // Ten corners, 36 degrees apart, alternate between radius 21 (tips) and 9 (notches) around
        // (30, 31). Starting at -90 degrees puts the first tip at (30, 10); i = 5 gives the notch
        // at (30, 40).
        const double r = i % 2 ? 9 : 21, a = -std::numbers::pi / 2 + i * std::numbers::pi / 5;
        if (i == 0) c.moveToPoint(30 + r * std::cos(a), 31 + r * std::sin(a));
        else c.addLineToPoint(30 + r * std::cos(a), 31 + r * std::sin(a));
    }
    c.closePath(); c.fillPath();
}
void heart(CGContext& c) {
    // The two circles overlap between x 28 and 32, and the triangle below starts at y 28, inside
    // both, so the three fills merge into one outline.
    c.fillEllipseInRect({12, 14, 20, 20}); c.fillEllipseInRect({28, 14, 20, 20});
    c.beginPath(); c.moveToPoint(13, 28); c.addLineToPoint(47, 28); c.addLineToPoint(30, 48); c.closePath(); c.fillPath();
}

// A background: a soft diagonal of two colours with light bands.
struct Background {
    const char* name;
    unsigned top, bottom;
};

}  // namespace

// Exits with 2 for a wrong argument count, 1 when at least one picture failed and 0 otherwise.
int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s RESOURCES\n", argv[0]);
        return 2;
    }
    const std::filesystem::path resources = argv[1];
    const auto images = resources / "images";
    const auto defaults = resources / "DefaultIcons";
    // The folders must exist before the first draw, because an ofstream does not create them;
    // existing ones are no error.
    std::filesystem::create_directories(images);
    std::filesystem::create_directories(defaults);
    bool ok = true;

    const std::vector<Icon> icons = {
        {"Box", 0x8E6E53, box},        {"Work", 0x3B6EA8, briefcase}, {"Wallet", 0x2E8B57, wallet},
        {"BlueNotePad", 0x2F80ED, notepad}, {"Home", 0xE07A2F, house}, {"Personal", 0x9B51E0, person},
        {"Computer", 0x4F5B66, screen}, {"Star", 0xE2B93B, star},      {"Heart", 0xD64550, heart},
    };
    // With &= the draw call runs even when ok is already false, so one failed picture does not
    // stop the rest.
    for (const auto& icon : icons)
        ok &= draw(images / ("IconCategory_" + std::string(icon.name) + ".png"), {60, 60}, false, [&](CGContext& c) {
            c.setFillColor(hex(icon.colour));
            c.beginPath();
            c.addRoundedRect({2, 2, 56, 56}, 12);
            c.fillPath();
            // White has to be set after the tile is filled and before the figure, which uses the
            // current fill colour.
            c.setFillColor(hex(0xFFFFFF));
            icon.figure(c);
        });

    // "_BKN_" backgrounds carry black text, every other one white text: the
    // first are pale, the others dark.
    const std::vector<Background> backgrounds = {
        {"Tarsell_BKN", 0xF1F3F6, 0xC8D3DE}, {"All_WT", 0x2B3A4A, 0x4F6478}, {"Home_BK", 0x3A2E39, 0x8C5E58},
        {"Safe_WT", 0x2F3E46, 0x52796F},     {"Wallet_WT", 0x1E4D2B, 0x3C7A4F}, {"Work_BK", 0x1B263B, 0x415A77},
        {"Zen_BK", 0x283618, 0x606C38},      {"Sunset_BK", 0x6D213C, 0xE3A857}, {"Sea_WT", 0x0B3C5D, 0x2F7FB0},
    };
    for (const auto& b : backgrounds) {
        // Builds a painter for one size. The inner lambda copies size because that parameter is
        // gone once the outer call returns, while b outlives both draws of this pass.
        auto paint = [&](CGSize size) {
            return [&, size](CGContext& c) {
                gradient(c, b.top, b.bottom, size);
                // At 8 percent white, areas where the circles overlap come out lighter than those
                // under one circle.
                c.setFillColor(hex(0xFFFFFF, 0.08));
                // Each circle moves a quarter of the width right and a tenth of the height up. At
                // 512 by 384 the first starts at (51.2, 211.2) and the last at (435.2, 96), with a
                // diameter of 256, so some run past the edge.
                for (int i = 0; i < 4; ++i)
                    c.fillEllipseInRect({size.width * (0.1 + 0.25 * i), size.height * (0.55 - 0.1 * i),
                                         size.width * 0.5, size.width * 0.5});
            };
        };
        const std::string base = std::string(b.name) + "_Landscape_ItemsBg";
        // The size is given twice, for the canvas and for the painter's geometry, and both must
        // agree.
        ok &= draw(images / (base + ".jpg"), {512, 384}, true, paint({512, 384}));
        ok &= draw(images / (base + "_SM.jpg"), {106, 80}, true, paint({106, 80}));
    }

    const std::vector<std::pair<const char*, unsigned>> items = {
        {"appleid", 0x555555}, {"amazon", 0xF08804}, {"bank", 0x1F5C99}, {"mail", 0xD44638}, {"wifi", 0x2E8B57},
    };
    for (const auto& [key, colour] : items)
        ok &= draw(defaults / ("item_default_icon_" + std::string(key) + ".jpg"), {60, 60}, true, [&](CGContext& c) {
            c.setFillColor(hex(colour));
            // JPEG has no transparency, so the whole square is filled instead of a rounded tile.
            c.fillRect({0, 0, 60, 60});
            c.setFillColor(hex(0xFFFFFF, 0.9));
            c.fillEllipseInRect({18, 18, 24, 24});
        });

    // The generator button: a small die.
    ok &= draw(images / "AccessoryIcon_PasswordGenerator.png", {30, 30}, false, [](CGContext& c) {
        c.setFillColor(hex(0x1BADF8));
        c.beginPath();
        c.addRoundedRect({3, 3, 24, 24}, 5);
        c.fillPath();
        c.setFillColor(hex(0xFFFFFF));
        // The offset of -1 and width of 5 centre the pips at 10.5, 15 and 19.5, symmetric about
        // the middle of the 30 unit picture. The first entry spells out std::pair so that the
        // plain braces after it have a type.
        for (auto [x, y] : {std::pair{9.0, 9.0}, {18.0, 18.0}, {13.5, 13.5}, {18.0, 9.0}, {9.0, 18.0}})
            c.fillEllipseInRect({x - 1, y - 1, 5, 5});
    });
    return ok ? 0 : 1;
}
