#pragma once

#include <memory>

#include "platform/uikit/UICollectionViewCell.h"

namespace platform {
class UIImageView;
class UILabel;
}  // namespace platform

namespace kestrin {

// A grid cell with an image and two labels, placed by the screen that makes
// it. Main thread.
class StandardCollectionViewCell : public platform::UICollectionViewCell {
public:
    using platform::UICollectionViewCell::UICollectionViewCell;

    std::shared_ptr<platform::UIImageView> imageView;
    std::shared_ptr<platform::UILabel> textLabel;
    std::shared_ptr<platform::UILabel> detailTextLabel;
};

}  // namespace kestrin
