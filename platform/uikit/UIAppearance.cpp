#include "platform/uikit/UIAppearance.h"

#include "platform/dispatch/MainQueueCheck.h"

namespace platform {

namespace {

std::map<std::string, UIAppearance>& registry() {
    static std::map<std::string, UIAppearance> appearances;
    return appearances;
}

}  // namespace

UIAppearance& UIAppearance::forClass(const std::string& className) { return registry()[className]; }

UIAppearance& UIAppearance::forClassWhenContainedIn(const std::string& className,
                                                    const std::vector<std::string>& containerClasses) {
    assertMainQueue();
    std::string key = className + " in";
    for (const auto& c : containerClasses) key += " " + c;
    return registry()[key];
}

void UIAppearance::reset() { registry().clear(); }

const std::any* UIAppearance::get(const std::string& property) const {
    assertMainQueue();
    auto it = properties_.find(property);
    return it == properties_.end() ? nullptr : &it->second;
}

}  // namespace platform
