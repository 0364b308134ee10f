#include "shell/PageBlockLayout.h"

#include <algorithm>
#include <string>

#include "platform/graphics/CGContext.h"
#include "platform/graphics/NSRange.h"

namespace kestrin {

namespace {

using platform::NSAttributedString;

// Cuts the text into blocks at line breaks, the break between two blocks
// belonging to neither; nothing when it cannot be cut. The runs come in order
// and each block's text is walked a fixed number of times, so the cut is
// linear in the text and its runs. A trailing break stays with the last block
// (it makes an empty last line of its own).
std::vector<NSAttributedString> blocksOf(const NSAttributedString& text, std::size_t blockBytes) {
    const std::string& all = text.string();
    const auto& runs = text.runs();
    std::vector<NSAttributedString> blocks;
    std::size_t run = 0;
    std::size_t byte = 0;  // where the block starts
    std::size_t unit = 0;  // the same place in UTF-16 units
    while (byte < all.size()) {
        std::size_t end = all.size();
        const std::size_t cut = all.find('\n', byte + std::max<std::size_t>(blockBytes, 1));
        if (cut != std::string::npos && cut + 1 < all.size()) end = cut;
        const std::size_t endUnit = unit + platform::utf16Length(all.substr(byte, end - byte));
        // In a text that is not UTF-8 the break can sit inside what counts as
        // one character: such a text is not cut.
        if (platform::utf8OffsetAdvancingUtf16(all, byte, endUnit - unit) != end) return {};
        NSAttributedString block;
        std::size_t pieceByte = byte;
        std::size_t pieceUnit = unit;
        // Adds the text up to `stopUnit` with the attributes given.
        const auto take = [&](std::size_t stopUnit, const platform::NSAttributes& attributes) {
            const std::size_t stopByte = platform::utf8OffsetAdvancingUtf16(all, pieceByte, stopUnit - pieceUnit);
            block.appendAttributedString(NSAttributedString(all.substr(pieceByte, stopByte - pieceByte), attributes));
            pieceByte = stopByte;
            pieceUnit = stopUnit;
        };
        for (; run < runs.size() && runs[run].range.location < endUnit; ++run) {
            const auto& range = runs[run].range;
            // Text no run covers keeps the layout's own font and colour.
            if (range.location > pieceUnit) take(range.location, {});
            const std::size_t stop = std::min(range.end(), endUnit);
            if (stop > pieceUnit) take(stop, runs[run].attributes);
            if (range.end() > endUnit) break;  // the run goes on in the next block
        }
        if (endUnit > pieceUnit) take(endUnit, {});
        blocks.push_back(std::move(block));
        byte = end + 1;
        unit = endUnit + 1;
    }
    return blocks;
}

}  // namespace

PageBlockLayout::PageBlockLayout(const platform::NSAttributedString& text, const platform::TextLayout::Options& options,
                                 std::size_t blockBytes) {
    const bool split = options.width > 0 && options.numberOfLines == 0;
    std::vector<NSAttributedString> pieces;
    if (split) pieces = blocksOf(text, blockBytes);
    if (pieces.empty()) pieces.push_back(text);
    double top = 0;
    for (const auto& piece : pieces) {
        Block block;
        block.layout = std::make_unique<platform::TextLayout>(piece, options);
        const platform::CGSize size = block.layout->size();
        block.top = top;
        block.height = size.height;
        width_ = std::max(width_, size.width);
        top += size.height;
        blocks_.push_back(std::move(block));
    }
}

platform::CGSize PageBlockLayout::size() const {
    return {width_, blocks_.empty() ? 0 : blocks_.back().top + blocks_.back().height};
}

void PageBlockLayout::drawInRect(platform::CGContext& context, const platform::CGRect& rect) const {
    const platform::CGRect clip = context.getClipBoundingBox();
    const double clipTop = clip.origin.y;
    const double clipBottom = clip.origin.y + clip.size.height;
    for (const auto& block : blocks_) {
        const double top = rect.origin.y + block.top;
        if (top >= clipBottom) break;
        if (top + block.height <= clipTop) continue;
        block.layout->drawInRect(context, {{rect.origin.x, top}, {rect.size.width, block.height}}, false);
    }
}

}  // namespace kestrin
