/*
 * Holds the title, style and handler of one quick action, fixed at construction and exposed
 * through const getters. Nothing here runs the handler.
 */
#pragma once

#include <functional>
#include <memory>
#include <string>

namespace platform {

enum class UIPreviewActionStyle { Default = 0, Selected, Destructive };

class UIViewController;

// A quick action offered under a peek.
class UIPreviewAction {
public:
    using Handler = std::function<void(UIPreviewAction&, const std::shared_ptr<UIViewController>&)>;
    static std::shared_ptr<UIPreviewAction> actionWithTitle(std::string title, UIPreviewActionStyle style,
                                                            Handler handler) {
        return std::make_shared<UIPreviewAction>(std::move(title), style, std::move(handler));
    }
    // A null handler is accepted and stored as an empty function, so test handler() before calling
    // it: calling an empty std::function throws.
    UIPreviewAction(std::string title, UIPreviewActionStyle style, Handler handler)
        : title_(std::move(title)), style_(style), handler_(std::move(handler)) {}
    // Virtual, so that a subclass can be destroyed through, and recognised from, a base pointer.
    virtual ~UIPreviewAction() = default;
    const std::string& title() const { return title_; }
    UIPreviewActionStyle style() const { return style_; }
    const Handler& handler() const { return handler_; }

private:
    std::string title_;
    UIPreviewActionStyle style_;
    Handler handler_;
};

}  // namespace platform
