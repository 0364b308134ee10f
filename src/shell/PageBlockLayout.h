#pragma once

#include <cstddef>
#include <memory>
#include <vector>

#include "platform/graphics/NSAttributedString.h"
#include "platform/graphics/TextLayout.h"
#include "platform/graphics/UIGeometry.h"

namespace platform {
class CGContext;
}

namespace kestrin {

// A long text laid out as a stack of blocks of whole paragraphs, each block a
// layout of its own. One layout of a whole page costs time in the square of
// its size (the text library walks the text before each paragraph again for
// every paragraph), blocks of a bounded size keep the page linear. A block
// ends at the first line break after `blockBytes` bytes; the break itself is
// where one block stops and the next starts, so the lines and their places
// are those of one layout of the whole text. A text that is not wrapped (no
// width) or has a line limit stays one block. Main thread (fonts), like the
// layouts it holds.
class PageBlockLayout {
public:
    static constexpr std::size_t kBlockBytes = 4 * 1024;

    PageBlockLayout(const platform::NSAttributedString& text, const platform::TextLayout::Options& options,
                    std::size_t blockBytes = kBlockBytes);
    PageBlockLayout(const PageBlockLayout&) = delete;
    PageBlockLayout& operator=(const PageBlockLayout&) = delete;

    // The widest block's width and the blocks' heights added up.
    platform::CGSize size() const;
    // Draws the blocks from the top of the rectangle down, as one layout
    // drawn there would be; blocks outside the context's clip are skipped.
    void drawInRect(platform::CGContext& context, const platform::CGRect& rect) const;
    std::size_t blockCount() const { return blocks_.size(); }

private:
    struct Block {
        std::unique_ptr<platform::TextLayout> layout;
        double top = 0;
        double height = 0;
    };
    std::vector<Block> blocks_;
    double width_ = 0;
};

}  // namespace kestrin
