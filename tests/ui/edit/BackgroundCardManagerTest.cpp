/*
 * Checks how the background list is read, flattened into one order, matched to sections by file
 * name and turned into pictures. The tests write the list or paint pictures into the resource
 * folder of the fixture, then call static functions that look there through the main bundle. List
 * and pictures must therefore be in place before the call. Bad input gives an empty result or the
 * default picture, and the last test runs the same functions over the app's own resources.
 */
#include <gtest/gtest.h>

#include "tests/ui/edit/BackgroundSelectorFixture.h"
#include "ui/edit/BackgroundCardManager.h"

namespace kestrin::test {
namespace {

using Manager = BackgroundCardManager;
using BackgroundCardManagerTest = BackgroundSelectorTest;

// A section without an id becomes "?" instead of being dropped, so the positions stay true and the
// comparison shows the gap.
std::vector<std::string> ids(const platform::Value::Array& sections) {
    std::vector<std::string> out;
    for (const auto& s : sections) out.push_back(s["id"].stringOr("?"));
    return out;
}

TEST_F(BackgroundCardManagerTest, AListThatIsMissingDamagedOrNotAnArrayGivesNoSections) {
    struct Case {
        const char* name;
        std::optional<std::string> content;
    };
    // The dictionary is a valid property list with the wrong root type, and the last content is
    // one byte over the limit.
    const std::vector<Case> cases = {
        {"missing", std::nullopt},
        {"not a property list", std::string("this is not a list")},
        {"a dictionary", std::string("<?xml version=\"1.0\"?><plist version=\"1.0\"><dict/></plist>")},
        {"too large", std::string(Manager::kMaxListBytes + 1, ' ')},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Clears what the round before wrote, so the case without content really has no file.
        // Removing a file that does not exist is no error.
        std::filesystem::remove(resources / "CardBackgrounds.plist");
        if (c.content) writeRawList(*c.content);
        // The two calls report failure differently: the sections are an empty optional, the flat
        // order an empty array.
        EXPECT_FALSE(Manager::backgroundBySection());
        EXPECT_TRUE(Manager::backgroundOrderBySection().empty());
    }
    // A good list after the bad ones must be read at once, so no failure may be remembered between
    // calls.
    writeList(standardList());
    ASSERT_TRUE(Manager::backgroundBySection());
    EXPECT_EQ(ids(*Manager::backgroundBySection()), (std::vector<std::string>{"A", "B", "Other"}));
}

TEST_F(BackgroundCardManagerTest, TheOrderRunsSectionAfterSectionAndSkipsBadEntries) {
    auto list = standardList();
    // An entry that is not a dictionary, and a section without items.
    (*list[0].dictionary())["catItems"].array()->insert((*list[0].dictionary())["catItems"].array()->begin(), "stray");
    // This section has an id but no "catItems" at all, and must add nothing to the order.
    list.push_back(platform::Value::Dictionary{{"id", "Empty"}});
    writeList(list);
    std::vector<std::string> names;
    for (const auto& entry : Manager::backgroundOrderBySection()) names.push_back(entry["fileName"].stringOr("?"));
    // The stray entry stood first, so A1.png is only found if reading goes on past it. Dup.png
    // stays in both places: 5 + 5 + 1 = 11 names, with no duplicates removed.
    EXPECT_EQ(names, (std::vector<std::string>{"A1.png", "A2.png", "A3.png", "A4.png", "Dup.png", "B1.png", "B2.png",
                                               "B3.png", "B4.png", "Dup.png", "O1.png"}));
}

TEST_F(BackgroundCardManagerTest, OtherCatchesEveryNameNotClaimedBeforeIt) {
    // The sections list no files, so the answer can come only from the id, the file name and the
    // order of the sections.
    const platform::Value::Array sections = {section("A", {}), section("Other", {}), section("B", {})};
    struct Case {
        std::string fileName;
        std::optional<std::string> section;
    };
    const std::vector<Case> cases = {
        {"Card_A_Blue.png", "A"},
        {"Card_B_Red.png", "Other"},  // B comes after Other: never reached
        {"Card_a_lower.png", "Other"},  // the case must match
        {"Plain.png", "Other"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.fileName);
        auto found = Manager::getCategoryForFileNameInSection(c.fileName, sections);
        ASSERT_EQ(found.has_value(), c.section.has_value());
        if (found) {
            EXPECT_EQ((*found)["id"].stringOr("?"), *c.section);
        }
    }
    // Without a section "Other" an unmatched name belongs nowhere, and the result is empty.
    EXPECT_FALSE(Manager::getCategoryForFileNameInSection("Plain.png", {section("A", {}), section("B", {})}));
}

TEST_F(BackgroundCardManagerTest, BackgroundNamesResolveOnlyInsideTheResources) {
    paintPicture("Default", platform::UIColor::blueColor());
    paintPicture("Chosen", platform::UIColor::redColor());
    // A picture beside the resources folder that a hostile name could reach.
    const auto outside = root() / "Outside.png";
    // The resources folder lies directly under root(), so both "../Outside.png" and the absolute
    // path lead to a real picture. Getting the default instead is then due to the name and not to
    // a missing file.
    std::filesystem::copy_file(resources / "Chosen.png", outside);
    struct Case {
        std::optional<std::string> name;
        std::string shown;
    };
    const std::vector<Case> cases = {
        {"Chosen.png", "Chosen.png"},
        {std::nullopt, "Default.png"},
        {"Missing.png", "Default.png"},
        {"../Outside.png", "Default.png"},
        {outside.string(), "Default.png"},
        {"sub/Chosen.png", "Default.png"},
        {"..", "Default.png"},
        {"", "Default.png"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name.value_or("(none)"));
        auto image = Manager::backgroundImageForName(c.name, std::string("Default.png"));
        ASSERT_TRUE(image);
        EXPECT_EQ(image->name(), c.shown);
    }
    // The default name is held to the same rule as the wanted one, so with both outside there is
    // no picture at all.
    EXPECT_FALSE(Manager::backgroundImageForName(std::string("../Outside.png"), std::string("../Outside.png")));
    EXPECT_FALSE(Manager::fileNameOfEntry(platform::Value::Dictionary{{"fileName", "../Outside.png"}}));
    EXPECT_FALSE(Manager::generateThumbnailForFile("../Outside.png"));
}

TEST_F(BackgroundCardManagerTest, APreviewVariantIsPreferredForXibBackgrounds) {
    paintPicture("Card_XibBackground", platform::UIColor::redColor());
    paintPicture("Card_XibSMBackground", platform::UIColor::greenColor());
    paintPicture("Only_XibBackground", platform::UIColor::redColor());
    paintPicture("Plain", platform::UIColor::blueColor());
    struct Case {
        std::string file;
        std::string shown;
    };
    // The image's name tells which file was loaded. Card_XibBackground.png gives way to
    // Card_XibSMBackground.png, Only_XibBackground.png has no such variant and is used itself, and
    // Plain.png does not follow the pattern.
    for (const auto& c : {Case{"Card_XibBackground.png", "Card_XibSMBackground.png"},
                          Case{"Only_XibBackground.png", "Only_XibBackground.png"}, Case{"Plain.png", "Plain.png"}}) {
        SCOPED_TRACE(c.file);
        auto image = Manager::generateThumbnailForFile(c.file);
        ASSERT_TRUE(image);
        EXPECT_EQ(image->name(), c.shown);
    }
    EXPECT_FALSE(Manager::generateThumbnailForFile("Missing.png"));
}

TEST_F(BackgroundCardManagerTest, TheShippedListNamesPicturesThatExist) {
    // Replaces the test's folder with the app's resources, so a change to the shipped list or its
    // pictures can fail this test.
    useShippedResources();
    const auto sections = Manager::backgroundBySection();
    ASSERT_TRUE(sections);
    ASSERT_FALSE(sections->empty());
    EXPECT_EQ(sections->back()["id"].stringOr(""), Manager::kOtherSectionId) << "Other comes last and takes the rest";
    for (const auto& entry : Manager::backgroundOrderBySection()) {
        const auto name = Manager::fileNameOfEntry(entry);
        ASSERT_TRUE(name);
        EXPECT_TRUE(Manager::generateThumbnailForFile(*name)) << *name;
        // Every shipped background falls in the section that lists it.
        auto owner = Manager::getCategoryForFileNameInSection(*name, *sections);
        ASSERT_TRUE(owner);
        // The owner is chosen by the file name, while the list groups files by hand. A newly
        // shipped background must be named so that both agree.
        bool listed = false;
        for (const auto& item : *(*owner)["catItems"].array()) listed = listed || item["fileName"] == entry["fileName"];
        EXPECT_TRUE(listed) << *name;
    }
}

}  // namespace
}  // namespace kestrin::test
