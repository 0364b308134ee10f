#pragma once

#include <functional>
#include <memory>

namespace platform {

class UIViewController;

// The presentation and dismissal of controllers: who presents, the style after
// adaptation to the device, the appearance calls on both sides, custom
// animators and presentation controllers. UIViewController's present and
// dismiss delegate here.
class ModalPresentation {
public:
    // Presents `controller` on behalf of `receiver`. Does nothing (and logs)
    // when the presenter already presents, is in the middle of a transition,
    // or is not in a window.
    static void present(const std::shared_ptr<UIViewController>& receiver,
                        const std::shared_ptr<UIViewController>& controller, bool animated,
                        std::function<void()> completion);
    // Dismisses what the receiver presents, else the receiver's own presentation.
    static void dismiss(const std::shared_ptr<UIViewController>& receiver, bool animated,
                        std::function<void()> completion);
};

}  // namespace platform
