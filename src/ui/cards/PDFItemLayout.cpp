/*
 * Draws one item onto cairo pages: a centred title, an optional picture, then the fields as
 * wrapped paragraphs. drawItem() places title and picture, gets a list of placements from
 * planFields(), which measures with Pango but draws nothing, and draws them in order, turning
 * pages as planned. A placement holds a byte range of paragraphText(), and drawItem() lays that
 * range out anew, so both sides need the same text, font and width; otherwise drawn heights would
 * not match planned ones. Page numbers in a plan count from 0 within the item.
 */
#include "ui/cards/PDFItemLayout.h"

#include <cairo.h>
#include <pango/pangocairo.h>

#include <algorithm>

#include "platform/graphics/CGImage.h"
#include "platform/graphics/UIImage.h"

namespace kestrin {

namespace {

struct LayoutDeleter {
    void operator()(PangoLayout* layout) const { g_object_unref(layout); }
};
struct FontDeleter {
    void operator()(PangoFontDescription* font) const { pango_font_description_free(font); }
};
struct AttributesDeleter {
    void operator()(PangoAttrList* list) const { pango_attr_list_unref(list); }
};
using Layout = std::unique_ptr<PangoLayout, LayoutDeleter>;

// A wrapped layout of the text in the system font; the first `boldBytes`
// bytes in bold. `width` 0 means no wrapping.
Layout makeLayout(cairo_t* cr, const std::string& text, size_t boldBytes, double width) {
    Layout layout(pango_cairo_create_layout(cr));
    std::unique_ptr<PangoFontDescription, FontDeleter> font(pango_font_description_new());
    pango_font_description_set_family(font.get(), PDFItemLayout::kFontFamily);
    // An absolute size is in device units, so the font map's resolution does not scale it. Pango
    // takes lengths multiplied by PANGO_SCALE.
    pango_font_description_set_absolute_size(font.get(), PDFItemLayout::kFontSize * PANGO_SCALE);
    pango_layout_set_font_description(layout.get(), font.get());
    if (width > 0) {
        pango_layout_set_width(layout.get(), static_cast<int>(width * PANGO_SCALE));
        // Breaks between words, and inside a word that is too long for the line, so a long value
        // without spaces stays within the margins.
        pango_layout_set_wrap(layout.get(), PANGO_WRAP_WORD_CHAR);
    }
    pango_layout_set_text(layout.get(), text.c_str(), static_cast<int>(text.size()));
    if (boldBytes > 0) {
        std::unique_ptr<PangoAttrList, AttributesDeleter> attributes(pango_attr_list_new());
        PangoAttribute* bold = pango_attr_weight_new(PANGO_WEIGHT_BOLD);
        bold->start_index = 0;
        // Pango counts attribute ranges in bytes, as std::string does: "Straße" takes 7 for its 6
        // letters. The cap matters when a piece ends inside the label.
        bold->end_index = static_cast<guint>(std::min(boldBytes, text.size()));
        // The list takes ownership of the attribute, and the layout takes its own reference to the
        // list, so the list alone is released here.
        pango_attr_list_insert(attributes.get(), bold);
        pango_layout_set_attributes(layout.get(), attributes.get());
    }
    return layout;
}

double pixelHeight(PangoLayout* layout) {
    int width = 0, height = 0;
    pango_layout_get_pixel_size(layout, &width, &height);
    return height;
}

// Looks at the raw name, not the localized label, so the gap does not depend on the language.
bool isAddField(const PDFItemContent::Field& field) { return field.name.rfind("add", 0) == 0; }

}  // namespace

// The label comes first, so its byte count is also the end of the bold part; the colon stays
// regular.
std::string PDFItemLayout::paragraphText(const PDFItemContent::Field& field) {
    return field.label + ": " + field.value;
}

std::vector<PDFItemLayout::Placement> PDFItemLayout::planFields(cairo_t* cr, const PDFItemContent& content, double y,
                                                                double width, double height) {
    std::vector<Placement> plan;
    const double textWidth = width - 2 * kMargin;
    const double bottom = height - kMargin;
    // The most a paragraph can take on a fresh page. With a height of 800 and a margin of 50,
    // bottom would be 750 and pageSpace 700.
    const double pageSpace = bottom - kMargin;
    size_t page = 0;
    bool addGapDone = false;
    for (size_t index = 0; index < content.fields.size(); ++index) {
        const auto& field = content.fields[index];
        if (field.value.empty()) continue;
        // The gap comes once, before the first such field that has a value. If that paragraph then
        // moves to a new page, y is reset and the gap falls away.
        if (!addGapDone && isAddField(field)) {
            y += kAddFieldsGap;
            addGapDone = true;
        }
        const std::string text = paragraphText(field);
        Layout layout = makeLayout(cr, text, field.label.size(), textWidth);
        const double h = pixelHeight(layout.get());
        // kFieldGap is left out of the test, so a paragraph may end exactly at bottom. With bottom
        // 750 and a margin of 50, one of height 30 at y 730 would end at 760, so it moves whole to
        // y 50 on the next page.
        if (y + h <= bottom) {
            plan.push_back({index, page, y, h, 0, text.size()});
            y += h + kFieldGap;
            continue;
        }
        if (h <= pageSpace) {
            ++page;
            y = kMargin;
            plan.push_back({index, page, y, h, 0, text.size()});
            y += h + kFieldGap;
            continue;
        }
        // Taller than a page: line by line, as many lines as fit on each page.
        PangoLayoutIter* iter = pango_layout_get_iter(layout.get());
        // Starts at y on the current page, so a long paragraph first uses the space left there. A
        // pieceTop of -1 marks that no line has been taken yet.
        Placement piece{index, page, y, 0, 0, 0};
        double pieceTop = -1;
        do {
            PangoRectangle logical;
            pango_layout_iter_get_line_extents(iter, nullptr, &logical);
            PangoLayoutLine* line = pango_layout_iter_get_line_readonly(iter);
            const double lineTop = static_cast<double>(logical.y) / PANGO_SCALE;
            const double lineHeight = static_cast<double>(logical.height) / PANGO_SCALE;
            // Byte offsets into text. The length leaves out a line break, so a break between two
            // pieces is in neither, and the next page does not open with an empty line.
            const auto lineBegin = static_cast<size_t>(line->start_index);
            const auto lineEnd = static_cast<size_t>(line->start_index + line->length);
            if (pieceTop < 0) {
                pieceTop = lineTop;
                piece.begin = lineBegin;
            }
            // Line positions count from the top of the whole layout, so pieceTop is taken off.
            // With piece.y 700, lines of 20 and bottom 750, lines end at 720, 740 and 760: the
            // third opens a new piece with pieceTop 40 and ends 20 below the margin there.
            const double lineBottomOnPage = piece.y + (lineTop + lineHeight - pieceTop);
            if (lineBottomOnPage > bottom && piece.end > piece.begin) {
                plan.push_back(piece);
                ++page;
                piece = Placement{index, page, kMargin, 0, lineBegin, lineBegin};
                pieceTop = lineTop;
            }
            piece.end = std::max(piece.end, lineEnd);
            piece.height = lineTop + lineHeight - pieceTop;
        } while (pango_layout_iter_next_line(iter));
        pango_layout_iter_free(iter);
        // The text after the last line (a trailing line break) belongs to the last piece.
        piece.end = text.size();
        plan.push_back(piece);
        y = piece.y + piece.height + kFieldGap;
    }
    return plan;
}

size_t PDFItemLayout::drawItem(cairo_t* cr, const PDFItemContent& content, double width, double height) {
    cairo_save(cr);
    cairo_set_source_rgb(cr, 0, 0, 0);
    if (!content.title.empty()) {
        Layout title = makeLayout(cr, content.title, 0, 0);
        int titleWidth = 0, titleHeight = 0;
        pango_layout_get_pixel_size(title.get(), &titleWidth, &titleHeight);
        cairo_move_to(cr, width / 2 - titleWidth / 2.0, kTitleY);
        pango_cairo_show_layout(cr, title.get());
    }
    double imageHeight = 0;
    if (content.image) {
        auto pixels = content.image->uprightCGImage();
        const auto size = content.image->size();
        if (pixels && pixels->surface() && pixels->width() > 0 && pixels->height() > 0 && size.width > 0 &&
            size.height > 0) {
            // At its own size, but never wider than the text nor taller than
            // half the page: a large picture would leave the page.
            const double fit = std::min({1.0, (width - 2 * kMargin) / size.width,
                                         (height - kImageY - kMargin) / 2 / size.height});
            // One factor for both sides keeps the proportions: 1000 by 400 with a fit of 0.5 is
            // shown at 500 by 200. A small picture is not enlarged, as fit stops at 1.
            const double shownWidth = size.width * fit;
            const double shownHeight = size.height * fit;
            cairo_save(cr);
            cairo_translate(cr, width / 2 - shownWidth / 2, kImageY);
            // Maps the surface's pixels to the shown size: 300 pixels shown 150 wide scale by 0.5.
            // Translating first keeps the position itself unscaled.
            cairo_scale(cr, shownWidth / static_cast<double>(pixels->width()),
                        shownHeight / static_cast<double>(pixels->height()));
            cairo_set_source_surface(cr, pixels->surface(), 0, 0);
            cairo_paint(cr);
            cairo_restore(cr);
            imageHeight = shownHeight;
        }
    }
    const auto plan = planFields(cr, content, kImageY + imageHeight + kMargin, width, height);
    size_t page = 0;
    for (const auto& piece : plan) {
        // Placements come in page order, so page has no need to go back.
        while (page < piece.page) {
            cairo_show_page(cr);
            ++page;
        }
        const auto& field = content.fields[piece.field];
        const std::string text = paragraphText(field).substr(piece.begin, piece.end - piece.begin);
        // The part of the label left in this piece: with a 10-byte label, a piece starting at byte
        // 4 has 6 bold bytes, and one starting at byte 10 or later has none.
        const size_t bold = piece.begin < field.label.size() ? field.label.size() - piece.begin : 0;
        Layout layout = makeLayout(cr, text, bold, width - 2 * kMargin);
        cairo_set_source_rgb(cr, 0, 0, 0);
        cairo_move_to(cr, kMargin, piece.y);
        pango_cairo_show_layout(cr, layout.get());
    }
    // Ends the last page in every case, so even an item without fields takes one page, and the
    // next item starts on a new one.
    cairo_show_page(cr);
    cairo_restore(cr);
    return page + 1;
}

}  // namespace kestrin
