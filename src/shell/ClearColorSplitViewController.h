#pragma once

#include "platform/uikit/UISplitViewController.h"

namespace kestrin {

// The tablet's split view behind the door, transparent so that the door's
// application background shows through it.
class ClearColorSplitViewController : public platform::UISplitViewController {
public:
    void viewDidLoad() override;
};

}  // namespace kestrin
