#pragma once

#include <memory>
#include <vector>

namespace platform {

class UITouch;
class UIEvent;

// Touches of one event, in the order they were made.
using UITouchSet = std::vector<std::shared_ptr<UITouch>>;

// An object in the responder chain: views, view controllers, windows and the
// application. Touches a responder does not handle go to its next responder.
// Responders are always held by std::shared_ptr (they hand out weak references
// to themselves).
class UIResponder : public std::enable_shared_from_this<UIResponder> {
public:
    virtual ~UIResponder() = default;

    // The next object of the chain: a view's controller or superview, a
    // controller's view's superview, a window's application.
    virtual std::shared_ptr<UIResponder> nextResponder() const { return nullptr; }

    virtual bool canBecomeFirstResponder() const { return false; }
    virtual bool becomeFirstResponder() { return false; }
    virtual bool canResignFirstResponder() const { return true; }
    virtual bool resignFirstResponder() { return true; }
    virtual bool isFirstResponder() const { return false; }
    // Told by the window once this responder became, or stopped being, first.
    virtual void didBecomeFirstResponderInWindow() {}
    virtual void didResignFirstResponderInWindow() {}

    // Touch delivery; the defaults pass the touches up the chain.
    virtual void touchesBegan(const UITouchSet& touches, const UIEvent& event);
    virtual void touchesMoved(const UITouchSet& touches, const UIEvent& event);
    virtual void touchesEnded(const UITouchSet& touches, const UIEvent& event);
    virtual void touchesCancelled(const UITouchSet& touches, const UIEvent& event);

    // This object as a shared pointer of a derived type (null when it is not one).
    template <class T>
    std::shared_ptr<T> sharedAs() {
        return std::dynamic_pointer_cast<T>(shared_from_this());
    }
    template <class T>
    std::shared_ptr<const T> sharedAs() const {
        return std::dynamic_pointer_cast<const T>(shared_from_this());
    }
};

}  // namespace platform
