#include "ui/cards/CardPDFWriter.h"

#include <cairo-pdf.h>
#include <cairo.h>
#include <pango/pangocairo.h>

#include <algorithm>

#include "platform/foundation/NSFileManager.h"
#include "platform/graphics/CGImage.h"
#include "platform/graphics/UIImage.h"

namespace kestrin {

namespace {

constexpr const char* kErrorDomain = "CardPDFWriter";
constexpr const char* kTitleFont = "Helvetica Bold 20";
constexpr const char* kTextFont = "Helvetica 11";
constexpr double kGap = 18.0;

cairo_status_t appendToBytes(void* closure, const unsigned char* data, unsigned int length) {
    auto* out = static_cast<platform::Bytes*>(closure);
    out->insert(out->end(), data, data + length);
    return CAIRO_STATUS_SUCCESS;
}

struct SurfaceDeleter {
    void operator()(cairo_surface_t* surface) const { cairo_surface_destroy(surface); }
};
struct ContextDeleter {
    void operator()(cairo_t* cr) const { cairo_destroy(cr); }
};
struct LayoutDeleter {
    void operator()(PangoLayout* layout) const { g_object_unref(layout); }
};
struct FontDeleter {
    void operator()(PangoFontDescription* font) const { pango_font_description_free(font); }
};

// Writes paragraphs down the page, starting a new page when one does not fit.
class PageFlow {
public:
    explicit PageFlow(cairo_t* cr) : cr_(cr), y_(CardPDFWriter::kMargin) {}

    double y() const { return y_; }
    void advance(double height) { y_ += height; }

    void paragraph(const std::string& text, const char* fontName, bool markup = false) {
        std::unique_ptr<PangoLayout, LayoutDeleter> layout(pango_cairo_create_layout(cr_));
        std::unique_ptr<PangoFontDescription, FontDeleter> font(pango_font_description_from_string(fontName));
        pango_layout_set_font_description(layout.get(), font.get());
        pango_layout_set_width(
            layout.get(), static_cast<int>((CardPDFWriter::kPageWidth - 2 * CardPDFWriter::kMargin) * PANGO_SCALE));
        pango_layout_set_wrap(layout.get(), PANGO_WRAP_WORD_CHAR);
        if (markup)
            pango_layout_set_markup(layout.get(), text.c_str(), -1);
        else
            pango_layout_set_text(layout.get(), text.c_str(), -1);
        int width = 0, height = 0;
        pango_layout_get_pixel_size(layout.get(), &width, &height);
        if (y_ + height > CardPDFWriter::kPageHeight - CardPDFWriter::kMargin && y_ > CardPDFWriter::kMargin) {
            cairo_show_page(cr_);
            y_ = CardPDFWriter::kMargin;
        }
        cairo_set_source_rgb(cr_, 0, 0, 0);
        cairo_move_to(cr_, CardPDFWriter::kMargin, y_);
        pango_cairo_show_layout(cr_, layout.get());
        y_ += height;
    }

private:
    cairo_t* cr_;
    double y_;
};

std::string escapeMarkup(const std::string& text) {
    char* escaped = g_markup_escape_text(text.c_str(), static_cast<gssize>(text.size()));
    std::string out(escaped ? escaped : "");
    g_free(escaped);
    return out;
}

void drawPicture(cairo_t* cr, PageFlow& flow, const std::shared_ptr<platform::UIImage>& picture) {
    if (!picture) return;
    auto pixels = picture->uprightCGImage();
    if (!pixels || !pixels->surface() || pixels->width() == 0 || pixels->height() == 0) return;
    const double available = CardPDFWriter::kPageWidth - 2 * CardPDFWriter::kMargin;
    const double aspect = static_cast<double>(pixels->height()) / static_cast<double>(pixels->width());
    double width = std::min(available, picture->size().width > 0 ? picture->size().width : available);
    double height = width * aspect;
    if (height > CardPDFWriter::kMaxPictureHeight) {
        height = CardPDFWriter::kMaxPictureHeight;
        width = height / aspect;
    }
    const double x = CardPDFWriter::kMargin + (available - width) / 2;
    cairo_save(cr);
    cairo_translate(cr, x, flow.y());
    cairo_scale(cr, width / static_cast<double>(pixels->width()), height / static_cast<double>(pixels->height()));
    cairo_set_source_surface(cr, pixels->surface(), 0, 0);
    cairo_pattern_set_filter(cairo_get_source(cr), CAIRO_FILTER_GOOD);
    cairo_paint(cr);
    cairo_restore(cr);
    flow.advance(height + kGap);
}

}  // namespace

std::optional<platform::Bytes> CardPDFWriter::pdfData(const std::shared_ptr<platform::UIImage>& picture,
                                                      const std::string& title, const std::vector<Line>& lines,
                                                      platform::Error* error) {
    platform::Bytes out;
    std::unique_ptr<cairo_surface_t, SurfaceDeleter> surface(
        cairo_pdf_surface_create_for_stream(appendToBytes, &out, kPageWidth, kPageHeight));
    if (cairo_surface_status(surface.get()) != CAIRO_STATUS_SUCCESS) {
        platform::fail(error, platform::Error::withDescription(kErrorDomain, 1, "the PDF surface cannot be made"));
        return std::nullopt;
    }
    {
        std::unique_ptr<cairo_t, ContextDeleter> cr(cairo_create(surface.get()));
        PageFlow flow(cr.get());
        if (!title.empty()) {
            flow.paragraph(title, kTitleFont);
            flow.advance(kGap);
        }
        drawPicture(cr.get(), flow, picture);
        for (const auto& [label, value] : lines) {
            flow.paragraph("<b>" + escapeMarkup(label) + "</b>: " + escapeMarkup(value), kTextFont, true);
            flow.advance(6);
        }
        cairo_show_page(cr.get());
    }
    cairo_surface_finish(surface.get());
    if (cairo_surface_status(surface.get()) != CAIRO_STATUS_SUCCESS || out.empty()) {
        platform::fail(error, platform::Error::withDescription(kErrorDomain, 2, "the PDF could not be written"));
        return std::nullopt;
    }
    return out;
}

bool CardPDFWriter::writeCardPDF(const std::filesystem::path& path, const std::shared_ptr<platform::UIImage>& picture,
                                 const std::string& title, const std::vector<Line>& lines, platform::Error* error) {
    auto data = pdfData(picture, title, lines, error);
    if (!data) return false;
    if (!platform::NSFileManager::createDirectoryAtPath(path.parent_path(), error)) return false;
    return platform::NSFileManager::writeAtomically(path, *data, platform::NSFileManager::Protection::Complete, error);
}

}  // namespace kestrin
