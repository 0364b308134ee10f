#pragma once

#include <functional>
#include <memory>
#include <vector>

#include "platform/uikit/UIImageView.h"
#include "platform/uikit/UIView.h"
#include "ui/common/CustomPageViewSource.h"

namespace kestrin {

// A page indicator over the vault's categories: one 16-point pictogram per
// category, in section order, a 7-point separator after each non-empty
// section that another follows, and the current category highlighted. A row
// wider than the view slides so that the current pictogram sits near x = 160
// and the row ends at or beyond x = 320. The owner calls refreshData after
// the categories change and selectCurrentCategory after the current one
// changes. Main thread.
class CustomPageView : public platform::UIView {
public:
    using SourceMaker = std::function<std::shared_ptr<CustomPageViewSource>()>;

    static constexpr double kPageSize = 16;
    static constexpr double kSeparatorWidth = 7;
    // The visible width the sliding row is laid out for, and its middle.
    static constexpr double kVisibleWidth = 320;
    static constexpr double kVisibleMiddle = 160;

    // Clear background, no current page.
    explicit CustomPageView(const platform::CGRect& frame);

    // Where refreshData takes a fresh data source (the item model's sections
    // with smart views by default).
    void setDataModelMaker(SourceMaker maker) { maker_ = std::move(maker); }
    const std::shared_ptr<CustomPageViewSource>& dataModel() const { return dataModel_; }
    void setDataModel(std::shared_ptr<CustomPageViewSource> source) { dataModel_ = std::move(source); }
    bool isBackgroundDark() const { return isBackgroundDark_; }
    void setIsBackgroundDark(bool dark) { isBackgroundDark_ = dark; }

    long currentPage() const { return currentPage_; }
    long totalNumberOfPage() const { return totalNumberOfPage_; }
    const std::vector<std::shared_ptr<platform::UIImageView>>& pageViews() const { return pageViews_; }
    const std::vector<std::shared_ptr<platform::UIImageView>>& separatorViews() const { return separatorViews_; }

    // A fresh data source, no current page, the row rebuilt, the current category selected.
    void refreshData();
    // Rebuilds the pictograms and separators from the data source.
    void initDisplay();
    void removePreviousViews();
    long nbSection() const;
    long nbPage() const;
    // The page of a category: the categories of all earlier sections plus the row.
    long pageNBForIndexPath(const platform::NSIndexPath& path) const;
    // Highlights exactly the page (none for a page outside the row); the
    // current page again changes nothing.
    void setTheCurrentPage(long page);
    void selectCurrentCategory();
    // Makes the next (`backward` unset) or previous category current; the
    // highlight follows at the next selectCurrentCategory.
    bool moveToNextPage(bool backward);

private:
    SourceMaker maker_;
    std::shared_ptr<CustomPageViewSource> dataModel_;
    std::vector<std::shared_ptr<platform::UIImageView>> pageViews_;
    std::vector<std::shared_ptr<platform::UIImageView>> separatorViews_;
    long currentPage_ = -1;
    long totalNumberOfPage_ = 0;
    bool isBackgroundDark_ = false;
};

}  // namespace kestrin
