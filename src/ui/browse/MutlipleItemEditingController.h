#pragma once

#include <memory>

namespace kestrin {

class MultipleItemViewController;

// Told when the selection mode of a container ends: the container itself on
// a tablet, the container that presented its selection copy on a phone.
class MutlipleItemEditingController {
public:
    virtual ~MutlipleItemEditingController() = default;
    virtual void MutlipleItemEditingControllerDidEnd(const std::shared_ptr<MultipleItemViewController>& container) = 0;
};

}  // namespace kestrin
