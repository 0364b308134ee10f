/*
 * Hands each touch phase, unchanged, to the next responder, so an unhandled touch climbs the chain
 * until a responder without a next one drops it. An override that does not call the base ends the
 * climb there.
 */
#include "platform/uikit/UIResponder.h"

namespace platform {

void UIResponder::touchesBegan(const UITouchSet& touches, const UIEvent& event) {
    if (auto next = nextResponder()) next->touchesBegan(touches, event);
}

void UIResponder::touchesMoved(const UITouchSet& touches, const UIEvent& event) {
    if (auto next = nextResponder()) next->touchesMoved(touches, event);
}

void UIResponder::touchesEnded(const UITouchSet& touches, const UIEvent& event) {
    if (auto next = nextResponder()) next->touchesEnded(touches, event);
}

void UIResponder::touchesCancelled(const UITouchSet& touches, const UIEvent& event) {
    if (auto next = nextResponder()) next->touchesCancelled(touches, event);
}

}  // namespace platform
