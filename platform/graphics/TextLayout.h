#pragma once

#include <cstddef>
#include <memory>
#include <vector>

#include "platform/graphics/NSAttributedString.h"
#include "platform/graphics/NSTextAlignment.h"
#include "platform/graphics/UIColor.h"
#include "platform/graphics/UIFont.h"
#include "platform/graphics/UIGeometry.h"

typedef struct _PangoLayout PangoLayout;

namespace platform {

class CGContext;

// Attributed text laid out in lines with real fonts (Pango over fontconfig
// and FreeType): measured in points, wrapped, truncated and drawn. Reads the
// font, foreground and background colours, underline style and kern
// attributes; text without a font or colour takes the layout's. Glyph
// positions do not depend on the drawing scale, so a text measures the same
// in every context. A layout belongs to the thread that made it.
class TextLayout {
public:
    struct Options {
        // Wrap width in points; 0 lays each paragraph out on one line.
        double width = 0;
        // At most this many lines (0: no limit); the last one is truncated
        // by a truncating line-break mode, otherwise cut.
        long numberOfLines = 0;
        NSTextAlignment alignment = NSTextAlignment::Natural;
        NSLineBreakMode lineBreakMode = NSLineBreakMode::ByWordWrapping;
        UIFont font = UIFont::systemFontOfSize(12);
        UIColor color = UIColor::blackColor();
    };

    struct FontMetrics {
        double ascender = 0;        // above the baseline, positive
        double descender = 0;       // below the baseline, negative
        double lineHeight = 0;      // of one line of the font
        double averageCharWidth = 0;
    };

    TextLayout(const NSAttributedString& text, const Options& options);
    ~TextLayout();
    TextLayout(const TextLayout&) = delete;
    TextLayout& operator=(const TextLayout&) = delete;

    // The size the lines take (the shown lines only), in fractional points.
    CGSize size() const;
    // The number of lines shown (limited by numberOfLines and showFirstLines).
    long lineCount() const;
    // The byte offset in the text at which each line laid out starts, the
    // first 0 (offsets into its valid UTF-8 form when the text is not).
    std::vector<std::size_t> lineStartOffsets() const;
    // Shows only the first `count` lines (at least one) of those laid out:
    // the size, line count and drawing are those of these lines, laid out and
    // placed as they are among the others, their width theirs alone.
    void showFirstLines(long count);
    // Draws the lines in the rectangle of the context's user space (y
    // downward): aligned by the options, centred vertically when
    // `centerVertically`, cut at the rectangle's sides.
    void drawInRect(CGContext& context, const CGRect& rect, bool centerVertically) const;

    // Adds the outline of the first character of `text` in `font` to the
    // context's current path, its baseline starting at `baselineOrigin`
    // (user space, y downward); adds nothing for an empty text. A font that
    // is missing falls back through fontconfig like any text.
    static void addFirstGlyphOutlineToPath(CGContext& context, const std::string& text, const UIFont& font,
                                           CGPoint baselineOrigin);

    // The metrics of a font, as one line of it lays out.
    static FontMetrics metricsOf(const UIFont& font);

    // Starts making this thread's text context on a thread of its own: the
    // font configuration is read and the faces of `firstFonts` (and of the
    // layouts' default font) are opened while the caller goes on; the first
    // text this thread measures waits only for what is still left of it.
    // Text measures the same with or without it.
    static void startLoadingFonts(const std::vector<UIFont>& firstFonts = {});

private:
    double shownHeight() const;
    double shownWidth() const;

    PangoLayout* layout_ = nullptr;
    Options options_;
    long firstLines_ = 0;  // showFirstLines; 0: no limit
    bool pangoAligns_ = false;
};

}  // namespace platform
