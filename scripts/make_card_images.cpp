// Draws the card artwork of the app with the toolkit's own drawing layer: the
// card backgrounds of the templates, the favourite ribbon, the flip mark of
// two-sided scans, the orange overlay of a file too big for the cloud, the
// film mask of video cards and the open-document button. The pictures are kept
// in resources/images; run this again only to change the artwork:
//
//   cmake --build build --target platform_uikit
//   c++ -std=c++20 -I. scripts/make_card_images.cpp -Lbuild/platform \
//       -lplatform_uikit -lplatform_foundation -Wl,-rpath,$PWD/build/platform \
//       -o /tmp/make_card_images   (add -fsanitize=address,undefined for a sanitized build tree)
//   /tmp/make_card_images resources/images
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <numbers>
#include <string>

#include "platform/graphics/CGContext.h"
#include "platform/graphics/CGGradient.h"
#include "platform/graphics/CGImage.h"
#include "platform/graphics/ImageEncoder.h"

using namespace platform;

namespace {

// The drawing code below uses these coordinates, with y growing downward from the top left corner.
constexpr double kW = 540, kH = 340;  // a card, in points
// At this scale a card of 540 by 340 points becomes a picture of 1080 by 680 pixels.
constexpr double kScale = 2;          // pictures are written as "@2x"

// Splits 0xRRGGBB into fractions of 255: 0xD9B45A gives 217, 180 and 90, or about 0.85, 0.71 and
// 0.35.
UIColor hex(unsigned rgb, double alpha = 1) {
    return {((rgb >> 16) & 0xff) / 255.0, ((rgb >> 8) & 0xff) / 255.0, (rgb & 0xff) / 255.0, alpha};
}

// Takes the encoder's result as it is, so a picture that could not be encoded is reported here,
// with its path, and no file is opened for it.
bool write(const std::filesystem::path& path, const std::optional<Bytes>& bytes) {
    if (!bytes) {
        std::fprintf(stderr, "could not encode %s\n", path.c_str());
        return false;
    }
    std::ofstream out(path, std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes->data()), std::streamsize(bytes->size()));
    std::printf("%s (%zu bytes)\n", path.c_str(), bytes->size());
    // The stream converts to false when it did not open or the write failed; draw passes that on,
    // and main turns it into the exit code.
    return bool(out);
}

// Runs paint once, before it returns, so the callbacks may use locals of the caller. A context or
// image that could not be made gives false, and nothing is written.
bool draw(const std::filesystem::path& folder, const std::string& file, CGSize size, bool jpeg,
          const std::function<void(CGContext&)>& paint) {
    // The same flag goes to the context and picks the encoder. JPEG has no alpha channel, so it
    // suits backgrounds that fill the card; the overlays need PNG.
    auto context = CGContext::createImageContext(size, jpeg, kScale);
    if (!context) return false;
    paint(*context);
    auto image = context->makeImage();
    if (!image) return false;
    return write(folder / file, jpeg ? ImageEncoder::jpeg(*image, 0.85) : ImageEncoder::png(*image));
}

void gradient(CGContext& c, std::vector<UIColor> colours, CGPoint from, CGPoint to) {
    CGGradient g{std::move(colours), {}};
    // The two options carry the end colours on past both points, so the area beyond them is
    // painted as well.
    c.drawLinearGradient(g, from, to, kCGGradientDrawsBeforeStartLocation | kCGGradientDrawsAfterEndLocation);
}

// Paints the whole card, so it must come before any other drawing. The first colour sits at the
// top left corner, the second at the bottom right.
void cardGround(CGContext& c, unsigned top, unsigned bottom) {
    gradient(c, {hex(top), hex(bottom)}, {0, 0}, {kW, kH});
}

// Soft concentric waves, the security print of documents.
void waves(CGContext& c, const UIColor& colour, double y0, double amplitude, int count, double step) {
    c.setStrokeColor(colour);
    c.setLineWidth(1.2);
    for (int i = 0; i < count; ++i) {
        c.beginPath();
        const double y = y0 + i * step;
        c.moveToPoint(0, y);
        // Steps of 6 divide 540 evenly, so the last point lies on the right edge. One wave is 2 *
        // pi * 38, about 239 points long, and each line is shifted some 13 points against the one
        // above.
        for (double x = 0; x <= kW; x += 6)
            c.addLineToPoint(x, y + amplitude * std::sin(x / 38.0 + i * 0.35));
        c.strokePath();
    }
}

// A portrait placeholder whose figure scales with the box: one 120 wide and 150 high gets a head
// 48 wide and 52.8 high, starting 27 below its top.
void photoBox(CGContext& c, const CGRect& r, const UIColor& ground, const UIColor& figure) {
    c.setFillColor(ground);
    c.beginPath();
    c.addRoundedRect(r, 8);
    c.fillPath();
    c.setFillColor(figure);
    const double cx = r.origin.x + r.size.width / 2;
    const double head = r.size.width * 0.2;
    c.fillEllipseInRect({cx - head, r.origin.y + r.size.height * 0.18, head * 2, head * 2.2});
    c.beginPath();
    // The centre lies on the lower edge of the box, and the arc from pi round to 0 is the upper
    // half circle, so the shoulders rise from that edge: 45.6 points in a box 120 wide.
    c.addArc(cx, r.origin.y + r.size.height, r.size.width * 0.38, std::numbers::pi, 0, false);
    c.closePath();
    c.fillPath();
}

// The contact plate of a payment card, 66 by 50 with its top left corner at x, y. The lines split
// it into rows of 17, 16 and 17 points and columns of 24, 18 and 24.
void chip(CGContext& c, double x, double y) {
    c.setFillColor(hex(0xD9B45A));
    c.beginPath();
    c.addRoundedRect({x, y, 66, 50}, 9);
    c.fillPath();
    c.setStrokeColor(hex(0x9C7A2E));
    c.setLineWidth(1.5);
    c.beginPath();
    c.moveToPoint(x, y + 17);
    c.addLineToPoint(x + 66, y + 17);
    c.moveToPoint(x, y + 33);
    c.addLineToPoint(x + 66, y + 33);
    c.moveToPoint(x + 24, y);
    c.addLineToPoint(x + 24, y + 50);
    c.moveToPoint(x + 42, y);
    c.addLineToPoint(x + 42, y + 50);
    c.strokePath();
}

// Quarter circles open upward, from 135 to 45 degrees left and right of the top, at radii step, 2
// * step and so on. Stroke and fill colour, line width and round caps stay set on the context
// afterwards.
void arcs(CGContext& c, const UIColor& colour, double cx, double cy, int count, double step, double width) {
    c.setStrokeColor(colour);
    c.setLineWidth(width);
    c.setLineCap(CGLineCap::Round);
    for (int i = 1; i <= count; ++i) {
        c.beginPath();
        c.addArc(cx, cy, i * step, -std::numbers::pi * 0.75, -std::numbers::pi * 0.25, false);
        c.strokePath();
    }
    // The dot at the centre has the line width as its radius, so it is twice as thick as the arcs.
    c.setFillColor(colour);
    c.fillEllipseInRect({cx - width, cy - width, width * 2, width * 2});
}

// A dark background carries "_WT_" in its name: the cards draw their field
// values and captions in white on it, in black on the others.
bool backgrounds(const std::filesystem::path& out) {
    const CGSize card{kW, kH};
    // With &= the draw call on the right runs even after a failure, so one bad picture does not
    // keep the others from being made.
    bool ok = true;
    ok &= draw(out, "CardBackground_WT_WebLogin@2x.jpg", card, true, [](CGContext& c) {
        cardGround(c, 0x2F6FDE, 0x17347A);
        c.setStrokeColor(hex(0xFFFFFF, 0.12));
        c.setLineWidth(2);
        // The offsets keep the rings on one centre, 470, 240: i = 1 gives a box at 370, 140 of
        // size 200, i = 4 one at 280, 50 of size 380.
        for (int i = 1; i <= 4; ++i) c.strokeEllipseInRect({400 - i * 30.0, 170 - i * 30.0, i * 60.0 + 140, i * 60.0 + 140});
        c.setFillColor(hex(0xFFFFFF, 0.10));
        c.fillRect({0, 0, kW, 64});
    });
    ok &= draw(out, "CardBackground_WT_EmailAccount@2x.jpg", card, true, [](CGContext& c) {
        cardGround(c, 0x13A3A0, 0x0B5E6B);
        c.setStrokeColor(hex(0xFFFFFF, 0.16));
        c.setLineWidth(6);
        c.setLineJoin(CGLineJoin::Round);
        // Frame and flap go into one path and one stroke, so the translucent white is not laid on
        // twice where they meet. The flap's tip at x 420 is the middle of the frame.
        c.beginPath();
        c.addRoundedRect({330, 150, 180, 120}, 10);
        c.moveToPoint(336, 158);
        c.addLineToPoint(420, 220);
        c.addLineToPoint(504, 158);
        c.strokePath();
        c.setFillColor(hex(0xFFFFFF, 0.10));
        c.fillRect({0, 0, kW, 64});
    });
    ok &= draw(out, "CardBackground_WT_WiFi@2x.jpg", card, true, [](CGContext& c) {
        cardGround(c, 0x6B4FD8, 0x2E1F73);
        // Radii run from 38 to 152, so the outermost arc reaches up to y 138, well below the light
        // band at the top.
        arcs(c, hex(0xFFFFFF, 0.16), 445, 290, 4, 38, 10);
        c.setFillColor(hex(0xFFFFFF, 0.10));
        c.fillRect({0, 0, kW, 64});
    });
    ok &= draw(out, "CardBackground_WT_SoftwareLicence@2x.jpg", card, true, [](CGContext& c) {
        cardGround(c, 0x3A4A5C, 0x1C242E);
        c.setStrokeColor(hex(0x7FD1FF, 0.10));
        c.setLineWidth(14);
        // Each stripe climbs from the bottom edge to the top over a width of kH. Starting at -kH
        // lets the first one end in the top left corner, so that the left side is covered too.
        for (double x = -kH; x < kW; x += 46) {
            c.beginPath();
            c.moveToPoint(x, kH);
            c.addLineToPoint(x + kH, 0);
            c.strokePath();
        }
        c.setFillColor(hex(0x7FD1FF, 0.25));
        c.fillRect({0, 0, 10, kH});
    });
    ok &= draw(out, "CardBackground_WT_CreditCard@2x.jpg", card, true, [](CGContext& c) {
        cardGround(c, 0x23306B, 0x6A2C7A);
        waves(c, hex(0xFFFFFF, 0.07), 40, 18, 12, 24);
        // The chip is opaque and comes after the waves, which would otherwise run across it.
        chip(c, 44, 96);
        c.setFillColor(hex(0xFFFFFF, 0.16));
        // The discs overlap by 24 points, from x 448 to 472. Filled one after the other, they make
        // the shared part brighter: about 0.29 white instead of 0.16.
        c.fillEllipseInRect({420, 34, 52, 52});
        c.fillEllipseInRect({448, 34, 52, 52});
    });
    ok &= draw(out, "CardBackground_WT_BankAccount@2x.jpg", card, true, [](CGContext& c) {
        cardGround(c, 0x1F8A5B, 0x0F4A33);
        c.setFillColor(hex(0xFFFFFF, 0.10));
        // A bank front: pediment and columns.
        c.beginPath();
        c.moveToPoint(390, 150);
        c.addLineToPoint(460, 110);
        c.addLineToPoint(530, 150);
        c.closePath();
        c.fillPath();
        // Columns start at x 400, 434, 468 and 502, between the pediment above and the base below,
        // which both reach from 390 to 530.
        for (int i = 0; i < 4; ++i) c.fillRect({400 + i * 34.0, 160, 14, 90});
        c.fillRect({390, 256, 140, 12});
        c.fillRect({0, 0, kW, 64});
    });
    ok &= draw(out, "CardBackground_IdentityCard@2x.jpg", card, true, [](CGContext& c) {
        cardGround(c, 0xE6EEF7, 0xC5D5E8);
        waves(c, hex(0x3D6FA8, 0.10), 30, 10, 14, 22);
        c.setFillColor(hex(0x3D6FA8));
        // Drawn after the waves, so the band at the top stays plain; the photo box begins 20
        // points below it.
        c.fillRect({0, 0, kW, 50});
        photoBox(c, {22, 70, 120, 150}, hex(0xFFFFFF, 0.85), hex(0x9FB3CC));
    });
    ok &= draw(out, "CardBackground_Passport@2x.jpg", card, true, [](CGContext& c) {
        cardGround(c, 0xF4ECDD, 0xE3D4B8);
        waves(c, hex(0x8A3B3B, 0.08), 30, 12, 12, 22);
        c.setFillColor(hex(0x7A1F2B));
        c.fillRect({0, 0, kW, 50});
        photoBox(c, {22, 66, 120, 150}, hex(0xFFFFFF, 0.85), hex(0xB9A58A));
        // The machine-readable zone.
        c.setFillColor(hex(0xFFFFFF, 0.75));
        // 282 + 58 is the card's height, so the strip ends at the bottom edge. It begins 66 points
        // below the photo box.
        c.fillRect({0, 282, kW, 58});
    });
    ok &= draw(out, "CardBackground_DrivingLicence@2x.jpg", card, true, [](CGContext& c) {
        cardGround(c, 0xFCE7EC, 0xDDEFD9);
        waves(c, hex(0x4C8A4C, 0.10), 30, 14, 14, 22);
        c.setFillColor(hex(0x2F6B3A));
        c.fillRect({0, 0, kW, 50});
        photoBox(c, {22, 66, 120, 150}, hex(0xFFFFFF, 0.85), hex(0xA9BFA5));
    });
    ok &= draw(out, "CardBackground_Note@2x.jpg", card, true, [](CGContext& c) {
        cardGround(c, 0xFFF6B8, 0xFBE58A);
        c.setStrokeColor(hex(0x7AA7D9, 0.55));
        c.setLineWidth(1);
        // Ten ruled lines, from y 76 to 328; the space above the first stays free.
        for (double y = 76; y < kH; y += 28) {
            c.beginPath();
            c.moveToPoint(0, y);
            c.addLineToPoint(kW, y);
            c.strokePath();
        }
        // The margin line keeps the width of 1 set for the ruling; only the colour changes.
        c.setStrokeColor(hex(0xE06666, 0.6));
        c.beginPath();
        c.moveToPoint(56, 0);
        c.addLineToPoint(56, kH);
        c.strokePath();
    });
    return ok;
}

bool overlays(const std::filesystem::path& out) {
    bool ok = true;
    // A ribbon hanging from the card's top edge, a star on it.
    ok &= draw(out, "FavoriteButton@2x.png", {35, 66}, false, [](CGContext& c) {
        gradient(c, {hex(0xFFB52E), hex(0xF07B12)}, {0, 0}, {35, 66});
        // Clear removes what is already painted. The gradient filled the whole rectangle, and
        // taking out this triangle leaves a ribbon with two tips and a notch up to y 52.
        c.setBlendMode(CGBlendMode::Clear);
        c.beginPath();
        c.moveToPoint(0, 66);
        c.addLineToPoint(17.5, 52);
        c.addLineToPoint(35, 66);
        c.closePath();
        c.fillPath();
        // Without the return to Normal the star would be cut out of the ribbon instead of painted
        // on it.
        c.setBlendMode(CGBlendMode::Normal);
        c.setFillColor(hex(0xFFFFFF));
        c.beginPath();
        // Ten corners, 36 degrees apart, alternate between radius 10 and 4.2. The first points
        // straight up at 17.5, 18; the second lies near 20, 24.6.
        for (int i = 0; i < 10; ++i) {
            const double r = i % 2 ? 4.2 : 10;
            const double a = -std::numbers::pi / 2 + i * std::numbers::pi / 5;
            const double x = 17.5 + r * std::cos(a), y = 28 + r * std::sin(a);
            if (i == 0) c.moveToPoint(x, y);
            else c.addLineToPoint(x, y);
        }
        c.closePath();
        c.fillPath();
    });
    // Stretched over the whole card: a turned-up corner at the lower right.
    ok &= draw(out, "FlipSide-Button@2x.png", {kW, kH}, false, [](CGContext& c) {
        // The length of the corner's two sides. The shadow reaches 4 points further and is drawn
        // first, so a dark rim shows along the fold.
        const double s = 84;
        c.setFillColor(hex(0x000000, 0.25));
        c.beginPath();
        c.moveToPoint(kW - s - 4, kH);
        c.addLineToPoint(kW, kH - s - 4);
        c.addLineToPoint(kW, kH);
        c.closePath();
        c.fillPath();
        // The clip lasts until restoreGState; without the pair the arrow drawn later would be
        // confined to the triangle as well.
        c.saveGState();
        c.beginPath();
        c.moveToPoint(kW - s, kH);
        c.addLineToPoint(kW, kH - s);
        c.addLineToPoint(kW, kH);
        c.closePath();
        c.clip();
        // The start point is the middle of the fold and the end is the card's corner, so the shade
        // runs square to the fold, from white to grey.
        gradient(c, {hex(0xFFFFFF), hex(0xCFCFCF)}, {kW - s / 2, kH - s / 2}, {kW, kH});
        c.restoreGState();
        // A turning arrow on the corner.
        c.setStrokeColor(hex(0x3A3A3A, 0.85));
        c.setLineWidth(4);
        c.setLineCap(CGLineCap::Round);
        c.beginPath();
        // From 162 to 342 degrees, half a circle over the top, around a point 24 in from both
        // edges.
        c.addArc(kW - 24, kH - 24, 13, std::numbers::pi * 0.9, std::numbers::pi * 1.9, false);
        c.strokePath();
        c.setFillColor(hex(0x3A3A3A, 0.85));
        // The end of the arc, about 528.4, 312. The arrowhead is placed relative to it, so a
        // changed radius or end angle must be changed here too.
        const double ax = kW - 24 + 13 * std::cos(std::numbers::pi * 1.9), ay = kH - 24 + 13 * std::sin(std::numbers::pi * 1.9);
        c.beginPath();
        c.moveToPoint(ax + 6, ay - 2);
        c.addLineToPoint(ax - 4, ay - 6);
        c.addLineToPoint(ax + 1, ay + 6);
        c.closePath();
        c.fillPath();
    });
    // Stretched over the framed area: an orange frame and a warning sign.
    ok &= draw(out, "TooBigOrangeMask@2x.png", {kW, kH}, false, [](CGContext& c) {
        c.setFillColor(hex(0xFF8A00, 0.18));
        c.fillRect({0, 0, kW, kH});
        c.setStrokeColor(hex(0xFF7A00, 0.95));
        c.setLineWidth(16);
        // A stroke lies half on each side of its path: 16 wide and set in by 8, it reaches exactly
        // to the picture's edge and 16 points inward.
        c.strokeRect({8, 8, kW - 16, kH - 16});
        const double cx = kW / 2, cy = kH / 2;
        c.setFillColor(hex(0xFF7A00));
        c.setLineJoin(CGLineJoin::Round);
        c.setLineWidth(14);
        c.setStrokeColor(hex(0xFF7A00));
        c.beginPath();
        c.moveToPoint(cx, cy - 62);
        c.addLineToPoint(cx + 66, cy + 52);
        c.addLineToPoint(cx - 66, cy + 52);
        c.closePath();
        // The stroke in the fill's colour, with round joins, gives the triangle soft corners and
        // makes it 7 points larger all round.
        c.drawPath(CGPathDrawingMode::FillStroke);
        c.setFillColor(hex(0xFFFFFF));
        c.beginPath();
        // The exclamation mark's bar covers y 140 to 192 and its dot 198 to 214, both centred on
        // the sign.
        c.addRoundedRect({cx - 7, cy - 30, 14, 52}, 7);
        c.fillPath();
        c.fillEllipseInRect({cx - 8, cy + 28, 16, 16});
    });
    // Alpha mask of video cards: a film strip, its sprocket holes cut out.
    ok &= draw(out, "VideoMask@2x.png", {kW, kH}, false, [](CGContext& c) {
        c.setFillColor(hex(0x000000));
        c.beginPath();
        c.addRoundedRect({0, 0, kW, kH}, 12);
        c.fillPath();
        c.setBlendMode(CGBlendMode::Clear);
        // Fourteen holes per edge, the last from x 508 to 530; the test on the hole's right side
        // keeps a cut-off one from being drawn. Both rows stay 8 points from their edge.
        for (double x = 14; x + 22 < kW; x += 38) {
            c.beginPath();
            c.addRoundedRect({x, 8, 22, 16}, 4);
            c.addRoundedRect({x, kH - 24, 22, 16}, 4);
            c.fillPath();
        }
        c.setBlendMode(CGBlendMode::Normal);
    });
    // The open-document button centred on a document card.
    ok &= draw(out, "OpenDocButton@2x.png", {96, 96}, false, [](CGContext& c) {
        c.setFillColor(hex(0x000000, 0.55));
        c.fillEllipseInRect({2, 2, 92, 92});
        c.setStrokeColor(hex(0xFFFFFF, 0.9));
        c.setLineWidth(3);
        // Set in by 3.5 with a width of 3, the ring's outer edge falls on the edge of the disc, 2
        // points inside the picture.
        c.strokeEllipseInRect({3.5, 3.5, 89, 89});
        // A page with a folded corner.
        c.setFillColor(hex(0xFFFFFF));
        c.beginPath();
        c.moveToPoint(32, 22);
        c.addLineToPoint(56, 22);
        c.addLineToPoint(68, 34);
        c.addLineToPoint(68, 74);
        c.addLineToPoint(32, 74);
        c.closePath();
        c.fillPath();
        c.setFillColor(hex(0xBBBBBB));
        c.beginPath();
        // The fold fills the inside of the slanted cut from 56, 22 to 68, 34, so it must share
        // those points with the page outline.
        c.moveToPoint(56, 22);
        c.addLineToPoint(56, 34);
        c.addLineToPoint(68, 34);
        c.closePath();
        c.fillPath();
        c.setStrokeColor(hex(0x777777));
        c.setLineWidth(2.5);
        // Three text lines, at y 44, 52 and 60, all below the fold.
        for (double y = 44; y <= 64; y += 8) {
            c.beginPath();
            c.moveToPoint(38, y);
            c.addLineToPoint(62, y);
            c.strokePath();
        }
    });
    return ok;
}

}  // namespace

// Exit codes: 2 for a wrong number of arguments, 1 when a picture failed, 0 when all were written.
int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s OUTPUT_FOLDER\n", argv[0]);
        return 2;
    }
    const std::filesystem::path out(argv[1]);
    // Makes missing parent folders too and leaves an existing folder as it is.
    std::filesystem::create_directories(out);
    // The overlays are drawn only when every background succeeded.
    const bool ok = backgrounds(out) && overlays(out);
    return ok ? 0 : 1;
}
