#pragma once

#include <memory>
#include <string>

namespace platform {
class UITableView;
class UIView;
}  // namespace platform

namespace kestrin {

// A section header of a settings screen whose text wraps over several lines
// instead of being cut. Main thread.
class SettingsSectionHeader {
public:
    // The height to give such a header.
    static constexpr double kHeight = 76;

    // A view as wide as the table holding the text in the footnote style.
    static std::shared_ptr<platform::UIView> viewWithText(platform::UITableView& tableView, const std::string& text);
};

}  // namespace kestrin
