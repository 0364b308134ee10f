/*
 * Tests the rows that tie an item to the fields of a web page's form. Such rows have names
 * starting with webform_, and the Username and Password rows point to theirs through
 * form_field_mapping. Writing either row of a pair updates the other, a reset drops the web-form
 * rows and makes the default pair again, and an integrity check restores a missing mapping. Many
 * expectations read the record's rows directly, because names, types, mappings and ciphertext are
 * what has to be right there.
 */
#include "items/ItemErrors.h"
#include "tests/items/ItemsFixture.h"

namespace kestrin::test {
namespace {

using WebFormFieldsTest = ItemsTest;

TEST_F(WebFormFieldsTest, AWebLoginGetsTheDefaultWebFormFieldsMappedToItsLoginAndPassword) {
    auto item = newItem();
    auto record = item->dbItem();
    // The counts are asserted first because the lines below dereference these rows.
    ASSERT_EQ(rowsNamed(*record, "webform_username"), 1u);
    ASSERT_EQ(rowsNamed(*record, "webform_password"), 1u);
    EXPECT_EQ(valueRow(*record, "webform_username")->TYPE(), "text");
    EXPECT_EQ(valueRow(*record, "webform_username")->form_field_name(), "username");
    EXPECT_EQ(valueRow(*record, "webform_password")->TYPE(), "password");
    EXPECT_EQ(valueRow(*record, "Username")->form_field_mapping(), "webform_username");
    EXPECT_EQ(valueRow(*record, "Password")->form_field_mapping(), "webform_password");
    // Not a web template: no web-form fields.
    EXPECT_EQ(rowsNamed(*newItem(kNoteTemplate)->dbItem(), "webform_username"), 0u);
}

TEST_F(WebFormFieldsTest, EditingEitherSideKeepsBothEqualWithTheSameCiphertext) {
    auto item = newItem();
    auto record = item->dbItem();
    auto username = item->getFieldInteractionControllerForFieldName("Username");
    ASSERT_TRUE(item->setValueForFieldIC(std::string("erin"), *username));
    // Equal ciphertext is a stricter demand than equal values: the two rows must hold the same
    // encrypted text, not just texts that decrypt alike.
    EXPECT_EQ(valueRow(*record, "webform_username")->ENC_STRING_CONTENT(),
              valueRow(*record, "Username")->ENC_STRING_CONTENT());
    // The lookup takes the name of the template field, not of the web-form row, and leads from
    // "Username" to "webform_username".
    auto web = item->getWebFieldInteractionControllerForFieldName("Username");
    ASSERT_TRUE(web);
    EXPECT_EQ(web->name(), "webform_username");
    EXPECT_EQ(web->value(), "erin");

    // The page's field written back: the template field follows.
    ASSERT_TRUE(item->setValueForFieldIC(std::string("erin.page"), *web));
    // This controller was obtained before the write through the other one, so it must not answer
    // with the value it had then.
    EXPECT_EQ(username->value(), "erin.page");
    EXPECT_EQ(valueRow(*record, "Username")->ENC_STRING_CONTENT(),
              valueRow(*record, "webform_username")->ENC_STRING_CONTENT());

    // Through the item's value by name too.
    ASSERT_TRUE(item->setValueForFieldName(std::string("s3cr3t"), "Password"));
    EXPECT_EQ(item->getWebFieldInteractionControllerForFieldName("Password")->value(), "s3cr3t");
    // Clearing clears both.
    ASSERT_TRUE(item->setValueForFieldName(std::string(), "Password"));
    // An empty string removes the content of the mapped row altogether instead of leaving an
    // encrypted empty text there.
    EXPECT_FALSE(valueRow(*record, "webform_password")->ENC_STRING_CONTENT());
    // Other values are untouched.
    EXPECT_EQ(username->value(), "erin.page");
}

TEST_F(WebFormFieldsTest, TheListHoldsStoredWebFormValuesWithContentAndNormalisesTheirTypes) {
    auto item = newItem(kNoteTemplate);
    auto record = item->dbItem();
    // Passing no value makes a row without content. The assertion inside leaves only the lambda
    // when it fails, and the test goes on.
    auto add = [&](const std::string& name, const std::string& type, std::optional<std::string> value) {
        auto field = FieldInteractionController::fieldInteractionControllerForFieldName(name, type, record);
        if (value) {
            ASSERT_TRUE(field->storeValue(value, false));
        }
    };
    add("webform_login_username_password", "email", std::string("u"));
    add("webform_PassWord", "text", std::string("p"));
    add("webform_empty", "text", std::nullopt);
    add("webform_search", "search", std::string("q"));
    add("custom_webform", "String", std::string("c"));

    // A new controller over the same record has to find the fields from the stored rows.
    auto reread = ItemInterationController::initWithItem(record);
    auto& list = reread->webFormFieldInteractionControllers();
    std::vector<std::string> names;
    for (const auto& field : list) names.push_back(field->name().value_or(""));
    // "webform_empty" is left out for want of content, and "custom_webform" because the prefix has
    // to stand at the start of the name.
    EXPECT_EQ(names,
              (std::vector<std::string>{"webform_login_username_password", "webform_PassWord", "webform_search"}));
    EXPECT_EQ(valueRow(*record, "webform_login_username_password")->TYPE(), "text");  // username wins
    // The name decides over the given type, whatever its capitals: "webform_PassWord" was added as
    // "text" and becomes "password". "webform_search" contains neither word and keeps its type.
    EXPECT_EQ(valueRow(*record, "webform_PassWord")->TYPE(), "password");
    EXPECT_EQ(valueRow(*record, "webform_search")->TYPE(), "search");

    // The list is read again while it is empty: a value added later is picked up.
    auto other = ItemInterationController::initWithItem(newItem(kNoteTemplate)->dbItem());
    EXPECT_TRUE(other->webFormFieldInteractionControllers().empty());
    auto added = FieldInteractionController::FieldInteractionControllerForFormField("q", "search", other->dbItem());
    ASSERT_TRUE(added->storeValue(std::string("x"), false));
    EXPECT_EQ(other->webFormFieldInteractionControllers().size(), 1u);
}

TEST_F(WebFormFieldsTest, RecordingAPageFieldTwiceUpdatesOneValue) {
    auto item = newItem();
    auto record = item->dbItem();
    auto first = item->setStringForFormFieldNameFieldType(std::string("x@y.z"), "email", "email");
    ASSERT_TRUE(first);
    EXPECT_EQ(first->name(), "webform_email");
    EXPECT_EQ(first->formFieldName(), "email");
    // The second write goes through another controller, so the existing row must be found in the
    // record and not in the first controller's memory.
    auto again = ItemInterationController::initWithItem(record)->setStringForFormFieldNameFieldType(
        std::string("new@y.z"), "email", "email");
    EXPECT_EQ(rowsNamed(*record, "webform_email"), 1u);
    EXPECT_EQ(again->value(), "new@y.z");
    // The prefix is not doubled.
    item->setStringForFormFieldNameFieldType(std::string("v"), "webform_other", "text");
    EXPECT_EQ(rowsNamed(*record, "webform_other"), 1u);
    // The row name gains the prefix only if it is missing, but the form field name is kept as the
    // page gave it: "email" is stored in "webform_email", and "webform_other" stays whole in both
    // places.
    EXPECT_EQ(valueRow(*record, "webform_other")->form_field_name(), "webform_other");

    // The mapping takes the page's name and stores the prefixed row name, "webform_email".
    item->setFormFieldMappingForFieldName("email", "Username");
    EXPECT_EQ(valueRow(*record, "Username")->form_field_mapping(), "webform_email");
}

TEST_F(WebFormFieldsTest, ResettingSavesOnlyTheWebFormRowsAndRemakesTheDefaults) {
    auto item = newItem();
    ASSERT_TRUE(item->setValueForFieldName(std::string("frank"), "Username"));
    item->setStringForFormFieldNameFieldType(std::string("extra"), "email", "email");
    // The extra row has to be in the store before the reset; otherwise its absence there
    // afterwards would prove nothing.
    ASSERT_TRUE(item->commitChangesWithChangeNotification(false));
    auto other = newItem(kNoteTemplate);
    ASSERT_TRUE(other->commitChangesWithChangeNotification(false));
    // This title stays uncommitted on purpose of the check below: a reset that saved every pending
    // change would carry it into the store.
    ASSERT_TRUE(other->setTitle(std::string("Pending elsewhere")));

    platform::Error error;
    ASSERT_TRUE(item->resetWebFormFields(&error)) << error.localizedDescription();
    auto record = item->dbItem();
    EXPECT_EQ(rowsNamed(*record, "webform_email"), 0u);
    EXPECT_EQ(rowsNamed(*record, "webform_username"), 1u);
    // The new row takes its value from the Username row, which the reset leaves alone.
    EXPECT_EQ(item->getWebFieldInteractionControllerForFieldName("Username")->value(), "frank");

    // In the store: the old web-form rows are gone; the other item's pending title is not there.
    const auto itemID = *item->itemID();
    const auto otherID = *other->itemID();
    // Starting the databases again replaces the contexts, so what is read below comes from the
    // store and pending changes are gone. The identifiers were copied beforehand to find both
    // items again.
    ContextManagement::resetSharedInstance();
    ContextManagement::sharedInstance()->startAllDB();
    auto stored = ContextManagement::sharedInstance()->itemInContextWithItemID(*local(), itemID);
    EXPECT_EQ(rowsNamed(*stored, "webform_email"), 0u);
    EXPECT_EQ(rowsNamed(*stored, "webform_username"), 0u);  // the new ones wait for the commit
    EXPECT_EQ(ItemInterationController::initWithItem(
                  ContextManagement::sharedInstance()->itemInContextWithItemID(*local(), otherID))
                  ->title()
                  .value_or(""),
              "");
}

TEST_F(WebFormFieldsTest, IntegrityCheckRebuildsMissingMappingsAndCommits) {
    auto item = newItem();
    ASSERT_TRUE(item->setValueForFieldName(std::string("gina"), "Username"));
    // Only one of the two mappings is broken; the count of username rows below shows that the
    // repair does not leave a second copy of the intact field.
    valueRow(*item->dbItem(), "Password")->setform_field_mapping(std::nullopt);
    item->checkWebFormFieldsIntegrity();
    auto record = item->dbItem();
    EXPECT_EQ(valueRow(*record, "Password")->form_field_mapping(), "webform_password");
    EXPECT_EQ(rowsNamed(*record, "webform_username"), 1u);
    EXPECT_FALSE(item->hasBeenUpdated());  // committed
    EXPECT_FALSE(local()->moc()->hasChanges());

    // Nothing to repair: nothing happens.
    ASSERT_TRUE(item->setValueForFieldName(std::string("gina2"), "Username"));
    // The pending value tells the two outcomes apart: a repair commits the item, as above, so an
    // item still marked as updated shows that no commit took place.
    item->checkWebFormFieldsIntegrity();
    EXPECT_TRUE(item->hasBeenUpdated());
}

}  // namespace
}  // namespace kestrin::test
