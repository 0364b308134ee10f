#pragma once

#include <string>

namespace platform {

enum class UIKeyboardType {
    Default = 0, ASCIICapable, NumbersAndPunctuation, URL, NumberPad, PhonePad, NamePhonePad, EmailAddress,
    DecimalPad, Twitter, WebSearch
};
enum class UIReturnKeyType { Default = 0, Go, Google, Join, Next, Route, Search, Send, Yahoo, Done, EmergencyCall };
enum class UITextAutocapitalizationType { None = 0, Words, Sentences, AllCharacters };
enum class UITextAutocorrectionType { Default = 0, No, Yes };
enum class UIKeyboardAppearance { Default = 0, Dark, Light };

// Keyboard input into a text input that is first responder. The keyboard
// delivers typed text one character at a time, and the return key as "\n".
class UIKeyInput {
public:
    virtual ~UIKeyInput() = default;
    virtual bool hasText() const = 0;
    virtual void insertText(const std::string& text) = 0;
    virtual void deleteBackward() = 0;
};

}  // namespace platform
