/*
 * Creates view controllers from storyboards, either by scene identifier or, without one, from the
 * initial scene. Both functions load the storyboard anew by name and pass a failed lookup on as
 * null, so callers have to test the result.
 */
#include "ZMExtensions/UIStoryboard+Extensions.h"

#include "platform/uikit/UIStoryboard.h"

namespace zm {

std::shared_ptr<platform::UIViewController> firstController(const std::string& name,
                                                            const platform::NSBundle* bundle) {
    auto storyboard = platform::UIStoryboard::storyboardWithName(name, bundle);
    return storyboard ? storyboard->instantiateInitialViewController() : nullptr;
}

std::shared_ptr<platform::UIViewController> controller(const std::string& name,
                                                       const std::optional<std::string>& controllerId,
                                                       const platform::NSBundle* bundle) {
    if (!controllerId) return firstController(name, bundle);
    auto storyboard = platform::UIStoryboard::storyboardWithName(name, bundle);
    // The storyboard is tested first because a wrong name gives null here.
    return storyboard ? storyboard->instantiateViewControllerWithIdentifier(*controllerId) : nullptr;
}

}  // namespace zm
