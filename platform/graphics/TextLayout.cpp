#include "platform/graphics/TextLayout.h"

#include <fontconfig/fontconfig.h>
#include <pango/pangocairo.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <map>
#include <thread>
#include <tuple>
#include <utility>
#include <vector>

#include "platform/graphics/CGContext.h"
#include "platform/graphics/FontCatalog.h"
#include "platform/graphics/NSRange.h"

namespace platform {

namespace {

// Threads whose text context is alive.
std::atomic<int> liveContexts{0};

// A Pango context set up so that glyph positions and line heights are the
// font's own, unhinted and unrounded: a text measures the same at every scale
// and on every machine with the same fonts.
PangoContext* makeContext(PangoFontMap* fontMap) {
    PangoContext* context = pango_font_map_create_context(fontMap);
    cairo_font_options_t* options = cairo_font_options_create();
    cairo_font_options_set_antialias(options, CAIRO_ANTIALIAS_GRAY);
    cairo_font_options_set_hint_style(options, CAIRO_HINT_STYLE_NONE);
    cairo_font_options_set_hint_metrics(options, CAIRO_HINT_METRICS_OFF);
    pango_cairo_context_set_font_options(context, options);
    cairo_font_options_destroy(options);
    pango_cairo_context_set_resolution(context, 72);
    pango_context_set_round_glyph_positions(context, FALSE);
    return context;
}

PangoFontDescription* describe(const UIFont& font);

// A font map and its context made on a thread of their own for the thread
// that asked, which takes them when it first lays out text: the font
// configuration is read and the faces of the fonts named are opened and
// measured meanwhile. The asking thread waits only for what is left of that.
class FontPreparation {
public:
    FontPreparation() = default;
    ~FontPreparation() {
        if (PangoContext* context = take()) g_object_unref(context);
    }
    FontPreparation(const FontPreparation&) = delete;
    FontPreparation& operator=(const FontPreparation&) = delete;

    void start(std::vector<UIFont> fonts) {
        if (taken_ || worker_.joinable() || context_) return;
        worker_ = std::thread([this, fonts = std::move(fonts)] {
            PangoFontMap* fontMap = pango_cairo_font_map_new();
            PangoContext* context = makeContext(fontMap);
            g_object_unref(fontMap);  // the context holds it
            for (const UIFont& font : fonts) {
                PangoLayout* layout = pango_layout_new(context);
                PangoFontDescription* desc = describe(font);
                pango_layout_set_font_description(layout, desc);
                pango_font_description_free(desc);
                pango_layout_set_text(layout, "Ag", 2);
                PangoRectangle logical;
                pango_layout_get_extents(layout, nullptr, &logical);
                g_object_unref(layout);
            }
            context_ = context;
        });
    }

    // The prepared context, once it is ready; null when none was started.
    // Nothing is prepared after this.
    PangoContext* take() {
        taken_ = true;
        if (worker_.joinable()) worker_.join();
        return std::exchange(context_, nullptr);
    }

private:
    bool taken_ = false;
    std::thread worker_;
    PangoContext* context_ = nullptr;  // written by the worker before it ends
};

thread_local FontPreparation preparation;

// One Pango context per thread, the one prepared for it when there is one,
// its font map then the thread's default one.
class ThreadContext {
public:
    ThreadContext() {
        ++liveContexts;
        context_ = preparation.take();
        if (context_) {
            pango_cairo_font_map_set_default(PANGO_CAIRO_FONT_MAP(pango_context_get_font_map(context_)));
        } else {
            context_ = makeContext(pango_cairo_font_map_get_default());
        }
    }
    ~ThreadContext() {
        g_object_unref(context_);
        --liveContexts;
    }
    ThreadContext(const ThreadContext&) = delete;
    ThreadContext& operator=(const ThreadContext&) = delete;

    PangoContext* get() const { return context_; }

private:
    PangoContext* context_;
};

// At exit, after the main thread's context went, the font map lets go of its
// fonts. Fontconfig itself is left alone: shutting it down while any cache is
// still referenced aborts inside the library, and its caches stay reachable
// from its own globals, so a leak checker does not report them.
struct FontSystemTeardown {
    ~FontSystemTeardown() { pango_cairo_font_map_set_default(nullptr); }
};

PangoContext* threadContext() {
    static FontSystemTeardown teardown;
    thread_local ThreadContext context;
    return context.get();
}

PangoFontDescription* describe(const UIFont& font) {
    const FontCatalog::Face face = FontCatalog::faceFor(font);
    PangoFontDescription* desc = pango_font_description_new();
    pango_font_description_set_family(desc, face.family.c_str());
    pango_font_description_set_weight(desc, PangoWeight(face.weight));
    pango_font_description_set_style(desc, face.italic ? PANGO_STYLE_ITALIC : PANGO_STYLE_NORMAL);
    pango_font_description_set_stretch(desc, face.condensed ? PANGO_STRETCH_CONDENSED : PANGO_STRETCH_NORMAL);
    const double size = font.pointSize > 0 ? font.pointSize : 12;
    pango_font_description_set_absolute_size(desc, size * PANGO_SCALE);
    return desc;
}

guint16 channel(double v) { return guint16(std::lround(std::clamp(v, 0.0, 1.0) * 65535)); }

template <class T>
const T* attribute(const NSAttributes& attributes, const char* name) {
    auto it = attributes.find(name);
    return it == attributes.end() ? nullptr : std::any_cast<T>(&it->second);
}

std::optional<double> number(const NSAttributes& attributes, const char* name) {
    auto it = attributes.find(name);
    if (it == attributes.end()) return std::nullopt;
    const std::any& v = it->second;
    if (auto* p = std::any_cast<int>(&v)) return *p;
    if (auto* p = std::any_cast<long>(&v)) return double(*p);
    if (auto* p = std::any_cast<unsigned long>(&v)) return double(*p);
    if (auto* p = std::any_cast<long long>(&v)) return double(*p);
    if (auto* p = std::any_cast<unsigned>(&v)) return *p;
    if (auto* p = std::any_cast<double>(&v)) return *p;
    if (auto* p = std::any_cast<float>(&v)) return *p;
    if (auto* p = std::any_cast<bool>(&v)) return *p ? 1.0 : 0.0;
    return std::nullopt;
}

void insert(PangoAttrList* list, PangoAttribute* attr, guint start, guint end) {
    attr->start_index = start;
    attr->end_index = end;
    pango_attr_list_insert(list, attr);
}

PangoAttrList* attributesOf(const NSAttributedString& text, const std::string& shown) {
    PangoAttrList* list = pango_attr_list_new();
    // A word too long for its line is broken between two characters, as the
    // labels of the platform do, with no hyphen added: a file name or an
    // address shows its own characters only.
    pango_attr_list_insert(list, pango_attr_insert_hyphens_new(FALSE));
    // The runs come in order: their byte offsets are found in one walk of the
    // text (a long page has as many runs as it has styled pieces).
    size_t unitsWalked = 0;
    size_t bytesWalked = 0;
    const auto byteOffsetOf = [&](size_t position) {
        if (position < unitsWalked) unitsWalked = 0, bytesWalked = 0;
        size_t walked = 0;
        bytesWalked = utf8OffsetAdvancingUtf16(shown, bytesWalked, position - unitsWalked, &walked);
        unitsWalked += walked;
        return bytesWalked;
    };
    for (const auto& run : text.runs()) {
        const guint start = guint(std::min(byteOffsetOf(run.range.location), shown.size()));
        const guint end = guint(std::min(byteOffsetOf(run.range.end()), shown.size()));
        if (end <= start) continue;
        const NSAttributes& a = run.attributes;
        if (const auto* font = attribute<UIFont>(a, NSFontAttributeName)) {
            PangoFontDescription* desc = describe(*font);
            insert(list, pango_attr_font_desc_new(desc), start, end);
            pango_font_description_free(desc);
        }
        if (const auto* color = attribute<UIColor>(a, NSForegroundColorAttributeName)) {
            insert(list, pango_attr_foreground_new(channel(color->red), channel(color->green), channel(color->blue)),
                   start, end);
            insert(list, pango_attr_foreground_alpha_new(std::max<guint16>(1, channel(color->alpha))), start, end);
        }
        if (const auto* color = attribute<UIColor>(a, NSBackgroundColorAttributeName)) {
            insert(list, pango_attr_background_new(channel(color->red), channel(color->green), channel(color->blue)),
                   start, end);
            insert(list, pango_attr_background_alpha_new(std::max<guint16>(1, channel(color->alpha))), start, end);
        }
        if (auto underline = number(a, NSUnderlineStyleAttributeName); underline && *underline != 0) {
            // The platform's double style has bit 3 set.
            const bool twice = (long(*underline) & 0x8) != 0;
            insert(list, pango_attr_underline_new(twice ? PANGO_UNDERLINE_DOUBLE : PANGO_UNDERLINE_SINGLE), start, end);
        }
        if (auto kern = number(a, NSKernAttributeName); kern && *kern != 0) {
            insert(list, pango_attr_letter_spacing_new(int(std::lround(*kern * PANGO_SCALE))), start, end);
        }
    }
    return list;
}

PangoEllipsizeMode ellipsizeFor(NSLineBreakMode mode) {
    switch (mode) {
        case NSLineBreakMode::ByTruncatingHead: return PANGO_ELLIPSIZE_START;
        case NSLineBreakMode::ByTruncatingMiddle: return PANGO_ELLIPSIZE_MIDDLE;
        case NSLineBreakMode::ByTruncatingTail: return PANGO_ELLIPSIZE_END;
        default: return PANGO_ELLIPSIZE_NONE;
    }
}

}  // namespace

TextLayout::TextLayout(const NSAttributedString& text, const Options& options) : options_(options) {
    layout_ = pango_layout_new(threadContext());
    std::string shown = text.string();
    if (!g_utf8_validate(shown.data(), gssize(shown.size()), nullptr)) {
        gchar* valid = g_utf8_make_valid(shown.data(), gssize(shown.size()));
        shown = valid;
        g_free(valid);
    }
    pango_layout_set_text(layout_, shown.data(), int(shown.size()));
    PangoFontDescription* desc = describe(options.font);
    pango_layout_set_font_description(layout_, desc);
    pango_font_description_free(desc);
    PangoAttrList* attributes = attributesOf(text, shown);
    pango_layout_set_attributes(layout_, attributes);
    pango_attr_list_unref(attributes);

    const PangoEllipsizeMode ellipsize = ellipsizeFor(options.lineBreakMode);
    const bool wraps = options.numberOfLines != 1;
    if (options.width > 0 && (wraps || ellipsize != PANGO_ELLIPSIZE_NONE)) {
        pango_layout_set_width(layout_, int(std::lround(options.width * PANGO_SCALE)));
        pango_layout_set_wrap(layout_, options.lineBreakMode == NSLineBreakMode::ByCharWrapping ? PANGO_WRAP_CHAR
                                                                                                : PANGO_WRAP_WORD_CHAR);
        if (ellipsize != PANGO_ELLIPSIZE_NONE && options.numberOfLines > 0) {
            pango_layout_set_ellipsize(layout_, ellipsize);
            pango_layout_set_height(layout_, -int(options.numberOfLines));
        }
        pangoAligns_ = true;
    }
    switch (options.alignment) {
        case NSTextAlignment::Center: pango_layout_set_alignment(layout_, PANGO_ALIGN_CENTER); break;
        case NSTextAlignment::Right: pango_layout_set_alignment(layout_, PANGO_ALIGN_RIGHT); break;
        case NSTextAlignment::Justified: pango_layout_set_justify(layout_, TRUE); break;
        default: pango_layout_set_alignment(layout_, PANGO_ALIGN_LEFT); break;
    }
}

TextLayout::~TextLayout() {
    if (layout_) g_object_unref(layout_);
}

long TextLayout::lineCount() const {
    long count = pango_layout_get_line_count(layout_);
    if (options_.numberOfLines > 0) count = std::min(count, options_.numberOfLines);
    return firstLines_ > 0 ? std::min(count, firstLines_) : count;
}

std::vector<std::size_t> TextLayout::lineStartOffsets() const {
    std::vector<std::size_t> starts;
    for (GSList* line = pango_layout_get_lines_readonly(layout_); line; line = line->next) {
        starts.push_back(std::size_t(static_cast<PangoLayoutLine*>(line->data)->start_index));
    }
    return starts;
}

void TextLayout::showFirstLines(long count) { firstLines_ = std::max(count, 1L); }

double TextLayout::shownWidth() const {
    PangoRectangle logical;
    if (firstLines_ == 0 || firstLines_ >= pango_layout_get_line_count(layout_)) {
        pango_layout_get_extents(layout_, nullptr, &logical);
        return double(logical.width) / PANGO_SCALE;
    }
    // The lines' logical extents put together as the layout's own are: a
    // line adds to the extent once one of some width is there.
    int left = 0, right = 0;
    PangoLayoutIter* iter = pango_layout_get_iter(layout_);
    for (long i = 0; i < firstLines_; ++i) {
        pango_layout_iter_get_line_extents(iter, nullptr, &logical);
        if (right == left) {
            left = logical.x;
            right = logical.x + logical.width;
        } else {
            left = std::min(left, logical.x);
            right = std::max(right, logical.x + logical.width);
        }
        if (!pango_layout_iter_next_line(iter)) break;
    }
    pango_layout_iter_free(iter);
    return double(right - left) / PANGO_SCALE;
}

double TextLayout::shownHeight() const {
    const long shown = lineCount();
    if (shown <= 0) return 0;
    if (shown == pango_layout_get_line_count(layout_)) {
        PangoRectangle logical;
        pango_layout_get_extents(layout_, nullptr, &logical);
        return double(logical.height) / PANGO_SCALE;
    }
    // Down to the bottom of the last line shown.
    PangoLayoutIter* iter = pango_layout_get_iter(layout_);
    for (long i = 1; i < shown; ++i) pango_layout_iter_next_line(iter);
    int y0 = 0, y1 = 0;
    pango_layout_iter_get_line_yrange(iter, &y0, &y1);
    pango_layout_iter_free(iter);
    return double(y1) / PANGO_SCALE;
}

CGSize TextLayout::size() const {
    if (pango_layout_get_character_count(layout_) == 0) return {0, 0};
    return {shownWidth(), shownHeight()};
}

void TextLayout::drawInRect(CGContext& context, const CGRect& rect, bool centerVertically) const {
    if (pango_layout_get_character_count(layout_) == 0) return;
    const CGSize box = size();
    double x = rect.origin.x;
    if (!pangoAligns_) {
        // One line per paragraph: the layout is as wide as its text, so place it.
        const double room = rect.size.width - box.width;
        if (options_.alignment == NSTextAlignment::Center) x += room / 2;
        if (options_.alignment == NSTextAlignment::Right) x += room;
    }
    const double y = centerVertically ? rect.origin.y + (rect.size.height - box.height) / 2 : rect.origin.y;
    const UIColor color = options_.color;
    const double shown = box.height;
    context.paintNative([&](cairo_t* cr) {
        cairo_save(cr);
        cairo_new_path(cr);
        // Cut at the rectangle's sides and below the last line shown; glyphs
        // may reach above or below a rectangle lower than the line.
        cairo_rectangle(cr, rect.origin.x, y, rect.size.width, shown);
        cairo_clip(cr);
        cairo_set_source_rgba(cr, color.red, color.green, color.blue, color.alpha);
        cairo_move_to(cr, x, y);
        pango_cairo_show_layout(cr, layout_);
        cairo_new_path(cr);
        cairo_restore(cr);
    });
}

void TextLayout::addFirstGlyphOutlineToPath(CGContext& context, const std::string& text, const UIFont& font,
                                            CGPoint baselineOrigin) {
    if (text.empty()) return;
    // The first character: one UTF-8 sequence (a lead byte and its continuation bytes).
    std::size_t length = 1;
    while (length < text.size() && (static_cast<unsigned char>(text[length]) & 0xC0) == 0x80) ++length;
    PangoLayout* layout = pango_layout_new(threadContext());
    PangoFontDescription* desc = describe(font);
    pango_layout_set_font_description(layout, desc);
    pango_font_description_free(desc);
    pango_layout_set_text(layout, text.data(), static_cast<int>(length));
    const double baseline = double(pango_layout_get_baseline(layout)) / PANGO_SCALE;
    // Straight onto the current path (paintNative would keep the path as it was).
    cairo_t* cr = context.native();
    cairo_move_to(cr, baselineOrigin.x, baselineOrigin.y - baseline);
    pango_cairo_layout_path(cr, layout);
    g_object_unref(layout);
}

void TextLayout::startLoadingFonts(const std::vector<UIFont>& firstFonts) {
    std::vector<UIFont> fonts{Options().font};
    fonts.insert(fonts.end(), firstFonts.begin(), firstFonts.end());
    preparation.start(std::move(fonts));
}

TextLayout::FontMetrics TextLayout::metricsOf(const UIFont& font) {
    using Key = std::tuple<std::string, double, bool>;
    thread_local std::map<Key, FontMetrics> cache;
    const Key key{font.fontName, font.pointSize, font.bold};
    if (auto it = cache.find(key); it != cache.end()) return it->second;
    PangoLayout* layout = pango_layout_new(threadContext());
    PangoFontDescription* desc = describe(font);
    pango_layout_set_font_description(layout, desc);
    pango_layout_set_text(layout, "X", 1);
    PangoRectangle logical;
    pango_layout_get_extents(layout, nullptr, &logical);
    FontMetrics m;
    m.lineHeight = double(logical.height) / PANGO_SCALE;
    m.ascender = double(pango_layout_get_baseline(layout)) / PANGO_SCALE;
    m.descender = m.ascender - m.lineHeight;
    PangoFontMetrics* metrics = pango_context_get_metrics(threadContext(), desc, nullptr);
    m.averageCharWidth = double(pango_font_metrics_get_approximate_char_width(metrics)) / PANGO_SCALE;
    pango_font_metrics_unref(metrics);
    pango_font_description_free(desc);
    g_object_unref(layout);
    cache.emplace(key, m);
    return m;
}

}  // namespace platform
