#pragma once

#include <string>

#include "platform/graphics/NSRange.h"

namespace platform {

class UITextField;

// What a text field asks and tells its delegate; the defaults allow everything.
class UITextFieldDelegate {
public:
    virtual ~UITextFieldDelegate() = default;
    virtual bool textFieldShouldBeginEditing(UITextField&) { return true; }
    virtual void textFieldDidBeginEditing(UITextField&) {}
    virtual bool textFieldShouldEndEditing(UITextField&) { return true; }
    virtual void textFieldDidEndEditing(UITextField&) {}
    // A change of the characters in `range` (UTF-16 units) to `replacement`;
    // false refuses it.
    virtual bool textFieldShouldChangeCharactersInRangeReplacementString(UITextField&, NSRange,
                                                                         const std::string&) {
        return true;
    }
    virtual bool textFieldShouldClear(UITextField&) { return true; }
    virtual bool textFieldShouldReturn(UITextField&) { return true; }
};

}  // namespace platform
