/*
 * Checks the launcher's item model: what its archive carries, how damaged archives are refused,
 * and when a badge change reaches the launcher. Archives are made or built by hand as plain values
 * and read back through the item's own decoder. The badge test uses the recording launcher to see
 * what the item reports.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/support/uikit/UIKitTestCase.h"
#include "tests/ui/browse/LauncherFixture.h"
#include "ui/browse/LauncherItem.h"

namespace kestrin::test {

namespace {

using LauncherItemTest = UIKitTestCase;

TEST_F(LauncherItemTest, AnArchiveKeepsTheFourFieldsAndNothingElse) {
    // All four archived fields get values that differ from the defaults, so a field lost on the
    // way shows up in the copy.
    auto item = LauncherItem::initWithTitleURLCanDelete("Bank", "kestrin://item/1", true);
    item->style = "card";
    item->setBadgeNumber(3);
    const auto archive = item->encodeWithCoder();
    ASSERT_TRUE(archive.dictionary());
    EXPECT_EQ(archive.dictionary()->size(), 4u) << "the badge, item, launcher and delegate are not archived";
    platform::Error error;
    auto copy = LauncherItem::initWithCoder(archive, &error);
    ASSERT_TRUE(copy) << error.localizedDescription();
    EXPECT_EQ(copy->title, "Bank");
    EXPECT_EQ(copy->URL, "kestrin://item/1");
    EXPECT_EQ(copy->style, "card");
    EXPECT_TRUE(copy->canDelete);
    // The original has badge 3, which is not archived, so the copy starts at 0.
    EXPECT_EQ(copy->badgeNumber(), 0);
    EXPECT_FALSE(LauncherItem::initWithTitleURL("Note", "")->canDelete);
}

TEST_F(LauncherItemTest, ADamagedArchiveIsRefusedWithAnError) {
    struct Case {
        const char* what;
        platform::Value archive;
        bool readable;
    };
    // The broken archives hold one wrongly typed value and nothing else. Missing keys are
    // accepted, as the last case shows, so the wrong type alone must cause the refusal.
    platform::Value wrongTitle;
    wrongTitle.set(LauncherItem::kTitleKey, 12);
    platform::Value wrongFlag;
    wrongFlag.set(LauncherItem::kCanDeleteKey, "yes");
    platform::Value titleOnly;
    titleOnly.set(LauncherItem::kTitleKey, "Only");
    const std::vector<Case> cases = {
        {"a text instead of a dictionary", platform::Value("title"), false},
        {"no value", platform::Value(), false},
        {"a number as title", wrongTitle, false},
        {"a text as the delete flag", wrongFlag, false},
        {"missing keys read as empty", titleOnly, true},
    };
    for (const auto& c : cases) {
        platform::Error error;
        auto item = LauncherItem::initWithCoder(c.archive, &error);
        EXPECT_EQ(item != nullptr, c.readable) << c.what;
        if (!c.readable) {
            EXPECT_FALSE(error.domain.empty()) << c.what;
        }
    }
    // The same archive read without an error argument, which may be left out. The absent URL and
    // delete flag come back as empty and false.
    auto partial = LauncherItem::initWithCoder(titleOnly);
    ASSERT_TRUE(partial);
    EXPECT_EQ(partial->title, "Only");
    EXPECT_TRUE(partial->URL.empty());
    EXPECT_FALSE(partial->canDelete);
}

TEST_F(LauncherItemTest, ABadgeNumberIsShownByTheLauncher) {
    auto launcher = std::make_shared<RecordingLauncher>();
    // The launcher is passed as the delegate only. Being the delegate does not make it the item's
    // launcher, so badge 2 below is recorded nowhere.
    auto item = LauncherItem::initWithITEM(nullptr, "Mail", "", false, launcher);
    EXPECT_FALSE(item->dbItem);
    EXPECT_EQ(item->delegate(), launcher);
    item->setBadgeNumber(2);
    EXPECT_TRUE(launcher->calls.empty()) << "no launcher yet";
    item->setLauncher(launcher);
    item->setBadgeNumber(5);
    EXPECT_EQ(item->badgeNumber(), 5);
    // Only the change made after setLauncher appears; attaching the launcher does not report the
    // earlier badge 2 afterwards.
    EXPECT_EQ(launcher->calls, std::vector<std::string>{"badge 5"});
}

}  // namespace

}  // namespace kestrin::test
