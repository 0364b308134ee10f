/*
 * Checks the dictionary forms of ITEM, CATEGORY and FIELD_VALUE rows: what toDictionary writes,
 * what the create and update calls read back and what they refuse. A typical test builds a row in
 * a managed object context, turns it into a form, edits the form or sends it through a property
 * list file, and applies it to the same row or to another. The result of updateFromDictionary
 * tells whether the row changed, so applying a form twice shows that reading is stable. The
 * fixture unlocks the device key before rows are built, because their values are encrypted while
 * they are being filled in.
 */
#include <cmath>

#include "platform/coredata/NSFetchRequest.h"
#include "platform/foundation/Clock.h"
#include "platform/foundation/PropertyList.h"
#include "store/CATEGORY+File_Representation.h"
#include "store/CATEGORY.h"
#include "store/FIELD_VALUE+File_Representation.h"
#include "store/FIELD_VALUE.h"
#include "store/ITEM+File_Representation.h"
#include "store/ITEM.h"
#include "store/NSDate+file_Representation.h"
#include "store/NSURL+file_structure.h"
#include "store/Vault.h"
#include "tests/store/StoreFilesFixture.h"

namespace kestrin::test {
namespace {

namespace fs = std::filesystem;
namespace forms = File_Representation;
using platform::Date;
using platform::Value;

constexpr const char* kFormKeyA = "A-data-key-0123456789abcdefghijk";

class EntityFormsTest : public StoreFilesTest {
protected:
    void SetUp() override {
        StoreFilesTest::SetUp();
        unlockWithKeys({{"DEV-A", kFormKeyA}});
        store = openStore("Forms");
        moc = store->moc();
    }

    // The entity name comes from the type itself, so name and class cannot drift apart. The cast
    // gives a null pointer if the context built an object of another class.
    template <class T>
    std::shared_ptr<T> insert() {
        return std::dynamic_pointer_cast<T>(moc->insertNewObjectForEntityForName(T::kEntityName));
    }

    // Encrypts under the item's own ENCRYPT_DEVICE, so that must be set before the first field is
    // added; fieldsOf later decrypts with the same reference.
    std::shared_ptr<FIELD_VALUE> addField(ITEM& item, const std::string& name, const std::string& value) {
        auto field = insert<FIELD_VALUE>();
        field->setFIELD_NAME(name);
        field->setTYPE(std::string("TEXT"));
        field->setENC_STRING_CONTENT(files->encryptStringForDeviceRef(value, item.ENCRYPT_DEVICE()));
        item.addFIELD_VALUESObject(field);
        return field;
    }

    // Fills an item with values chosen so that a loss shows. ORDER 4.5 would betray a conversion
    // to an integer, and LAST_OPEN_ON_WEB is set so that its absence from the form means it was
    // left out, not that it was empty.
    std::shared_ptr<ITEM> makeItem(const std::string& id) {
        auto item = insert<ITEM>();
        item->setITEM_ID(id);
        item->setitemIdAtCreation(id);
        item->setCAT_NAME(std::string("CAT-1"));
        item->setENCRYPT_DEVICE(std::string("DEV-A"));
        item->setENC_ITEM_NAME(files->encryptStringForDeviceRef("Passport", "DEV-A"));
        item->setSTATUS(1);
        item->setORDER(4.5);
        item->setHAS_CUSTOM_BACKGROUND(true);
        item->setIS_FAVORITE(std::string("Y"));
        item->setCREATED_DATE(Date::fromTimeIntervalSince1970(1500000000));
        // Whole seconds, so the date still compares equal after the trip through the file, where a
        // fraction would be lost.
        item->setMODIFIED_DATE(file_Representation::timeStamp());
        item->setLAST_OPEN_ON_WEB(Date::fromTimeIntervalSince1970(1500000001));
        addField(*item, "number", "X1234567");
        addField(*item, "expiry", "2030-01");
        return item;
    }

    // Decrypts each value with the item's device reference and keys it by field name. A missing
    // name becomes "?" and a failed decryption "<unreadable>", so both show up in a comparison.
    // Fields with equal names share one entry, so the map's size counts names, not rows.
    static std::map<std::string, std::string> fieldsOf(const ITEM& item) {
        std::map<std::string, std::string> out;
        for (const auto& field : item.FIELD_VALUES())
            out[field->FIELD_NAME().value_or("?")] =
                Vault::app()->files()
                    ->decryptDataWithDeviceRef(field->ENC_STRING_CONTENT(), item.ENCRYPT_DEVICE())
                    .value_or("<unreadable>");
        return out;
    }

    // Counts the rows of the whole context, not those of one item. A failed fetch gives 999, which
    // no test expects, so it cannot pass for a real count.
    size_t fieldValueRows() { return moc->countForFetchRequest(platform::NSFetchRequest("FIELD_VALUE")).value_or(999); }

    std::shared_ptr<EncFileManagement> files = Vault::app()->files();
    std::shared_ptr<ContextObject> store;
    std::shared_ptr<platform::NSManagedObjectContext> moc;
};

TEST_F(EntityFormsTest, AnItemRoundTripsThroughItsInfoFile) {
    auto item = makeItem("ITEM-1");
    Value form = forms::toDictionary(*item);
    EXPECT_EQ(form["class"].stringOr(), "ITEM");
    // The category follows from the folder the file lies in, so the form leaves it out and the
    // reader passes it as an argument.
    EXPECT_FALSE(form.contains("CAT_NAME"));
    EXPECT_FALSE(form.contains("LAST_OPEN_ON_WEB"));
    EXPECT_TRUE(form["ENC_ITEM_NAME"].data());
    ASSERT_TRUE(form["FIELD_VALUES"].array());
    EXPECT_EQ(form["FIELD_VALUES"].array()->size(), 2u);
    // addField did set TYPE, so the key is missing by rule and not for want of a value.
    EXPECT_FALSE((*form["FIELD_VALUES"].array())[0].contains("TYPE"));

    const fs::path url = *file_structure::URLForItem("ITEM-1", "CAT-1", 1, *store);
    bool written = false;
    // The flag is tested right after the call, so the callback has to run before writeDictionnary
    // returns.
    store->writeDictionnary(form, url, [&](bool ok) { written = ok; });
    ASSERT_TRUE(written);
    EXPECT_EQ(url.filename(), "item-info.plist");
    EXPECT_EQ(readFile(url).find("Passport"), std::string::npos);  // values stay encrypted in the file

    auto read = file_structure::readDictCoordinated(url, false);
    ASSERT_TRUE(read);
    auto copy = forms::createITEMFromDictionary(*read, moc, "CAT-1", std::string("ITEM-1"));
    ASSERT_TRUE(copy);
    EXPECT_EQ(copy->ITEM_ID(), "ITEM-1");
    EXPECT_EQ(copy->CAT_NAME(), "CAT-1");
    EXPECT_EQ(copy->ENCRYPT_DEVICE(), "DEV-A");
    EXPECT_EQ(files->decryptDataWithDeviceRef(copy->ENC_ITEM_NAME(), copy->ENCRYPT_DEVICE()), "Passport");
    EXPECT_EQ(copy->STATUS(), 1);
    EXPECT_EQ(copy->ORDER(), 4.5);
    EXPECT_EQ(copy->HAS_CUSTOM_BACKGROUND(), true);
    EXPECT_EQ(copy->CREATED_DATE(), item->CREATED_DATE());
    EXPECT_EQ(copy->MODIFIED_DATE(), item->MODIFIED_DATE());
    EXPECT_EQ(copy->LAST_OPEN_ON_WEB(), std::nullopt);
    EXPECT_EQ(fieldsOf(*copy), (std::map<std::string, std::string>{{"number", "X1234567"}, {"expiry", "2030-01"}}));
    // Read again: nothing changes.
    EXPECT_FALSE(forms::updateFromDictionary(*copy, *read, "CAT-1", std::string("ITEM-1")));
}

TEST_F(EntityFormsTest, ACategoryRoundTripsAndKeepsItsDeviceAndCreationDate) {
    auto category = insert<CATEGORY>();
    category->setcategoryId(std::string("CAT-1"));
    category->setNAME(std::string("Cards"));
    category->setORDER(3.0);
    category->setIS_MASTER_CODE_PROTECTED(true);
    category->setENCRYPT_DEVICE(std::string("DEV-A"));
    category->setcreationDate(Date::fromTimeIntervalSince1970(1400000000));
    category->setENC_PASSWORD(files->encryptStringForDeviceRef("cat-pass", "RXDJ-CTH"));
    category->setsmartview_type(3);  // not a smart view: not written
    category->setsearch_text(std::string("bank"));

    Value form = forms::toDictionary(*category);
    EXPECT_TRUE(form.contains("ENCRYPT_DEVICE"));
    EXPECT_TRUE(form.contains("creationDate"));
    EXPECT_FALSE(form.contains("smartview_type"));
    EXPECT_FALSE(form.contains("search_text"));
    EXPECT_FALSE(form.contains("ITEMS"));

    const fs::path url = *file_structure::URLForCategoryInfo("CAT-1", *store);
    store->writeDictionnary(form, url, nullptr);
    auto read = file_structure::readDictCoordinated(url, false);
    ASSERT_TRUE(read);

    // This row has its own device and date, both unlike the form's, so that keeping and
    // overwriting can be told apart.
    auto other = insert<CATEGORY>();
    other->setENCRYPT_DEVICE(std::string("DEV-LOCAL"));
    other->setcreationDate(Date::fromTimeIntervalSince1970(1));
    EXPECT_TRUE(forms::updateFromDictionary(*other, *read, std::string("CAT-1")));
    EXPECT_EQ(other->categoryId(), "CAT-1");
    EXPECT_EQ(other->NAME(), "Cards");
    EXPECT_EQ(other->IS_MASTER_CODE_PROTECTED(), true);
    EXPECT_EQ(other->ENC_PASSWORD(), category->ENC_PASSWORD());
    EXPECT_EQ(other->ENCRYPT_DEVICE(), "DEV-LOCAL");
    EXPECT_EQ(other->creationDate(), Date::fromTimeIntervalSince1970(1));
    // Still false although the form says DEV-A and the row DEV-LOCAL: attributes that reading
    // leaves alone do not count as a change.
    EXPECT_FALSE(forms::updateFromDictionary(*other, *read, std::string("CAT-1")));

    // A smart view writes its four attributes.
    category->setis_smartview(true);
    Value smart = forms::toDictionary(*category);
    EXPECT_EQ(smart["smartview_type"].integerOr(), 3);
    EXPECT_EQ(smart["search_text"].stringOr(), "bank");
    EXPECT_TRUE(smart.contains("is_smartview"));
}

TEST_F(EntityFormsTest, TheIdentifierComesFromTheFolderNeverFromAPeersFile) {
    auto item = makeItem("ITEM-REAL");
    Value form = forms::toDictionary(*item);
    // The form claims one id and the arguments give another. The arguments win, so a file cannot
    // rename the row its folder stands for.
    form.set("ITEM_ID", Value("ITEM-SPOOFED"));
    auto copy = forms::createITEMFromDictionary(form, moc, "CAT-FOLDER", std::string("ITEM-FOLDER"));
    ASSERT_TRUE(copy);
    EXPECT_EQ(copy->ITEM_ID(), "ITEM-FOLDER");
    EXPECT_EQ(copy->CAT_NAME(), "CAT-FOLDER");

    Value catForm;
    catForm.set("class", Value("CATEGORY"));
    catForm.set("categoryId", Value("CAT-SPOOFED"));
    auto category = forms::createCATEGORYFromDictionary(catForm, moc, std::string("CAT-FOLDER"));
    ASSERT_TRUE(category);
    EXPECT_EQ(category->categoryId(), "CAT-FOLDER");
}

TEST_F(EntityFormsTest, AnItemWithManyFieldValuesIsWrittenWholeAndReadWhole) {
    auto item = makeItem("ITEM-BIG");
    // Seventy custom fields on top of the two from makeItem make 72, the last being custom_69.
    // Checking both the count and that last name catches a list that was cut short.
    for (int i = 0; i < 70; ++i) addField(*item, "custom_" + std::to_string(i), "value " + std::to_string(i));
    Value form = forms::toDictionary(*item);
    ASSERT_TRUE(form["FIELD_VALUES"].array());
    EXPECT_EQ(form["FIELD_VALUES"].array()->size(), 72u);
    auto copy = forms::createITEMFromDictionary(form, moc, "CAT-1");
    ASSERT_TRUE(copy);
    EXPECT_EQ(copy->FIELD_VALUES().size(), 72u);
    EXPECT_EQ(fieldsOf(*copy)["custom_69"], "value 69");
}

TEST_F(EntityFormsTest, AFormWithoutFieldValuesDeletesOnlyThatItemsRows) {
    auto item = makeItem("ITEM-1");
    auto other = makeItem("ITEM-2");
    ASSERT_TRUE(files->saveDBInContext(moc));
    ASSERT_EQ(fieldValueRows(), 4u);

    Value form = forms::toDictionary(*item);
    // A missing key is read as "no field values" and removes the rows, unlike a key whose value
    // has the wrong kind, which leaves them. Two items with two fields each gave 4 rows, so 2 must
    // remain.
    form.erase("FIELD_VALUES");
    EXPECT_TRUE(forms::updateFromDictionary(*item, form, "CAT-1"));
    EXPECT_TRUE(item->FIELD_VALUES().empty());
    ASSERT_TRUE(files->saveDBInContext(moc));
    EXPECT_EQ(fieldValueRows(), 2u);  // the item's two rows are gone, not orphaned
    EXPECT_EQ(other->FIELD_VALUES().size(), 2u);
    EXPECT_FALSE(forms::updateFromDictionary(*item, form, "CAT-1"));  // nothing left to remove

    // A form whose array names only some values: the others stay, new ones come.
    auto third = makeItem("ITEM-3");
    Value partial = forms::toDictionary(*third);
    // Takes the first of the item's two values. With the other one kept and "notes" added, three
    // names are expected.
    Value::Array values = {(*partial["FIELD_VALUES"].array())[0]};
    Value added;
    added.set("class", Value("FIELD_VALUE"));
    added.set("FIELD_NAME", Value("notes"));
    added.set("ENC_STRING_CONTENT", Value(*files->encryptStringForDeviceRef("new note", "DEV-A")));
    values.push_back(added);
    partial.set("FIELD_VALUES", Value(values));
    EXPECT_TRUE(forms::updateFromDictionary(*third, partial, "CAT-1"));
    EXPECT_EQ(fieldsOf(*third).size(), 3u);
    EXPECT_EQ(fieldsOf(*third)["notes"], "new note");
}

TEST_F(EntityFormsTest, ReadingRulesForChangesTypesAndClasses) {
    auto item = makeItem("ITEM-1");
    Value form = forms::toDictionary(*item);

    // Only the category differs: a change.
    EXPECT_TRUE(forms::updateFromDictionary(*item, form, "CAT-2"));
    EXPECT_EQ(item->CAT_NAME(), "CAT-2");

    // A value of the wrong kind is left, the rest applied.
    Value mistyped = form;
    // 42 is a number where a string belongs. The update still returns true because DESCRIPTION
    // goes from no value to "described".
    mistyped.set("XIB_NAME", Value(42));
    mistyped.set("DESCRIPTION", Value("described"));
    mistyped.set("NOT_AN_ATTRIBUTE", Value("ignored"));
    item->setXIB_NAME(std::string("CardView"));
    EXPECT_TRUE(forms::updateFromDictionary(*item, mistyped, "CAT-2"));
    EXPECT_EQ(item->XIB_NAME(), "CardView");
    EXPECT_EQ(item->DESCRIPTION(), "described");

    // A key the form lacks clears the attribute.
    Value without = mistyped;
    // This form still carries the number for XIB_NAME, so the cleared description is what makes
    // the update return true.
    without.erase("DESCRIPTION");
    EXPECT_TRUE(forms::updateFromDictionary(*item, without, "CAT-2"));
    EXPECT_EQ(item->DESCRIPTION(), std::nullopt);

    // "FIELD_VALUES" that is no array is left alone.
    Value broken = form;
    broken.set("FIELD_VALUES", Value("not an array"));
    forms::updateFromDictionary(*item, broken, "CAT-2");
    EXPECT_EQ(item->FIELD_VALUES().size(), 2u);
}

TEST_F(EntityFormsTest, AFormOfAnotherClassChangesNothing) {
    auto item = makeItem("ITEM-1");
    Value form = forms::toDictionary(*item);
    // The class is checked before anything is applied, so neither CAT-9 nor the new description
    // reaches the row.
    form.set("class", Value("CATEGORY"));
    form.set("DESCRIPTION", Value("changed"));
    EXPECT_FALSE(forms::updateFromDictionary(*item, form, "CAT-9"));
    EXPECT_EQ(item->CAT_NAME(), "CAT-1");
    EXPECT_EQ(item->DESCRIPTION(), std::nullopt);
    EXPECT_EQ(forms::createITEMFromDictionary(form, moc, "CAT-1"), nullptr);
    EXPECT_EQ(forms::createFIELD_VALUEFromDictionary(form, moc), nullptr);
    std::vector<std::string> messages;
    // Each refused call leaves one report, in call order: update and create for ITEM, then create
    // for FIELD_VALUE. The exact comparison needs the record to be empty when the test starts.
    for (const auto& report : ErrorManagement::recordedReports()) messages.push_back(report.message);
    EXPECT_EQ(messages, (std::vector<std::string>{"dict File is no ITEM", "dict File is no ITEM",
                                                  "dict File is no FIELD_VALUE"}));
}

TEST_F(EntityFormsTest, AFieldValueIgnoresTheValuesItDoesNotReadBack) {
    auto item = makeItem("ITEM-1");
    auto field = item->FIELD_VALUES().front();
    Value form = forms::toDictionary(*field);
    // These three keys get values unlike the row's, yet the update returns false because reading
    // skips them. Adding form_field_name turns the result to true, which shows that the form as a
    // whole was accepted.
    form.set("DATE_CONTENT", Value(Date::fromTimeIntervalSince1970(5)));
    form.set("ENC_URL", Value(platform::toBytes("other")));
    form.set("ATTRIBUTE_1", Value("N"));
    EXPECT_FALSE(forms::updateFromDictionary(*field, form));
    form.set("form_field_name", Value("user"));
    EXPECT_TRUE(forms::updateFromDictionary(*field, form));
    EXPECT_EQ(field->form_field_name(), "user");
}

TEST_F(EntityFormsTest, TimeStampsHaveWholeSecondsPast2038) {
    const Date stamp = file_Representation::timeStamp();
    EXPECT_EQ(stamp.timeIntervalSince1970(), std::trunc(stamp.timeIntervalSince1970()));
    // This time lies beyond 2147483647, the largest signed 32-bit count of seconds. The .75 tells
    // cutting off from rounding, which would give 4102444801.
    platform::Clock::useVirtual(4102444800.75);  // 2100-01-01, a quarter before the next second
    EXPECT_EQ(file_Representation::timeStamp().timeIntervalSince1970(), 4102444800.0);
    EXPECT_EQ(file_Representation::timeStamp(), file_Representation::timeStamp());
    // Puts the real clock back for later tests in the same process. The checks above are EXPECT
    // and do not return early, so a failed one still gets here.
    platform::Clock::useReal();
}

}  // namespace
}  // namespace kestrin::test
