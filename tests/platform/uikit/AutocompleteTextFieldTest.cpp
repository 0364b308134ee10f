/*
 * Drives an autocompleting text field through single edits and checks what it offers after them.
 * An edit sends the current text to the data source; the rest that comes back is shown on the
 * accept button, which serves as the field's right view. Pressing the button appends that rest to
 * the text and tells the delegate. The two fakes record what they receive, so the tests can check
 * the calls as well as the visible state.
 */
#include "platform/uikit/AutocompleteTextField.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/uikit/AutocompleteDataSource.h"
#include "platform/uikit/AutocompleteTextFieldDelegate.h"
#include "platform/uikit/UIButton.h"
#include "tests/support/uikit/UIKitTestCase.h"

namespace kestrin::test {
namespace {

// Completes with the rest of "ann@example.org" and records what it was asked.
class WordSource : public platform::AutocompleteDataSource {
public:
    std::string textFieldCompletionForPrefixIgnoreCase(platform::AutocompleteTextField&, const std::string& prefix,
                                                       bool) override {
        // Recorded before the checks below, so prefixes that get no completion are listed too.
        asked.push_back(prefix);
        const std::string word = "ann@example.org";
        if (prefix.empty() || prefix.size() >= word.size() || word.compare(0, prefix.size(), prefix) != 0) return "";
        return word.substr(prefix.size());
    }
    std::vector<std::string> asked;
};

class Accepting : public platform::AutocompleteTextFieldDelegate {
public:
    void autocompleteTextFieldDidAcceptCompletion(platform::AutocompleteTextField& field) override {
        // Reads the field during the callback, so the entry proves that the completed text was
        // already in place when the delegate was told.
        accepted.push_back(field.text());
    }
    std::vector<std::string> accepted;
};

class AutocompleteTextFieldTest : public UIKitTestCase {};

TEST_F(AutocompleteTextFieldTest, EachEditAsksAgainAndTheButtonAcceptsTheShownRest) {
    auto field = std::make_shared<platform::AutocompleteTextField>(platform::CGRectMake(0, 0, 250, 44));
    auto source = std::make_shared<WordSource>();
    auto delegate = std::make_shared<Accepting>();
    field->setAutocompleteDataSource(source);
    field->setAutocompleteDelegate(delegate);
    // Typed one character at a time, because the source must be asked once per edit and not once
    // for the finished text.
    for (const char c : std::string("an")) field->insertText(std::string(1, c));
    EXPECT_EQ(source->asked, (std::vector<std::string>{"a", "an"}));
    EXPECT_EQ(field->autocompleteString(), "n@example.org");
    EXPECT_EQ(field->rightView(), field->acceptButton());
    EXPECT_EQ(field->acceptButton()->titleForState(platform::UIControlStateNormal), "n@example.org");
    // The rest stands after the typed text, inside the field.
    EXPECT_GT(field->acceptButton()->frame().origin.x, 0);
    EXPECT_LE(field->acceptButton()->frame().origin.x + field->acceptButton()->frame().size.width, 250);

    field->deleteBackward();
    EXPECT_EQ(field->autocompleteString(), "nn@example.org");
    // The text is now "ax", which the word does not start with, so both the offer and the button
    // must go.
    field->insertText("x");
    EXPECT_EQ(field->autocompleteString(), "");
    EXPECT_FALSE(field->rightView());
    field->deleteBackward();

    field->acceptButton()->sendActionsForControlEvents(platform::UIControlEventTouchUpInside);
    EXPECT_EQ(field->text(), "ann@example.org");
    EXPECT_EQ(delegate->accepted, std::vector<std::string>{"ann@example.org"});
    EXPECT_EQ(field->autocompleteString(), "");
    // Nothing to accept leaves the text alone.
    field->commitAutocompleteText();
    EXPECT_EQ(field->text(), "ann@example.org");
}

TEST_F(AutocompleteTextFieldTest, WithoutASourceNothingIsOffered) {
    auto field = std::make_shared<platform::AutocompleteTextField>(platform::CGRectMake(0, 0, 250, 44));
    field->insertText("a");
    EXPECT_EQ(field->autocompleteString(), "");
    EXPECT_FALSE(field->rightView());
}

}  // namespace
}  // namespace kestrin::test
