/*
 * Applies an input mask to text entered in a field. shouldChangeCharactersWithMask decides who
 * makes a change: it either leaves it to the platform or lets formatInputWithString write the
 * whole new text and then refuses the platform's own edit. Lengths and positions are counted in
 * UTF-16 units, as NSRange counts them, so text and mask are converted before they are measured or
 * indexed.
 */
#include "ui/edit/UITextField+Utils.h"

#include "platform/foundation/UnicodeText.h"
#include "platform/uikit/UITextField.h"

namespace Utils {

namespace {

bool isLetter(char16_t c) { return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z'); }
bool isDigit(char16_t c) { return c >= u'0' && c <= u'9'; }
bool isUpperLetterOrDigit(char16_t c) { return (c >= u'A' && c <= u'Z') || isDigit(c); }

// Only the unaccented letters are upper-cased: a character that case mapping
// would turn into Latin letters ("ß" into "SS") must still be refused.
std::u16string asciiUppercased(std::u16string text) {
    for (auto& c : text)
        if (c >= u'a' && c <= u'z') c = static_cast<char16_t>(c - u'a' + u'A');
    return text;
}

// Whether every unit of the string suits the mask character.
bool suits(std::u16string string, char16_t maskCharacter) {
    // The default rule covers separators too: what follows an inserted separator must still be
    // letters or digits.
    bool (*accepts)(char16_t) = [](char16_t c) { return isLetter(c) || isDigit(c); };
    if (maskCharacter == u'9') {
        accepts = isDigit;
    } else if (maskCharacter == u'Z') {
        // Only this local copy is upper-cased for the test; the caller converts the text it
        // appends itself.
        string = asciiUppercased(std::move(string));
        accepts = isUpperLetterOrDigit;
    }
    for (const char16_t c : string)
        if (!accepts(c)) return false;
    return true;
}

}  // namespace

void formatInputWithString(platform::UITextField& field, const std::string& string, platform::NSRange range,
                           const std::string& mask) {
    const std::u16string maskUnits = platform::unicode::toUTF16(mask);
    const std::string& text = field.text();
    // This also catches an empty mask and keeps the index below in bounds.
    if (range.location >= maskUnits.size()) {
        field.setText(text + string);
        return;
    }
    const char16_t maskCharacter = maskUnits[range.location];
    const bool separator = !isLetter(maskCharacter) && !isDigit(maskCharacter);
    std::string formatted = text;
    // With mask "99/99", text "12" and "3" typed at location 2, the slash goes in first and the
    // result is "12/3". A typed "/" fails the test below, which leaves "12/".
    if (separator) formatted += platform::unicode::fromUTF16(std::u16string(1, maskCharacter));
    std::u16string typed = platform::unicode::toUTF16(string);
    if (suits(typed, maskCharacter)) {
        if (maskCharacter == u'Z') typed = asciiUppercased(std::move(typed));
        formatted += platform::unicode::fromUTF16(typed);
    }
    field.setText(formatted);
}

bool shouldChangeCharactersWithMask(platform::UITextField& field, platform::NSRange range,
                                    const std::string& replacement, const std::string& mask) {
    if (field.tag() == -1 || mask.empty()) return true;
    if (platform::unicode::utf16Length(field.text()) == platform::unicode::utf16Length(mask))
        return replacement.empty();
    if (replacement.empty()) return true;
    // The field already holds the new text after this call, so answering true would let the
    // platform insert the replacement a second time.
    formatInputWithString(field, replacement, range, mask);
    return false;
}

}  // namespace Utils
