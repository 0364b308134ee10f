/*
 * Answers a page control by passing its questions on to one shared section data source and turning
 * that source's categories into picture names. Without a data source there are no sections, no
 * current path and no move.
 */
#include "ui/common/CustomPageViewSource.h"

#include "items/CategoryInteractionController.h"
#include "items/CurrentCategoryManager.h"
#include "items/SectionCategoryDataSource.h"

namespace kestrin {

std::shared_ptr<SectionCategoryPageSource> SectionCategoryPageSource::withSmartViews() {
    return std::make_shared<SectionCategoryPageSource>(
        SectionCategoryDataSource::SectionCategoryDataSourceWithSmartViews(CurrentCategoryManager::sharedInstance()));
}

size_t SectionCategoryPageSource::nbSection() const { return dataSource_ ? dataSource_->sectionICs().size() : 0; }

std::vector<std::string> SectionCategoryPageSource::pageImagesInSection(size_t section) const {
    std::vector<std::string> names;
    // A section index equal to the count or past it gives an empty list before the data source is
    // asked.
    if (!dataSource_ || section >= nbSection()) return names;
    for (const auto& category : dataSource_->categoryICsForSectionIndex(static_cast<int64_t>(section))) {
        names.push_back(category->pageControllerImage());
    }
    return names;
}

std::optional<platform::NSIndexPath> SectionCategoryPageSource::currentIndexPath() const {
    return dataSource_ ? dataSource_->currentIndexPath() : std::nullopt;
}

bool SectionCategoryPageSource::moveToNextPage(bool backward) {
    if (!dataSource_) return false;
    // The flag is turned round here: `backward` false asks for nextAvailableIndex(true). The path
    // is set only once a neighbour is found.
    auto next = dataSource_->nextAvailableIndex(!backward);
    if (!next) return false;
    dataSource_->setCurrentItemAtIndexPath(*next);
    return true;
}

}  // namespace kestrin
