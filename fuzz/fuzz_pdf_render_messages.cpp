// The messages between the app and its PDF render helper: the requests the
// helper decodes (to draw, to measure), and the replies the app decodes
// against the pages it asked.
#include <cstdint>
#include <vector>

#include "media/PDFRenderMessages.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::span<const std::uint8_t> bytes(data, size);
    if (const auto request = PDFRenderMessages::decodeRequest(bytes)) {
        // What decodes encodes back to the same bytes.
        if (PDFRenderMessages::encodeRequest(request->pages, request->document) != std::vector<std::uint8_t>(data, data + size)) __builtin_trap();
    }
    PDFRenderMessages::PageRequest one;
    one.width = 1;
    one.height = 1;
    one.rect = {0, 0, 1, 1};
    PDFRenderMessages::PageRequest other = one;
    other.width = 3;
    other.height = 2;
    for (const auto& pages : {std::vector{one}, std::vector{one, other}}) {
        if (const auto replies = PDFRenderMessages::decodeReply(bytes, pages)) {
            if (replies->size() != pages.size() || size > PDFRenderMessages::maxReplySize(pages)) __builtin_trap();
        }
    }
    if (const auto request = PDFRenderMessages::decodeMeasureRequest(bytes)) {
        if (PDFRenderMessages::encodeMeasureRequest(request->indices, request->document) !=
            std::vector<std::uint8_t>(data, data + size))
            __builtin_trap();
    }
    for (const std::size_t count : {std::size_t(1), std::size_t(2), PDFRenderMessages::kMaxPages}) {
        if (const auto reply = PDFRenderMessages::decodeMeasureReply(bytes, count)) {
            if (size > PDFRenderMessages::maxMeasureReplySize(count) ||
                reply->sizes.size() != (reply->status == 0 ? count : 0) || reply->pageCount > 0x7fffffffu)
                __builtin_trap();
        }
    }
    return 0;
}
