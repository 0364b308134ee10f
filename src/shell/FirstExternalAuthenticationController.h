#pragma once

#include "shell/BasicWorkflowViewController.h"

namespace kestrin {

// A static screen of the workflow storyboard: one line explaining that the
// passcode set on another device opens a joined vault. It has no behaviour
// beyond the workflow table screen's. Main thread.
class FirstExternalAuthenticationController : public BasicWorkflowViewController {
public:
    void viewDidLoad() override;
};

}  // namespace kestrin
