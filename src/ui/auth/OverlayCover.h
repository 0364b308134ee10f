#pragma once

#include <functional>
#include <memory>

namespace platform {
class UIView;
}

namespace kestrin {

// Lays an overlay (a lock-out) over a screen's view: the overlay takes the
// view's bounds and, in kFadeDuration, every other subview fades out while
// it fades in. Lifting it fades the others back (views tagged kStayHiddenTag
// stay hidden) and removes it. The completions run when the fade ends.
// Main thread.
class OverlayCover {
public:
    static constexpr double kFadeDuration = 0.1;
    static constexpr long kStayHiddenTag = 99;

    static void cover(const std::shared_ptr<platform::UIView>& root, const std::shared_ptr<platform::UIView>& overlay,
                      std::function<void()> completion = {});
    static void lift(const std::shared_ptr<platform::UIView>& root, const std::shared_ptr<platform::UIView>& overlay,
                     std::function<void()> completion = {});
};

}  // namespace kestrin
