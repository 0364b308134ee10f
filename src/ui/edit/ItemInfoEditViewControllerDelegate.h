#pragma once

namespace kestrin {

class ItemInfoEditViewController;

// Closes the item info editor after Save or Cancel; the editor never closes itself.
class ItemInfoEditViewControllerDelegate {
public:
    virtual ~ItemInfoEditViewControllerDelegate() = default;
    virtual void itemInfoViewControllerDissmiss(ItemInfoEditViewController& controller) = 0;
};

}  // namespace kestrin
