#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "shell/PageBlockLayout.h"

namespace kestrin {

// The readable text of one web page laid out for one width, kept between
// draws: the page is read (HTMLPageText) and laid out (in blocks of
// paragraphs, PageBlockLayout) again only when its content version or the
// width changes, never at a draw of the same page at the same size. Main
// thread (fonts), like the view that owns it.
class PageLayoutCache {
public:
    static constexpr double kMargin = 16;

    PageLayoutCache() = default;
    PageLayoutCache(const PageLayoutCache&) = delete;
    PageLayoutCache& operator=(const PageLayoutCache&) = delete;

    // The layout of `html` for a view `viewWidth` points wide (the text keeps
    // kMargin on each side). `version` names the content: the same version is
    // taken to be the same HTML. The reference lives until the next call.
    const PageBlockLayout& layoutFor(std::uint64_t version, const std::string& html, double viewWidth);
    // How many times a page was read and laid out.
    long layoutCount() const { return layoutCount_; }

    // The wrap width of the text in a view of that width.
    static double textWidth(double viewWidth);

private:
    std::unique_ptr<PageBlockLayout> layout_;
    std::uint64_t version_ = 0;
    double width_ = 0;
    long layoutCount_ = 0;
};

}  // namespace kestrin
