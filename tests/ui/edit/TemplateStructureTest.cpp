/*
 * Runs TemplateStructure against a small saved template and checks what each change leaves behind:
 * the order of names, the number of stored objects and whether the context still has unsaved work.
 * Changes go through the fixture's saver, so setting failSaves turns the same calls into failed
 * saves. Names and orders are read back through a fresh TemplateStructure over the same template,
 * so they do not depend on anything the tested object remembers.
 */
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "store/ErrorManagement.h"
#include "tests/ui/edit/TemplateEditorFixture.h"

namespace kestrin::test {
namespace {

using Orders = std::vector<std::pair<std::string, int64_t>>;
using Names = std::vector<std::string>;

TEST_F(TemplateEditorTest, MovingTheThirdFieldToTheTopRenumbersTheMovableFields) {
    TemplateStructure structure(templateItem, saver());
    // Indexes follow the sorted order: 2 is "Url" with order 3, while 3 is "Notes" with order 95,
    // the one that stays put.
    EXPECT_TRUE(TemplateStructure::isMovable(*structure.sortedFields()[2]));
    EXPECT_FALSE(TemplateStructure::isMovable(*structure.sortedFields()[3]));
    // Url goes from index 2 to index 0. The three movable fields are then numbered 1 to 3 in their
    // new order, and Notes keeps 95.
    ASSERT_TRUE(structure.moveField(2, 0));
    EXPECT_EQ(fieldOrders(), (Orders{{"Url", 1}, {"Username", 2}, {"Password", 3}, {"Notes", 95}}));
    EXPECT_FALSE(config()->moc()->hasChanges());
    // A field moved below the fixed one still gets the next number.
    ASSERT_TRUE(structure.moveField(0, 3));
    // Url was dropped at index 3, behind Notes, but gets number 3 and not 96, so sorting puts it
    // in front of Notes again.
    EXPECT_EQ(fieldOrders(), (Orders{{"Username", 1}, {"Password", 2}, {"Url", 3}, {"Notes", 95}}));
    platform::Error error;
    EXPECT_FALSE(structure.moveField(4, 0, &error));
}

TEST_F(TemplateEditorTest, RemovedFieldsAndSectionsLeaveTheStore) {
    TemplateStructure structure(templateItem, saver());
    const size_t fields = countOf(ITEM_FIELD::kEntityName), sections = countOf(FIELD_SECTION::kEntityName);
    // Index 1 is Password. A deletion does not renumber the rest, so the orders keep a gap: 1, 3,
    // 95.
    ASSERT_TRUE(structure.deleteField(structure.sortedFields()[1]));
    EXPECT_EQ(fieldOrders(), (Orders{{"Username", 1}, {"Url", 3}, {"Notes", 95}}));
    EXPECT_EQ(countOf(ITEM_FIELD::kEntityName), fields - 1);

    ASSERT_TRUE(structure.deleteSection(login));
    EXPECT_EQ(sectionNames(), Names{"Other"});
    EXPECT_EQ(countOf(FIELD_SECTION::kEntityName), sections - 1);
    // Its fields stay in the template.
    EXPECT_EQ(fieldOrders().size(), 3u);
    EXPECT_FALSE(config()->moc()->hasChanges());
}

TEST_F(TemplateEditorTest, AReorderingOfSectionsIsSaved) {
    auto third = addSection("Third", 2);
    // Saved before the move, so that the check for unsaved changes below speaks of the move alone.
    ASSERT_TRUE(config()->moc()->save());
    TemplateStructure structure(templateItem, saver());
    auto shown = structure.sortedSections();
    // The caller's list is reordered along with the stored orders: login, other, third becomes
    // third, login, other.
    ASSERT_TRUE(structure.moveSection(shown, 2, 0));
    EXPECT_EQ(shown, (std::vector<std::shared_ptr<FIELD_SECTION>>{third, login, other}));
    EXPECT_EQ(sectionNames(), (Names{"Third", "Login", "Other"}));
    EXPECT_FALSE(config()->moc()->hasChanges());
    ASSERT_TRUE(structure.moveSection(shown, 0, 1));
    EXPECT_EQ(sectionNames(), (Names{"Login", "Third", "Other"}));
}

TEST_F(TemplateEditorTest, ANewSectionIsSavedAfterTheOthersOrLeavesNothing) {
    TemplateStructure structure(templateItem, saver());
    const size_t sections = countOf(FIELD_SECTION::kEntityName);
    auto cancelled = structure.insertSection();
    ASSERT_TRUE(cancelled);
    ASSERT_TRUE(structure.cancelNewSection(cancelled));
    EXPECT_EQ(countOf(FIELD_SECTION::kEntityName), sections);
    EXPECT_FALSE(config()->moc()->hasChanges());

    auto kept = structure.insertSection();
    ASSERT_TRUE(structure.saveNewSection(kept, "Billing"));
    // Billing sorts last, so it was given an order above Other's 1.
    EXPECT_EQ(sectionNames(), (Names{"Login", "Other", "Billing"}));
    EXPECT_EQ(countOf(FIELD_SECTION::kEntityName), sections + 1);
}

TEST_F(TemplateEditorTest, EveryFailedSaveIsReportedAndLeavesNothingBehind) {
    TemplateStructure structure(templateItem, saver());
    TemplateStructure::FieldDefinition definition;
    definition.name = "PIN";
    definition.type = "Numeric Password";
    definition.order = 4;
    struct Case {
        const char* name;
        // Each change is a function, so its fields and sections are looked up when the case runs,
        // after the rollback of the one before.
        std::function<bool()> change;
    } cases[] = {
        {"new field", [&] { return structure.saveField(nullptr, other, definition) != nullptr; }},
        {"changed field", [&] { return structure.saveField(structure.sortedFields()[0], nullptr, definition) != nullptr; }},
        {"deleted field", [&] { return structure.deleteField(structure.sortedFields()[0]); }},
        {"moved field", [&] { return structure.moveField(2, 0); }},
        {"deleted section", [&] { return structure.deleteSection(other); }},
        {"moved sections", [&] {
             auto shown = structure.sortedSections();
             return structure.moveSection(shown, 1, 0);
         }},
        {"new section", [&] { return structure.saveNewSection(structure.insertSection(), "Billing"); }},
        {"cancelled section", [&] { return structure.cancelNewSection(structure.insertSection()); }},
    };
    const Orders orders = fieldOrders();
    const Names names = sectionNames();
    const size_t fields = countOf(ITEM_FIELD::kEntityName), sections = countOf(FIELD_SECTION::kEntityName);
    // From here the saver returns false without touching the context, so pending changes vanish
    // only if TemplateStructure rolls them back itself.
    failSaves = true;
    size_t reports = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_FALSE(c.change());
        // One report for each failed change, no more and no fewer. The count carries over between
        // cases, so a mismatch ends the test instead of spoiling the cases after it.
        ASSERT_EQ(ErrorManagement::recordedReports().size(), ++reports);
        EXPECT_EQ(ErrorManagement::recordedReports().back().context, "save DB");
        // Rolled back: a later save writes none of it.
        EXPECT_FALSE(config()->moc()->hasChanges());
        EXPECT_EQ(fieldOrders(), orders);
        EXPECT_EQ(sectionNames(), names);
        EXPECT_EQ(countOf(ITEM_FIELD::kEntityName), fields);
        EXPECT_EQ(countOf(FIELD_SECTION::kEntityName), sections);
    }
}

}  // namespace
}  // namespace kestrin::test
