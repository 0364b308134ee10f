#pragma once

#include "platform/foundation/NSIndexPath.h"
#include "platform/uikit/UICollectionViewLayoutAttributes.h"

namespace kestrin {

// Adjusts the attributes of one keypad cell before the grid places it.
class LoginViewFlowLayoutDelegate {
public:
    virtual ~LoginViewFlowLayoutDelegate() = default;
    // `attributes` come with the layout's item size; change them in place.
    virtual void itemAttribute(platform::UICollectionViewLayoutAttributes& attributes,
                               const platform::NSIndexPath& index) = 0;
};

}  // namespace kestrin
