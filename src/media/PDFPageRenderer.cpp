#include "media/PDFPageRenderer.h"

#include <cairo.h>
#include <poppler.h>

#include <algorithm>
#include <cmath>
#include <mutex>
#include <string>
#include <system_error>

#include "platform/foundation/NSFileManager.h"
#include "platform/graphics/CGContext.h"
#include "platform/graphics/UIImage.h"
#include "platform/log/DDLog.h"
#include "platform/uikit/UIScreen.h"

using platform::CGRect;
using platform::CGSize;
using platform::Error;

namespace {

// The PDF library keeps process-wide state that it does not guard for
// concurrent documents, so every call into it goes through this lock.
std::mutex& libraryMutex() {
    static std::mutex mutex;
    return mutex;
}

bool refuse(Error* error, PDFPageRendererError code, const std::string& reason) {
    DDLogError("PDF refused: {}", reason);
    return platform::fail(error, Error::withDescription(PDFPageRendererErrorDomain, static_cast<long>(code), reason));
}

struct PageRef {
    PopplerPage* page = nullptr;
    ~PageRef() {
        if (page) g_object_unref(page);
    }
};

}  // namespace

struct PDFPageRenderer::Document {
    // The bytes stay here for as long as the document reads them.
    platform::Bytes data;
    GBytes* bytes = nullptr;
    PopplerDocument* document = nullptr;

    ~Document() {
        std::lock_guard lock(libraryMutex());
        if (document) g_object_unref(document);
        if (bytes) g_bytes_unref(bytes);
    }
};

PDFPageRenderer::PDFPageRenderer(std::unique_ptr<Document> document) : document_(std::move(document)) {}

PDFPageRenderer::~PDFPageRenderer() = default;

std::unique_ptr<PDFPageRenderer> PDFPageRenderer::open(const std::filesystem::path& path, Error* error) {
    std::error_code ec;
    const auto size = std::filesystem::file_size(path, ec);
    if (ec) {
        refuse(error, PDFPageRendererError::Unreadable, "cannot read " + path.filename().string() + ": " + ec.message());
        return nullptr;
    }
    if (size > kMaxFileSize) {
        refuse(error, PDFPageRendererError::TooLarge,
               path.filename().string() + " is " + std::to_string(size) + " bytes, over the limit");
        return nullptr;
    }
    auto data = platform::NSFileManager::contentsAtPath(path);
    if (!data) {
        refuse(error, PDFPageRendererError::Unreadable, "cannot read " + path.filename().string());
        return nullptr;
    }
    return openData(std::move(*data), error);
}

std::unique_ptr<PDFPageRenderer> PDFPageRenderer::openData(platform::Bytes data, Error* error) {
    if (data.size() > kMaxFileSize) {
        refuse(error, PDFPageRendererError::TooLarge, "document of " + std::to_string(data.size()) + " bytes");
        return nullptr;
    }
    static constexpr char kMagic[] = "%PDF-";
    // The header may follow some leading bytes; the format allows 1024 of them.
    const auto searchEnd = data.begin() + static_cast<std::ptrdiff_t>(std::min<size_t>(data.size(), 1024));
    if (std::search(data.begin(), searchEnd, kMagic, kMagic + 5) == searchEnd) {
        refuse(error, PDFPageRendererError::NotPDF, "no PDF header");
        return nullptr;
    }
    auto document = std::make_unique<Document>();
    document->data = std::move(data);
    std::lock_guard lock(libraryMutex());
    document->bytes = g_bytes_new_static(document->data.data(), document->data.size());
    GError* gerror = nullptr;
    document->document = poppler_document_new_from_bytes(document->bytes, nullptr, &gerror);
    if (!document->document) {
        std::string reason = gerror && gerror->message ? gerror->message : "unparsable document";
        if (gerror && gerror->domain == POPPLER_ERROR && gerror->code == POPPLER_ERROR_ENCRYPTED)
            reason = "the document is encrypted";
        if (gerror) g_error_free(gerror);
        refuse(error, PDFPageRendererError::NotPDF, reason);
        return nullptr;
    }
    return std::unique_ptr<PDFPageRenderer>(new PDFPageRenderer(std::move(document)));
}

int PDFPageRenderer::pageCount() const {
    std::lock_guard lock(libraryMutex());
    return std::max(0, poppler_document_get_n_pages(document_->document));
}

CGSize PDFPageRenderer::pageSize(int index) const {
    std::lock_guard lock(libraryMutex());
    if (index < 0 || index >= poppler_document_get_n_pages(document_->document)) return {};
    PageRef page{poppler_document_get_page(document_->document, index)};
    if (!page.page) return {};
    CGSize size;
    poppler_page_get_size(page.page, &size.width, &size.height);
    return size;
}

bool PDFPageRenderer::drawPage(int index, platform::CGContext& context, const CGRect& rect, Error* error) {
    const double w = rect.size.width;
    const double h = rect.size.height;
    if (!std::isfinite(w) || !std::isfinite(h) || !std::isfinite(rect.origin.x) || !std::isfinite(rect.origin.y) ||
        w <= 0 || h <= 0)
        return refuse(error, PDFPageRendererError::BadPage, "empty drawing rectangle");
    const auto ctm = context.getCTM();
    const double pixelsPerArea = std::abs(ctm.a * ctm.d - ctm.b * ctm.c);
    if (!(w * h * pixelsPerArea <= static_cast<double>(kMaxRenderPixelCount)))
        return refuse(error, PDFPageRendererError::TooLarge, "page drawing over the pixel limit");

    std::lock_guard lock(libraryMutex());
    if (index < 0 || index >= poppler_document_get_n_pages(document_->document))
        return refuse(error, PDFPageRendererError::NoSuchPage, "no page " + std::to_string(index + 1));
    PageRef page{poppler_document_get_page(document_->document, index)};
    if (!page.page) return refuse(error, PDFPageRendererError::BadPage, "page " + std::to_string(index + 1) + " unreadable");
    double pw = 0, ph = 0;
    poppler_page_get_size(page.page, &pw, &ph);
    if (!std::isfinite(pw) || !std::isfinite(ph) || pw <= 0 || ph <= 0 || pw > kMaxPageSide || ph > kMaxPageSide)
        return refuse(error, PDFPageRendererError::TooLarge,
                      "page " + std::to_string(index + 1) + " measures " + std::to_string(pw) + " x " +
                          std::to_string(ph) + " points");

    // Like the platform's page drawing transform: shrink to fit, never enlarge.
    const double k = std::min({1.0, w / pw, h / ph});
    context.paintNative([&](cairo_t* cr) {
        cairo_save(cr);
        cairo_rectangle(cr, rect.origin.x, rect.origin.y, w, h);
        cairo_clip(cr);
        cairo_set_source_rgba(cr, 1, 1, 1, 1);
        cairo_paint(cr);
        cairo_translate(cr, rect.origin.x + (w - pw * k) / 2, rect.origin.y + (h - ph * k) / 2);
        cairo_scale(cr, k, k);
        poppler_page_render(page.page, cr);
        cairo_restore(cr);
    });
    return true;
}

std::shared_ptr<platform::UIImage> PDFPageRenderer::imageOfPage(int index, CGSize size, double scale, Error* error) {
    if (scale <= 0) scale = platform::UIScreen::mainScreen()->scale();
    if (!std::isfinite(scale) || !(size.width * scale * size.height * scale <= double(kMaxRenderPixelCount))) {
        refuse(error, PDFPageRendererError::TooLarge, "page image over the pixel limit");
        return nullptr;
    }
    auto context = platform::CGContext::createImageContext(size, false, scale);
    if (!context) {
        refuse(error, PDFPageRendererError::BadPage, "no image of that size");
        return nullptr;
    }
    if (!drawPage(index, *context, {{0, 0}, size}, error)) return nullptr;
    return platform::UIImage::imageWithCGImage(context->makeImage(), scale);
}
