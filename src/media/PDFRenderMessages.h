#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

// The messages between the app and its PDF render helper process, over one
// stream: the app sends a request (the pages to draw and the document, or
// the pages to measure and the document) and closes its sending side; the
// helper answers one reply per page to draw in order, or one reply with the
// document's page count and the size of each page to measure.
// All numbers are little-endian. Both sides decode what they read as outside
// input: every count, size and length is checked against the limits below
// and against the request before anything is allocated for it.
//
//   request: "KPRQ" u32 version, u32 page count, u64 document length,
//            per page: i32 index, u32 width, u32 height, f64 matrix[6], f64 rect[4],
//            then the document bytes, and nothing after them
//   reply:   per page: "KPRP" u32 status, u32 width, u32 height,
//            then for status 0 exactly width * height * 4 bytes of pixels
//            (Cairo ARGB32, premultiplied, native byte order, rows without padding)
//   measure request: "KPRM" u32 version, u32 page count, u64 document length,
//            per page: i32 index, then the document bytes, and nothing after them
//   measure reply: "KPRS" u32 status, u32 the document's page count,
//            then for status 0 per page measured: f64 width, f64 height
//            (0, 0 for no such page); nothing after them
class PDFRenderMessages {
public:
    static constexpr std::uint32_t kVersion = 1;
    // The most pages one request draws.
    static constexpr std::size_t kMaxPages = 16;
    // The largest document sent.
    static constexpr std::uint64_t kMaxDocumentSize = std::uint64_t(64) * 1024 * 1024;
    // The most pixels one page drawing may cover.
    static constexpr std::size_t kMaxPixelCount = std::size_t(16) * 1024 * 1024;
    static constexpr std::size_t kRequestHeaderSize = 20;
    static constexpr std::size_t kPageRequestSize = 12 + 10 * 8;
    static constexpr std::size_t kReplyHeaderSize = 16;
    static constexpr std::size_t kMeasureHeaderSize = 20;
    static constexpr std::size_t kMeasureReplyHeaderSize = 12;

    // One page to draw: `index` from 0, into a bitmap of width x height
    // pixels, `matrix` (Cairo's xx, yx, xy, yy, x0, y0) taking the user space
    // of `rect` (x, y, width, height) to those pixels.
    struct PageRequest {
        std::int32_t index = 0;
        std::uint32_t width = 0;
        std::uint32_t height = 0;
        std::array<double, 6> matrix{1, 0, 0, 1, 0, 0};
        std::array<double, 4> rect{};
    };
    struct Request {
        std::vector<PageRequest> pages;
        std::vector<std::uint8_t> document;
    };
    // A page's answer: status 0 with its pixels, or the helper's reason code
    // (a PDFPagePainter::Status) with none.
    struct PageReply {
        std::uint32_t status = 0;
        std::vector<std::uint8_t> pixels;
    };

    struct MeasureRequest {
        std::vector<std::int32_t> indices;
        std::vector<std::uint8_t> document;
    };
    struct PageSize {
        double width = 0;
        double height = 0;
    };
    // The document's outline: status 0 with its page count and the sizes of
    // the pages measured, or the helper's reason code (a PDFPagePainter::Status).
    struct MeasureReply {
        std::uint32_t status = 0;
        std::uint32_t pageCount = 0;
        std::vector<PageSize> sizes;
    };

    // True when the page asks for a bitmap of 1 to kMaxPixelCount pixels
    // with finite numbers.
    static bool acceptable(const PageRequest& page);

    // The request's bytes; empty when it breaks a limit above.
    static std::vector<std::uint8_t> encodeRequest(const std::vector<PageRequest>& pages,
                                                   std::span<const std::uint8_t> document);
    // The request in `bytes`, nullopt unless it is whole, within the limits,
    // and followed by nothing.
    static std::optional<Request> decodeRequest(std::span<const std::uint8_t> bytes);

    // The measure request's bytes; empty for no index, more than kMaxPages
    // of them or a document over kMaxDocumentSize.
    static std::vector<std::uint8_t> encodeMeasureRequest(const std::vector<std::int32_t>& indices,
                                                          std::span<const std::uint8_t> document);
    // The measure request in `bytes`, nullopt unless it is whole, within the
    // limits, and followed by nothing.
    static std::optional<MeasureRequest> decodeMeasureRequest(std::span<const std::uint8_t> bytes);
    // The measure reply's bytes (sizes are written for status 0 only).
    static std::vector<std::uint8_t> encodeMeasureReply(const MeasureReply& reply);
    // The measure reply to a request of `indexCount` pages in `bytes`,
    // nullopt unless it is whole, with a page count of at most INT32_MAX, a
    // size per page for status 0, and nothing after it.
    static std::optional<MeasureReply> decodeMeasureReply(std::span<const std::uint8_t> bytes,
                                                          std::size_t indexCount);
    // The longest measure reply for `indexCount` pages.
    static std::size_t maxMeasureReplySize(std::size_t indexCount);

    // A page's reply header; pixels follow only for status 0.
    static std::array<std::uint8_t, kReplyHeaderSize> replyHeader(std::uint32_t status, std::uint32_t width,
                                                                  std::uint32_t height);
    // The longest reply the helper may send for `pages`.
    static std::size_t maxReplySize(const std::vector<PageRequest>& pages);
    // The replies to `pages` in `bytes`, nullopt unless there is exactly one
    // per page, each of the size asked, and nothing after them.
    static std::optional<std::vector<PageReply>> decodeReply(std::span<const std::uint8_t> bytes,
                                                             const std::vector<PageRequest>& pages);
};
