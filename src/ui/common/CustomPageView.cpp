/*
 * Lays out a row of page pictograms from a data source and highlights the current one. refreshData
 * runs the whole path: it takes a new source, initDisplay rebuilds the image views, and
 * selectCurrentCategory turns the source's index path into a page number. That number is also the
 * index into pageViews_, so layout and numbering must walk the sections in the same order.
 */
#include "ui/common/CustomPageView.h"

#include "platform/graphics/UIImage.h"

namespace kestrin {

using platform::UIImage;
using platform::UIImageView;

namespace {

constexpr const char* kSeparatorImage = "PageControlSeparator.png";

std::shared_ptr<UIImage> image(const std::string& name) { return UIImage::imageNamed(name); }

}  // namespace

CustomPageView::CustomPageView(const platform::CGRect& frame) : platform::UIView(frame) {
    setBackgroundColor(platform::UIColor::clearColor());
    maker_ = [] { return SectionCategoryPageSource::withSmartViews(); };
}

void CustomPageView::refreshData() {
    dataModel_ = maker_ ? maker_() : nullptr;
    // The rebuilt views start without a highlight; if the old page number stayed,
    // setTheCurrentPage would take an equal page for no change and highlight nothing.
    currentPage_ = -1;
    initDisplay();
    selectCurrentCategory();
}

void CustomPageView::removePreviousViews() {
    for (const auto& view : pageViews_) view->removeFromSuperview();
    for (const auto& view : separatorViews_) view->removeFromSuperview();
    pageViews_.clear();
    separatorViews_.clear();
}

long CustomPageView::nbSection() const { return dataModel_ ? static_cast<long>(dataModel_->nbSection()) : 0; }

long CustomPageView::nbPage() const {
    long pages = 0;
    for (long section = 0; section < nbSection(); ++section) {
        pages += static_cast<long>(dataModel_->pageImagesInSection(size_t(section)).size());
    }
    return pages;
}

// With sections of 3 and 2 pictures, section 1 row 1 is page 3 + 1 = 4, counted from zero.
long CustomPageView::pageNBForIndexPath(const platform::NSIndexPath& path) const {
    long page = 0;
    for (long section = 0; section < path.section && section < nbSection(); ++section) {
        page += static_cast<long>(dataModel_->pageImagesInSection(size_t(section)).size());
    }
    return page + path.row;
}

void CustomPageView::initDisplay() {
    removePreviousViews();
    const long pages = nbPage();
    const long sections = nbSection();
    totalNumberOfPage_ = pages;
    // 30 pages in 3 sections take 480 + 14 = 494 points. The maximum keeps a source without
    // sections from giving a negative width.
    const double rowWidth = kPageSize * double(pages) + kSeparatorWidth * double(std::max(0L, sections - 1));
    const double viewWidth = bounds().size.width;
    double x = 0;
    // A row that fits is centred: 5 pages in 2 sections take 87 points, so in a 320-point view it
    // starts at 116.5.
    if (rowWidth <= viewWidth) {
        x = (viewWidth - rowWidth) / 2;
    } else {
        long current = 0;
        if (auto path = dataModel_ ? dataModel_->currentIndexPath() : std::nullopt) current = pageNBForIndexPath(*path);
        // For the 494-point row, page 20 gives 160 - 328 = -168, and the row starts there. Page 2
        // gives 120, which is cut to 0 so that no gap opens on the left. Page 25 gives -248, which
        // would end the row at 246, so the start becomes 320 - 494 = -174. Separators before the
        // current page are not counted, so it sits only near the middle.
        const double centred = kVisibleMiddle - (kPageSize * double(current) + kPageSize / 2);
        x = centred < 0 ? centred : 0;
        if (rowWidth + x < kVisibleWidth) x = kVisibleWidth - rowWidth;
    }
    const double y = (bounds().size.height - kPageSize) / 2;
    // The background flag is read only here, so changing it shows after the next rebuild.
    const std::string highlightSuffix = isBackgroundDark_ ? "Highlighted.png" : "Highlighted_list.png";
    size_t previousCount = 0;
    for (long section = 0; section < sections; ++section) {
        const auto names = dataModel_->pageImagesInSection(size_t(section));
        // Only the section just before counts: with 3, 0 and 2 pictures, one separator follows the
        // first section and none comes before the third.
        if (section > 0 && previousCount > 0) {
            auto separator = std::make_shared<UIImageView>(platform::CGRect{{x, y}, {kSeparatorWidth, kPageSize}});
            separator->setImage(image(kSeparatorImage));
            addSubview(separator);
            separatorViews_.push_back(separator);
            x += kSeparatorWidth;
        }
        for (const auto& name : names) {
            auto page = std::make_shared<UIImageView>(platform::CGRect{{x, y}, {kPageSize, kPageSize}});
            page->setImage(image(name + ".png"));
            page->setHighlightedImage(image(name + highlightSuffix));
            page->setAccessibilityLabel(name);
            addSubview(page);
            pageViews_.push_back(page);
            x += kPageSize;
        }
        previousCount = names.size();
    }
}

void CustomPageView::setTheCurrentPage(long page) {
    if (page == currentPage_) return;
    currentPage_ = page;
    // Visiting each view clears the old highlight and sets the new one in the same pass; -1
    // matches no index and clears them all.
    for (size_t i = 0; i < pageViews_.size(); ++i) pageViews_[i]->setHighlighted(long(i) == page);
}

void CustomPageView::selectCurrentCategory() {
    auto path = dataModel_ ? dataModel_->currentIndexPath() : std::nullopt;
    setTheCurrentPage(path ? pageNBForIndexPath(*path) : -1);
}

bool CustomPageView::moveToNextPage(bool backward) { return dataModel_ && dataModel_->moveToNextPage(backward); }

}  // namespace kestrin
