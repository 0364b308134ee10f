#pragma once

namespace platform {
class UICollectionViewFlowLayout;
}

// Flow layouts set up from another one (a layout made in code taking over the
// geometry a scene gave its first layout).
namespace Setup {

// Copies line and inter-item spacing, item size, scroll direction, header
// and footer reference sizes and section inset from `other` into `layout`.
void setupFromOtherCollectionViewFlow(platform::UICollectionViewFlowLayout& layout,
                                      const platform::UICollectionViewFlowLayout& other);

}  // namespace Setup
