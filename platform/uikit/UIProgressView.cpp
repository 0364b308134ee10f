/*
 * Keeps progress within 0 to 1; the animated argument is ignored.
 */
#include "platform/uikit/UIProgressView.h"

#include <algorithm>

namespace platform {

void UIProgressView::setProgress(float progress, bool) { progress_ = std::clamp(progress, 0.0f, 1.0f); }

}  // namespace platform
