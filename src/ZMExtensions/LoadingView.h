#pragma once

#include <memory>

#include "platform/uikit/UIView.h"

namespace zm {

inline constexpr const char* kLoadingViewNibName = "ZMLoadingView";
inline constexpr const char* kLoadingViewProgressImageName = "progress";

// The overlay that covers a view while it waits: the app's own from the main
// bundle's nib "ZMLoadingView" when it supplies one whose first object is a
// view, else the library's plain one, a view whose centred image view shows
// the main bundle's image "progress" (nothing when the app has none).
class LoadingView : public platform::UIView {
public:
    // A new overlay, by the rule above.
    static std::shared_ptr<platform::UIView> loadingView();

    explicit LoadingView(const platform::CGRect& frame = platform::CGRectZero) : UIView(frame) {}
};

}  // namespace zm
