/*
 * Opens, measures and draws PDF documents without parsing them in this process: each request goes
 * to a helper process run under bounds, and its answer is decoded and checked here. Opening checks
 * the file's size and header, then has the first pages measured; sizes are cached by page index.
 * Drawing first works out which device pixels a page covers, sends that placement with the
 * document's bytes, and paints the returned pixels at the same place. Drawing one page and making
 * images of several both end in the same batch step, which uses one helper run for the whole
 * batch.
 */
#include "media/PDFPageRenderer.h"

#include <cairo.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <string>
#include <system_error>

#include "media/PDFPagePainter.h"
#include "media/PDFRenderMessages.h"
#include "platform/foundation/DeviceProfile.h"
#include "platform/foundation/NSFileManager.h"
#include "platform/graphics/CGContext.h"
#include "platform/graphics/UIImage.h"
#include "platform/log/DDLog.h"

using platform::CGRect;
using platform::CGSize;
using platform::Error;

// The limits are declared separately on both sides of the helper. Changing one alone stops the
// build here, before the two sides could disagree about what is too large.
static_assert(PDFPageRenderer::kMaxPageSide == PDFPagePainter::kMaxPageSide);
static_assert(PDFPageRenderer::kMaxRenderPixelCount == PDFRenderMessages::kMaxPixelCount);
static_assert(PDFPageRenderer::kMaxFileSize == PDFRenderMessages::kMaxDocumentSize);

namespace {

// Logs the reason even when the caller passes no error, as the size lookups do. It returns the
// result of the failure call, so a bool method can return it directly, while the others return
// their own empty value after it.
bool refuse(Error* error, PDFPageRendererError code, const std::string& reason) {
    DDLogError("PDF refused: {}", reason);
    return platform::fail(error, Error::withDescription(PDFPageRendererErrorDomain, static_cast<long>(code), reason));
}

// Pages count from 0 in the code and from 1 in messages, so index 0 reads "page 1".
std::string pageName(int index) { return "page " + std::to_string(index + 1); }

struct SurfaceDeleter {
    void operator()(cairo_surface_t* surface) const { cairo_surface_destroy(surface); }
};
using SurfaceRef = std::unique_ptr<cairo_surface_t, SurfaceDeleter>;

// Vector targets (a PDF being printed) get the page at up to this many times
// their resolution in each direction, within the pixel limit.
constexpr double kVectorOversampling = 4;

// The whole device pixels a drawing of `rect` covers in `cr`, and how many
// pixels of the page drawing go to one of them.
struct DeviceBox {
    // The corner stays in the target's device pixels even when the size below is oversampled.
    double x = 0, y = 0;
    // Counted in pixels of the page drawing, so with an oversampling of 4 a strip 100 device
    // pixels wide has a width of 400.
    int width = 0, height = 0;
    double oversampling = 1;
};

std::optional<DeviceBox> deviceBox(cairo_t* cr, const CGRect& rect) {
    double xs[4] = {rect.origin.x, rect.origin.x + rect.size.width, rect.origin.x, rect.origin.x + rect.size.width};
    double ys[4] = {rect.origin.y, rect.origin.y, rect.origin.y + rect.size.height, rect.origin.y + rect.size.height};
    // All four corners are transformed, since under a rotation any of them can become the
    // outermost one. Rounding outwards then includes pixels that are covered only in part.
    for (int i = 0; i < 4; ++i) cairo_user_to_device(cr, &xs[i], &ys[i]);
    const double x0 = std::floor(*std::min_element(xs, xs + 4)), x1 = std::ceil(*std::max_element(xs, xs + 4));
    const double y0 = std::floor(*std::min_element(ys, ys + 4)), y1 = std::ceil(*std::max_element(ys, ys + 4));
    const double area = (x1 - x0) * (y1 - y0);
    const double limit = static_cast<double>(PDFPageRenderer::kMaxRenderPixelCount);
    // A rectangle that is empty, not finite or over the limit has no box. The sides are whole
    // numbers, so past this test each is at least 1 and neither exceeds the limit, which makes the
    // casts below meaningful.
    if (!std::isfinite(area) || !(area > 0) || area > limit) return std::nullopt;
    DeviceBox box{x0, y0, static_cast<int>(x1 - x0), static_cast<int>(y1 - y0), 1};
    if (cairo_surface_get_type(cairo_get_group_target(cr)) != CAIRO_SURFACE_TYPE_IMAGE) {
        // The factor shrinks as the area nears the limit: at a quarter of the limit it is the root
        // of 4, so 2, and from a sixteenth downwards it is the full 4. It never falls below 1.
        const double oversampling = std::max(1.0, std::min(kVectorOversampling, std::sqrt(limit / area)));
        const double width = std::ceil((x1 - x0) * oversampling), height = std::ceil((y1 - y0) * oversampling);
        // Rounding up can push the product just over the limit; the box then stays at one pixel
        // for each device pixel.
        if (width * height <= limit) box = {x0, y0, static_cast<int>(width), static_cast<int>(height), oversampling};
    }
    return box;
}

// The request that draws `rect` of `cr`'s user space into the pixels of `box`.
PDFRenderMessages::PageRequest pageRequest(int index, cairo_t* cr, const CGRect& rect, const DeviceBox& box) {
    cairo_matrix_t matrix;
    cairo_get_matrix(cr, &matrix);
    // Moves the origin to the box's corner, in device pixels, and so must come before the
    // oversampling. A point 10 pixels right of the corner lands at 10, and with a factor of 4 at
    // 40.
    matrix.x0 -= box.x;
    matrix.y0 -= box.y;
    cairo_matrix_t oversample;
    cairo_matrix_init_scale(&oversample, box.oversampling, box.oversampling);
    cairo_matrix_multiply(&matrix, &matrix, &oversample);
    PDFRenderMessages::PageRequest request;
    request.index = index;
    request.width = static_cast<std::uint32_t>(box.width);
    request.height = static_cast<std::uint32_t>(box.height);
    // The order is Cairo's own for the six numbers of a matrix, with the translation last.
    request.matrix = {matrix.xx, matrix.yx, matrix.xy, matrix.yy, matrix.x0, matrix.y0};
    request.rect = {rect.origin.x, rect.origin.y, rect.size.width, rect.size.height};
    return request;
}

// Where a page drawn into `rect` of the context lands, and the request that
// draws it; nullopt when it covers no pixel or too many.
struct Placement {
    DeviceBox box;
    PDFRenderMessages::PageRequest request;
};

// Only reads the context's current transform and paints nothing. The result holds for that
// transform, so a caller must set the transform up before asking for a placement.
std::optional<Placement> place(int index, platform::CGContext& context, const CGRect& rect) {
    std::optional<Placement> placement;
    context.paintNative([&](cairo_t* cr) {
        if (const auto box = deviceBox(cr, rect)) placement = Placement{*box, pageRequest(index, cr, rect, *box)};
    });
    return placement;
}

// The helper's pixels in a surface of their own, which the context may keep
// (a vector target holds its sources until its page ends).
SurfaceRef surfaceOfPixels(const std::vector<std::uint8_t>& pixels, int width, int height) {
    SurfaceRef surface{cairo_image_surface_create(CAIRO_FORMAT_ARGB32, width, height)};
    if (cairo_surface_status(surface.get()) != CAIRO_STATUS_SUCCESS) return nullptr;
    // Cairo wants a flush before its pixels are written directly and a dirty mark afterwards, or
    // it may go on using what it had cached.
    cairo_surface_flush(surface.get());
    const int stride = cairo_image_surface_get_stride(surface.get());
    unsigned char* target = cairo_image_surface_get_data(surface.get());
    // The helper's rows are packed without gaps, at 4 bytes a pixel, while the surface has a
    // stride of its own; hence the copy row by row. The pixels must hold width x height x 4 bytes.
    const std::size_t row = static_cast<std::size_t>(width) * 4;
    for (int y = 0; y < height; ++y)
        std::memcpy(target + std::ptrdiff_t(y) * stride, pixels.data() + std::size_t(y) * row, row);
    cairo_surface_mark_dirty(surface.get());
    return surface;
}

// Meant for a status other than 0. An encrypted document counts as NotPDF here, and a failed
// drawing or an unknown number as RenderStopped.
PDFPageRendererError errorOfStatus(std::uint32_t status) {
    switch (static_cast<PDFPagePainter::Status>(status)) {
        case PDFPagePainter::Status::NoSuchPage: return PDFPageRendererError::NoSuchPage;
        case PDFPagePainter::Status::BadPage: return PDFPageRendererError::BadPage;
        case PDFPagePainter::Status::NotPDF:
        case PDFPagePainter::Status::Encrypted: return PDFPageRendererError::NotPDF;
        default: return PDFPageRendererError::RenderStopped;
    }
}

// Looks in three places in turn: the environment variable, the folder of the running program, then
// a path set at build time. An empty path means that there is no helper, and measuring and drawing
// then refuse.
std::filesystem::path findRenderHelper() {
    if (const char* named = std::getenv(PDFPageRenderer::kRenderHelperVariable); named && *named) {
        const std::filesystem::path path(named);
        if (path.is_absolute()) return path;
        DDLogError("{} must name the PDF render helper by an absolute path", PDFPageRenderer::kRenderHelperVariable);
        // A relative name ends the search instead of falling through, so a wrong setting shows up
        // as a missing helper and not as a different one being run. An empty variable counts as
        // unset.
        return {};
    }
    std::error_code ec;
    const auto self = std::filesystem::read_symlink("/proc/self/exe", ec);
    if (!ec) {
        const auto beside = self.parent_path() / PDFPageRenderer::kRenderHelperName;
        // A helper beside the program is taken only when it is a regular file that this process
        // may execute; otherwise the build's own path is tried.
        if (std::filesystem::is_regular_file(beside, ec) && ::access(beside.c_str(), X_OK) == 0) return beside;
    }
#ifdef KESTRIN_PDF_RENDER_HELPER
    return KESTRIN_PDF_RENDER_HELPER;
#else
    return {};
#endif
}

}  // namespace

// A page to draw into a context, with the request that draws it.
struct PDFPageRenderer::Page {
    // Not owned: whoever fills this in must keep the context alive until drawPages returns.
    platform::CGContext* context = nullptr;
    Placement placement;
};

const std::filesystem::path& PDFPageRenderer::defaultRenderHelper() {
    // Searched once for each process, at the first call; a later change of the environment
    // variable has no effect.
    static const std::filesystem::path helper = findRenderHelper();
    return helper;
}

// What the helper measured of a document.
struct PDFPageRenderer::Outline {
    // The count covers the whole document, while the sizes belong to the asked pages, in the order
    // they were asked.
    int pageCount = 0;
    std::vector<CGSize> sizes;
};

PDFPageRenderer::PDFPageRenderer(platform::Bytes data, RenderBounds bounds, int pageCount)
    : data_(std::move(data)), bounds_(std::move(bounds)), pageCount_(pageCount) {}

PDFPageRenderer::~PDFPageRenderer() = default;

std::unique_ptr<PDFPageRenderer> PDFPageRenderer::open(const std::filesystem::path& path, Error* error) {
    return open(path, RenderBounds{}, error);
}

std::unique_ptr<PDFPageRenderer> PDFPageRenderer::open(const std::filesystem::path& path, const RenderBounds& bounds,
                                                       Error* error) {
    std::error_code ec;
    // The size is asked before the file is read, so an oversized file is refused without loading
    // it.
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
    return openData(std::move(*data), bounds, error);
}

std::unique_ptr<PDFPageRenderer> PDFPageRenderer::openData(platform::Bytes data, Error* error) {
    return openData(std::move(data), RenderBounds{}, error);
}

std::unique_ptr<PDFPageRenderer> PDFPageRenderer::openData(platform::Bytes data, const RenderBounds& bounds,
                                                           Error* error) {
    // Checked here as well, because bytes can arrive without passing through a file.
    if (data.size() > kMaxFileSize) {
        refuse(error, PDFPageRendererError::TooLarge, "document of " + std::to_string(data.size()) + " bytes");
        return nullptr;
    }
    static constexpr char kMagic[] = "%PDF-";
    // The header may follow some leading bytes; the format allows 1024 of them.
    const auto searchEnd = data.begin() + static_cast<std::ptrdiff_t>(std::min<size_t>(data.size(), 1024));
    // The five characters must lie wholly within the searched part, so the last offset that can
    // match is 1019. The array's closing zero is left out of the comparison. Empty data finds
    // nothing and is refused here.
    if (std::search(data.begin(), searchEnd, kMagic, kMagic + 5) == searchEnd) {
        refuse(error, PDFPageRendererError::NotPDF, "no PDF header");
        return nullptr;
    }
    std::vector<std::int32_t> first(kMeasuredAtOpening);
    // The page count is not known before the reply, so a fixed run of leading pages is asked for.
    // Sizes of indices past the last page are dropped when the cache is filled below.
    for (int i = 0; i < kMeasuredAtOpening; ++i) first[std::size_t(i)] = i;
    // Has to come before the construction below, which moves the bytes away.
    const auto outline = measure(data, first, bounds, error);
    if (!outline) return nullptr;
    std::unique_ptr<PDFPageRenderer> document(new PDFPageRenderer(std::move(data), bounds, outline->pageCount));
    for (int i = 0; i < std::min(kMeasuredAtOpening, outline->pageCount); ++i)
        document->sizes_[i] = outline->sizes[std::size_t(i)];
    return document;
}

// Needs no open document, so opening can use it before an instance exists. Each step has its own
// refusal: a request that cannot be encoded, a missing helper, a run that did not finish, a reply
// that cannot be decoded and a document the helper could not parse.
std::optional<PDFPageRenderer::Outline> PDFPageRenderer::measure(const platform::Bytes& data,
                                                                 const std::vector<std::int32_t>& indices,
                                                                 const RenderBounds& bounds, Error* error) {
    const std::string what = "opening the document";
    const auto request = PDFRenderMessages::encodeMeasureRequest(indices, data);
    if (request.empty()) {
        refuse(error, PDFPageRendererError::BadPage, what + ": no request for it");
        return std::nullopt;
    }
    if (bounds.helper.empty()) {
        refuse(error, PDFPageRendererError::RenderStopped, what + ": no render helper was found");
        return std::nullopt;
    }
    const auto result = BoundedHelperProcess::run(bounds.helper, request,
                                                  PDFRenderMessages::maxMeasureReplySize(indices.size()), bounds.limits);
    // The output is looked at only after a run that finished; what a stopped helper wrote is
    // ignored.
    if (result.outcome != BoundedHelperProcess::Outcome::Finished) {
        refuse(error, PDFPageRendererError::RenderStopped, what + ": the render helper " + result.reason());
        return std::nullopt;
    }
    const auto reply = PDFRenderMessages::decodeMeasureReply(result.output, indices.size());
    if (!reply) {
        refuse(error, PDFPageRendererError::RenderStopped, what + ": the render helper answered nonsense");
        return std::nullopt;
    }
    switch (static_cast<PDFPagePainter::Status>(reply->status)) {
        case PDFPagePainter::Status::Drawn:
            break;
        case PDFPagePainter::Status::Encrypted:
            refuse(error, PDFPageRendererError::NotPDF, "the document is encrypted");
            return std::nullopt;
        default:
            refuse(error, PDFPageRendererError::NotPDF, "unparsable document");
            return std::nullopt;
    }
    Outline outline{static_cast<int>(reply->pageCount), {}};
    for (const auto& size : reply->sizes) outline.sizes.push_back({size.width, size.height});
    return outline;
}

int PDFPageRenderer::pageCount() const { return pageCount_; }

CGSize PDFPageRenderer::pageSize(int index) const {
    // An index out of range gives a zero size and is not cached.
    if (index < 0 || index >= pageCount_) return {};
    if (const auto known = sizes_.find(index); known != sizes_.end()) return known->second;
    const auto outline = measure(data_, {index}, bounds_, nullptr);
    // A reply whose page count differs from the one found at opening is not believed, since the
    // bytes are the same.
    const CGSize size = outline && outline->pageCount == pageCount_ ? outline->sizes.front() : CGSize{};
    // A failed measurement is stored too, as a zero size. The page is then refused by checkPage
    // each time, without another helper run.
    sizes_[index] = size;
    return size;
}

// Fills the cache ahead of the single lookups, so that a batch costs one helper run instead of one
// for each page. Indices that are out of range, already known or repeated are left out: with
// nothing known, asking for 1, 1 and 2 measures just 1 and 2.
void PDFPageRenderer::measurePages(const std::vector<int>& indices) const {
    std::vector<std::int32_t> unknown;
    for (int index : indices)
        if (index >= 0 && index < pageCount_ && !sizes_.count(index) &&
            std::find(unknown.begin(), unknown.end(), index) == unknown.end())
            unknown.push_back(index);
    if (unknown.size() < 2) return;  // one page is measured by pageSize itself
    const auto outline = measure(data_, unknown, bounds_, nullptr);
    const bool measured = outline && outline->pageCount == pageCount_ && outline->sizes.size() == unknown.size();
    // The sizes are matched by position, which is why the lengths were compared above. If the run
    // failed, all these pages are stored as zero, as pageSize does for one.
    for (std::size_t i = 0; i < unknown.size(); ++i) sizes_[unknown[i]] = measured ? outline->sizes[i] : CGSize{};
}

bool PDFPageRenderer::checkPage(int index, Error* error) const {
    if (index < 0 || index >= pageCount_)
        return refuse(error, PDFPageRendererError::NoSuchPage, "no " + pageName(index));
    const auto size = pageSize(index);
    // The comparison with 0 also turns away pages whose measuring failed, so those are reported as
    // TooLarge along with the really oversized ones.
    const auto usable = [](double side) { return std::isfinite(side) && side > 0 && side <= kMaxPageSide; };
    if (!usable(size.width) || !usable(size.height))
        return refuse(error, PDFPageRendererError::TooLarge,
                      pageName(index) + " measures " + std::to_string(size.width) + " x " +
                          std::to_string(size.height) + " points");
    return true;
}

bool PDFPageRenderer::drawPage(int index, platform::CGContext& context, const CGRect& rect, Error* error) {
    const double w = rect.size.width;
    const double h = rect.size.height;
    if (!std::isfinite(w) || !std::isfinite(h) || !std::isfinite(rect.origin.x) || !std::isfinite(rect.origin.y) ||
        w <= 0 || h <= 0)
        return refuse(error, PDFPageRendererError::BadPage, "empty drawing rectangle");
    const auto ctm = context.getCTM();
    // The determinant tells how many device pixels one unit of area covers. At a scale of 2 both
    // ways it is 4, so a rectangle of 100 x 50 takes 20000 pixels.
    const double pixelsPerArea = std::abs(ctm.a * ctm.d - ctm.b * ctm.c);
    // An early estimate, made before checkPage may have to start the helper. The test is written
    // as a negation so that a product that is not a number is refused as well.
    if (!(w * h * pixelsPerArea <= static_cast<double>(kMaxRenderPixelCount)))
        return refuse(error, PDFPageRendererError::TooLarge, "page drawing over the pixel limit");
    if (!checkPage(index, error)) return false;

    // The exact test: rounding out to whole pixels can exceed the limit where the estimate did
    // not.
    auto placement = place(index, context, rect);
    if (!placement) return refuse(error, PDFPageRendererError::TooLarge, "page drawing over the pixel limit");
    return drawPages({{&context, *placement}}, error);
}

// Sends all the pages in one request, so the document's bytes travel once. Requests, replies and
// pages share one order, and position is what ties them together. The contexts must keep the
// device space they had when they were placed.
bool PDFPageRenderer::drawPages(const std::vector<Page>& pages, Error* error) {
    std::vector<PDFRenderMessages::PageRequest> requests;
    for (const auto& page : pages) requests.push_back(page.placement.request);
    const auto bytes = PDFRenderMessages::encodeRequest(requests, data_);
    const std::string what = pages.size() == 1 ? "drawing " + pageName(pages[0].placement.request.index)
                                               : "drawing " + std::to_string(pages.size()) + " pages";
    if (bytes.empty()) return refuse(error, PDFPageRendererError::BadPage, what + ": no request for it");
    if (bounds_.helper.empty())
        return refuse(error, PDFPageRendererError::RenderStopped, what + ": no render helper was found");

    const auto result = BoundedHelperProcess::run(bounds_.helper, bytes, PDFRenderMessages::maxReplySize(requests),
                                                  bounds_.limits);
    if (result.outcome != BoundedHelperProcess::Outcome::Finished)
        return refuse(error, PDFPageRendererError::RenderStopped, what + ": the render helper " + result.reason());
    const auto replies = PDFRenderMessages::decodeReply(result.output, requests);
    if (!replies)
        return refuse(error, PDFPageRendererError::RenderStopped, what + ": the render helper answered nonsense");
    // All the statuses are checked before anything is painted, so one refused page leaves each
    // context of the batch untouched.
    for (std::size_t i = 0; i < pages.size(); ++i) {
        const auto status = (*replies)[i].status;
        if (status != 0)
            return refuse(error, errorOfStatus(status),
                          pageName(pages[i].placement.request.index) + " not drawn (reason " + std::to_string(status) + ")");
    }

    for (std::size_t i = 0; i < pages.size(); ++i) {
        const auto& box = pages[i].placement.box;
        const auto surface = surfaceOfPixels((*replies)[i].pixels, box.width, box.height);
        if (!surface) return refuse(error, PDFPageRendererError::BadPage, "no memory for the page's pixels");
        pages[i].context->paintNative([&](cairo_t* cr) {
            cairo_save(cr);
            // The helper has already applied the context's transform to the page, so the pixels
            // are placed in plain device space; keeping the transform would apply it twice.
            cairo_identity_matrix(cr);
            cairo_translate(cr, box.x, box.y);
            // Undoes the oversampling: 400 pixels drawn at a factor of 4 cover 100 device pixels
            // again.
            cairo_scale(cr, 1 / box.oversampling, 1 / box.oversampling);
            // Cairo takes its own reference to the surface, so a target may keep it after this
            // loop lets go of it.
            cairo_set_source_surface(cr, surface.get(), 0, 0);
            // The filter belongs to the pattern that setting the source has just created, so it
            // can only be set after that call.
            cairo_pattern_set_filter(cairo_get_source(cr), CAIRO_FILTER_GOOD);
            cairo_paint(cr);
            cairo_restore(cr);
        });
    }
    return true;
}

std::shared_ptr<platform::UIImage> PDFPageRenderer::imageOfPage(int index, CGSize size, double scale, Error* error) {
    // A batch of one. A failure gives an empty list, which becomes null here.
    auto images = imagesOfPages({index}, size, scale, error);
    return images.empty() ? nullptr : images.front();
}

std::vector<std::shared_ptr<platform::UIImage>> PDFPageRenderer::imagesOfPages(const std::vector<int>& indices,
                                                                               CGSize size, double scale,
                                                                               Error* error) {
    // A scale of 0 or less stands for the device's own. One that is not a number fails this
    // comparison and is caught by the next test.
    if (scale <= 0) scale = platform::DeviceProfile::current().scale;
    // The limit applies to each image by itself: 200 x 100 points at a scale of 2 make 400 x 200,
    // so 80000 pixels. An empty size passes here and is turned away in the loop below.
    if (!std::isfinite(scale) || !(size.width * scale * size.height * scale <= double(kMaxRenderPixelCount))) {
        refuse(error, PDFPageRendererError::TooLarge, "page image over the pixel limit");
        return {};
    }
    if (indices.empty() || indices.size() > PDFRenderMessages::kMaxPages) {
        refuse(error, PDFPageRendererError::BadPage, std::to_string(indices.size()) + " pages asked at once");
        return {};
    }
    // The pages not measured yet are measured together, by one run.
    measurePages(indices);
    std::vector<std::shared_ptr<platform::CGContext>> contexts;
    std::vector<Page> pages;
    const CGRect rect{{0, 0}, size};
    for (int index : indices) {
        // The answer is all or nothing: the first page that fails drops the contexts made so far
        // and returns an empty list.
        if (!checkPage(index, error)) return {};
        auto context = platform::CGContext::createImageContext(size, false, scale);
        if (!context) {
            refuse(error, PDFPageRendererError::BadPage, "no image of that size");
            return {};
        }
        auto placement = place(index, *context, rect);
        if (!placement) {
            refuse(error, PDFPageRendererError::BadPage, "empty drawing rectangle");
            return {};
        }
        // The page borrows the context and the other list owns it. The pointer has to be taken
        // before the move below, which leaves the local one empty.
        pages.push_back({context.get(), *placement});
        contexts.push_back(std::move(context));
    }
    if (!drawPages(pages, error)) return {};
    std::vector<std::shared_ptr<platform::UIImage>> images;
    // Taken only after the drawing has succeeded. The images come in the order of the indices, and
    // a repeated index gets an image of its own.
    for (const auto& context : contexts) images.push_back(platform::UIImage::imageWithCGImage(context->makeImage(), scale));
    return images;
}
