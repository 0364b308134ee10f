/*
 * Draws a picture, a title and labelled lines into a PDF held in memory, and can also save it to
 * disk. Cairo hands over the encoded document in chunks, which a callback appends to one byte
 * buffer. The buffer is complete only once the surface is finished, so the status is read again
 * after that. Saving renders first, so a failed render leaves the disk untouched.
 */
#include "ui/cards/CardPDFWriter.h"

#include <cairo-pdf.h>
#include <cairo.h>

#include "platform/foundation/NSFileManager.h"
#include "ui/cards/PDFItemLayout.h"

namespace kestrin {

namespace {

constexpr const char* kErrorDomain = "CardPDFWriter";

// Chunks arrive in document order, so appending is enough; closure is the buffer given when the
// surface was created.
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

}  // namespace

std::optional<platform::Bytes> CardPDFWriter::pdfData(const std::shared_ptr<platform::UIImage>& picture,
                                                      const std::string& title, const std::vector<Line>& lines,
                                                      platform::Error* error) {
    // Must outlive the surface, which writes through this pointer even while being destroyed if it
    // was not finished.
    platform::Bytes out;
    std::unique_ptr<cairo_surface_t, SurfaceDeleter> surface(
        cairo_pdf_surface_create_for_stream(appendToBytes, &out, kPageWidth, kPageHeight));
    // Cairo reports failure through an error surface, not null, so only the status tells.
    if (cairo_surface_status(surface.get()) != CAIRO_STATUS_SUCCESS) {
        platform::fail(error, platform::Error::withDescription(kErrorDomain, 1, "the PDF surface cannot be made"));
        return std::nullopt;
    }
    {
        PDFItemContent content;
        content.title = title;
        content.image = picture;
        for (const auto& [label, value] : lines) content.fields.push_back({label, label, value});
        // The inner block releases the context before the surface is finished.
        std::unique_ptr<cairo_t, ContextDeleter> cr(cairo_create(surface.get()));
        PDFItemLayout::drawItem(cr.get(), content, kPageWidth, kPageHeight);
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
    // On failure pdfData has already filled in the error.
    auto data = pdfData(picture, title, lines, error);
    if (!data) return false;
    if (!platform::NSFileManager::createDirectoryAtPath(path.parent_path(), error)) return false;
    return platform::NSFileManager::writeAtomically(path, *data, platform::NSFileManager::Protection::Complete, error);
}

}  // namespace kestrin
