#pragma once

#include <string>

#include "platform/uikit/UIViewController.h"

namespace kestrin {

// An empty screen with its title: what a tab of the main interface shows
// while the screen that belongs there is not registered.
class PlaceholderViewController : public platform::UIViewController {
public:
    explicit PlaceholderViewController(const std::string& title);
    void viewDidLoad() override;
};

}  // namespace kestrin
