/*
 * Lets a delegate override just the decisions it cares about when recognizers compete for touches.
 */
#pragma once

namespace platform {

class UIGestureRecognizer;
class UITouch;

// What a recognizer asks its delegate; every answer has the platform's default.
class UIGestureRecognizerDelegate {
public:
    virtual ~UIGestureRecognizerDelegate() = default;
    // Answering false turns the attempt to recognize into Failed.
    virtual bool gestureRecognizerShouldBegin(UIGestureRecognizer&) { return true; }
    // A yes from either recognizer's delegate is enough.
    virtual bool gestureRecognizerShouldRecognizeSimultaneouslyWithGestureRecognizer(UIGestureRecognizer&,
                                                                                     UIGestureRecognizer&) {
        return false;
    }
    virtual bool gestureRecognizerShouldReceiveTouch(UIGestureRecognizer&, const UITouch&) { return true; }
    // Answering true makes the first recognizer hold its claim until the second has failed.
    virtual bool gestureRecognizerShouldRequireFailureOfGestureRecognizer(UIGestureRecognizer&, UIGestureRecognizer&) {
        return false;
    }
};

}  // namespace platform
