/*
 * Paints the built-in look of the standard controls into a graphics context. drawContent picks one
 * drawing routine by the view's dynamic type, and that routine reads the control's current state
 * and paints from back to front within its bounds. Most painting goes through the small helpers
 * fill, stroke, line and drawText, the first three of which save and restore the graphics state
 * around their own settings. contentRect places pictures for image views and segments, and
 * drawsSubview tells which subviews a button's own drawing stands for. No drawing state is kept
 * here between calls.
 */
#include "platform/uikit/ControlRenderer.h"

#include <algorithm>
#include <cmath>

#include "platform/graphics/CGContext.h"
#include "platform/graphics/NSRange.h"
#include "platform/graphics/TextLayout.h"
#include "platform/uikit/UIActivityIndicatorView.h"
#include "platform/uikit/UIAlertController.h"
#include "platform/uikit/UIBarButtonItem.h"
#include "platform/uikit/UIBarItemView.h"
#include "platform/uikit/UIButton.h"
#include "platform/uikit/UIImageView.h"
#include "platform/uikit/UILabel.h"
#include "platform/uikit/UINavigationBar.h"
#include "platform/uikit/UIPageControl.h"
#include "platform/uikit/UIProgressView.h"
#include "platform/uikit/UISegmentedControl.h"
#include "platform/uikit/UISlider.h"
#include "platform/uikit/UISwitch.h"
#include "platform/uikit/UITabBar.h"
#include "platform/uikit/UITabBarItem.h"
#include "platform/uikit/UITableView.h"
#include "platform/uikit/UITableViewCell.h"
#include "platform/uikit/UITextField.h"
#include "platform/uikit/UITextView.h"
#include "platform/uikit/UIToolbar.h"

namespace platform {

namespace {

const UIColor kBarColor{0.97, 0.97, 0.97, 1};
const UIColor kHairline{0.7, 0.7, 0.7, 1};
const UIColor kSeparator{0.78, 0.78, 0.8, 1};
const UIColor kPlaceholder{0.78, 0.78, 0.8, 1};
const UIColor kDisabled{0.56, 0.56, 0.58, 1};
// A picture of a bar item keeps this far from the bar's top and bottom.
constexpr double kBarImageInset = 8;
const UIColor kSwitchOn{0.3, 0.85, 0.39, 1};
const UIColor kTrack{0.9, 0.9, 0.9, 1};

// A radius of 0 gives a plain rectangle, and half the side of a square gives a disc, which is how
// the knobs and page dots are made.
void fill(CGContext& context, const CGRect& rect, const UIColor& color, double radius = 0) {
    context.saveGState();
    context.setFillColor(color);
    context.beginPath();
    context.addRoundedRect(rect, radius);
    context.fillPath();
    context.restoreGState();
}

// The path is inset by half the line width so that the stroke stays inside the rectangle: a width
// of 2 on a rectangle 100 wide gives a path 98 wide. The radius shrinks by the same amount, but
// not below 0.
void stroke(CGContext& context, const CGRect& rect, const UIColor& color, double width, double radius = 0) {
    context.saveGState();
    context.setStrokeColor(color);
    context.setLineWidth(width);
    context.beginPath();
    context.addRoundedRect(CGRectInset(rect, width / 2, width / 2), std::max(0.0, radius - width / 2));
    context.strokePath();
    context.restoreGState();
}

// The line cap is not set here but comes from the caller's state, so drawSpinner can ask for round
// ends before calling.
void line(CGContext& context, CGPoint from, CGPoint to, const UIColor& color, double width) {
    context.saveGState();
    context.setStrokeColor(color);
    context.setLineWidth(width);
    context.beginPath();
    context.moveToPoint(from.x, from.y);
    context.addLineToPoint(to.x, to.y);
    context.strokePath();
    context.restoreGState();
}

// Options for a single line cut at its end when it does not fit the width. Labels and text views
// do not use these, as they may take several lines.
TextLayout::Options textOptions(const UIFont& font, const UIColor& color, NSTextAlignment alignment, double width) {
    TextLayout::Options options;
    options.font = font;
    options.color = color;
    options.alignment = alignment;
    options.numberOfLines = 1;
    options.lineBreakMode = NSLineBreakMode::ByTruncatingTail;
    options.width = width;
    return options;
}

void drawText(CGContext& context, const NSAttributedString& text, const CGRect& rect, const UIFont& font,
              const UIColor& color, NSTextAlignment alignment) {
    // A box can come out with no width once a caller has taken its margins off, as the back item
    // does with 16 points; nothing is drawn then.
    if (text.string().empty() || rect.size.width <= 0) return;
    TextLayout(text, textOptions(font, color, alignment, rect.size.width)).drawInRect(context, rect, true);
}

void drawLabel(UILabel& label, CGContext& context) {
    const auto text = label.displayedText();
    if (!text || text->string().empty()) return;
    const CGRect b = label.bounds();
    TextLayout::Options options = label.layoutOptions(b.size.width);
    if (label.isHighlighted() && label.highlightedTextColor) options.color = *label.highlightedTextColor;
    // Tested last, so that the disabled grey wins over the highlighted colour.
    if (!label.isEnabled()) options.color = kDisabled;
    TextLayout(*text, options).drawInRect(context, b, true);
}

void drawImageView(UIImageView& view, CGContext& context) {
    // The highlighted state falls back to the normal picture when there is no highlighted one.
    auto image = view.isHighlighted() && view.highlightedImage() ? view.highlightedImage() : view.image();
    if (!image) return;
    const CGRect rect = ControlRenderer::contentRect(view.contentMode(), view.bounds(), image->size());
    const UIColor tint = view.tintColor();
    const bool templated = image->renderingMode() == UIImageRenderingMode::AlwaysTemplate;
    // The tint is passed only for a template picture; null means that no tint is asked for.
    image->drawInContext(context, rect, CGBlendMode::Normal, 1, templated ? &tint : nullptr);
}

// Paints the background picture, then the image and the title side by side as one group. The group
// is measured first, placed by the horizontal alignment and centred vertically in the content box.
void drawButton(UIButton& button, CGContext& context) {
    const CGRect b = button.bounds();
    if (auto background = button.backgroundImageForState(button.state())) {
        background->drawInContext(context, b, CGBlendMode::Normal, 1);
    }
    const CGRect content = UIEdgeInsetsInsetRect(b, button.contentEdgeInsets);
    const bool system = button.buttonType() != UIButtonType::Custom;
    // A title colour set for the state wins over both the tint and the disabled grey. White
    // remains for a custom button that has no such colour.
    UIColor color = UIColor::whiteColor();
    if (auto c = button.titleColorForState(button.state())) {
        color = *c;
    } else if (system) {
        color = button.isEnabled() ? button.tintColor() : kDisabled;
    }
    std::optional<NSAttributedString> title = button.attributedTitleForState(button.state());
    if (!title) {
        if (auto plain = button.currentTitle(); plain && !plain->empty()) title = NSAttributedString(*plain);
    }
    if (!title && (button.buttonType() == UIButtonType::DetailDisclosure || button.buttonType() == UIButtonType::InfoLight ||
                   button.buttonType() == UIButtonType::InfoDark)) {
        // The info buttons: an "i" in a ring.
        const double side = std::min({22.0, content.size.width, content.size.height});
        const CGRect ring{{CGRectGetMidX(content) - side / 2, CGRectGetMidY(content) - side / 2}, {side, side}};
        stroke(context, ring, color, 1.5, side / 2);
        drawText(context, NSAttributedString("i"), ring, UIFont::boldSystemFontOfSize(side * 0.6), color,
                 NSTextAlignment::Center);
        return;
    }
    auto image = button.currentImage();
    const CGSize imageSize = image ? image->size() : CGSize{};
    std::unique_ptr<TextLayout> layout;
    CGSize titleSize{};
    if (title) {
        // The image takes its width first and the title is cut to what is left: 100 points of
        // content beside a 30-point image leave 70. The maximum guards against an image wider than
        // the content.
        layout = std::make_unique<TextLayout>(
            *title, textOptions(button.titleFont(), color, NSTextAlignment::Left, std::max(0.0, content.size.width - imageSize.width)));
        titleSize = layout->size();
    }
    const double total = imageSize.width + titleSize.width;
    double x = content.origin.x;
    // With 100 points of content, a 20-point image and a 40-point title, 40 are left over: a
    // centred group starts 20 in and a right-aligned one 40 in. Alignments not listed count as
    // centred.
    switch (button.contentHorizontalAlignment()) {
        case UIControlContentHorizontalAlignment::Left: break;
        case UIControlContentHorizontalAlignment::Right: x += content.size.width - total; break;
        default: x += (content.size.width - total) / 2; break;
    }
    const double midY = CGRectGetMidY(content);
    if (image) {
        const UIColor tint = button.tintColor();
        // A system button also tints a picture in automatic mode; a custom button tints only one
        // marked as a template.
        const bool templated = image->renderingMode() == UIImageRenderingMode::AlwaysTemplate ||
                               (system && image->renderingMode() == UIImageRenderingMode::Automatic);
        // The insets apply after the group is placed, so moving the image does not shift the
        // title. Opposite left and right insets, such as 5 and -5, slide it without changing its
        // size.
        const CGRect rect = UIEdgeInsetsInsetRect({{x, midY - imageSize.height / 2}, imageSize}, button.imageEdgeInsets);
        image->drawInContext(context, rect, CGBlendMode::Normal, 1, templated ? &tint : nullptr);
    }
    if (layout) {
        // The title starts where the image ends, or at the group's start without one. The width is
        // rounded up with a point to spare, so that before the insets the box is wider than the
        // measured title.
        const CGRect rect = UIEdgeInsetsInsetRect(
            {{x + imageSize.width, content.origin.y}, {std::ceil(titleSize.width) + 1, content.size.height}},
            button.titleEdgeInsets);
        layout->drawInRect(context, rect, true);
    }
}

// A field shows one line, which never holds more than this many characters:
// a longer text is cut before it is laid out, so that a field draws in a
// time bounded whatever its text's length.
constexpr size_t kMaxShownCodePoints = 2048;

// The bytes of the first `limit` code points of a UTF-8 text.
size_t prefixBytes(const std::string& utf8, size_t limit) {
    size_t points = 0;
    for (size_t i = 0; i < utf8.size(); ++i) {
        if ((static_cast<unsigned char>(utf8[i]) & 0xC0) == 0x80) continue;  // a continuation byte
        // Stops at the first byte of the code point after the limit, so a character is never
        // split: "aéb" with a limit of 2 gives 3 bytes, one for the a and two for the é.
        if (points++ == limit) return i;
    }
    return utf8.size();
}

// The code points of a UTF-8 text, counted up to `limit`.
size_t codePointCount(const std::string& utf8, size_t limit) {
    size_t points = 0;
    for (unsigned char byte : utf8) {
        // Leaving at the limit spares the rest of a long text. The limit must be at least 1, since
        // the count is compared after it has been raised.
        if ((byte & 0xC0) != 0x80 && ++points == limit) break;
    }
    return points;
}

void drawTextField(UITextField& field, CGContext& context) {
    const CGRect b = field.bounds();
    switch (field.borderStyle()) {
        case UITextBorderStyle::RoundedRect:
            // A background colour of the field's own must stay visible, so white is filled in only
            // without one.
            if (!field.backgroundColor()) fill(context, b, UIColor::whiteColor(), 5);
            stroke(context, b, UIColor{0.8, 0.8, 0.8, 1}, 0.5, 5);
            break;
        case UITextBorderStyle::Line: stroke(context, b, UIColor::darkGrayColor(), 1); break;
        case UITextBorderStyle::Bezel: stroke(context, b, UIColor::grayColor(), 1); break;
        case UITextBorderStyle::None: break;
    }
    // A bordered field keeps 7 points free on each side. A side view replaces that margin when it
    // is wider rather than adding to it: a left view 30 wide starts the text at 30, not 37.
    double left = field.borderStyle() == UITextBorderStyle::None ? 0 : 7;
    double right = left;
    if (field.leftView()) left = std::max(left, field.leftView()->frame().size.width);
    if (field.rightView()) right = std::max(right, field.rightView()->frame().size.width);
    const CGRect rect{{b.origin.x + left, b.origin.y}, {std::max(0.0, b.size.width - left - right), b.size.height}};
    NSAttributedString shown;
    UIColor color = field.textColor();
    if (field.text().empty()) {
        if (field.attributedPlaceholder()) {
            shown = *field.attributedPlaceholder();
        } else if (field.placeholder()) {
            shown = NSAttributedString(*field.placeholder());
        }
        color = kPlaceholder;
    } else if (field.isSecureTextEntry()) {
        // One bullet stands for each code point, not each byte, so an é of two bytes shows a
        // single dot.
        std::string dots;
        for (size_t i = 0; i < codePointCount(field.text(), kMaxShownCodePoints); ++i) dots += "\u2022";
        shown = NSAttributedString(dots);
    } else {
        shown = field.attributedText() ? *field.attributedText() : NSAttributedString(field.text());
        const size_t keep = prefixBytes(shown.string(), kMaxShownCodePoints);
        if (keep < shown.string().size()) {
            // The cut was found in UTF-8 bytes but the attributed string counts UTF-16 units, so
            // the kept part is measured again. An emoji of 4 bytes, for example, takes 2 units.
            // Replacing the tail with nothing leaves the attributes of the kept text in place.
            const size_t from = utf16Length(shown.string().substr(0, keep));
            shown.replaceCharactersInRange({from, shown.length() - from}, "");
        }
    }
    TextLayout layout(shown, textOptions(field.font(), color, field.textAlignment(), 0));
    layout.drawInRect(context, rect, true);
    if (field.isEditing()) {
        // The caret after the text (or at the start before a placeholder).
        const double x = rect.origin.x + (field.text().empty() ? 0 : std::min(layout.size().width, rect.size.width)) + 1;
        const double h = field.font().lineHeight();
        line(context, {x, CGRectGetMidY(rect) - h / 2}, {x, CGRectGetMidY(rect) + h / 2}, field.tintColor(), 2);
    }
}

void drawTextView(UITextView& view, CGContext& context) {
    const CGRect b = UIEdgeInsetsInsetRect(view.bounds(), view.textContainerInset);
    const CGRect rect = CGRectInset(b, 5, 0);
    if (view.text().empty()) return;
    TextLayout::Options options;
    options.font = view.font();
    options.color = view.textColor();
    // Insets can use up a narrow view, so the wrapping width is kept at 1 point or more.
    options.width = std::max(1.0, rect.size.width);
    // The box gets a height of a million points, so the text is not held to the height of the
    // view; only the width shapes the lines.
    TextLayout(NSAttributedString(view.text()), options).drawInRect(context, {rect.origin, {rect.size.width, 1e6}}, false);
}

void drawSwitch(UISwitch& sw, CGContext& context) {
    const CGRect b = sw.bounds();
    const double h = std::min(b.size.height, 31.0), w = std::min(b.size.width, 51.0);
    // The track is at most 51 by 31; in larger bounds it stays at the left edge and is centred
    // vertically.
    const CGRect track{{b.origin.x, CGRectGetMidY(b) - h / 2}, {w, h}};
    if (sw.isOn()) {
        fill(context, track, sw.onTintColor.value_or(kSwitchOn), h / 2);
    } else {
        fill(context, track, UIColor::whiteColor(), h / 2);
        stroke(context, track, kTrack, 1.5, h / 2);
    }
    // The knob keeps 2 points from the track's edge. In a full track, 51 by 31, it is 27 across
    // and sits 2 points in when off and 51 - 2 - 27 = 22 points in when on.
    const double knob = h - 4;
    const double x = sw.isOn() ? track.origin.x + w - 2 - knob : track.origin.x + 2;
    const CGRect thumb{{x, track.origin.y + 2}, {knob, knob}};
    fill(context, thumb, sw.thumbTintColor.value_or(UIColor::whiteColor()), knob / 2);
    stroke(context, thumb, UIColor{0.85, 0.85, 0.85, 1}, 0.5, knob / 2);
}

void drawSegments(UISegmentedControl& control, CGContext& context) {
    const CGRect b = control.bounds();
    const long n = control.numberOfSegments();
    const UIColor tint = control.isEnabled() ? control.tintColor() : kDisabled;
    // Must come before the width is divided by the number of segments.
    if (n <= 0) return;
    const double w = b.size.width / double(n);
    for (long i = 0; i < n; ++i) {
        const CGRect cell{{b.origin.x + w * double(i), b.origin.y}, {w, b.size.height}};
        const bool selected = i == control.selectedSegmentIndex();
        if (selected) fill(context, cell, tint);
        // Dividers go only between segments: the outer edges belong to the outline drawn at the
        // end.
        if (i > 0) line(context, {cell.origin.x, b.origin.y}, {cell.origin.x, CGRectGetMaxY(b)}, tint, 1);
        if (auto title = control.titleForSegmentAtIndex(i)) {
            drawText(context, NSAttributedString(*title), CGRectInset(cell, 4, 0), UIFont::systemFontOfSize(13),
                     selected ? UIColor::whiteColor() : tint, NSTextAlignment::Center);
        } else if (auto image = control.imageForSegmentAtIndex(i)) {
            // A segment's picture is tinted whatever its rendering mode, unlike in buttons and
            // bars, so that it turns white on the selected fill just as a title does.
            const UIColor color = selected ? UIColor::whiteColor() : tint;
            image->drawInContext(context, ControlRenderer::contentRect(UIViewContentMode::Center, cell, image->size()),
                                 CGBlendMode::Normal, 1, &color);
        }
    }
    // Drawn last, so that the selected segment's fill does not cover the outline.
    stroke(context, b, tint, 1, 4);
}

void drawSlider(UISlider& slider, CGContext& context) {
    const CGRect b = slider.bounds();
    const double range = double(slider.maximumValue) - double(slider.minimumValue);
    // With an empty or reversed range there is nothing to divide by, so the knob rests at the
    // start. Otherwise the value becomes a fraction from 0 to 1.
    const double f = range > 0 ? std::clamp((double(slider.value()) - slider.minimumValue) / range, 0.0, 1.0) : 0;
    const double knob = std::min(28.0, b.size.height), y = CGRectGetMidY(b);
    // The knob's centre travels the width less one knob, so the knob stays inside the bounds at
    // both ends: 200 wide with a knob of 28 and a fraction of 0.5 gives 14 + 0.5 * 172 = 100.
    const double x = b.origin.x + knob / 2 + f * (b.size.width - knob);
    fill(context, {{b.origin.x, y - 1}, {b.size.width, 2}}, kTrack, 1);
    // The tinted part reaches to the knob's centre; the knob is painted afterwards and hides where
    // the two colours meet.
    fill(context, {{b.origin.x, y - 1}, {x - b.origin.x, 2}}, slider.tintColor(), 1);
    const CGRect thumb{{x - knob / 2, y - knob / 2}, {knob, knob}};
    fill(context, thumb, UIColor::whiteColor(), knob / 2);
    stroke(context, thumb, UIColor{0.8, 0.8, 0.8, 1}, 0.5, knob / 2);
}

void drawProgress(UIProgressView& progress, CGContext& context) {
    const CGRect b = progress.bounds();
    // Values outside 0 to 1 are limited, so the bar cannot overrun its track; 0.25 on a track 200
    // wide fills 50 points.
    const double f = std::clamp(double(progress.progress()), 0.0, 1.0);
    fill(context, b, progress.trackTintColor.value_or(kTrack));
    fill(context, {b.origin, {b.size.width * f, b.size.height}},
         progress.progressTintColor.value_or(progress.tintColor()));
}

void drawPageControl(UIPageControl& control, CGContext& context) {
    const long n = control.numberOfPages();
    if (n <= 1 && control.hidesForSinglePage) return;
    const CGRect b = control.bounds();
    const double dot = 7, step = 16;
    // Centres the row of dots, 16 points from one to the next: three pages in 100 points start at
    // 50 - 16 - 3.5 = 30.5, which puts the middle dot's centre at 50.
    double x = CGRectGetMidX(b) - step * double(n - 1) / 2 - dot / 2;
    for (long i = 0; i < n; ++i, x += step) {
        const UIColor color = i == control.currentPage() ? UIColor::darkGrayColor() : UIColor::lightGrayColor();
        fill(context, {{x, CGRectGetMidY(b) - dot / 2}, {dot, dot}}, color, dot / 2);
    }
}

void drawSpinner(UIActivityIndicatorView& spinner, CGContext& context) {
    if (!spinner.isAnimating()) return;
    const CGRect b = spinner.bounds();
    const double r = std::min(b.size.width, b.size.height) / 2;
    const UIColor color = spinner.color.value_or(UIColor::grayColor());
    for (int i = 0; i < 12; ++i) {
        const double a = i * M_PI / 6;
        // The spokes stand 30 degrees apart and differ only in strength, from a quarter of the
        // colour's alpha at the first to all of it at the twelfth. The shading depends on the
        // index alone.
        const UIColor shade = color.colorWithAlphaComponent(color.alpha * (0.25 + 0.75 * i / 11.0));
        context.saveGState();
        context.setLineCap(CGLineCap::Round);
        // Each spoke runs from 0.45 to 0.9 of the radius, which leaves the middle open and room
        // for the round end. Its thickness follows the size but stays at 1 point or more.
        line(context, {CGRectGetMidX(b) + std::cos(a) * r * 0.45, CGRectGetMidY(b) + std::sin(a) * r * 0.45},
             {CGRectGetMidX(b) + std::cos(a) * r * 0.9, CGRectGetMidY(b) + std::sin(a) * r * 0.9}, shade,
             std::max(1.0, r * 0.18));
        context.restoreGState();
    }
}

// A bar item's picture, at most `side` points either way, centred in the
// box and tinted like a title unless it keeps its own colours.
void drawBarImage(const UIImage& image, const CGRect& box, double side, const UIColor& color, CGContext& context) {
    CGSize size = image.size();
    if (size.width > side || size.height > side) {
        // Shrinks a large picture and keeps its proportions: 50 by 40 with a side of 25 is scaled
        // by 0.5 to 25 by 20. Smaller pictures keep their size.
        const double scale = side / std::max(size.width, size.height);
        size = {size.width * scale, size.height * scale};
    }
    const CGRect rect{{CGRectGetMidX(box) - size.width / 2, CGRectGetMidY(box) - size.height / 2}, size};
    // Automatic mode counts as a template in bars, whereas drawButton tints such a picture only in
    // a system button.
    const bool templated = image.renderingMode() != UIImageRenderingMode::AlwaysOriginal;
    image.drawInContext(context, rect, CGBlendMode::Normal, 1, templated ? &color : nullptr);
}

// The platform's own pictogram of a system tab item, drawn in the square.
void drawSystemTabGlyph(UITabBarSystemItem system, const CGRect& square, const UIColor& color, CGContext& context) {
    const double side = square.size.width;
    const CGPoint centre{CGRectGetMidX(square), CGRectGetMidY(square)};
    context.saveGState();
    context.setStrokeColor(color);
    context.setFillColor(color);
    context.setLineWidth(2);
    context.setLineCap(CGLineCap::Round);
    context.setLineJoin(CGLineJoin::Round);
    switch (system) {
        case UITabBarSystemItem::Favorites:
        case UITabBarSystemItem::TopRated:
        case UITabBarSystemItem::Featured: {
            // A five-pointed star.
            context.beginPath();
            // The ten corners lie 36 degrees apart and alternate between an outer radius of 0.5
            // and an inner one of 0.21 of the side. The first is at -90 degrees, which points
            // straight up because y grows downwards.
            for (int i = 0; i < 10; ++i) {
                const double r = (i % 2 == 0 ? 0.5 : 0.21) * side;
                const double a = -M_PI / 2 + i * M_PI / 5;
                const double x = centre.x + std::cos(a) * r, y = centre.y + std::sin(a) * r;
                if (i == 0) context.moveToPoint(x, y);
                else context.addLineToPoint(x, y);
            }
            context.closePath();
            context.strokePath();
            break;
        }
        case UITabBarSystemItem::Search: {
            // A magnifying glass.
            const double r = side * 0.3;
            const CGPoint lens{square.origin.x + side * 0.42, square.origin.y + side * 0.42};
            context.strokeEllipseInRect({{lens.x - r, lens.y - r}, {2 * r, 2 * r}});
            // This case returns early, so it must undo the saved state itself; otherwise the
            // caller would be left one state too deep.
            context.restoreGState();
            // The handle starts 0.72 of the radius along both axes, just past the rim, which lies
            // at 0.707 on the diagonal.
            line(context, {lens.x + r * 0.72, lens.y + r * 0.72}, {square.origin.x + side * 0.92, square.origin.y + side * 0.92},
                 color, 2.5);
            return;
        }
        case UITabBarSystemItem::More: {
            // Three dots.
            const double r = side * 0.09;
            for (int i = -1; i <= 1; ++i) {
                // The index runs from -1 to 1, so the middle dot sits on the centre and the others
                // 0.32 of the side away.
                context.fillEllipseInRect({{centre.x + i * side * 0.32 - r, centre.y - r}, {2 * r, 2 * r}});
            }
            break;
        }
        default:
            // System items without a pictogram of their own here get a plain ring.
            context.strokeEllipseInRect(CGRectInset(square, side * 0.15, side * 0.15));
            break;
    }
    context.restoreGState();
}

void drawBarItem(UIBarItemView& item, CGContext& context) {
    const CGRect b = item.bounds();
    if (item.kind() == UIBarItemView::Kind::Tab) {
        // For a tab the grey means that it is not the current one; the other kinds below turn grey
        // when they are disabled.
        const UIColor color = item.isCurrent() ? item.tintColor() : kDisabled;
        // The pictogram above the title: the item's picture (the selected one
        // while current), tinted unless it keeps its colours, or the system
        // item's own.
        constexpr double kGlyph = 25;
        const CGRect square{{CGRectGetMidX(b) - kGlyph / 2, b.origin.y + 5}, {kGlyph, kGlyph}};
        if (auto tab = item.tabBarItem()) {
            auto image = item.isCurrent() && tab->selectedImage() ? tab->selectedImage() : tab->image();
            // An item with neither a picture nor a system item shows its title alone.
            if (image) {
                drawBarImage(*image, square, kGlyph, color, context);
            } else if (tab->systemItem()) {
                drawSystemTabGlyph(*tab->systemItem(), square, color, context);
            }
        }
        // The title box is measured from the bottom and the pictogram from the top. In an item 49
        // high the pictogram spans 5 to 30 and the title 33 to 47, so a much lower item would make
        // them overlap.
        drawText(context, NSAttributedString(item.title()), {{b.origin.x, CGRectGetMaxY(b) - 16}, {b.size.width, 14}},
                 UIFont::systemFontOfSize(10), color, NSTextAlignment::Center);
        return;
    }
    const UIColor color = item.isEnabled() ? item.tintColor() : kDisabled;
    if (item.kind() == UIBarItemView::Kind::Back) {
        // A chevron, then the title.
        context.saveGState();
        context.setLineCap(CGLineCap::Round);
        context.setLineJoin(CGLineJoin::Round);
        const double y = CGRectGetMidY(b);
        context.setStrokeColor(color);
        context.setLineWidth(2.5);
        context.beginPath();
        context.moveToPoint(b.origin.x + 10, y - 10);
        context.addLineToPoint(b.origin.x + 2, y);
        context.addLineToPoint(b.origin.x + 10, y + 10);
        context.strokePath();
        context.restoreGState();
        // The chevron's arms end 10 points in, so a title starting at 16 leaves a gap of 6.
        drawText(context, NSAttributedString(item.title()), {{b.origin.x + 16, b.origin.y}, {b.size.width - 16, b.size.height}},
                 UIFont::systemFontOfSize(17), color, NSTextAlignment::Left);
        return;
    }
    // An item made with a picture and no title shows its picture, tinted
    // like a title unless the picture keeps its own colours.
    if (auto barItem = item.barButtonItem(); barItem && barItem->image() && !barItem->title()) {
        // An item 44 high leaves 44 - 2 * 8 = 28 points for the picture. The maximum keeps the
        // side from going negative in an item less than 16 high.
        drawBarImage(*barItem->image(), b, std::max(0.0, b.size.height - 2 * kBarImageInset), color, context);
        return;
    }
    drawText(context, NSAttributedString(item.title()), b, UIFont::systemFontOfSize(17), color, NSTextAlignment::Center);
}

void drawBar(UIView& bar, const std::optional<UIColor>& tint, bool hairlineAtBottom, CGContext& context) {
    const CGRect b = bar.bounds();
    // A background colour set on the bar itself wins, and the bar tint is then not painted.
    if (!bar.backgroundColor()) fill(context, b, tint.value_or(kBarColor));
    // A line half a point thick reaches a quarter point to either side of its path, so this offset
    // keeps it whole inside the bounds. It runs along the bottom of a navigation bar and the top
    // of tab bars and toolbars.
    const double y = hairlineAtBottom ? CGRectGetMaxY(b) - 0.25 : b.origin.y + 0.25;
    line(context, {b.origin.x, y}, {CGRectGetMaxX(b), y}, kHairline, 0.5);
}

void drawCell(UITableViewCell& cell, CGContext& context) {
    const CGRect b = cell.bounds();
    // The grey fill is left out when the cell brings a selected background view of its own or its
    // style asks for no selection look.
    if ((cell.isSelected() || cell.isHighlighted()) && !cell.selectedBackgroundView &&
        cell.selectionStyle() != UITableViewCellSelectionStyle::None) {
        fill(context, b, UIColor{0.85, 0.85, 0.85, 1});
    }
    const double midY = CGRectGetMidY(b), right = CGRectGetMaxX(b) - 15;
    // An accessory view takes the place of the drawn mark, so the two never appear together.
    if (!cell.accessoryView()) {
        switch (cell.accessoryType()) {
            case UITableViewCellAccessoryType::DisclosureIndicator:
            case UITableViewCellAccessoryType::DetailDisclosureButton: {
                context.saveGState();
                context.setStrokeColor(UIColor{0.78, 0.78, 0.8, 1});
                context.setLineWidth(2);
                context.beginPath();
                context.moveToPoint(right - 7, midY - 7);
                context.addLineToPoint(right, midY);
                context.addLineToPoint(right - 7, midY + 7);
                context.strokePath();
                context.restoreGState();
                break;
            }
            case UITableViewCellAccessoryType::Checkmark: {
                context.saveGState();
                context.setStrokeColor(cell.tintColor());
                context.setLineWidth(2);
                context.beginPath();
                context.moveToPoint(right - 14, midY);
                context.addLineToPoint(right - 9, midY + 5);
                context.addLineToPoint(right, midY - 6);
                context.strokePath();
                context.restoreGState();
                break;
            }
            default: break;
        }
    }
    // The table is found only as the cell's direct superview; under another parent the cell gets
    // neither a selection mark nor a separator.
    auto table = std::dynamic_pointer_cast<UITableView>(cell.superview());
    if (table && table->isEditing() && table->allowsMultipleSelectionDuringEditing) {
        // The selection mark in the editing margin: a ring, filled and checked once the row is.
        const CGRect mark{{b.origin.x + 8, midY - 11}, {22, 22}};
        context.saveGState();
        if (cell.isSelected()) {
            context.setFillColor(cell.tintColor());
            context.fillEllipseInRect(mark);
            context.setStrokeColor(UIColor::whiteColor());
            context.setLineWidth(2);
            context.setLineCap(CGLineCap::Round);
            context.beginPath();
            context.moveToPoint(mark.origin.x + 6, midY);
            context.addLineToPoint(mark.origin.x + 10, midY + 4);
            context.addLineToPoint(mark.origin.x + 16, midY - 5);
            context.strokePath();
        } else {
            context.setStrokeColor(UIColor{0.78, 0.78, 0.8, 1});
            context.setLineWidth(1.5);
            // Insetting by half the line width of 1.5 makes the ring's outer edge match the filled
            // disc, so the mark keeps its size when the row is selected.
            context.strokeEllipseInRect(CGRectInset(mark, 0.75, 0.75));
        }
        context.restoreGState();
    }
    if (table && table->separatorStyle != UITableViewCellSeparatorStyle::None) {
        const double y = CGRectGetMaxY(b) - 0.25;
        // Drawn after the selection fill, so the separator stays visible on a selected row. It
        // starts 15 points in from the left and runs to the right edge.
        line(context, {b.origin.x + 15, y}, {CGRectGetMaxX(b), y}, table->separatorColor.value_or(kSeparator), 0.5);
    }
}

// An alert's buttons and texts lie on the dimmed screen; they get a panel.
void drawAlertPanel(UIView& view, CGContext& context) {
    // Tells the first visible frame from the later ones. Without it the union would start from an
    // empty box at the origin and stretch the panel to there.
    bool any = false;
    CGRect box{};
    for (const auto& sub : view.subviews()) {
        if (!sub || sub->isHidden()) continue;
        const CGRect f = sub->frame();
        if (!any) {
            box = f;
            any = true;
            continue;
        }
        const double x0 = std::min(box.origin.x, f.origin.x), y0 = std::min(box.origin.y, f.origin.y);
        const double x1 = std::max(CGRectGetMaxX(box), CGRectGetMaxX(f)), y1 = std::max(CGRectGetMaxY(box), CGRectGetMaxY(f));
        box = {{x0, y0}, {x1 - x0, y1 - y0}};
    }
    // Negative insets enlarge the box: contents of 270 by 120 get a panel of 290 by 144. When no
    // subview is visible, no panel is drawn.
    if (any) fill(context, CGRectInset(box, -10, -12), UIColor{0.97, 0.97, 0.97, 1}, 13);
}

}  // namespace

// Works out only where the content goes and does not clip, so in the modes that keep the content's
// own size the result may reach beyond the bounds.
CGRect ControlRenderer::contentRect(UIViewContentMode mode, const CGRect& b, CGSize s) {
    // A content size without width or height would be divided by below, so the bounds are returned
    // instead.
    if (s.width <= 0 || s.height <= 0) return b;
    const double midX = CGRectGetMidX(b), midY = CGRectGetMidY(b);
    switch (mode) {
        case UIViewContentMode::ScaleToFill:
        case UIViewContentMode::Redraw: return b;
        case UIViewContentMode::ScaleAspectFit:
        case UIViewContentMode::ScaleAspectFill: {
            const double fx = b.size.width / s.width, fy = b.size.height / s.height;
            // Fitting takes the smaller factor and filling the larger. Content of 100 by 50 in a
            // box of 200 by 200 has factors 2 and 4: fitting gives 200 by 100, while filling gives
            // 400 by 200 and overhangs by 100 points on the left and right.
            const double f = mode == UIViewContentMode::ScaleAspectFit ? std::min(fx, fy) : std::max(fx, fy);
            const CGSize size{s.width * f, s.height * f};
            return {{midX - size.width / 2, midY - size.height / 2}, size};
        }
        case UIViewContentMode::Center: return {{midX - s.width / 2, midY - s.height / 2}, s};
        case UIViewContentMode::Top: return {{midX - s.width / 2, b.origin.y}, s};
        case UIViewContentMode::Bottom: return {{midX - s.width / 2, CGRectGetMaxY(b) - s.height}, s};
        case UIViewContentMode::Left: return {{b.origin.x, midY - s.height / 2}, s};
        case UIViewContentMode::Right: return {{CGRectGetMaxX(b) - s.width, midY - s.height / 2}, s};
        case UIViewContentMode::TopLeft: return {b.origin, s};
        case UIViewContentMode::TopRight: return {{CGRectGetMaxX(b) - s.width, b.origin.y}, s};
        case UIViewContentMode::BottomLeft: return {{b.origin.x, CGRectGetMaxY(b) - s.height}, s};
        case UIViewContentMode::BottomRight: return {{CGRectGetMaxX(b) - s.width, CGRectGetMaxY(b) - s.height}, s};
    }
    return b;
}

// drawButton paints the title and the picture from the button's state, so painting the button's
// content views as well would show them twice. For a parent that is not a button the answer is
// false.
bool ControlRenderer::drawsSubview(const UIView& parent, const UIView& subview) {
    const auto* button = dynamic_cast<const UIButton*>(&parent);
    return button && button->isContentView(subview);
}

// The first match wins, so a class derived from another one in this chain has to be tested before
// its base. A view that matches nothing is left without content of its own.
void ControlRenderer::drawContent(UIView& view, CGContext& context) {
    if (auto* label = dynamic_cast<UILabel*>(&view)) return drawLabel(*label, context);
    if (auto* image = dynamic_cast<UIImageView*>(&view)) return drawImageView(*image, context);
    if (auto* item = dynamic_cast<UIBarItemView*>(&view)) return drawBarItem(*item, context);
    if (auto* button = dynamic_cast<UIButton*>(&view)) return drawButton(*button, context);
    if (auto* field = dynamic_cast<UITextField*>(&view)) return drawTextField(*field, context);
    if (auto* text = dynamic_cast<UITextView*>(&view)) return drawTextView(*text, context);
    if (auto* sw = dynamic_cast<UISwitch*>(&view)) return drawSwitch(*sw, context);
    if (auto* segments = dynamic_cast<UISegmentedControl*>(&view)) return drawSegments(*segments, context);
    if (auto* slider = dynamic_cast<UISlider*>(&view)) return drawSlider(*slider, context);
    if (auto* progress = dynamic_cast<UIProgressView*>(&view)) return drawProgress(*progress, context);
    if (auto* page = dynamic_cast<UIPageControl*>(&view)) return drawPageControl(*page, context);
    if (auto* spinner = dynamic_cast<UIActivityIndicatorView*>(&view)) return drawSpinner(*spinner, context);
    if (auto* bar = dynamic_cast<UINavigationBar*>(&view)) return drawBar(*bar, bar->barTintColor, true, context);
    if (auto* tabs = dynamic_cast<UITabBar*>(&view)) return drawBar(*tabs, tabs->barTintColor, false, context);
    if (auto* toolbar = dynamic_cast<UIToolbar*>(&view)) return drawBar(*toolbar, toolbar->barTintColor, false, context);
    if (auto* cell = dynamic_cast<UITableViewCell*>(&view)) return drawCell(*cell, context);
    // Reached only by views that no test above has claimed, so the labels and buttons of an alert
    // keep their own drawing.
    if (std::dynamic_pointer_cast<UIAlertController>(view.viewControllerOfView())) return drawAlertPanel(view, context);
}

}  // namespace platform
