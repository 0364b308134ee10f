#include "platform/coredata/SharedTexts.h"

#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace kestrin::test {
namespace {

using platform::SharedTexts;

// A text is kept in its first row and shared from its second occurrence on,
// in any column; long texts are never shared.
TEST(SharedTextsTest, SharesATextFromItsSecondOccurrence) {
    struct Case {
        size_t column;
        std::string text;
        bool shared;
    };
    const std::string longText(SharedTexts::kLongestShared + 1, 'x');
    const std::vector<Case> cases = {
        {0, "Login", false},          // first occurrence
        {0, "Login", true},           // second
        {0, "Login", true},           // and every later one
        {1, "Login", true},           // another column with the same text
        {1, "", false},               // an empty text is a text like another
        {1, "", true},
        {2, longText, false},         // too long to share
        {2, longText, false},
        {0, "login", false},          // texts compare byte for byte
        {3, "Wallet", false},         // texts alternating in a column
        {3, "Notes", false},
        {3, "Wallet", true},
        {3, "Notes", true},
        {3, "Wallet", true},
        {3, "Wallets", false},        // a longer text after its prefix
        {3, "Wallet", true},
    };
    SharedTexts texts;
    for (const auto& c : cases) {
        const auto index = texts.share(c.column, c.text);
        ASSERT_EQ(index.has_value(), c.shared) << c.column << " '" << c.text.substr(0, 10) << "'";
        if (index) {
            EXPECT_EQ(texts.at(*index), c.text);
        }
    }
}

// A column of identifiers is no longer followed once its first texts are
// mostly different: its texts stop piling up; a column of repeated texts
// keeps being shared.
TEST(SharedTextsTest, StopsFollowingAColumnOfDifferentTexts) {
    SharedTexts texts;
    const uint32_t rows = SharedTexts::kTrialTexts * 4;
    size_t sharedNames = 0;
    for (uint32_t row = 0; row < rows; ++row) {
        EXPECT_FALSE(texts.share(0, "identifier-" + std::to_string(row)).has_value());
        if (texts.share(1, "category-" + std::to_string(row % 3))) ++sharedNames;
    }
    EXPECT_EQ(sharedNames, rows - 3);  // all but the first of each name
    // The identifiers looked at before the column was left, and the three names.
    EXPECT_LE(texts.size(), SharedTexts::kTrialTexts + 3);
    // A text seen before the column was left is not shared afterwards either.
    EXPECT_FALSE(texts.share(0, "identifier-0").has_value());
}

}  // namespace
}  // namespace kestrin::test
