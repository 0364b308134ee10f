#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/foundation/NSIndexPath.h"

namespace kestrin {

class SectionCategoryDataSource;

// What a page control reads of the category list: the sections with the page
// pictogram name of each category, the current category, and the move to the
// next or previous one. Main thread.
class CustomPageViewSource {
public:
    virtual ~CustomPageViewSource() = default;
    virtual size_t nbSection() const = 0;
    // The page pictogram names of the section's categories, in order.
    virtual std::vector<std::string> pageImagesInSection(size_t section) const = 0;
    // Where the current category is; none when there is none.
    virtual std::optional<platform::NSIndexPath> currentIndexPath() const = 0;
    // Makes the category after the current one (`backward` unset) or before it
    // current, across sections; false and nothing changed when there is none.
    virtual bool moveToNextPage(bool backward) = 0;
};

// The page source over the item model's sections and categories.
class SectionCategoryPageSource : public CustomPageViewSource {
public:
    explicit SectionCategoryPageSource(std::shared_ptr<SectionCategoryDataSource> dataSource)
        : dataSource_(std::move(dataSource)) {}
    // A fresh, loaded data source with the smart views.
    static std::shared_ptr<SectionCategoryPageSource> withSmartViews();

    size_t nbSection() const override;
    std::vector<std::string> pageImagesInSection(size_t section) const override;
    std::optional<platform::NSIndexPath> currentIndexPath() const override;
    bool moveToNextPage(bool backward) override;

private:
    std::shared_ptr<SectionCategoryDataSource> dataSource_;
};

}  // namespace kestrin
