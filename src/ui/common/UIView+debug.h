#pragma once

#include <memory>
#include <string>

namespace platform {
class UIView;
}

namespace debug {

// The line "<header>: (x=X,y=Y) (w=W,h=H)" of the view's frame, whole numbers.
std::string interestingInformationWithHeader(const std::shared_ptr<platform::UIView>& view, const std::string& header);
// Writes that line to the console log.
void logInterestingInformationWithHeader(const std::shared_ptr<platform::UIView>& view, const std::string& header);

}  // namespace debug
