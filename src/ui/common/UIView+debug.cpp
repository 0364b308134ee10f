/*
 * Turns a view's frame into one line of text; the logging function adds the newline and sends it
 * to std::clog.
 */
#include "ui/common/UIView+debug.h"

#include <iostream>

#include "platform/uikit/UIView.h"

namespace debug {

std::string interestingInformationWithHeader(const std::shared_ptr<platform::UIView>& view, const std::string& header) {
    // A null view gets a default frame, so it can be logged too.
    const auto frame = view ? view->frame() : platform::CGRect{};
    // int() cuts towards zero: 10.9 prints as 10.
    return header + ": (x=" + std::to_string(int(frame.origin.x)) + ",y=" + std::to_string(int(frame.origin.y)) +
           ") (w=" + std::to_string(int(frame.size.width)) + ",h=" + std::to_string(int(frame.size.height)) + ")";
}

void logInterestingInformationWithHeader(const std::shared_ptr<platform::UIView>& view, const std::string& header) {
    std::clog << interestingInformationWithHeader(view, header) << '\n';
}

}  // namespace debug
