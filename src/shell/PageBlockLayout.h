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

// A long text laid out as a stack of blocks, each block a layout of its own.
// One layout of a whole page costs time in the square of its size (the text
// library walks the text before each paragraph again for every paragraph,
// and a long paragraph again for every line), blocks of a bounded size keep
// the page linear. A block ends at the first line break after `blockBytes`
// bytes when one comes within twice as many; the break itself is where one
// block stops and the next starts. A paragraph that runs on further is cut
// where one of its lines ends. Either way the lines and their places are
// those of one layout of the whole text, and no block lays out more than
// twice `blockBytes` bytes, save a paragraph with right-to-left text or that
// is not UTF-8 (its lines depend on the whole of it) and one whose lines are
// longer than `blockBytes` (a window of it holds one line): each stays
// whole. A text that is not wrapped (no width) or has a line limit stays one
// block. Main thread (fonts), like the layouts it holds.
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

    // What a block shows of the text (UTF-16 units) and how many bytes of
    // text it lays out: those it shows, and the line after them that it lays
    // out to find where its own last line ends.
    struct Extent {
        platform::NSRange shown;
        std::size_t laidOutBytes = 0;
    };
    std::vector<Extent> extents() const;

private:
    struct Block {
        std::unique_ptr<platform::TextLayout> layout;
        Extent extent;
        double top = 0;
        double height = 0;
    };

    bool layOutInBlocks(const platform::NSAttributedString& text, const platform::TextLayout::Options& options,
                        std::size_t blockBytes);
    void addBlock(std::unique_ptr<platform::TextLayout> layout, const Extent& extent);

    std::vector<Block> blocks_;
    double width_ = 0;
};

}  // namespace kestrin
