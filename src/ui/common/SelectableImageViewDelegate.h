#pragma once

namespace kestrin {

class SelectableImageView;

// Told when a touch ends on a selectable image view (after its selection was cleared).
class SelectableImageViewDelegate {
public:
    virtual ~SelectableImageViewDelegate() = default;
    virtual void SelectableImageViewWasSelected(SelectableImageView& view) = 0;
};

}  // namespace kestrin
