// The rules of added fields: what may still be added, where a field goes by
// its tag, the row of a field of the user's own and its free names.

#include <gtest/gtest.h>

#include "ui/edit/ItemEditFieldAdder.h"

namespace kestrin::test {
namespace {

// Checks the rules for added fields on rows built by hand, without an editor or a store. The rows
// passed in decide which default fields are still on offer, where a tag belongs and which tag the
// next field of the user's own takes. The names already stored come in as a separate list when a
// new name is checked.
ItemEditRow field(const std::string& name, long tag) {
    ItemEditRow row;
    row.kind = ItemEditRow::Kind::Field;
    row.fieldName = name;
    row.tag = tag;
    return row;
}

// Its tag of 1000 lies above those of the field rows used here, 91 to 100, which keeps this row
// behind them.
ItemEditRow addField() {
    ItemEditRow row;
    row.kind = ItemEditRow::Kind::AddField;
    row.tag = 1000;
    return row;
}

TEST(ItemEditFieldAdderTest, AvailableFieldsAreTheTemplatesDefaultsNotShownYet) {
    // A name is offered when it is a default, is defined by the template and has no field row yet.
    // The offer keeps the order of this list.
    const auto& all = ItemEditFieldAdder::defaultNoteFields();
    struct Case {
        const char* what;
        std::vector<ItemEditRow> rows;
        std::vector<std::string> templateFields;
        std::vector<std::string> available;
    } cases[] = {
        {"a template with every default field, two shown",
         {field("addNote", 91), field("addWebsiteLogin", 97), addField()},
         all,
         {"addContactName", "addContactPhone", "addContactMobile", "addContactEmail", "addWebsiteUrl",
          "addWebsitePassword"}},
        {"a template with every default field, none shown", {addField()}, all, all},
        // A field the template lacks could not be saved: never offered.
        {"a template with the note only", {addField()}, {"Username", "Password", "addNote"}, {"addNote"}},
        {"a template with the note only, shown", {field("addNote", 91), addField()}, {"addNote"}, {}},
        {"a template of main fields only", {addField()}, {"Username", "Password", "Url"}, {}},
        // "Add field" itself never hides a name.
        {"the Add field row named like a default", {[] { auto r = addField(); r.fieldName = "addNote"; return r; }()},
         {"addNote"}, {"addNote"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(ItemEditFieldAdder::availableSecondaryFields(c.rows, c.templateFields), c.available);
    }
}

// 93 falls between 91 and 95 and gives index 1. An equal tag goes behind its like, so 95 gives 2.
// For 1000 no row is greater, hence nullopt.
TEST(ItemEditFieldAdderTest, AFieldGoesBeforeTheFirstRowOfAGreaterTag) {
    const std::vector<ItemEditRow> rows = {field("a", 91), field("b", 95), addField()};
    struct Case {
        long tag;
        std::optional<size_t> at;
    } cases[] = {{90, 0}, {93, 1}, {95, 2}, {999, 2}, {1000, std::nullopt}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.tag);
        EXPECT_EQ(ItemEditFieldAdder::insertionIndexForTag(rows, c.tag), c.at);
    }
}

TEST(ItemEditFieldAdderTest, ACustomFieldTakes100OrThePreviousTagPlusOne) {
    // The "Add field" row does not count as the previous tag, or the result would be 1001. The
    // spaces around the name are kept.
    const auto first = ItemEditFieldAdder::createFakeFieldDictionaryForName(" Locker ", "Numeric Password", {addField()});
    EXPECT_EQ(first.tag, 100);
    EXPECT_EQ(first.fieldName, "custom_ Locker ");
    EXPECT_EQ(first.localizedFieldName, " Locker ");
    EXPECT_EQ(first.type, "Numeric Password");
    EXPECT_EQ(first.text, "");
    const auto second =
        ItemEditFieldAdder::createFakeFieldDictionaryForName("Door", "String", {field("custom_ Locker ", 100), addField()});
    // The field before "Add field" has tag 100, so the next one gets 101.
    EXPECT_EQ(second.tag, 101);
}

TEST(ItemEditFieldAdderTest, NamesAreRefusedWhenEmptyAddedOrStored) {
    const std::vector<ItemEditRow> rows = {field("custom_Locker", 100), addField()};
    const std::vector<std::string> stored = {"custom_Safe"};
    struct Case {
        const char* name;
        bool refused;
    } cases[] = {
        {"", true}, {"Locker", true}, {"Safe", true}, {"locker", false}, {"Garage", false}, {"Locker ", false},
    };
    // The prefix is put before the name and the whole compared exactly: "Locker" meets an added
    // row and "Safe" a stored name, while "locker" and "Locker " with its trailing space are free.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(ItemEditFieldAdder::doesAFieldAlreadyExistsForName(c.name, rows, stored), c.refused);
    }
}

}  // namespace
}  // namespace kestrin::test
