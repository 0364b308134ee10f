/*
 * Carries the placement of one element from a layout to its collection view. The defaults describe
 * a visible, opaque cell, so a layout placing cells need set just the path and frame.
 */
#pragma once

#include <memory>
#include <string>

#include "platform/foundation/NSIndexPath.h"
#include "platform/graphics/UIGeometry.h"

namespace platform {

inline constexpr const char* UICollectionElementKindSectionHeader = "UICollectionElementKindSectionHeader";
inline constexpr const char* UICollectionElementKindSectionFooter = "UICollectionElementKindSectionFooter";

enum class UICollectionElementCategory { Cell = 0, SupplementaryView, DecorationView };

// Where a layout puts one cell or supplementary view.
struct UICollectionViewLayoutAttributes {
    NSIndexPath indexPath;
    CGRect frame;
    long zIndex = 0;
    double alpha = 1;
    bool hidden = false;
    CGAffineTransform transform;
    UICollectionElementCategory representedElementCategory = UICollectionElementCategory::Cell;
    // Stays empty for cells; the flow layout stores the header or footer kind here and matches it
    // on lookup.
    std::string representedElementKind;

    // Derived from frame on each call, without applying transform.
    CGPoint center() const { return {CGRectGetMidX(frame), CGRectGetMidY(frame)}; }
    CGSize size() const { return frame.size; }
};

}  // namespace platform
