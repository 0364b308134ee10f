/*
 * Runs the base button's handling first, so that control events such as touch-up-inside still
 * fire, and then passes the same touches on. An action fired by touchesEnded therefore runs before
 * the next responder hears of the release.
 */
#include "ui/browse/customButton.h"

namespace kestrin {

void customButton::touchesBegan(const platform::UITouchSet& touches, const platform::UIEvent& event) {
    platform::UIButton::touchesBegan(touches, event);
    if (auto next = nextResponder()) next->touchesBegan(touches, event);
}

void customButton::touchesMoved(const platform::UITouchSet& touches, const platform::UIEvent& event) {
    platform::UIButton::touchesMoved(touches, event);
    if (auto next = nextResponder()) next->touchesMoved(touches, event);
}

void customButton::touchesEnded(const platform::UITouchSet& touches, const platform::UIEvent& event) {
    platform::UIButton::touchesEnded(touches, event);
    if (auto next = nextResponder()) next->touchesEnded(touches, event);
}

}  // namespace kestrin
