#pragma once

#include <memory>
#include <optional>
#include <string>

#include "platform/graphics/UIColor.h"
#include "platform/uikit/UICollectionViewCell.h"

namespace platform {
class UIImageView;
}

namespace kestrin {

// A grid cell with a tinted background and an image. Main thread.
class ItemsBackgroundViewCollectionViewCell : public platform::UICollectionViewCell {
public:
    using platform::UICollectionViewCell::UICollectionViewCell;

    // A reused cell starts from black at 10 %.
    void prepareForReuse() override;

    std::string imageName;
    std::optional<platform::UIColor> color;
    std::shared_ptr<platform::UIImageView> imageView;
};

}  // namespace kestrin
