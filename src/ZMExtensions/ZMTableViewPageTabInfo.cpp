/*
 * Pairs a tab's title with its controller, moving both into a new object that shares ownership of
 * the controller.
 */
#include "ZMExtensions/ZMTableViewPageTabInfo.h"

namespace zm {

std::shared_ptr<ZMTableViewPageTabInfo> ZMTableViewPageTabInfo::initWithTitleController(
    std::string title, std::shared_ptr<platform::UIViewController> controller) {
    auto info = std::make_shared<ZMTableViewPageTabInfo>();
    info->title = std::move(title);
    info->controller = std::move(controller);
    return info;
}

}  // namespace zm
