#pragma once

#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "platform/uikit/UIViewController.h"

namespace platform {

// The screen of the mail and message composers: what is being sent, shown as
// labelled lines, with Cancel and Send in the navigation bar.
class ComposeScreenController : public UIViewController {
public:
    ComposeScreenController(std::string title, std::function<void()> onCancel, std::function<void()> onSend);

    // The lines shown ("To", "a@b.c"), refreshed whenever the composer changes.
    void setLines(std::vector<std::pair<std::string, std::string>> lines);

    void viewDidLoad() override;

private:
    void rebuild();

    std::function<void()> onCancel_;
    std::function<void()> onSend_;
    std::vector<std::pair<std::string, std::string>> lines_;
};

}  // namespace platform
