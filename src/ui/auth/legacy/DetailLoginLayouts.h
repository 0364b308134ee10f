#pragma once

namespace kestrin {

class DetailLoginController;

// The interface files of the universal login screen, built in code: for the
// controller's nib name it makes the view tree of that layout (320 × 650
// points), connects the layout's outlets and wires its actions to the
// controller. An unknown name gives only the views every layout has (the
// Cancel button and the two countdowns). Main thread.
class DetailLoginLayouts {
public:
    static void build(DetailLoginController& controller);
};

}  // namespace kestrin
