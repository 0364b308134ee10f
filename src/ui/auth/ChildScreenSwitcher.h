#pragma once

#include <functional>
#include <memory>

namespace platform {
class UIView;
}

namespace kestrin {

// Switches the child screen shown in a frame screen's container: the
// incoming view takes the container's bounds and comes in, in 0.3 s, the
// outgoing view (if any) goes. Forward slides the incoming view in from the
// right and the outgoing one out to the left; Back the other way round; Fade
// cross-fades. The outgoing view is removed when the animation ends, then the
// completion runs. Main thread.
class ChildScreenSwitcher {
public:
    enum class Transition { Forward, Back, Fade };
    static constexpr double kDuration = 0.3;

    static void switchViews(const std::shared_ptr<platform::UIView>& container,
                            const std::shared_ptr<platform::UIView>& outgoing,
                            const std::shared_ptr<platform::UIView>& incoming, Transition transition,
                            std::function<void()> completion = {});
};

}  // namespace kestrin
