#pragma once

#include <memory>

namespace platform {
class UILabel;
}

namespace Utils {

// The label's text replaced by one "•" per UTF-16 unit of it; an empty or
// missing text stays as it is. Main thread only.
void secureContent(const std::shared_ptr<platform::UILabel>& label);

}  // namespace Utils
