#pragma once

#include <memory>
#include <string>

namespace platform {
class UIView;
}

namespace kestrin {

// A section footer that shows every line of its text (the table's own
// footer shows one line): a wrapping label, and the height it needs.
class MultilineFooter {
public:
    static std::shared_ptr<platform::UIView> view(const std::string& text);
    static double height(const std::string& text);
};

}  // namespace kestrin
