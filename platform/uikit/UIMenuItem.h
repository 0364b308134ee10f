#pragma once

#include <string>

namespace platform {

// An item the app adds to the edit menu: a title and the action (by name)
// that the first responder chain answers.
struct UIMenuItem {
    std::string title;
    std::string action;
    bool operator==(const UIMenuItem&) const = default;
};

}  // namespace platform
