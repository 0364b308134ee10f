/*
 * Exercises the controller that stands between an item's stored field rows and what an editor
 * shows: encrypted writes, rows made from definitions, type predicates, labels, formatted values,
 * the secure entry flag, actions and re-encryption. A test gets its controller either by name from
 * the fixture's item or from a definition it builds itself, then compares the controller's answers
 * with the row read straight from the record. The data key, the registered strength checker, the
 * recorded error reports and the shared contexts live outside the fixture, so steps that change
 * them have to come at the right point within a test.
 */
#include <algorithm>

#include "items/IconGlyphs.h"
#include "items/ItemErrors.h"
#include "items/PasswordStrength.h"
#include "platform/foundation/NSBundle.h"
#include "platform/foundation/NSNotificationCenter.h"
#include "store/ErrorManagement.h"
#include "store/Vault.h"
#include "tests/items/ItemsFixture.h"

namespace kestrin::test {
namespace {

// Holds one new item per test in two forms: item is the controller used for editing and
// committing, record is the database object under it. Checks on raw columns go through record, so
// they do not depend on the controller's own reading code.
class FieldInteractionControllerTest : public ItemsTest {
protected:
    void SetUp() override {
        ItemsTest::SetUp();
        item = newItem();
        // A fatal failure here leaves SetUp before dbItem() is called on a null item, and
        // GoogleTest then skips the test body.
        ASSERT_TRUE(item);
        record = item->dbItem();
    }
    // A checker a test registers never reaches the next one, even when it stops early.
    void TearDown() override {
        PasswordStrength::setShared(nullptr);
        ItemsTest::TearDown();
    }

    // A definition of our own (not stored in the configuration store).
    std::shared_ptr<ITEM_FIELD> definition(const std::string& name, const std::string& type, int64_t order = 5) {
        auto field = std::dynamic_pointer_cast<ITEM_FIELD>(
            config()->moc()->insertNewObjectForEntityForName(ITEM_FIELD::kEntityName));
        field->setFIELD_NAME(name);
        field->setFIELD_TYPE(type);
        // The order comes back as the controller's tag(): a definition made with 91 answers tag
        // 91, and the same number decides which section the field belongs to.
        field->setORDER(order);
        return field;
    }
    // Each call builds a new controller over the same record. Two controllers made from one
    // definition therefore meet only in the stored row, which is how the tests show that the row
    // and not the controller holds the state.
    std::shared_ptr<FieldInteractionController> fieldOf(const std::shared_ptr<ITEM_FIELD>& def) {
        return FieldInteractionController::FieldInteractionControlleWithITEM_FIELD(def, record);
    }

    std::shared_ptr<ItemInterationController> item;
    std::shared_ptr<ITEM> record;
};

TEST_F(FieldInteractionControllerTest, SettingAValueComparesEncryptsAndTouchesTheLinkedURLOnly) {
    auto field = item->getFieldInteractionControllerForFieldName("Username");
    ASSERT_TRUE(field);
    // Both link parts are filled before the first write, so that the different treatment of the
    // two by setValue can be seen.
    ASSERT_TRUE(field->setURLPath(std::string("https://page.example/login")));
    ASSERT_TRUE(field->setJavaPath(std::string("//form/input[1]")));

    EXPECT_TRUE(field->setValue(std::string("bob")));
    EXPECT_EQ(field->value(), "bob");
    EXPECT_FALSE(field->urlPath());                   // a new value clears the page URL...
    EXPECT_EQ(field->javaPath(), "//form/input[1]");  // ...and keeps the element path

    // The previous write cleared the URL, so it is set again. If it survives the next call,
    // writing an equal text really did stop before touching the row.
    ASSERT_TRUE(field->setURLPath(std::string("https://page.example/login")));
    EXPECT_FALSE(field->setValue(std::string("bob")));  // the same text: nothing written
    EXPECT_EQ(field->urlPath(), "https://page.example/login");

    EXPECT_TRUE(field->setValue(std::string()));  // the empty text clears
    // The row itself stays after clearing; only its content becomes null. That is why valueRow can
    // still be dereferenced here.
    EXPECT_FALSE(valueRow(*record, "Username")->ENC_STRING_CONTENT());
    EXPECT_FALSE(field->setValue(std::string()));  // nothing stored, nothing to clear
    EXPECT_FALSE(field->setValue(std::nullopt));

    // The stored bytes are ciphertext of this device's key.
    ASSERT_TRUE(field->setValue(std::string("bob")));
    // Copied out of the row and compared as raw bytes, since value() would decrypt them. The three
    // letters of "bob" become 16 bytes, so the stored size is not the length of the text.
    auto stored = *valueRow(*record, "Username")->ENC_STRING_CONTENT();
    EXPECT_NE(platform::toString(stored), "bob");
    EXPECT_EQ(stored.size(), 16u);
}

TEST_F(FieldInteractionControllerTest, ATextThatCannotBeEncryptedIsRefusedWithAnError) {
    auto field = item->getFieldInteractionControllerForFieldName("Password");
    ASSERT_TRUE(field->setValue(std::string("old")));
    ASSERT_TRUE(field->setURLPath(std::string("https://kept.example")));
    // Content and URL are captured as stored bytes while the key is still in memory. After the key
    // is removed nothing can be decrypted, so comparing the bytes is the way to show that a
    // refused write left the row as it was.
    const auto cipher = valueRow(*record, "Password")->ENC_STRING_CONTENT();
    const auto url = valueRow(*record, "Password")->ENC_URL();
    Vault::app()->dataKeys()->removeDataKeyFromMemory();

    platform::Error error;
    EXPECT_FALSE(field->setValue(std::string("new"), &error));
    EXPECT_EQ(error.code, ItemErrors::kValueNotEncrypted);
    EXPECT_EQ(valueRow(*record, "Password")->ENC_STRING_CONTENT(), cipher);
    EXPECT_EQ(valueRow(*record, "Password")->ENC_URL(), url);
    // Reset so that the code left by the refused setValue cannot satisfy the check on setURLPath.
    error = {};
    EXPECT_FALSE(field->setURLPath(std::string("https://other.example"), &error));
    EXPECT_EQ(error.code, ItemErrors::kValueNotEncrypted);
    EXPECT_EQ(valueRow(*record, "Password")->ENC_URL(), url);
}

// Rows for definition-based fields are made lazily: building the controller leaves the record
// alone, and the first read inserts the row. Reading is thus a change to the record, but it
// happens once, however many reads or controllers follow.
TEST_F(FieldInteractionControllerTest, ReadingATemplateFieldMakesItsRowOnceWithTheDefinitionsNameAndType) {
    auto def = definition("Licence Plate", "AlphaNumeric ID");
    auto field = fieldOf(def);
    EXPECT_EQ(rowsNamed(*record, "Licence Plate"), 0u);
    EXPECT_FALSE(field->value());
    EXPECT_EQ(rowsNamed(*record, "Licence Plate"), 1u);
    EXPECT_EQ(valueRow(*record, "Licence Plate")->TYPE(), "AlphaNumeric ID");
    EXPECT_FALSE(field->value());
    EXPECT_FALSE(fieldOf(def)->value());  // another controller finds the same row
    EXPECT_EQ(rowsNamed(*record, "Licence Plate"), 1u);

    // A definition without name: reported, no row, every read nothing.
    ErrorManagement::clearRecordedReports();
    auto broken = fieldOf(definition("", "String"));
    // The helper can only give an empty name, so the name is removed afterwards through
    // configField(), which hands back the same definition. This makes the case a missing name and
    // not an empty one.
    broken->configField()->setFIELD_NAME(std::nullopt);
    EXPECT_FALSE(broken->value());
    EXPECT_FALSE(broken->fieldValue());
    // Must be fatal, because back() on an empty list is undefined.
    ASSERT_FALSE(ErrorManagement::recordedReports().empty());
    EXPECT_EQ(ErrorManagement::recordedReports().back().message, "config DB has an issue");
    platform::Error error;
    // A read of a nameless field just answers nothing, while a write also has to tell its caller
    // why it failed, through the error argument.
    EXPECT_FALSE(broken->setValue(std::string("x"), &error));
    EXPECT_EQ(error.code, ItemErrors::kNoSuchField);
}

TEST_F(FieldInteractionControllerTest, TypesAndTheirPredicates) {
    // The table below has one row for each of these 14 names. A new type needs its name in the
    // list, a predicate and a row here, or the count fails.
    EXPECT_EQ(FieldInteractionController::fieldTypeNames().size(), 14u);
    for (const auto& type : FieldInteractionController::fieldTypeNames()) {
        // The type is part of the field name, so each round works on a row of its own and never
        // finds one left by an earlier type.
        auto field = fieldOf(definition("F " + type, type));
        const std::vector<std::pair<bool, std::string>> predicates = {
            {field->isStringType(), "String"},
            {field->isLongStringType(), "Long String"},
            {field->isUserNameType(), "UserName"},
            {field->isAlphaNumericIDType(), "AlphaNumeric ID"},
            {field->isNumericIDType(), "Numeric ID"},
            {field->isNumericPasswordType(), "Numeric Password"},
            {field->isPhoneNumberType(), "Phone Number"},
            {field->isEmailType(), "Email"},
            {field->isPasswordType(), "Password"},
            {field->isURLType(), "URL"},
            {field->isIconType(), "ImageButton"},
            {field->isDateType(), "Date"},
            {field->isMonthYearType(), "MonthYear"},
            {field->isTimeType(), "Time"}};
        // Checks both directions: for "Password" isPasswordType() must hold and the other 13 must
        // not, isNumericPasswordType() among them.
        for (const auto& [holds, name] : predicates) EXPECT_EQ(holds, name == type) << type << " / " << name;
    }
    // The list spells this type "URL", but the mixed-case "Url" has to be recognised as well.
    EXPECT_TRUE(fieldOf(definition("Site", "Url"))->isURLType());
    // A custom field's type is its row's TYPE; it has no tag.
    auto custom =
        FieldInteractionController::fieldInteractionControllerForFieldName("custom_PIN", "Numeric Password", record);
    EXPECT_TRUE(custom->isNumericPasswordType());
    EXPECT_FALSE(custom->fieldType());
    EXPECT_EQ(custom->tag(), 0);
    EXPECT_EQ(fieldOf(definition("Note", "Long String", 91))->tag(), 91);
    // Order 91 lies inside these sections and 90 outside, so the two checks pin the lower limit
    // exactly.
    EXPECT_TRUE(fieldOf(definition("Note", "Long String", 91))->isFieldInNoteAddressOrWEBSection());
    EXPECT_FALSE(fieldOf(definition("Note", "Long String", 90))->isFieldInNoteAddressOrWEBSection());
}

TEST_F(FieldInteractionControllerTest, AnImageButtonCarriesNoTextInAUserStore) {
    auto field = fieldOf(definition("Logo", "ImageButton"));
    // The write has to succeed first; otherwise the empty reads below would only show that nothing
    // was stored, not that the type hides its text.
    ASSERT_TRUE(field->storeValue(std::string("logo.png"), false));
    EXPECT_FALSE(field->value());
    EXPECT_FALSE(field->englishValue());
}

TEST_F(FieldInteractionControllerTest, LocalizedFieldNames) {
    struct Case {
        const char* name;
        const char* key;
    };
    // The key is looked up in the main table; the licence plate keys are not in
    // it, so the lookup answers the key itself.
    for (const Case& c :
         {Case{"custom_My label", "My label"}, Case{"DOB", "Date of Birth"}, Case{"Dob", "Date of Birth"},
          Case{"Licence Plate", "licenceplate"}, Case{"LicencePlate", "licenseplate"}, Case{"addContactPhone", "Phone"},
          Case{"addWebsiteLogin", "Login"}, Case{"POB", "Place of Birth"}, Case{"doe", "Date of Expiry"},
          Case{"Card Number", "Card Number"}, Case{"addNote", "Notes"}}) {
        // Built by name without a definition, so the label follows from the name alone. "custom_My
        // label" loses its prefix, "DOB" and "Dob" reach the same text, "addContactPhone" becomes
        // "Phone", and "Card Number" comes out as it went in.
        auto field = FieldInteractionController::fieldInteractionControllerForFieldName(c.name, "String", record);
        EXPECT_EQ(field->localizedFieldName(), c.key) << c.name;
    }
    // The replacements act before the spaces go.
    auto field = FieldInteractionController::fieldInteractionControllerForFieldName("Licence Plate", "String", record);
    // The name is lowercased but still has its space at this stage, so the change that turns
    // "LicencePlate" into "licenseplate" does not touch it. Removing the space afterwards gives
    // "licenceplate", the key expected above.
    EXPECT_EQ(field->removeFirstNoteFieldNamePart(), "licence plate");
}

// Every field of every seeded template, the note, contact and web-site fields
// an editor adds, and the types of a new field of the user's own show a text
// of the string table, never their lookup key.
TEST_F(FieldInteractionControllerTest, EveryFieldLabelHasItsText) {
    // Rebuilds the lookup key the way the label code does: strip and replace first, then drop the
    // spaces, so "licence plate" becomes "licenceplate". A lookup that finds no text answers its
    // key, so a label equal to this key means a missing entry in the string table.
    const auto keyOf = [](FieldInteractionController& field) {
        std::string key = field.removeFirstNoteFieldNamePart();
        key.erase(std::remove(key.begin(), key.end(), ' '), key.end());
        return key;
    };
    // Counts the fields visited, because the loops would pass without checking a thing if no
    // template or field were found.
    std::size_t walked = 0;
    for (const auto& preview : PreviewFactory::sharedInstance()->previewAvailableForTest()) {
        const std::string id = preview->ITEM_ID().value_or("");
        auto templateItem = newItem(id);
        ASSERT_TRUE(templateItem) << id;
        for (const auto& field : templateItem->FieldInteractionControllers()) {
            ++walked;
            const std::string key = keyOf(*field);
            EXPECT_NE(field->localizedFieldName(), key) << id << " " << field->name().value_or("");
            // An empty text also differs from the key, so it needs a check of its own.
            EXPECT_FALSE(field->localizedFieldName().empty()) << id << " " << field->name().value_or("");
        }
    }
    EXPECT_GT(walked, 0u);
    for (const char* name : {"addNote", "addContactName", "addContactPhone", "addContactMobile", "addContactEmail",
                             "addWebsiteUrl", "addWebsiteLogin", "addWebsitePassword", "addWebsiteName"}) {
        auto field = FieldInteractionController::fieldInteractionControllerForFieldName(name, "String", record);
        EXPECT_NE(field->localizedFieldName(), keyOf(*field)) << name;
    }
    // The types offered for a field of the user's own whose keys are not texts.
    for (const char* key : {"note", "phonenumber", "time"}) EXPECT_NE(platform::NSLocalizedString(key), key);
}

// The expected texts depend on the time zone, so it is set to UTC first, and tzset() makes the C
// library read the new value. The setting belongs to the whole process, not to this test.
TEST_F(FieldInteractionControllerTest, DisplayValuesOfDatesTimesAndMonthYears) {
    ::setenv("TZ", "UTC", 1);
    ::tzset();
    struct Case {
        const char* type;
        const char* stored;
        const char* shown;
    };
    // The stored text is parsed only for the date and time types: 15:06:07 shows as "3:06 PM" for
    // Time and as "03/2017" for MonthYear. Text that does not parse is shown unchanged, and a
    // String keeps even a valid timestamp as it is.
    for (const Case& c :
         {Case{"Date", "2017-03-04T15:06:07", "3/4/17"}, Case{"MonthYear", "2017-03-04T15:06:07", "03/2017"},
          Case{"Time", "2017-03-04T15:06:07", "3:06 PM"}, Case{"Date", "not a date", "not a date"},
          Case{"MonthYear", "11/2024", "11/2024"}, Case{"String", "2017-03-04T15:06:07", "2017-03-04T15:06:07"}}) {
        // Type and stored text both go into the name because some types occur twice; with the type
        // alone, the two Date cases would share one row.
        auto field = fieldOf(definition(std::string("D ") + c.type + c.stored, c.type));
        ASSERT_TRUE(field->setValue(std::string(c.stored)));
        EXPECT_EQ(field->adaptedDisplayValue(), c.shown) << c.type << " " << c.stored;
    }
    // A custom field has no definition: its text as it is.
    auto custom = FieldInteractionController::fieldInteractionControllerForFieldName("custom_When", "Date", record);
    ASSERT_TRUE(custom->setValue(std::string("2017-03-04T15:06:07")));
    EXPECT_EQ(custom->adaptedDisplayValue(), "2017-03-04T15:06:07");
}

// The flag can only relax a password type. With no flag or "Y" a Password is hidden and "N"
// reveals it, while "Y" on a String does not hide anything.
TEST_F(FieldInteractionControllerTest, SecureEntryFlag) {
    struct Case {
        const char* type;
        std::optional<std::string> flag;
        bool secure;
    };
    for (const Case& c :
         {Case{"Password", std::nullopt, true}, Case{"Password", "Y", true}, Case{"Password", "N", false},
          Case{"Numeric Password", std::nullopt, true}, Case{"Numeric Password", "N", false},
          Case{"String", "Y", false}, Case{"UserName", std::nullopt, false}}) {
        auto field = fieldOf(definition(std::string("S ") + c.type + c.flag.value_or("-"), c.type));
        // Written straight into the row, past setSecureTextEntry, so that the missing flag can be
        // tested too. fieldValue() supplies the row the flag is kept in.
        field->fieldValue()->setATTRIBUTE_1(c.flag);
        EXPECT_EQ(field->isSecureTextEntry(), c.secure) << c.type << " " << c.flag.value_or("none");
    }
}

TEST_F(FieldInteractionControllerTest, TheSecureEntryFlagIsSavedAloneLeavingOtherPendingEditsPending) {
    // Both items are committed before the edits begin, so they exist in the store and the later
    // changes are pending edits of saved items. An item not yet committed follows another rule,
    // shown in the next test.
    ASSERT_TRUE(item->setTitle(std::string("Stored")));
    ASSERT_TRUE(item->commitChangesWithChangeNotification(false));
    auto other = newItem(kNoteTemplate);
    ASSERT_TRUE(other->commitChangesWithChangeNotification(false));

    // Pending edits of two items, not committed.
    ASSERT_TRUE(item->setValueForFieldName(std::string("pending login"), "Username"));
    ASSERT_TRUE(other->setTitle(std::string("Pending title")));
    // A precondition: without unsaved edits, the check after reopening could not tell a save of
    // the flag alone from a save of everything.
    ASSERT_TRUE(local()->moc()->hasChanges());

    auto password = item->getFieldInteractionControllerForFieldName("Password");
    ASSERT_TRUE(password->isSecureTextEntry());
    platform::Error error;
    ASSERT_TRUE(item->setSecureTextEntryForFieldIC(false, *password, &error)) << error.localizedDescription();
    EXPECT_FALSE(password->isSecureTextEntry());

    // The store holds the flag, and only it: reopened from disk, the pending
    // edits are not there.
    const auto itemID = *item->itemID();
    // The identifiers are taken as values before the contexts are reset, since the items are
    // looked up again by them once the databases have been reopened.
    const auto otherID = *other->itemID();
    // The edits must still be pending after the flag was saved: neither written along with it nor
    // thrown away.
    EXPECT_TRUE(local()->moc()->hasChanges());
    ContextManagement::resetSharedInstance();
    ContextManagement::sharedInstance()->startAllDB();
    auto reread = ItemInterationController::initWithItem(
        ContextManagement::sharedInstance()->itemInContextWithItemID(*local(), itemID));
    EXPECT_EQ(valueRow(*reread->dbItem(), "Password")->ATTRIBUTE_1(), "N");
    EXPECT_FALSE(reread->getFieldInteractionControllerForFieldName("Password")->isSecureTextEntry());
    // The username and the other item's title were set but never committed, so the reopened store
    // has nothing for them and both read as empty.
    EXPECT_EQ(reread->getValueForFieldName("Username").value_or(""), "");
    auto rereadOther = ItemInterationController::initWithItem(
        ContextManagement::sharedInstance()->itemInContextWithItemID(*local(), otherID));
    EXPECT_EQ(rereadOther->title().value_or(""), "");
}

TEST_F(FieldInteractionControllerTest, TheSecureEntryFlagOfAnItemNotYetCommittedWaitsForItsCommit) {
    auto password = item->getFieldInteractionControllerForFieldName("Password");
    ASSERT_TRUE(password->setSecureTextEntry(false));
    // Saving the flag alone would need a stored row to update, and a new item has none. The call
    // still succeeds, but the flag stays in memory until the item's own commit carries it along.
    EXPECT_TRUE(record->isInserted());  // nothing of the new item reached the store
    EXPECT_EQ(ContextManagement::sharedInstance()->itemCountInContext(*local(), nullptr), 1u);
    ASSERT_TRUE(item->commitChangesWithChangeNotification(false));
    EXPECT_EQ(valueRow(*record, "Password")->ATTRIBUTE_1(), "N");
}

TEST_F(FieldInteractionControllerTest, PossibleValuesMaskAndLinkHelpers) {
    auto def = definition("Security", "String");
    // The choices are one text split at the bars, so this gives three entries in the order
    // written.
    def->setPossibleVals(std::string("WEP|WPA|WPA2"));
    def->setMASKING(std::string("####"));
    auto field = fieldOf(def);
    ASSERT_TRUE(field->possibleValue());
    EXPECT_EQ(*field->possibleValue(), (std::vector<std::string>{"WEP", "WPA", "WPA2"}));
    EXPECT_TRUE(field->isValueType());
    EXPECT_EQ(field->textMask(), "####");
    // An empty list text counts as no list at all, not as a list holding one empty choice.
    def->setPossibleVals(std::string());
    EXPECT_FALSE(field->possibleValue());

    auto url = item->getFieldInteractionControllerForFieldName("Url");
    ASSERT_TRUE(url->setValue(std::string("https://http://x.example")));
    EXPECT_EQ(url->niceURL(), "x.example");
    EXPECT_EQ(url->quotedValue(), "\"https://http://x.example\"");
    EXPECT_TRUE(url->needLinkToPrivateBrowser());
    EXPECT_FALSE(item->getFieldInteractionControllerForFieldName("Username")->needLinkToPrivateBrowser());
    EXPECT_EQ(url->description(), "Url : https://http://x.example");

    EXPECT_EQ(item->getFieldInteractionControllerForFieldName("Username")->copyIcon(), "\uF007");
    EXPECT_EQ(item->getFieldInteractionControllerForFieldName("Password")->copyIcon(), "\uF084");
    EXPECT_EQ(url->copyIcon(), "\uF0C5");
}

TEST_F(FieldInteractionControllerTest, ToDictionaryAndSettingFromOne) {
    auto field = item->getFieldInteractionControllerForFieldName("Username");
    platform::Value entry;
    entry.set("text", "carol");
    EXPECT_TRUE(field->setValueFromDictionary(entry));
    auto dictionary = field->toDictionary();
    EXPECT_EQ(dictionary["text"].stringOr(), "carol");
    // The fallback of -1 differs from every valid answer here, so a missing tag cannot pass for
    // the expected 1.
    EXPECT_EQ(dictionary["tag"].integerOr(-1), 1);
    EXPECT_EQ(dictionary["type"].stringOr(), "UserName");
    EXPECT_EQ(dictionary["fieldName"].stringOr(), "Username");
    EXPECT_EQ(dictionary["localizedFieldName"].stringOr(), "Username");
}

TEST_F(FieldInteractionControllerTest, MainInformationComponentsOfAPasswordField) {
    // The seeded "Password" field: copy and show actions, shown with its label.
    auto def = definition("Password", "Password", 2);
    def->setmainInfoIsAvailable(true);
    def->setmainInfoOrder(2);
    def->setmainInfoLabelType(true);
    def->setmainInfoActionCopy(true);
    def->setmainInfoActionShow(true);
    auto field = fieldOf(def);
    // Being marked as available is not enough: a field without a value is not main information and
    // gives no components. The same controller changes its answer once a value is set.
    EXPECT_FALSE(field->isMainInformation());
    EXPECT_TRUE(field->mainInformationComponents().empty());
    ASSERT_TRUE(field->setValue(std::string("hunter2")));
    ASSERT_TRUE(field->isMainInformation());

    auto components = field->mainInformationComponents();
    // The value with its copy action, the show action, and the place of the password strength. The
    // last is an empty dictionary here but still counts, which keeps the identifiers below in step
    // with the positions.
    ASSERT_EQ(components.size(), 3u);
    EXPECT_EQ(components[0]["string"].stringOr(), "hunter2 \uF084");
    EXPECT_EQ(components[0]["action"].stringOr(), "copyIntoPasteboard");
    EXPECT_EQ(components[0]["toolTip"].stringOr(), "Copy \"hunter2\" in the clipboard.");
    EXPECT_EQ(components[1]["string"].stringOr(), "\uF06E");
    EXPECT_EQ(components[1]["action"].stringOr(), "showPassword");
    EXPECT_EQ(components[1]["toolTip"].stringOr(), "Show Password");
    ASSERT_TRUE(components[2].dictionary());
    EXPECT_TRUE(components[2].dictionary()->empty());

    // An identifier is the field name, a comma and the component's index. Reading it back splits
    // at the comma, and a name without one counts as index 0.
    EXPECT_EQ(field->mainIdentifiers(), (std::vector<std::string>{"Password,0", "Password,1", "Password,2"}));
    EXPECT_EQ(FieldInteractionController::fieldNameFromIdentifier(std::string("Password,1")), "Password");
    EXPECT_FALSE(FieldInteractionController::fieldNameFromIdentifier(std::nullopt));
    EXPECT_EQ(FieldInteractionController::indexInfoFromIdentifier("Password,1"), 1);
    EXPECT_EQ(FieldInteractionController::indexInfoFromIdentifier("Password"), 0);
    EXPECT_EQ(field->mainInformationForIndentifier("Password,1").stringOr(), "\uF06E");
    EXPECT_TRUE(field->hasActionForIndentifier("Password,0"));
    EXPECT_FALSE(field->hasActionAtIndex(2));
    EXPECT_TRUE(field->mainInformationForIndentifier("Username,0").isNull());  // another field's identifier
    EXPECT_FALSE(field->hasActionForIndentifier("Username,0"));
    // Valid indexes are 0 to 2, so these lie just past the end, further out and below zero. The
    // fallback "x" tells the empty string that must come back from a missing value.
    for (long index : {3L, 4L, -1L}) EXPECT_EQ(field->valueAtIndex(index, "string").stringOr("x"), "") << index;

    // The show action posts the value to be displayed large.
    std::string shown;
    // Registered before the action runs, and limited to notifications posted by this very
    // controller. The handler writes into the local variable, which is checked directly after the
    // call, so delivery has to be finished by the time the action returns.
    auto token = platform::NSNotificationCenter::defaultCenter().addObserverForName(
        "displayInLargeString", field.get(),
        [&](const platform::NSNotification& n) { shown = n.userInfo["text"].stringOr(); });
    field->executeActionForIndentifier("Password,1");
    EXPECT_EQ(shown, "hunter2");
}

// A checker that rates by length and draws a picture only when asked to.
class LengthStrength : public PasswordStrength {
public:
    explicit LengthStrength(bool draws) : draws_(draws) {}
    int securityLevelForPassword(const std::optional<std::string>& password) const override {
        // The length is capped at 5 to keep securityLevelPercent() between 0 and 1. "abc" rates 3,
        // a longer text than five characters still 5, and a missing password 0.
        return password ? static_cast<int>(std::min<size_t>(password->size(), 5)) : 0;
    }
    std::optional<std::string> securityLevelDescription(int level) const override {
        return "level " + std::to_string(level);
    }
    std::optional<double> securityLevelPercent(int level) const override { return level / 5.0; }
    std::optional<platform::UIColor> colorForSecurityLevel(int) const override { return platform::UIColor::redColor(); }
    std::optional<platform::Bytes> securityLevelImage(int level) const override {
        if (!draws_) return std::nullopt;
        // The picture is a single byte holding the level, so a test can tell from the bytes which
        // level was asked for: 3 for "abc".
        return platform::Bytes{static_cast<uint8_t>(level)};
    }

private:
    bool draws_;
};

TEST_F(FieldInteractionControllerTest, ThePasswordStrengthComponentCarriesTheCheckersPictureAndWords) {
    auto def = definition("Password", "Password", 2);
    // No copy, show or open action is enabled, so the strength component is the only one and sits
    // at index 0.
    def->setmainInfoIsAvailable(true);
    auto field = fieldOf(def);
    ASSERT_TRUE(field->setValue(std::string("abc")));
    struct Case {
        std::shared_ptr<PasswordStrength> checker;
        platform::Value expected;
    };
    platform::Value drawn = platform::Value::Dictionary{};
    drawn.set("image", platform::Bytes{3});
    drawn.set("toolTip", "Password strength: level 3");
    const Case cases[] = {
        {std::make_shared<LengthStrength>(true), drawn},
        // Without a picture the component stops before its tool tip; it still takes its index.
        {std::make_shared<LengthStrength>(false), platform::Value::Dictionary{}},
        {nullptr, platform::Value::Dictionary{}},
    };
    for (const auto& c : cases) {
        PasswordStrength::setShared(c.checker);
        auto components = field->mainInformationComponents();
        ASSERT_EQ(components.size(), 1u);
        EXPECT_EQ(components[0], c.expected);
        // The image accessor must agree with the component: for the two cases that expect an empty
        // dictionary there is no image to return either.
        EXPECT_EQ(field->mainInformationImageForIdentifier("Password,0"), c.expected["image"]);
    }
    PasswordStrength::setShared(nullptr);
}

TEST_F(FieldInteractionControllerTest, TheItemRatesItsMainPasswordThroughTheChecker) {
    PasswordStrength::setShared(std::make_shared<LengthStrength>(false));
    ASSERT_TRUE(item->setValueForFieldName("abcd", "Password"));
    EXPECT_EQ(item->mainPasswordSecurityLevel(), 4);
    EXPECT_EQ(item->mainPasswordSecurityLevelDescription(), "level 4");
    EXPECT_EQ(item->mainPasswordSecurityLevelTooltip(), "Password strength: level 4");
    const auto info = item->mainPasswordSecurityInfo();
    EXPECT_EQ(info.description, "level 4");
    EXPECT_EQ(info.securityLevel, 4u);
    // Level 4 divided by 5.0 gives the same double as the literal 0.8, so an exact comparison
    // holds.
    EXPECT_EQ(info.securityPercent, 0.8);
    EXPECT_EQ(info.color, platform::UIColor::redColor());
    // With no checker registered nothing is rated.
    PasswordStrength::setShared(nullptr);
    // The password "abcd" is still set, so the drop from 4 to 0 comes from the missing checker
    // alone.
    EXPECT_EQ(item->mainPasswordSecurityLevel(), 0);
    EXPECT_FALSE(item->mainPasswordSecurityLevelDescription());
    EXPECT_EQ(item->mainPasswordSecurityInfo().securityLevel, 0u);
}

TEST_F(FieldInteractionControllerTest, AnOpenURLComponentEmbedsTheLabelAndAFieldWithoutActionShowsItsValue) {
    auto def = definition("Url", "URL", 3);
    def->setmainInfoIsAvailable(true);
    def->setmainInfoLabelType(true);
    def->setmainInfoActionOpenURL(true);
    auto field = fieldOf(def);
    ASSERT_TRUE(field->setValue(std::string("https://example.org")));
    auto components = field->mainInformationComponents();
    ASSERT_EQ(components.size(), 1u);
    // The shown text drops the scheme and ends with the arrow glyph, while the tool tip below
    // keeps the full address. Label and action share one component, so the count stays at 1.
    EXPECT_EQ(components[0]["string"].stringOr(),
              "example.org " + IconGlyphs::stringForIconName(IconGlyphs::kIconCircleArrowRight));
    EXPECT_EQ(components[0]["action"].stringOr(), "openURL");
    EXPECT_EQ(components[0]["toolTip"].stringOr(), "Open the URL: \"https://example.org\".");

    auto plain = definition("Name", "String", 4);
    plain->setmainInfoIsAvailable(true);
    plain->setmainInfoLabelType(true);
    auto named = fieldOf(plain);
    ASSERT_TRUE(named->setValue(std::string("Ada")));
    components = named->mainInformationComponents();
    ASSERT_EQ(components.size(), 1u);
    EXPECT_EQ(components[0]["string"].stringOr(), "Ada");
    // A field with no action enabled still shows its value, but index 0 must not be reported as
    // something to click.
    EXPECT_FALSE(named->hasActionAtIndex(0));
}

TEST_F(FieldInteractionControllerTest, ReencryptionMovesEveryEncryptedPartToTheNewKey) {
    auto field = item->getFieldInteractionControllerForFieldName("Username");
    ASSERT_TRUE(field->setValue(std::string("dave")));
    ASSERT_TRUE(field->setJavaPath(std::string("//input")));
    const std::string newKey = "NEWKEYNEWKEYNEWKEYNEWKEYNEWKEY12";
    const std::string oldKey = kThisDeviceKey;
    // The spans only point into the two strings, so both are named locals that outlive the call.
    // The old key has to be the one the values were encrypted with, since each part is decrypted
    // before it is encrypted anew.
    EXPECT_TRUE(field->reencryptFieldWithOldKeyAndNewKey(
        std::span<const uint8_t>(reinterpret_cast<const uint8_t*>(oldKey.data()), oldKey.size()),
        std::span<const uint8_t>(reinterpret_cast<const uint8_t*>(newKey.data()), newKey.size())));
    EXPECT_FALSE(field->value());  // no longer readable with the old key
    // Replaces the key in use for this device. Only now can the result be read, which shows that
    // the text and the element path both moved to the new key.
    unlockWithKeys({{CryptoHelper::getDeviceID(), newKey}});
    EXPECT_EQ(field->value(), "dave");
    EXPECT_EQ(field->javaPath(), "//input");
    // No URL was set on this field, and re-encryption must leave an absent part absent.
    EXPECT_FALSE(field->urlPath());
}

}  // namespace
}  // namespace kestrin::test
