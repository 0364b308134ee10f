/*
 * Keeps a single page layout and builds a new one when the content version or the text width
 * differs from the last call's.
 */
#include "shell/PageLayoutCache.h"

#include <algorithm>

#include "shell/HTMLPageText.h"

namespace kestrin {

// Both margins come off: a view 320 wide gives 288. Views 32 wide or narrower give 0 instead of a
// negative width.
double PageLayoutCache::textWidth(double viewWidth) { return std::max(0.0, viewWidth - 2 * kMargin); }

const PageBlockLayout& PageLayoutCache::layoutFor(std::uint64_t version, const std::string& html, double viewWidth) {
    const double width = textWidth(viewWidth);
    if (layout_ && version_ == version && width_ == width) return *layout_;
    const HTMLPageText::Page page = HTMLPageText::pageOf(html);
    platform::TextLayout::Options options;
    options.width = width;
    options.alignment = page.alignment;
    options.font = platform::UIFont::systemFontOfSize(HTMLPageText::kBodySize);
    layout_ = std::make_unique<PageBlockLayout>(page.text, options);
    version_ = version;
    width_ = width;
    ++layoutCount_;
    return *layout_;
}

}  // namespace kestrin
