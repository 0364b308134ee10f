#pragma once

#include <memory>

#include "platform/uikit/UIResponder.h"

namespace platform {

class UIView;
class UIGestureRecognizer;

enum class UIEventType { Touches, Motion, RemoteControl, Presses };
enum class UIEventSubtype { None, MotionShake };

// One event: a moment of a touch sequence (every finger on screen) or a
// motion. Touch events carry their touches; other kinds carry none.
class UIEvent {
public:
    UIEvent(UIEventType type, double timestamp, UITouchSet touches = {},
            UIEventSubtype subtype = UIEventSubtype::None)
        : type_(type), subtype_(subtype), timestamp_(timestamp), touches_(std::move(touches)) {}

    UIEventType type() const { return type_; }
    UIEventSubtype subtype() const { return subtype_; }
    double timestamp() const { return timestamp_; }
    const UITouchSet& allTouches() const { return touches_; }
    // The touches whose view is the given view.
    UITouchSet touchesForView(const UIView* view) const;
    // The touches a recognizer receives.
    UITouchSet touchesForGestureRecognizer(const UIGestureRecognizer* recognizer) const;

private:
    UIEventType type_;
    UIEventSubtype subtype_;
    double timestamp_;
    UITouchSet touches_;
};

}  // namespace platform
