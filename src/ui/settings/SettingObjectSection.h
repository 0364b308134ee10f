#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace kestrin {

class SettingObject;

// A section of a settings list: its rows in order and a header and footer
// shown as they stand (the factories localise them).
struct SettingObjectSection {
    std::vector<std::shared_ptr<SettingObject>> objectsList;
    std::optional<std::string> sectionHeader;
    std::optional<std::string> sectionFooter;
};

}  // namespace kestrin
