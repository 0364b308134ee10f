#pragma once

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "platform/foundation/Error.h"

namespace platform {

class NSLayoutConstraint;
class UILayoutItem;

// Reads the platform's visual format language into constraints:
// "H:|-20-[label(>=50@750)]-(8)-[field(==label)]-|", "V:[top]-0-[view]-0-[bottom]".
// Between views "-" is 8 points, to the superview 20; numbers and metric names
// may stand wherever the language allows a constant.
class VisualFormatParser {
public:
    static std::vector<std::shared_ptr<NSLayoutConstraint>> parse(
        const std::string& format, const std::map<std::string, double>& metrics,
        const std::map<std::string, std::shared_ptr<UILayoutItem>>& views, Error* error);
};

}  // namespace platform
