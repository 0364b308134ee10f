#pragma once

namespace kestrin {

class SectionAddViewController;

// Closes the new-section screen once it saved or cancelled.
class SectionAddViewControllerDelegate {
public:
    virtual ~SectionAddViewControllerDelegate() = default;
    virtual void addSectionFinishedEditing(SectionAddViewController& controller) = 0;
};

}  // namespace kestrin
