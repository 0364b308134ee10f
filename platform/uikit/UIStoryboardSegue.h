#pragma once

#include <functional>
#include <memory>
#include <string>

namespace platform {

class UIViewController;

// A segue being performed: its identifier and the two controllers. A custom
// segue carries the code that shows the destination.
class UIStoryboardSegue {
public:
    UIStoryboardSegue(std::string identifier, std::shared_ptr<UIViewController> source,
                      std::shared_ptr<UIViewController> destination)
        : identifier_(std::move(identifier)), source_(std::move(source)), destination_(std::move(destination)) {}
    virtual ~UIStoryboardSegue() = default;

    const std::string& identifier() const { return identifier_; }
    const std::shared_ptr<UIViewController>& sourceViewController() const { return source_; }
    const std::shared_ptr<UIViewController>& destinationViewController() const { return destination_; }

    // Runs the custom segue's code (the storyboard performs the standard kinds itself).
    virtual void perform() {
        if (performHandler_) performHandler_(*this);
    }
    void setPerformHandler(std::function<void(UIStoryboardSegue&)> handler) { performHandler_ = std::move(handler); }

private:
    std::string identifier_;
    std::shared_ptr<UIViewController> source_;
    std::shared_ptr<UIViewController> destination_;
    std::function<void(UIStoryboardSegue&)> performHandler_;
};

}  // namespace platform
