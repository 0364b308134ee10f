/*
 * Reads and writes an item's fields by name, by numeric ID and by tag, and checks which flags a
 * change raises. A write ends in a value row of the item's record: a missing row is made from the
 * template or from a "custom_" name, while an unknown name and a doubled row are refused with an
 * error code. A commit settles the update and thumbnail flags, so tests commit before the write
 * whose effect they measure. The template fields are built once per controller, so a record
 * changed underneath is read through a new controller.
 */
#include "items/ItemErrors.h"
#include "store/ContextKey.h"
#include "store/ContextObject+Keys.h"
#include "store/ErrorManagement.h"
#include "tests/items/ItemsFixture.h"

namespace kestrin::test {
namespace {

using ItemFieldsTest = ItemsTest;

TEST_F(ItemFieldsTest, TemplateFieldsComeInTheirOrderFromTheTypesDefaultItem) {
    auto item = newItem(kCreditCardTemplate);
    const auto& fields = item->FieldInteractionControllers();
    ASSERT_FALSE(fields.empty());
    // Starts low enough for the first tag to pass. Later tags may repeat but not fall, so the
    // order is non-descending and not strict.
    int32_t previous = -1000;
    for (const auto& field : fields) {
        EXPECT_GE(field->tag(), previous);
        previous = field->tag();
        EXPECT_TRUE(field->configField());
    }
    EXPECT_EQ(&item->FieldInteractionControllers(), &fields);  // built once
    EXPECT_TRUE(item->isXIBtemplateAvailable());
    EXPECT_TRUE(item->hasItemNoInformationInItsFields());
    EXPECT_FALSE(item->getFieldInteractionControllerForFieldName("No such field"));

    // An item whose type has no default item: no template fields.
    auto orphan = newItem(kNoteTemplate);
    orphan->dbItem()->setCONFIG_TYPENAME(std::string("NoSuchType"));
    // The fields are built once per controller, so the changed type name is read through a new
    // controller on the same record.
    auto reread = ItemInterationController::initWithItem(orphan->dbItem());
    EXPECT_TRUE(reread->FieldInteractionControllers().empty());
    EXPECT_TRUE(reread->hasItemNoInformationInItsFields());
    EXPECT_FALSE(reread->getValueForFieldName("Note"));
}

// The setter answers whether something changed. After the commit the same value gives false,
// raises no flag and leaves the next commit with nothing to do.
TEST_F(ItemFieldsTest, SettingTheSameValueTwiceRecordsOneChange) {
    auto item = newItem();
    ASSERT_TRUE(item->commitChangesWithChangeNotification(false));
    EXPECT_TRUE(item->setValueForFieldName(std::string("henry"), "Username"));
    EXPECT_TRUE(item->hasBeenUpdated());
    EXPECT_TRUE(item->requiereThumbnailRegeneration());
    EXPECT_FALSE(item->requiereCategoryCountRegeneration());
    ASSERT_TRUE(item->commitChangesWithChangeNotification(false));
    // False means here that the value was already stored. A caller who must tell this from a
    // refusal needs the error argument.
    EXPECT_FALSE(item->setValueForFieldName(std::string("henry"), "Username"));
    EXPECT_FALSE(item->hasBeenUpdated());
    EXPECT_FALSE(item->commitChangesWithChangeNotification(false));  // nothing to commit
}

TEST_F(ItemFieldsTest, AFieldWithoutValueRowIsMadeFromItsDefinitionOrAsACustomFieldOrRefused) {
    auto item = newItem();
    auto record = item->dbItem();
    // Drop the row of "Url": setting it makes it again from the template.
    record->managedObjectContext()->deleteObject(valueRow(*record, "Url"));
    ASSERT_EQ(rowsNamed(*record, "Url"), 0u);
    // The first controller was made while the row still existed. A new one on the same record
    // starts from the rows that are left.
    auto fresh = ItemInterationController::initWithItem(record);
    platform::Error error;
    EXPECT_TRUE(fresh->setValueForFieldName(std::string("https://made.example"), "Url", &error));
    EXPECT_EQ(rowsNamed(*record, "Url"), 1u);
    // The type was not passed to the setter; it comes from the template's definition of "Url".
    EXPECT_EQ(valueRow(*record, "Url")->TYPE(), "URL");
    EXPECT_EQ(fresh->getValueForFieldName("Url"), "https://made.example");

    // A "custom_" name becomes a custom field.
    EXPECT_TRUE(fresh->setValueForFieldName(std::string("42"), "custom_Locker", &error));
    ASSERT_EQ(fresh->customFieldInteractionControllers().size(), 1u);
    EXPECT_EQ(fresh->customFieldInteractionControllers()[0]->value(), "42");

    // Anything else is refused with its own error, nothing made.
    EXPECT_FALSE(fresh->setValueForFieldName(std::string("lost?"), "Nonexistent", &error));
    EXPECT_EQ(error.domain, ItemErrors::kDomain);
    EXPECT_EQ(error.code, ItemErrors::kNoSuchField);
    // A refusal must leave no empty row behind, or the unknown name would exist at the next
    // attempt.
    EXPECT_EQ(rowsNamed(*record, "Nonexistent"), 0u);
    // Nothing to store for a missing row: no row made, no failure.
    EXPECT_FALSE(fresh->setValueForFieldName(std::string(), "custom_Empty", &error));
    EXPECT_EQ(rowsNamed(*record, "custom_Empty"), 0u);
}

// With two rows of one name the setter cannot tell which one is meant, so it refuses and reports
// instead of choosing.
TEST_F(ItemFieldsTest, TwoRowsOfOneNameAreReportedAndNothingIsStored) {
    auto item = newItem();
    auto record = item->dbItem();
    // The second row is made directly on the record, because the setter would have reused the
    // existing one.
    FieldInteractionController::fieldInteractionControllerForFieldName("Username", "UserName", record);
    ASSERT_EQ(rowsNamed(*record, "Username"), 2u);
    platform::Error error;
    EXPECT_FALSE(item->setValueForFieldName(std::string("ivan"), "Username", &error));
    EXPECT_EQ(error.code, ItemErrors::kDuplicateField);
    ASSERT_FALSE(ErrorManagement::recordedReports().empty());
    // The latest report is the one checked, so earlier reports do not disturb the comparison.
    EXPECT_EQ(ErrorManagement::recordedReports().back().message,
              "Unexpected error setting value: more than one value for Fieldname Username");
    for (const auto& row : record->FIELD_VALUES()) {
        if (row->FIELD_NAME() == "Username") {
            // Both rows are looked at: a value in either would mean that the setter had picked one
            // before it refused.
            EXPECT_FALSE(row->ENC_STRING_CONTENT());
        }
    }
}

TEST_F(ItemFieldsTest, FieldIdentifiersTagsAndTheTitle) {
    // The names cover 91 to 99. The neighbours 90 and 100 check both ends of the range, and -1 has
    // no name although the ID calls accept it below.
    const std::vector<std::pair<int32_t, std::optional<std::string>>> names = {
        {91, "addNote"},          {92, "addContactName"},  {93, "addContactPhone"},
        {94, "addContactMobile"}, {95, "addContactEmail"}, {96, "addWebsiteName"},
        {97, "addWebsiteUrl"},    {98, "addWebsiteLogin"}, {99, "addWebsitePassword"},
        {90, std::nullopt},       {100, std::nullopt},     {-1, std::nullopt}};
    for (const auto& [id, name] : names) EXPECT_EQ(ItemInterationController::getFieldNameForFieldID(id), name) << id;
    EXPECT_EQ(ItemInterationController::getTitleForFieldID(93), "Phone");
    EXPECT_EQ(ItemInterationController::getTitleForFieldID(97), "URL");
    EXPECT_FALSE(ItemInterationController::getTitleForFieldID(1));

    auto item = newItem();
    ASSERT_TRUE(item->commitChangesWithChangeNotification(false));
    // The ID -1 stands for the title, which is reached without a field name.
    EXPECT_TRUE(item->setValueForFieldID(std::string("Only the title"), -1));
    EXPECT_EQ(item->title(), "Only the title");
    EXPECT_FALSE(item->requiereThumbnailRegeneration());  // a title shows in the thumbnail on tablets only
    EXPECT_EQ(item->getValueForFieldID(-1), "Only the title");
    EXPECT_TRUE(item->setValueForFieldID(std::string("note text"), 91));
    EXPECT_EQ(item->getValueForFieldID(91), "note text");
    // For the note, tag and field ID are the same number, so both ways lead to one value.
    EXPECT_EQ(item->getValueForTag(91), "note text");
    EXPECT_EQ(item->getFieldNameForTag(2), "Password");
    EXPECT_TRUE(item->setValueForTag(std::string("by tag"), 2));
    EXPECT_EQ(item->getValueForFieldName("Password"), "by tag");

    // Emptied so that the single report counted below belongs to the lookup of tag 57.
    ErrorManagement::clearRecordedReports();
    EXPECT_FALSE(item->getFieldNameForTag(57));
    ASSERT_EQ(ErrorManagement::recordedReports().size(), 1u);
    EXPECT_EQ(ErrorManagement::recordedReports()[0].message, "Config field for tag 57 not found");
}

// The idiom is set before the item is made, and each round uses a new item, so no flag carries
// over from phone to tablet.
TEST_F(ItemFieldsTest, TheNoteFieldShowsInTheThumbnailOnTabletsOnly) {
    for (auto idiom : {platform::DeviceProfile::Idiom::Phone, platform::DeviceProfile::Idiom::Pad}) {
        setIdiom(idiom);
        auto item = newItem();
        ASSERT_TRUE(item->commitChangesWithChangeNotification(false));
        ASSERT_TRUE(item->setValueForFieldID(std::string("a note"), 91));
        EXPECT_EQ(item->requiereThumbnailRegeneration(), idiom == platform::DeviceProfile::Idiom::Pad);
        // This commit lowers the flag again. Without it, the flag raised by the note on a tablet
        // would hide whether the login raises it too.
        ASSERT_TRUE(item->commitChangesWithChangeNotification(false));
        ASSERT_TRUE(item->setValueForTag(std::string("a login"), 1));
        EXPECT_TRUE(item->requiereThumbnailRegeneration());
        // Visibility does not depend on a name: 90 counts as visible although
        // getFieldNameForFieldID knows no name for it.
        EXPECT_TRUE(ItemInterationController::isFieldIDVisibleInThumbnail(90));
    }
}

TEST_F(ItemFieldsTest, PageURLsAreTrimmedOfSpacesOnlyAndPathsAreNotVisibleInTheThumbnail) {
    auto item = newItem();
    ASSERT_TRUE(item->commitChangesWithChangeNotification(false));
    auto field = item->getFieldInteractionControllerForFieldName("Username");
    ASSERT_TRUE(item->setURLForFieldIC(std::string("  https://a.example/x \t"), *field));
    // The two leading spaces are dropped. At the end the tab is not a space, so trimming stops
    // there and the space before it stays as well.
    EXPECT_EQ(field->urlPath(), "https://a.example/x \t");
    ASSERT_TRUE(item->setJavaPathForFieldName(std::string("//input[@name='u']"), "Username"));
    EXPECT_EQ(field->javaPath(), "//input[@name='u']");
    // Paths count as a change to be committed but do not show in the thumbnail, so only one of the
    // two flags is raised.
    EXPECT_TRUE(item->hasBeenUpdated());
    EXPECT_FALSE(item->requiereThumbnailRegeneration());

    item->resetURLjavaPathForFieldName("Username");
    EXPECT_FALSE(field->urlPath());
    EXPECT_FALSE(field->javaPath());

    ASSERT_TRUE(item->setURLForFieldName(std::string("https://p"), "Password"));
    // The first call may fail only if the item has no such field, so the test holds for templates
    // with and without it.
    ASSERT_TRUE(item->setURLForFieldName(std::string("https://w"), "addWebsitePassword") ||
                !item->getFieldInteractionControllerForFieldName("addWebsitePassword"));
    item->resetURLJavaPathInNote(false);
    // The reset reaches the Password field too, not only a note.
    EXPECT_FALSE(item->getFieldInteractionControllerForFieldName("Password")->urlPath());
    platform::Error error;
    EXPECT_FALSE(item->setURLForFieldName(std::string("x"), "NoField", &error));
    EXPECT_EQ(error.code, ItemErrors::kNoSuchField);
}

// The custom names are deliberately not alphabetical: sorting would give Alpha, Mid, Zeta, while
// creation order gives Zeta, Alpha, Mid.
TEST_F(ItemFieldsTest, CustomFieldsKeepTheirCreationOrderAndMainInformationFollowsMainOrder) {
    auto item = newItem();
    for (const char* name : {"custom_Zeta", "custom_Alpha", "custom_Mid"})
        ASSERT_TRUE(item->setValueForFieldName(std::string("v"), name));
    std::vector<std::string> names;
    for (const auto& field : item->customFieldInteractionControllers()) names.push_back(*field->name());
    EXPECT_EQ(names, (std::vector<std::string>{"custom_Zeta", "custom_Alpha", "custom_Mid"}));

    // Three custom fields hold values by now, yet none of them counts as main information.
    EXPECT_TRUE(item->mainInformationItemFields().empty());
    // Url is filled before Username, but the list answers Username first, so the order does not
    // come from the writes.
    ASSERT_TRUE(item->setValueForFieldName(std::string("https://u"), "Url"));
    ASSERT_TRUE(item->setValueForFieldName(std::string("user"), "Username"));
    names.clear();
    for (const auto& field : item->mainInformationItemFields()) names.push_back(*field->name());
    EXPECT_EQ(names, (std::vector<std::string>{"Username", "Url"}));
    EXPECT_FALSE(item->hasItemNoInformationInItsFields());
}

TEST_F(ItemFieldsTest, CreationLeavesTheDevicesKeyRecordInTheStore) {
    auto item = newItem();
    auto records = Keys::contextKeys(*local());
    ASSERT_TRUE(records);
    bool found = false;
    // Records of other devices may be present too; one match for this device is enough.
    for (const auto& record : *records) found |= record->device_UUID() == CryptoHelper::getDeviceID();
    EXPECT_TRUE(found);
    // Making it did not carry the new item to the store.
    EXPECT_TRUE(item->dbItem()->isInserted());
}

}  // namespace
}  // namespace kestrin::test
