/*
 * Clears the finish handler before running it, so a repeated finish does nothing.
 */
#include "platform/uikit/UIActivity.h"

namespace platform {

void UIActivity::activityDidFinish(bool completed) {
    auto handler = std::move(finish_);
    finish_ = nullptr;
    if (handler) handler(completed);
}

}  // namespace platform
