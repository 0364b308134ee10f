/*
 * Turns page drawing and page measuring messages into flat byte strings and back. The encoders
 * check the limits first, then append fields through Writer; the decoders consume the same fields
 * in the same order through Reader, so a change to one side of a pair needs the matching change in
 * the other. Replies do not describe themselves fully: the page list or index count that was sent
 * must be kept and passed in to decode the answer. Failure is an empty vector from a request
 * encoder and nullopt from a decoder, and no state is kept between calls.
 */
#include "media/PDFRenderMessages.h"

#include <bit>
#include <cstdint>
#include <cmath>
#include <cstring>

namespace {

// The two request kinds share the same header layout after these four bytes, so the tag is what
// stops one decoder from accepting the other's message. The arrays have no terminating zero and
// are compared as exactly four bytes.
constexpr std::uint8_t kRequestMagic[4] = {'K', 'P', 'R', 'Q'};
constexpr std::uint8_t kReplyMagic[4] = {'K', 'P', 'R', 'P'};
constexpr std::uint8_t kMeasureMagic[4] = {'K', 'P', 'R', 'M'};
constexpr std::uint8_t kMeasureReplyMagic[4] = {'K', 'P', 'R', 'S'};

// Appends to a vector owned by the caller, which must outlive the writer because only a reference
// is held.
class Writer {
public:
    explicit Writer(std::vector<std::uint8_t>& out) : out_(out) {}
    void bytes(const std::uint8_t* data, std::size_t size) { out_.insert(out_.end(), data, data + size); }
    void u32(std::uint32_t value) { number(value); }
    // Going through the unsigned type keeps the bit pattern, so -1 is written as FF FF FF FF and
    // Reader::i32 gets it back unchanged.
    void i32(std::int32_t value) { number(static_cast<std::uint32_t>(value)); }
    void u64(std::uint64_t value) { number(value); }
    void f64(double value) { number(std::bit_cast<std::uint64_t>(value)); }

private:
    template <typename T>
    void number(T value) {
        // Shifting takes the lowest byte first whatever the host's byte order: 0x01020304 goes out
        // as 04 03 02 01.
        for (std::size_t i = 0; i < sizeof(T); ++i) out_.push_back(static_cast<std::uint8_t>(value >> (8 * i)));
    }
    std::vector<std::uint8_t>& out_;
};

// Reads from the front of a span; every read fails once the span is short.
class Reader {
public:
    // The span is only a view, so the bytes must stay alive while the reader, or a span returned
    // by take, is in use.
    explicit Reader(std::span<const std::uint8_t> bytes) : bytes_(bytes) {}
    std::size_t remaining() const { return bytes_.size(); }
    bool magic(const std::uint8_t (&expected)[4]) {
        // The length is tested before memcmp so that a short message is never read past its end;
        // on a mismatch nothing is consumed.
        if (bytes_.size() < 4 || std::memcmp(bytes_.data(), expected, 4) != 0) return false;
        bytes_ = bytes_.subspan(4);
        return true;
    }
    std::optional<std::uint32_t> u32() { return number<std::uint32_t>(); }
    std::optional<std::int32_t> i32() {
        const auto value = number<std::uint32_t>();
        return value ? std::optional<std::int32_t>(static_cast<std::int32_t>(*value)) : std::nullopt;
    }
    std::optional<std::uint64_t> u64() { return number<std::uint64_t>(); }
    std::optional<double> f64() {
        const auto value = number<std::uint64_t>();
        return value ? std::optional<double>(std::bit_cast<double>(*value)) : std::nullopt;
    }
    std::optional<std::span<const std::uint8_t>> take(std::size_t size) {
        if (bytes_.size() < size) return std::nullopt;
        auto taken = bytes_.first(size);
        bytes_ = bytes_.subspan(size);
        return taken;
    }

private:
    template <typename T>
    std::optional<T> number() {
        if (bytes_.size() < sizeof(T)) return std::nullopt;
        T value = 0;
        // The byte is widened to T before the shift; left as a promoted int, shifts of 32 and more
        // for a 64-bit value would be undefined.
        for (std::size_t i = 0; i < sizeof(T); ++i) value |= static_cast<T>(bytes_[i]) << (8 * i);
        bytes_ = bytes_.subspan(sizeof(T));
        return value;
    }
    std::span<const std::uint8_t> bytes_;
};

// Four bytes per pixel. Both sides are widened before multiplying, since 65536 x 65536 would wrap
// to 0 in 32 bits. For a page that passed acceptable the result is at most 64 MiB.
std::size_t pixelBytes(const PDFRenderMessages::PageRequest& page) {
    return std::size_t(page.width) * std::size_t(page.height) * 4;
}

}  // namespace

bool PDFRenderMessages::acceptable(const PageRequest& page) {
    if (page.width == 0 || page.height == 0) return false;
    // The product of two 32-bit values cannot overflow 64 bits, so huge sides are caught here.
    // 4096 x 4096 is exactly the limit and passes; 4097 x 4096 does not.
    if (std::uint64_t(page.width) * std::uint64_t(page.height) > kMaxPixelCount) return false;
    for (double value : page.matrix)
        if (!std::isfinite(value)) return false;
    for (double value : page.rect)
        if (!std::isfinite(value)) return false;
    return true;
}

std::vector<std::uint8_t> PDFRenderMessages::encodeRequest(const std::vector<PageRequest>& pages,
                                                          std::span<const std::uint8_t> document) {
    // An empty result cannot be mistaken for a message, because a valid one has at least its
    // header. An empty document is accepted.
    if (pages.empty() || pages.size() > kMaxPages || document.size() > kMaxDocumentSize) return {};
    for (const auto& page : pages)
        if (!acceptable(page)) return {};
    std::vector<std::uint8_t> out;
    // This is the exact final size: one page and a 1000-byte document give 20 + 92 + 1000 = 1112
    // bytes.
    out.reserve(kRequestHeaderSize + pages.size() * kPageRequestSize + document.size());
    Writer writer(out);
    writer.bytes(kRequestMagic, 4);
    writer.u32(kVersion);
    writer.u32(static_cast<std::uint32_t>(pages.size()));
    writer.u64(document.size());
    for (const auto& page : pages) {
        writer.i32(page.index);
        writer.u32(page.width);
        writer.u32(page.height);
        for (double value : page.matrix) writer.f64(value);
        for (double value : page.rect) writer.f64(value);
    }
    writer.bytes(document.data(), document.size());
    return out;
}

std::optional<PDFRenderMessages::Request> PDFRenderMessages::decodeRequest(std::span<const std::uint8_t> bytes) {
    Reader reader(bytes);
    // A missing version is an empty optional, which compares unequal to kVersion, so truncated
    // input fails here as well.
    if (!reader.magic(kRequestMagic) || reader.u32() != kVersion) return std::nullopt;
    const auto count = reader.u32();
    const auto documentSize = reader.u64();
    if (!count || !documentSize || *count == 0 || *count > kMaxPages || *documentSize > kMaxDocumentSize)
        return std::nullopt;
    Request request;
    // The count was limited to kMaxPages above, so the input cannot force a large allocation.
    request.pages.resize(*count);
    for (auto& page : request.pages) {
        const auto index = reader.i32();
        const auto width = reader.u32();
        const auto height = reader.u32();
        if (!index || !width || !height) return std::nullopt;
        page.index = *index;
        page.width = *width;
        page.height = *height;
        for (auto* values : {page.matrix.data(), page.rect.data()}) {
            // The pointer tells which array is being filled: six values for the matrix, then four
            // for the rect, in the order encodeRequest writes them.
            const std::size_t n = values == page.matrix.data() ? page.matrix.size() : page.rect.size();
            for (std::size_t i = 0; i < n; ++i) {
                const auto value = reader.f64();
                if (!value) return std::nullopt;
                values[i] = *value;
            }
        }
        if (!acceptable(page)) return std::nullopt;
    }
    // Equality refuses both a cut-off document and trailing bytes. It also guarantees that take
    // succeeds, which is why its result is used below without a test.
    if (reader.remaining() != *documentSize) return std::nullopt;
    const auto document = reader.take(static_cast<std::size_t>(*documentSize));
    request.document.assign(document->begin(), document->end());
    return request;
}

std::array<std::uint8_t, PDFRenderMessages::kReplyHeaderSize> PDFRenderMessages::replyHeader(std::uint32_t status,
                                                                                            std::uint32_t width,
                                                                                            std::uint32_t height) {
    std::vector<std::uint8_t> out;
    Writer writer(out);
    writer.bytes(kReplyMagic, 4);
    writer.u32(status);
    writer.u32(width);
    writer.u32(height);
    std::array<std::uint8_t, kReplyHeaderSize> header{};
    // The four fields written above make exactly 16 bytes; kReplyHeaderSize must stay equal to
    // that, or this copy would read too far or drop a field.
    std::memcpy(header.data(), out.data(), header.size());
    return header;
}

std::size_t PDFRenderMessages::maxReplySize(const std::vector<PageRequest>& pages) {
    std::size_t size = 0;
    // A page that is not acceptable counts for its header alone, as decodeReply takes no pixels
    // for it. Two pages of 100 x 50 give 2 x (16 + 20000) = 40032 bytes.
    for (const auto& page : pages) size += kReplyHeaderSize + (acceptable(page) ? pixelBytes(page) : 0);
    return size;
}

std::optional<std::vector<PDFRenderMessages::PageReply>> PDFRenderMessages::decodeReply(
    std::span<const std::uint8_t> bytes, const std::vector<PageRequest>& pages) {
    Reader reader(bytes);
    std::vector<PageReply> replies;
    replies.reserve(pages.size());
    for (const auto& page : pages) {
        if (!reader.magic(kReplyMagic)) return std::nullopt;
        const auto status = reader.u32();
        const auto width = reader.u32();
        const auto height = reader.u32();
        // The size must be echoed even with a non-zero status. An absent width or height compares
        // unequal and is refused too.
        if (!status || width != page.width || height != page.height) return std::nullopt;
        PageReply reply{*status, {}};
        if (*status == 0) {
            // Checked before pixelBytes is used, so the length taken stays within the pixel limit
            // whatever page list the caller passed.
            if (!acceptable(page)) return std::nullopt;
            const auto pixels = reader.take(pixelBytes(page));
            if (!pixels) return std::nullopt;
            reply.pixels.assign(pixels->begin(), pixels->end());
        }
        replies.push_back(std::move(reply));
    }
    if (reader.remaining() != 0) return std::nullopt;
    return replies;
}

std::vector<std::uint8_t> PDFRenderMessages::encodeMeasureRequest(const std::vector<std::int32_t>& indices,
                                                                 std::span<const std::uint8_t> document) {
    if (indices.empty() || indices.size() > kMaxPages || document.size() > kMaxDocumentSize) return {};
    std::vector<std::uint8_t> out;
    // Each index takes four bytes: two indices and a 1000-byte document give 20 + 8 + 1000 = 1028.
    out.reserve(kMeasureHeaderSize + indices.size() * 4 + document.size());
    Writer writer(out);
    writer.bytes(kMeasureMagic, 4);
    writer.u32(kVersion);
    writer.u32(static_cast<std::uint32_t>(indices.size()));
    writer.u64(document.size());
    for (const auto index : indices) writer.i32(index);
    writer.bytes(document.data(), document.size());
    return out;
}

std::optional<PDFRenderMessages::MeasureRequest> PDFRenderMessages::decodeMeasureRequest(
    std::span<const std::uint8_t> bytes) {
    Reader reader(bytes);
    if (!reader.magic(kMeasureMagic) || reader.u32() != kVersion) return std::nullopt;
    const auto count = reader.u32();
    const auto documentSize = reader.u64();
    if (!count || !documentSize || *count == 0 || *count > kMaxPages || *documentSize > kMaxDocumentSize)
        return std::nullopt;
    MeasureRequest request;
    request.indices.reserve(*count);
    for (std::uint32_t i = 0; i < *count; ++i) {
        const auto index = reader.i32();
        if (!index) return std::nullopt;
        request.indices.push_back(*index);
    }
    // As in decodeRequest, this equality is what makes the unchecked use of the taken document
    // valid.
    if (reader.remaining() != *documentSize) return std::nullopt;
    const auto document = reader.take(static_cast<std::size_t>(*documentSize));
    request.document.assign(document->begin(), document->end());
    return request;
}

std::vector<std::uint8_t> PDFRenderMessages::encodeMeasureReply(const MeasureReply& reply) {
    std::vector<std::uint8_t> out;
    Writer writer(out);
    writer.bytes(kMeasureReplyMagic, 4);
    writer.u32(reply.status);
    writer.u32(reply.pageCount);
    // The number of sizes is not written, so the caller must supply one per requested index, in
    // request order; decodeMeasureReply refuses any other number.
    if (reply.status == 0) {
        for (const auto& size : reply.sizes) {
            writer.f64(size.width);
            writer.f64(size.height);
        }
    }
    return out;
}

std::optional<PDFRenderMessages::MeasureReply> PDFRenderMessages::decodeMeasureReply(
    std::span<const std::uint8_t> bytes, std::size_t indexCount) {
    // The same range that encodeMeasureRequest accepts, which also bounds the reserve below.
    if (indexCount == 0 || indexCount > kMaxPages) return std::nullopt;
    Reader reader(bytes);
    if (!reader.magic(kMeasureReplyMagic)) return std::nullopt;
    const auto status = reader.u32();
    const auto pageCount = reader.u32();
    // The upper bound lets the count be held in an int, as PDFPageRenderer does.
    if (!status || !pageCount || *pageCount > std::uint32_t(INT32_MAX)) return std::nullopt;
    MeasureReply reply{*status, *pageCount, {}};
    if (*status == 0) {
        reply.sizes.reserve(indexCount);
        for (std::size_t i = 0; i < indexCount; ++i) {
            const auto width = reader.f64();
            const auto height = reader.f64();
            // Only the presence of both numbers is checked; their values are handed on as read.
            if (!width || !height) return std::nullopt;
            reply.sizes.push_back({*width, *height});
        }
    }
    if (reader.remaining() != 0) return std::nullopt;
    return reply;
}

std::size_t PDFRenderMessages::maxMeasureReplySize(std::size_t indexCount) {
    // Two doubles per page: 16 pages give 12 + 256 = 268 bytes. The index count is not checked
    // here.
    return kMeasureReplyHeaderSize + indexCount * 16;
}
