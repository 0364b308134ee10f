#include "media/PDFPageRenderer.h"

#include <cairo.h>
#include <poppler.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <system_error>

#include "media/SharedMemoryBuffer.h"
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

struct SurfaceDeleter {
    void operator()(cairo_surface_t* surface) const { cairo_surface_destroy(surface); }
};
using SurfaceRef = std::unique_ptr<cairo_surface_t, SurfaceDeleter>;

// The whole device pixels a drawing of `rect` covers in the context, and how
// many pixels of the page drawing go to one of them.
struct DeviceBox {
    double x = 0, y = 0;
    int width = 0, height = 0;
    double oversampling = 1;
};

// Vector targets (a PDF being printed) get the page at this many times their
// resolution in each direction, within the pixel limit.
constexpr double kVectorOversampling = 4;

std::optional<DeviceBox> deviceBox(cairo_t* cr, const CGRect& rect) {
    double xs[4] = {rect.origin.x, rect.origin.x + rect.size.width, rect.origin.x, rect.origin.x + rect.size.width};
    double ys[4] = {rect.origin.y, rect.origin.y, rect.origin.y + rect.size.height, rect.origin.y + rect.size.height};
    for (int i = 0; i < 4; ++i) cairo_user_to_device(cr, &xs[i], &ys[i]);
    const double x0 = std::floor(*std::min_element(xs, xs + 4)), x1 = std::ceil(*std::max_element(xs, xs + 4));
    const double y0 = std::floor(*std::min_element(ys, ys + 4)), y1 = std::ceil(*std::max_element(ys, ys + 4));
    const double area = (x1 - x0) * (y1 - y0);
    const double limit = static_cast<double>(PDFPageRenderer::kMaxRenderPixelCount);
    if (!std::isfinite(area) || !(area > 0) || area > limit) return std::nullopt;
    DeviceBox box{x0, y0, 0, 0, 1};
    if (cairo_surface_get_type(cairo_get_group_target(cr)) != CAIRO_SURFACE_TYPE_IMAGE)
        box.oversampling = std::max(1.0, std::min(kVectorOversampling, std::sqrt(limit / area)));
    box.width = static_cast<int>(std::ceil((x1 - x0) * box.oversampling));
    box.height = static_cast<int>(std::ceil((y1 - y0) * box.oversampling));
    if (double(box.width) * double(box.height) > limit) box.oversampling = 1;
    if (box.oversampling == 1) {
        box.width = static_cast<int>(x1 - x0);
        box.height = static_cast<int>(y1 - y0);
    }
    return box;
}

struct RenderedPixels {
    SurfaceRef surface;
    std::string reason;
};

// Runs `draw` (user space as in the caller's context) in a bounded child
// process onto the pixels of `box`; the pixels in a surface of their own, or
// the reason they are missing.
RenderedPixels renderBounded(const DeviceBox& box, const cairo_matrix_t& toDevice,
                             const BoundedChildProcess::Limits& limits, const std::function<void(cairo_t*)>& draw) {
    const int stride = cairo_format_stride_for_width(CAIRO_FORMAT_ARGB32, box.width);
    if (stride <= 0) return {nullptr, "has no pixel size"};
    const std::size_t bytes = static_cast<std::size_t>(stride) * static_cast<std::size_t>(box.height);
    SharedMemoryBuffer shared(bytes);
    if (!shared.valid()) return {nullptr, "found no memory for its pixels"};
    cairo_matrix_t childMatrix = toDevice;
    childMatrix.x0 -= box.x;
    childMatrix.y0 -= box.y;
    cairo_matrix_t oversample;
    cairo_matrix_init_scale(&oversample, box.oversampling, box.oversampling);
    cairo_matrix_multiply(&childMatrix, &childMatrix, &oversample);

    const auto result = BoundedChildProcess::run(
        [&] {
            SurfaceRef surface{cairo_image_surface_create_for_data(shared.data(), CAIRO_FORMAT_ARGB32, box.width,
                                                                   box.height, stride)};
            cairo_t* cr = cairo_create(surface.get());
            cairo_set_matrix(cr, &childMatrix);
            draw(cr);
            const bool ok = cairo_status(cr) == CAIRO_STATUS_SUCCESS;
            cairo_destroy(cr);
            cairo_surface_flush(surface.get());
            return ok;
        },
        limits);
    if (result.outcome != BoundedChildProcess::Outcome::Finished) return {nullptr, result.reason()};

    // A copy the context may keep (a vector target holds its sources until
    // its page ends), independent of the shared memory.
    SurfaceRef copy{cairo_image_surface_create(CAIRO_FORMAT_ARGB32, box.width, box.height)};
    if (cairo_surface_status(copy.get()) != CAIRO_STATUS_SUCCESS) return {nullptr, "found no memory for its pixels"};
    cairo_surface_flush(copy.get());
    const int copyStride = cairo_image_surface_get_stride(copy.get());
    unsigned char* target = cairo_image_surface_get_data(copy.get());
    for (int row = 0; row < box.height; ++row)
        std::memcpy(target + std::ptrdiff_t(row) * copyStride, shared.data() + std::ptrdiff_t(row) * stride,
                    static_cast<std::size_t>(box.width) * 4);
    cairo_surface_mark_dirty(copy.get());
    return {std::move(copy), {}};
}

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
    bool drawn = false;
    context.paintNative([&](cairo_t* cr) {
        const auto box = deviceBox(cr, rect);
        if (!box) {
            refuse(error, PDFPageRendererError::TooLarge, "page drawing over the pixel limit");
            return;
        }
        cairo_matrix_t toDevice;
        cairo_get_matrix(cr, &toDevice);
        const auto pixels = renderBounded(*box, toDevice, limits_, [&](cairo_t* child) {
            cairo_rectangle(child, rect.origin.x, rect.origin.y, w, h);
            cairo_clip(child);
            cairo_set_source_rgba(child, 1, 1, 1, 1);
            cairo_paint(child);
            cairo_translate(child, rect.origin.x + (w - pw * k) / 2, rect.origin.y + (h - ph * k) / 2);
            cairo_scale(child, k, k);
            poppler_page_render(page.page, child);
        });
        if (!pixels.surface) {
            refuse(error, PDFPageRendererError::RenderStopped,
                   "drawing page " + std::to_string(index + 1) + " " + pixels.reason);
            return;
        }
        cairo_save(cr);
        cairo_identity_matrix(cr);
        cairo_translate(cr, box->x, box->y);
        cairo_scale(cr, 1 / box->oversampling, 1 / box->oversampling);
        cairo_set_source_surface(cr, pixels.surface.get(), 0, 0);
        cairo_pattern_set_filter(cairo_get_source(cr), CAIRO_FILTER_GOOD);
        cairo_paint(cr);
        cairo_restore(cr);
        drawn = true;
    });
    return drawn;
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
