#pragma once

#include <cstddef>
#include <memory>
#include <string>
#include <vector>

// Cairo's drawing context, named without its header (which only the drawing files include).
struct _cairo;
typedef struct _cairo cairo_t;

namespace platform {
class UIImage;
}

namespace kestrin {

// What is drawn of one item in a printable PDF, read from the item model on
// the main thread: its title, its card picture and its filled fields.
struct PDFItemContent {
    struct Field {
        std::string name;   // the field's name ("addWebsiteLogin")
        std::string label;  // its localised label
        std::string value;  // its value, in the clear
    };
    std::string title;
    std::shared_ptr<platform::UIImage> image;
    std::vector<Field> fields;
};

// Lays items out on the pages of a PDF context, origin at the top-left:
// the title centred at y 50 (12 points), the picture centred at y 100 at its
// own size (scaled down to the text width and half the page when larger),
// then one "label: value" paragraph per filled field (label in
// bold) from (50, picture bottom + 50), 3 points apart, 50 points of margin
// left and right; 15 more points before the first field whose name begins
// with "add". A paragraph whose bottom would pass H - 50 starts a new page at
// y 50; one taller than a page goes on over the next pages line by line, so
// no text is lost. Any thread, one context at a time.
class PDFItemLayout {
public:
    static constexpr double kLetterWidth = 612;
    static constexpr double kLetterHeight = 792;
    static constexpr double kMargin = 50;
    static constexpr double kTitleY = 50;
    static constexpr double kImageY = 100;
    static constexpr double kFieldGap = 3;
    static constexpr double kAddFieldsGap = 15;
    static constexpr const char* kFontFamily = "Sans";
    static constexpr double kFontSize = 12;

    // One piece of a paragraph on one page: the bytes [begin, end) of its text.
    struct Placement {
        size_t field = 0;  // index in the content's fields
        size_t page = 0;   // pages after the item's first page
        double y = 0;
        double height = 0;
        size_t begin = 0;
        size_t end = 0;
    };

    // Where the fields of the content go from (x, y) on pages of W x H;
    // `cr` measures the text.
    static std::vector<Placement> planFields(cairo_t* cr, const PDFItemContent& content, double y, double width,
                                             double height);
    // Draws the item from a new page on (title and picture on its first page
    // only) and ends its last page. Answers the number of pages drawn.
    static size_t drawItem(cairo_t* cr, const PDFItemContent& content, double width, double height);
    // "label: value".
    static std::string paragraphText(const PDFItemContent::Field& field);
};

}  // namespace kestrin
