#pragma once

#include <string>

#include "platform/graphics/NSRange.h"
#include "platform/uikit/UIScrollViewDelegate.h"

namespace platform {

class UITextView;

// What a text view asks and tells its delegate (which is also its scroll
// view delegate); the defaults allow everything.
class UITextViewDelegate : public UIScrollViewDelegate {
public:
    virtual bool textViewShouldBeginEditing(UITextView&) { return true; }
    virtual bool textViewShouldEndEditing(UITextView&) { return true; }
    virtual void textViewDidBeginEditing(UITextView&) {}
    virtual void textViewDidEndEditing(UITextView&) {}
    virtual bool textViewShouldChangeTextInRangeReplacementText(UITextView&, NSRange, const std::string&) {
        return true;
    }
    virtual void textViewDidChange(UITextView&) {}
    virtual void textViewDidChangeSelection(UITextView&) {}
};

}  // namespace platform
