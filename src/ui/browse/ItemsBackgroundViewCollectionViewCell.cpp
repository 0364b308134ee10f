/*
 * Resets a reused cell: the base class first, then the background colour.
 */
#include "ui/browse/ItemsBackgroundViewCollectionViewCell.h"

namespace kestrin {

void ItemsBackgroundViewCollectionViewCell::prepareForReuse() {
    platform::UICollectionViewCell::prepareForReuse();
    setBackgroundColor(platform::UIColor::colorWithWhite(0, 0.1));
}

}  // namespace kestrin
