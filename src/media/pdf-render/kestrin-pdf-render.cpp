// The PDF render helper: reads one request (PDFRenderMessages) on its
// standard input until the end of it, opens the document with the PDF
// library and either measures it (its page count and the sizes of the pages
// asked) or draws each page asked, and answers on its standard output. The
// app starts it to open a document and for every drawing of its pages, and
// kills it when it runs past the app's time or memory bound, so a hostile
// document can neither stall nor swell the app. It trusts nothing it reads:
// a request that does not decode ends it with status 2 and no answer.
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "media/PDFPagePainter.h"
#include "media/PDFRenderMessages.h"

#if defined(__SANITIZE_ADDRESS__)
#define KESTRIN_HELPER_SANITIZED 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define KESTRIN_HELPER_SANITIZED 1
#endif
#endif

#ifdef KESTRIN_HELPER_SANITIZED
// Freed memory held back for error detection would count against the app's
// memory bound of this process; a small quarantine keeps sanitized runs
// close to plain ones.
extern "C" const char* __asan_default_options() { return "quarantine_size_mb=16:detect_leaks=0"; }
#endif

namespace {

constexpr int kAnswered = 0;
constexpr int kBadRequest = 2;
constexpr int kCannotAnswer = 3;

// Ends at once: no exit handlers of the libraries, nothing flushed twice.
[[noreturn]] void finish(int status) { ::_exit(status); }

bool readRequest(std::vector<std::uint8_t>& bytes) {
    const std::size_t limit = PDFRenderMessages::kRequestHeaderSize +
                              PDFRenderMessages::kMaxPages * PDFRenderMessages::kPageRequestSize +
                              PDFRenderMessages::kMaxDocumentSize;
    std::uint8_t chunk[64 * 1024];
    for (;;) {
        const ssize_t count = ::read(STDIN_FILENO, chunk, sizeof chunk);
        if (count == 0) return true;
        if (count < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        if (bytes.size() + std::size_t(count) > limit) return false;
        bytes.insert(bytes.end(), chunk, chunk + count);
    }
}

void writeAll(const std::uint8_t* data, std::size_t size) {
    while (size > 0) {
        const ssize_t count = ::write(STDOUT_FILENO, data, size);
        if (count < 0 && errno == EINTR) continue;
        if (count <= 0) finish(kCannotAnswer);
        data += count;
        size -= std::size_t(count);
    }
}

void answer(std::uint32_t status, const PDFRenderMessages::PageRequest& page) {
    const auto header = PDFRenderMessages::replyHeader(status, page.width, page.height);
    writeAll(header.data(), header.size());
}

struct Surface {
    cairo_surface_t* surface = nullptr;
    cairo_t* cr = nullptr;
    ~Surface() {
        if (cr) cairo_destroy(cr);
        if (surface) cairo_surface_destroy(surface);
    }
};

void drawPage(const PDFPagePainter& painter, const PDFRenderMessages::PageRequest& page) {
    Surface target;
    target.surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, int(page.width), int(page.height));
    if (cairo_surface_status(target.surface) != CAIRO_STATUS_SUCCESS)
        return answer(std::uint32_t(PDFPagePainter::Status::DrawingFailed), page);
    target.cr = cairo_create(target.surface);
    const auto& m = page.matrix;
    cairo_matrix_t matrix;
    cairo_matrix_init(&matrix, m[0], m[1], m[2], m[3], m[4], m[5]);
    if (cairo_matrix_invert(&matrix) != CAIRO_STATUS_SUCCESS)
        return answer(std::uint32_t(PDFPagePainter::Status::BadPage), page);
    cairo_matrix_init(&matrix, m[0], m[1], m[2], m[3], m[4], m[5]);
    cairo_set_matrix(target.cr, &matrix);
    const auto status = painter.paint(page.index, target.cr, page.rect[0], page.rect[1], page.rect[2], page.rect[3]);
    if (status != PDFPagePainter::Status::Drawn) return answer(std::uint32_t(status), page);
    cairo_surface_flush(target.surface);
    answer(0, page);
    const auto stride = static_cast<std::size_t>(cairo_image_surface_get_stride(target.surface));
    const std::size_t row = std::size_t(page.width) * 4;
    const std::uint8_t* data = cairo_image_surface_get_data(target.surface);
    if (stride == row) return writeAll(data, row * page.height);
    for (std::uint32_t y = 0; y < page.height; ++y) writeAll(data + std::size_t(y) * stride, row);
}

void measure(PDFRenderMessages::MeasureRequest request) {
    auto status = PDFPagePainter::Status::Drawn;
    const auto painter = PDFPagePainter::open(std::move(request.document), &status);
    PDFRenderMessages::MeasureReply reply;
    reply.status = std::uint32_t(status);
    if (painter) {
        reply.pageCount = std::uint32_t(painter->pageCount());
        for (const auto index : request.indices) {
            const auto size = painter->pageSize(index);
            reply.sizes.push_back({size.width, size.height});
        }
    }
    const auto bytes = PDFRenderMessages::encodeMeasureReply(reply);
    writeAll(bytes.data(), bytes.size());
}

}  // namespace

int main() {
    std::vector<std::uint8_t> bytes;
    if (!readRequest(bytes)) finish(kBadRequest);
    if (auto outline = PDFRenderMessages::decodeMeasureRequest(bytes)) {
        std::vector<std::uint8_t>().swap(bytes);
        measure(std::move(*outline));
        finish(kAnswered);
    }
    auto request = PDFRenderMessages::decodeRequest(bytes);
    if (!request) finish(kBadRequest);
    std::vector<std::uint8_t>().swap(bytes);

    auto status = PDFPagePainter::Status::Drawn;
    const auto painter = PDFPagePainter::open(std::move(request->document), &status);
    for (const auto& page : request->pages) {
        if (painter)
            drawPage(*painter, page);
        else
            answer(std::uint32_t(status), page);
    }
    finish(kAnswered);
}
