#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "ZMExtensions/ZMSectionObject.h"

namespace zm {

// One tab of a tabbed list: its sections in display order and a title.
class ZMTabSectionObject {
public:
    ZMTabSectionObject() = default;
    virtual ~ZMTabSectionObject() = default;

    static std::shared_ptr<ZMTabSectionObject> initWithTitleContent(
        std::string title, std::vector<std::shared_ptr<ZMSectionObject>> content = {});
    // A tab of exactly one untitled section holding the rows (also for no rows).
    static std::shared_ptr<ZMTabSectionObject> initWithTitleSingleSectionContent(
        std::string title, std::vector<std::shared_ptr<ZMRowObject>> rows);

    std::optional<std::string> title;
    std::vector<std::shared_ptr<ZMSectionObject>> content;
    // A free reference for the owner.
    std::shared_ptr<void> tag;
};

}  // namespace zm
