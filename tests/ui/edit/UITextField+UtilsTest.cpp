/*
 * Checks how input into a text field is fitted to a mask. The typing tests give the field a
 * MaskedDelegate and then send it text; the delegate hands each change to
 * Utils::shouldChangeCharactersWithMask, which may refuse it, accept it or add the separator that
 * the mask has at that place. The last test calls the formatting function directly, to see that it
 * raises no change event.
 */
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/uikit/UITextField.h"
#include "platform/uikit/UITextFieldDelegate.h"
#include "ui/edit/UITextField+Utils.h"

namespace kestrin::test {
namespace {

using namespace platform;

// The field editor's delegate as the item editor is: every change passes the mask rule.
class MaskedDelegate : public UITextFieldDelegate {
public:
    explicit MaskedDelegate(std::string mask) : mask_(std::move(mask)) {}
    bool textFieldShouldChangeCharactersInRangeReplacementString(UITextField& field, NSRange range,
                                                                 const std::string& replacement) override {
        return Utils::shouldChangeCharactersWithMask(field, range, replacement, mask_);
    }

private:
    std::string mask_;
};

// One keyboard action: "type x" types x key by key, "paste xy" inserts xy at
// once, "delete" deletes backward, "at N x" types x with the cursor at N.
struct MaskCase {
    const char* name;
    const char* mask;
    const char* start;
    std::vector<std::string> actions;
    const char* expected;
};

void perform(UITextField& field, const std::string& action) {
    if (action == "delete") {
        field.deleteBackward();
    } else if (action.rfind("type ", 0) == 0) {
        // One insertText for each byte, so the mask rule is asked byte by byte. The accented
        // letter of the table arrives as two separate bytes, and neither is accepted.
        for (const char c : action.substr(5)) field.insertText(std::string(1, c));
    } else if (action.rfind("paste ", 0) == 0) {
        field.insertText(action.substr(6));
    } else if (action.rfind("at ", 0) == 0) {
        // For "at 2 3" the second blank is at index 4, so the location is 2 and the typed text is
        // "3".
        const size_t space = action.find(' ', 3);
        const size_t location = std::stoul(action.substr(3, space - 3));
        const std::string typed = action.substr(space + 1);
        // The delegate is asked directly, which lets the test name any location it wants. Accepted
        // text is put at the end, whatever the location was.
        if (auto d = field.delegate();
            d && d->textFieldShouldChangeCharactersInRangeReplacementString(field, {location, 0}, typed)) {
            field.setText(field.text() + typed);
        }
    } else {
        // FAIL needs a void function and returns from perform only, so the caller's loop goes on
        // with the next action.
        FAIL() << "unknown action " << action;
    }
}

TEST(UITextFieldUtilsTest, TypingThroughMasks) {
    // With 99/99 a field holding "12" has its next place at index 2, the slash: typing 3 there
    // yields "12/3", while typing a slash yields just "12/". An "at" row changes the location but
    // not the text: location 2 on "1" gives "1/3".
    const std::vector<MaskCase> cases = {
        {"digit then separator inserted", "99/99", "12", {"type 3"}, "12/3"},
        {"typed separator refused, mask one inserted", "99/99", "12", {"type /"}, "12/"},
        {"typed separator then digit", "99/99", "12", {"type /", "type 3"}, "12/3"},
        {"whole expiry date typed", "99/99", "", {"type 0327"}, "03/27"},
        {"letter at a digit position", "99/99", "1", {"type a"}, "1"},
        {"letters upper-cased, then separator", "ZZ-999", "", {"type ab"}, "AB"},
        {"separator before first digit", "ZZ-999", "", {"type ab1"}, "AB-1"},
        {"whole plate typed", "ZZ-999", "", {"type ab123"}, "AB-123"},
        {"digit at a letter-or-digit position", "ZZ-999", "", {"type 7"}, "7"},
        {"punctuation at a Z position", "ZZ-999", "", {"type ."}, ""},
        {"accented letter at a letter position", "AA", "", {"type \xC3\xA9"}, ""},
        {"sharp s never becomes two letters", "ZZ", "", {"type \xC3\x9F"}, ""},
        {"any letter or digit at an x position", "xx", "", {"type b7"}, "b7"},
        {"full length refuses typing", "99/99", "12/34", {"type 5"}, "12/34"},
        {"full length allows a deletion", "99/99", "12/34", {"delete"}, "12/3"},
        {"deletion after separator keeps it", "99/99", "12/3", {"delete"}, "12/"},
        {"next deletion removes the separator", "99/99", "12/3", {"delete", "delete"}, "12"},
        {"paste at 0 gets no separator", "99/99", "", {"paste 1234"}, "1234"},
        {"after a paste the mask position decides", "99/99", "", {"paste 1234", "type 5", "type 6"}, "12345"},
        {"after a paste a letter at a digit position", "99/99", "", {"paste 1234", "type x"}, "1234"},
        {"paste with a letter is dropped whole", "99/99", "", {"paste 12a4"}, ""},
        {"paste beyond the mask is unchecked", "99", "", {"paste 123", "type x"}, "123x"},
        {"cursor position decides, text goes to the end", "99/99", "12", {"at 0 a"}, "12"},
        {"cursor at a separator inserts it at the end", "99/99", "1", {"at 2 3"}, "1/3"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto field = std::make_shared<UITextField>();
        auto delegate = std::make_shared<MaskedDelegate>(c.mask);
        field->setDelegate(delegate);
        field->setText(c.start);
        for (const auto& action : c.actions) perform(*field, action);
        EXPECT_EQ(field->text(), c.expected);
    }
}

TEST(UITextFieldUtilsTest, FieldsWithoutAMaskTakeEverything) {
    struct Case {
        const char* name;
        long tag;
        const char* mask;
    } cases[] = {{"no mask", 0, ""}, {"tag -1 is never masked", -1, "99"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto field = std::make_shared<UITextField>();
        // The second row has a mask of two digits that would refuse the letter a; only the tag of
        // -1 lets it through.
        field->setTag(c.tag);
        auto delegate = std::make_shared<MaskedDelegate>(c.mask);
        field->setDelegate(delegate);
        field->insertText("a");
        field->insertText("b/c");
        EXPECT_EQ(field->text(), "ab/c");
    }
}

TEST(UITextFieldUtilsTest, FormattingSetsTheTextWithoutChangeEvents) {
    UITextField field;
    int changes = 0;
    field.addTarget(nullptr, "changed:", [&](UIControl&) { ++changes; }, UIControlEventEditingChanged);
    field.setText("AB");
    // Index 2 of ZZ-999 is the dash, so formatting "4" there appends the dash and the digit: "AB"
    // becomes "AB-4".
    Utils::formatInputWithString(field, "4", {2, 0}, "ZZ-999");
    EXPECT_EQ(field.text(), "AB-4");
    // Setting the text and formatting it must both stay silent, as the handler was registered
    // before either.
    EXPECT_EQ(changes, 0);
}

}  // namespace
}  // namespace kestrin::test
