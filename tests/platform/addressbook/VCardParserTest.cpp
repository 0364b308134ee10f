/*
 * Checks what the vCard parser makes of whole texts: which people it keeps, in what order, and how
 * many blocks it leaves out. A table of named texts runs through one parameterized test. Two
 * further tests build their texts from the parser's own limits, so they follow when those
 * constants change.
 */
#include "platform/addressbook/VCardParser.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace platform {
namespace {

struct ParseCase {
    const char* name;
    std::string text;
    std::vector<ABRecord> people;
    // Counts blocks that were begun but not kept; stray lines outside a block add nothing.
    std::size_t skipped;
};

class VCardParserCases : public ::testing::TestWithParam<ParseCase> {};

TEST_P(VCardParserCases, ReadsThePeopleItCanAndCountsTheBlocksLeftOut) {
    const auto& c = GetParam();
    const auto result = VCardParser::parse(c.text);
    // Stops the test when the counts differ, because the loop below uses one index for both lists.
    ASSERT_EQ(result.people.size(), c.people.size());
    for (std::size_t i = 0; i < c.people.size(); ++i) {
        EXPECT_EQ(result.people[i].name, c.people[i].name) << i;
        EXPECT_EQ(result.people[i].emails, c.people[i].emails) << i;
    }
    EXPECT_EQ(result.skippedBlocks, c.skipped);
}

// The function at the end turns the name field into the test name, so the names must be unique and
// hold no spaces or punctuation. In the folded case the line break and the one space after it
// vanish, which joins exa and mple.org. In the unclosed case the second BEGIN drops Lost and the
// end of the text drops Cut, which makes 2 skipped blocks.
INSTANTIATE_TEST_SUITE_P(
    Texts, VCardParserCases,
    ::testing::Values(
        ParseCase{"TwoCardsInOrderWithCRLF",
                  "BEGIN:VCARD\r\nVERSION:3.0\r\nFN:Ann Lee\r\nEMAIL;TYPE=work:ann@work.org\r\n"
                  "EMAIL;TYPE=home:ann@home.org\r\nEND:VCARD\r\nBEGIN:VCARD\r\nFN:Bob\r\n"
                  "item1.EMAIL:bob@example.org\r\nEND:VCARD\r\n",
                  {{"Ann Lee", {"ann@work.org", "ann@home.org"}}, {"Bob", {"bob@example.org"}}}, 0},
        ParseCase{"FoldedLinesEscapesAndLowerCaseNames",
                  "begin:vcard\nfn:Carl\\, Jr.\nemail:carl@exa\n mple.org\nEMAIL:mailto:c2@example.org\nend:vcard\n",
                  {{"Carl, Jr.", {"carl@example.org", "c2@example.org"}}}, 0},
        ParseCase{"NoEmailAndEmptyValuesGiveAPersonWithoutAddresses",
                  "BEGIN:VCARD\nFN:Dee\nEMAIL:\nEMAIL;TYPE=x:   \nEND:VCARD\n", {{"Dee", {}}}, 0},
        ParseCase{"AnUnclosedBlockIsLeftOutTheNextOneKept",
                  "BEGIN:VCARD\nFN:Lost\nEMAIL:lost@example.org\nBEGIN:VCARD\nFN:Eve\nEMAIL:eve@example.org\n"
                  "END:VCARD\nBEGIN:VCARD\nFN:Cut\nEMAIL:cut@exam",
                  {{"Eve", {"eve@example.org"}}}, 2},
        ParseCase{"LinesOutsideBlocksAndWithoutColonAreIgnored",
                  "EMAIL:stray@example.org\ngarbage\nBEGIN:VCARD\nno colon here\nEMAIL:f@example.org\nEND:VCARD\n"
                  "END:VCARD\n",
                  {{"", {"f@example.org"}}}, 0},
        ParseCase{"AnOverlongValueDropsItsCard",
                  "BEGIN:VCARD\nEMAIL:" + std::string(VCardParser::kMaxValueBytes + 1, 'a') +
                      "\nEND:VCARD\nBEGIN:VCARD\nEMAIL:g@example.org\nEND:VCARD\n",
                  {{"", {"g@example.org"}}}, 1},
        ParseCase{"NothingAtAll", "", {}, 0}),
    [](const ::testing::TestParamInfo<ParseCase>& info) { return std::string(info.param.name); });

TEST(VCardParserBoundsTest, TooManyAddressesOnOneCardDropTheCard) {
    std::string text = "BEGIN:VCARD\n";
    // The loop includes the limit itself and so writes one address too many. The card is then
    // dropped whole, not shortened to the limit.
    for (std::size_t i = 0; i <= VCardParser::kMaxEmailsPerPerson; ++i) text += "EMAIL:p" + std::to_string(i) + "@x.org\n";
    text += "END:VCARD\n";
    const auto result = VCardParser::parse(text);
    EXPECT_TRUE(result.people.empty());
    EXPECT_EQ(result.skippedBlocks, 1u);
}

TEST(VCardParserBoundsTest, TextBeyondTheSizeBoundIsNotRead) {
    // The line feeds fill the limit exactly, so the card starts at the first byte beyond it.
    std::string text(VCardParser::kMaxTextBytes, '\n');
    text += "BEGIN:VCARD\nEMAIL:late@example.org\nEND:VCARD\n";
    EXPECT_TRUE(VCardParser::parse(text).people.empty());
}

}  // namespace
}  // namespace platform
