/*
 * Parses PDF bytes with Poppler and paints single pages onto a Cairo context. One process-wide
 * lock guards the library, and each public call that enters it takes that lock once. Since the
 * lock is not recursive, code that holds it must not call another locking method or destroy a live
 * document. Sizes are checked before the scale is computed, so neither a zero nor an endless page
 * side reaches the division.
 */
#include "media/PDFPagePainter.h"

#include <poppler.h>

#include <algorithm>
#include <cmath>
#include <mutex>

namespace {

// The PDF library keeps process-wide state that it does not guard for
// concurrent documents, so every call into it goes through this lock.
std::mutex& libraryMutex() {
    static std::mutex mutex;
    return mutex;
}

// Drops the page reference on every way out. It must be declared after the lock guard, so that it
// is destroyed first and the page is released with the lock still held.
struct PageRef {
    PopplerPage* page = nullptr;
    ~PageRef() {
        if (page) g_object_unref(page);
    }
};

bool usableSide(double side) { return std::isfinite(side) && side > 0 && side <= PDFPagePainter::kMaxPageSide; }

}  // namespace

struct PDFPagePainter::Document {
    // The bytes stay here for as long as the document reads them.
    std::vector<std::uint8_t> data;
    GBytes* bytes = nullptr;
    PopplerDocument* document = nullptr;

    // Releases the document before the bytes it reads from; the vector underneath goes last, once
    // this body has ended.
    ~Document() {
        std::lock_guard lock(libraryMutex());
        if (document) g_object_unref(document);
        if (bytes) g_bytes_unref(bytes);
    }
};

PDFPagePainter::PDFPagePainter(std::unique_ptr<Document> document) : document_(std::move(document)) {}

PDFPagePainter::~PDFPagePainter() = default;

std::unique_ptr<PDFPagePainter> PDFPagePainter::open(std::vector<std::uint8_t> data, Status* status,
                                                     std::string* reason) {
    auto document = std::make_unique<Document>();
    document->data = std::move(data);
    // Declared after the document on purpose: on a failed parse the lock is released first, and
    // only then does the document's destructor take it again. The other order would deadlock.
    std::lock_guard lock(libraryMutex());
    // Wraps the vector's buffer without copying it, so the vector must not be changed or resized
    // while the document lives.
    document->bytes = g_bytes_new_static(document->data.data(), document->data.size());
    GError* gerror = nullptr;
    document->document = poppler_document_new_from_bytes(document->bytes, nullptr, &gerror);
    if (!document->document) {
        const bool encrypted = gerror && gerror->domain == POPPLER_ERROR && gerror->code == POPPLER_ERROR_ENCRYPTED;
        if (status) *status = encrypted ? Status::Encrypted : Status::NotPDF;
        if (reason) {
            *reason = encrypted ? "the document is encrypted"
                                : (gerror && gerror->message ? gerror->message : "unparsable document");
        }
        if (gerror) g_error_free(gerror);
        return nullptr;
    }
    if (status) *status = Status::Drawn;
    return std::unique_ptr<PDFPagePainter>(new PDFPagePainter(std::move(document)));
}

const std::vector<std::uint8_t>& PDFPagePainter::data() const { return document_->data; }

int PDFPagePainter::pageCount() const {
    std::lock_guard lock(libraryMutex());
    return std::max(0, poppler_document_get_n_pages(document_->document));
}

PDFPagePainter::PageSize PDFPagePainter::pageSize(int index) const {
    std::lock_guard lock(libraryMutex());
    if (index < 0 || index >= poppler_document_get_n_pages(document_->document)) return {};
    PageRef page{poppler_document_get_page(document_->document, index)};
    if (!page.page) return {};
    PageSize size;
    poppler_page_get_size(page.page, &size.width, &size.height);
    return size;
}

PDFPagePainter::Status PDFPagePainter::paint(int index, cairo_t* cr, double x, double y, double width,
                                             double height) const {
    if (!std::isfinite(x) || !std::isfinite(y) || !std::isfinite(width) || !std::isfinite(height) || width <= 0 ||
        height <= 0)
        return Status::BadPage;
    std::lock_guard lock(libraryMutex());
    if (index < 0 || index >= poppler_document_get_n_pages(document_->document)) return Status::NoSuchPage;
    PageRef page{poppler_document_get_page(document_->document, index)};
    if (!page.page) return Status::BadPage;
    double pw = 0, ph = 0;
    poppler_page_get_size(page.page, &pw, &ph);
    if (!usableSide(pw) || !usableSide(ph)) return Status::BadPage;

    // Like the platform's page drawing transform: shrink to fit, never enlarge.
    const double k = std::min({1.0, width / pw, height / ph});
    // The save pairs with the restore below, so the clip, colour and transform set here do not
    // leak to the caller.
    cairo_save(cr);
    cairo_rectangle(cr, x, y, width, height);
    cairo_clip(cr);
    cairo_set_source_rgba(cr, 1, 1, 1, 1);
    cairo_paint(cr);
    // Centres the scaled page. A page of 600 x 800 in a 300 x 300 rectangle gets the factor 0.375,
    // is drawn 225 x 300 and moves 37.5 to the right; the white ground already covers the margins.
    cairo_translate(cr, x + (width - pw * k) / 2, y + (height - ph * k) / 2);
    cairo_scale(cr, k, k);
    poppler_page_render(page.page, cr);
    cairo_restore(cr);
    // An error sticks to a Cairo context, so one look at the end catches a failure in any step
    // above.
    return cairo_status(cr) == CAIRO_STATUS_SUCCESS ? Status::Drawn : Status::DrawingFailed;
}
