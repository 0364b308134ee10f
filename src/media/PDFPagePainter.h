#pragma once

#include <cairo.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

// A PDF document parsed from bytes by the PDF library, with its pages drawn
// onto Cairo. It has no bound of its own: a page of outside input is drawn by
// the render helper process (see PDFPageRenderer), which is the only caller
// of paint() in the app. Calls into the library are serialised across
// threads (it keeps process-wide state); an instance is used from one thread
// at a time. Depends on nothing of the app, so the helper can link it alone.
class PDFPagePainter {
public:
    enum class Status : std::uint32_t {
        Drawn = 0,
        NotPDF = 1,        // unparsable bytes
        Encrypted = 2,     // a password would be needed
        NoSuchPage = 3,
        BadPage = 4,       // unreadable page, or a size that is empty, not finite or over kMaxPageSide
        DrawingFailed = 5, // the library left the Cairo context in error
    };
    struct PageSize {
        double width = 0;
        double height = 0;
    };
    // The largest side of a page, in points (200 inches, the format's own limit).
    static constexpr double kMaxPageSide = 14400;

    ~PDFPagePainter();
    PDFPagePainter(const PDFPagePainter&) = delete;
    PDFPagePainter& operator=(const PDFPagePainter&) = delete;

    // The document in `data` (kept by the painter while it lives); nullptr
    // with NotPDF or Encrypted in `status` and the library's words in `reason`.
    static std::unique_ptr<PDFPagePainter> open(std::vector<std::uint8_t> data, Status* status,
                                                std::string* reason = nullptr);

    // The document's bytes, as given to open().
    const std::vector<std::uint8_t>& data() const;
    int pageCount() const;
    // The page's size in points, its rotation applied; {0, 0} for no such page.
    PageSize pageSize(int index) const;

    // Draws the page (index from 0) over a white ground filling the rectangle
    // (x, y, width, height) of `cr`'s user space: scaled down to fit, never
    // up, aspect kept, centred; `cr`'s state is restored afterwards. Nothing
    // is drawn unless the answer is Drawn or DrawingFailed.
    Status paint(int index, cairo_t* cr, double x, double y, double width, double height) const;

private:
    struct Document;
    explicit PDFPagePainter(std::unique_ptr<Document> document);

    std::unique_ptr<Document> document_;
};
