#pragma once

namespace kestrin {

class MainHelpController;

// Who closes the illustrated help page.
class MainHelpControllerDelegate {
public:
    virtual ~MainHelpControllerDelegate() = default;
    virtual void MainHelpDismiss(MainHelpController& controller) = 0;
};

}  // namespace kestrin
