#pragma once

#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/uikit/UICollectionViewFlowLayout.h"
#include "ui/auth/LoginViewFlowLayoutDelegate.h"

namespace kestrin {

// The keypad grid: the cells of section 0 in reading order from the section
// inset, each of the item size as the delegate adjusts it, wrapping to a new
// row when a cell no longer fits before the right inset. Main thread.
class LoginViewFlowLayout : public platform::UICollectionViewFlowLayout {
public:
    static constexpr const char* kMainCell = "MainCell";
    using Attributes = platform::UICollectionViewLayoutAttributes;
    using LayoutInfo = std::map<std::string, std::map<platform::NSIndexPath, Attributes>>;

    void setDelegate(const std::weak_ptr<LoginViewFlowLayoutDelegate>& delegate) { delegate_ = delegate; }
    std::shared_ptr<LoginViewFlowLayoutDelegate> delegate() const { return delegate_.lock(); }
    // The placed cells by index path, under kMainCell.
    const LayoutInfo& layoutInfo() const { return layoutInfo_; }

    void prepareLayout() override;
    platform::CGSize collectionViewContentSize() override { return contentSize_; }
    std::optional<Attributes> layoutAttributesForItemAtIndexPath(const platform::NSIndexPath& index) override;
    std::vector<Attributes> layoutAttributesForElementsInRect(const platform::CGRect& rect) override;
    // The cells are placed again only when the collection view changes size.
    bool shouldInvalidateLayoutForBoundsChange(const platform::CGRect& newBounds) override;
    // Attributes of the item size at the origin, as the delegate adjusts them.
    Attributes basicLayoutAttributeForIndexPath(const platform::NSIndexPath& index);
    // Spacing, item size, scroll direction, header and footer sizes and
    // section inset of another flow layout.
    void setupFromOtherCollectionViewFlow(const platform::UICollectionViewFlowLayout& other);

private:
    std::weak_ptr<LoginViewFlowLayoutDelegate> delegate_;
    LayoutInfo layoutInfo_;
    platform::CGSize contentSize_;
    platform::CGSize preparedFor_;
};

}  // namespace kestrin
