// The rules of added fields: what may still be added, where a field goes by
// its tag, the row of a field of the user's own and its free names.

#include <gtest/gtest.h>

#include "ui/edit/ItemEditFieldAdder.h"

namespace kestrin::test {
namespace {

ItemEditRow field(const std::string& name, long tag) {
    ItemEditRow row;
    row.kind = ItemEditRow::Kind::Field;
    row.fieldName = name;
    row.tag = tag;
    return row;
}

ItemEditRow addField() {
    ItemEditRow row;
    row.kind = ItemEditRow::Kind::AddField;
    row.tag = 1000;
    return row;
}

TEST(ItemEditFieldAdderTest, AvailableFieldsAreTheDefaultsNotShownYet) {
    const std::vector<ItemEditRow> rows = {field("addNote", 91), field("addWebsiteLogin", 97), addField()};
    EXPECT_EQ(ItemEditFieldAdder::availableSecondaryFields(rows),
              (std::vector<std::string>{"addContactName", "addContactPhone", "addContactMobile", "addContactEmail",
                                        "addWebsiteUrl", "addWebsitePassword"}));
    EXPECT_EQ(ItemEditFieldAdder::availableSecondaryFields({addField()}), ItemEditFieldAdder::defaultNoteFields());
}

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
    const auto first = ItemEditFieldAdder::createFakeFieldDictionaryForName(" Locker ", "Numeric Password", {addField()});
    EXPECT_EQ(first.tag, 100);
    EXPECT_EQ(first.fieldName, "custom_ Locker ");
    EXPECT_EQ(first.localizedFieldName, " Locker ");
    EXPECT_EQ(first.type, "Numeric Password");
    EXPECT_EQ(first.text, "");
    const auto second =
        ItemEditFieldAdder::createFakeFieldDictionaryForName("Door", "String", {field("custom_ Locker ", 100), addField()});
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
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(ItemEditFieldAdder::doesAFieldAlreadyExistsForName(c.name, rows, stored), c.refused);
    }
}

}  // namespace
}  // namespace kestrin::test
