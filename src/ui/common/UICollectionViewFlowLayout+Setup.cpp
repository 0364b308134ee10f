/*
 * Carries the geometry of one flow layout over to another by plain assignment, field by field. The
 * source is not changed, and whatever else the target layout holds stays as it was.
 */
#include "ui/common/UICollectionViewFlowLayout+Setup.h"

#include "platform/uikit/UICollectionViewFlowLayout.h"

namespace Setup {

void setupFromOtherCollectionViewFlow(platform::UICollectionViewFlowLayout& layout,
                                      const platform::UICollectionViewFlowLayout& other) {
    layout.minimumLineSpacing = other.minimumLineSpacing;
    layout.minimumInteritemSpacing = other.minimumInteritemSpacing;
    layout.itemSize = other.itemSize;
    layout.scrollDirection = other.scrollDirection;
    layout.headerReferenceSize = other.headerReferenceSize;
    layout.footerReferenceSize = other.footerReferenceSize;
    layout.sectionInset = other.sectionInset;
}

}  // namespace Setup
