#pragma once

#include <memory>
#include <optional>
#include <string>

#include "platform/uikit/UIViewController.h"

namespace zm {

// The title of one tab page and the controller that shows it (held strongly).
class ZMTableViewPageTabInfo {
public:
    ZMTableViewPageTabInfo() = default;
    virtual ~ZMTableViewPageTabInfo() = default;

    static std::shared_ptr<ZMTableViewPageTabInfo> initWithTitleController(
        std::string title, std::shared_ptr<platform::UIViewController> controller);

    std::optional<std::string> title;
    std::shared_ptr<platform::UIViewController> controller;
};

}  // namespace zm
