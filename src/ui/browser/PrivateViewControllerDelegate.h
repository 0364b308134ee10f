#pragma once

namespace kestrin {

// The screen that opened the private browser. The browser sends it nothing.
class PrivateViewControllerDelegate {
public:
    virtual ~PrivateViewControllerDelegate() = default;
};

}  // namespace kestrin
