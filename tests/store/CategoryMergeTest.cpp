// The comparison of an imported category with the local one and the update of
// one from the other, as synchronisation merges them.
#include <functional>

#include "platform/coredata/NSManagedObjectContext.h"
#include "store/CATEGORY.h"
#include "store/CategoryMerge.h"
#include "store/Vault.h"
#include "tests/store/StoreFilesFixture.h"

namespace kestrin::test {
namespace {

// These names go into ENCRYPT_DEVICE and also select the data key, so they have to match the
// entries given to unlockWithKeys.
constexpr const char* kImportedDevice = "DEV-IMPORTED";
constexpr const char* kLocalDevice = "DEV-LOCAL";

// Two categories in one store that repeat each other, sealed by the same
// device, with the data keys of that device and of a second one in memory.
class CategoryMergeTest : public StoreFilesTest {
protected:
    // The order matters: make seals two values, which needs the data keys in memory and an open
    // store to insert into.
    void SetUp() override {
        StoreFilesTest::SetUp();
        setMainPasswordType(kPasswordType);
        unlockWithKeys({{kImportedDevice, "imported-data-key-0123456789abcd"},
                        {kLocalDevice, "local-data-key-0123456789abcdefg"}});
        store = openStore("Merge");
        imported = make(kImportedDevice);
        // The local record starts under the imported device as well, so that the pair agrees on
        // every compared attribute. Tests that need two devices change it themselves.
        local = make(kImportedDevice);
    }

    // The attributes not set here, such as BACKGROUND and ENC_SEC_ANSWER_1, stay absent, so a case
    // that sets one of them compares a value with nothing.
    std::shared_ptr<CATEGORY> make(const std::string& device) {
        auto category = std::dynamic_pointer_cast<CATEGORY>(
            store->moc()->insertNewObjectForEntityForName(CATEGORY::kEntityName));
        category->setcategoryId(std::string("CAT-1"));
        category->setNAME(std::string("Cards"));
        category->setDESC(std::string("Payment cards"));
        category->setICON(std::string("card"));
        category->setIS_MASTER_CODE_PROTECTED(true);
        category->setORDER(3.0);
        // This has to come before the calls to seal, which take the device from the record.
        category->setENCRYPT_DEVICE(device);
        seal(*category, "ENC_PASSWORD", "category secret");
        seal(*category, "ENC_SEC_QUESTION_1", "First pet?");
        return category;
    }

    // Seals under the device the record names at that moment. When encryption gives no result, an
    // empty Value is stored, which leaves the attribute absent.
    void seal(CATEGORY& category, const std::string& attribute, const std::optional<std::string>& clear) {
        auto sealed = files->encryptStringForDeviceRef(clear, category.ENCRYPT_DEVICE());
        category.setValue(sealed ? platform::Value(*sealed) : platform::Value(), attribute);
    }
    // Opens with the key of the device the record names now, so a sealed value is readable only
    // while ENCRYPT_DEVICE still names the device that sealed it.
    std::optional<std::string> open(const CATEGORY& category, const std::string& attribute) {
        auto value = category.valueForKey(attribute);
        return files->decryptDataWithDeviceRef(value.data() ? std::optional(*value.data()) : std::nullopt,
                                               category.ENCRYPT_DEVICE());
    }

    // Keeps the order of the conflicts, so the tests that compare these lists check the order of
    // the comparison too.
    static std::vector<std::string> names(const std::vector<ConflictRecord>& conflicts) {
        std::vector<std::string> out;
        for (const auto& record : conflicts) out.push_back(record.fieldName);
        return out;
    }

    std::shared_ptr<EncFileManagement> files = Vault::app()->files();
    std::shared_ptr<ContextObject> store;
    std::shared_ptr<CATEGORY> imported, local;
};

TEST_F(CategoryMergeTest, EachAttributeThatDiffersIsOneConflictNamingBothRecords) {
    EXPECT_TRUE(CategoryMerge::compareCat(*files, imported, local).empty()) << "the two agree";

    struct Case {
        const char* attribute;
        std::function<void(CATEGORY&)> change;
    };
    // Each change touches exactly one compared attribute, and its name is the single conflict
    // expected.
    const std::vector<Case> cases = {
        {"NAME", [](CATEGORY& c) { c.setNAME(std::string("Cards (2)")); }},
        {"DESC", [](CATEGORY& c) { c.setDESC(std::nullopt); }},
        {"ICON", [](CATEGORY& c) { c.setICON(std::string("bank")); }},
        {"IS_MASTER_CODE_PROTECTED", [](CATEGORY& c) { c.setIS_MASTER_CODE_PROTECTED(false); }},
        {"CUSTOM_STANDARD", [](CATEGORY& c) { c.setCUSTOM_STANDARD(std::string("C")); }},
        {"BACKGROUND", [](CATEGORY& c) { c.setBACKGROUND(std::string("blue.jpg")); }},
        {"IPHONE_BACKGROUND", [](CATEGORY& c) { c.setIPHONE_BACKGROUND(std::string("blue.png")); }},
        {"categoryId", [](CATEGORY& c) { c.setcategoryId(std::string("CAT-2")); }},
        // Sealed again by another device: only the device differs, not the clear values.
        {"ENCRYPT_DEVICE",
         [this](CATEGORY& c) {
             // The device is changed first, then both values are sealed again under it. Left as
             // they were, they would not open with the local key and would add two more conflicts.
             c.setENCRYPT_DEVICE(std::string(kLocalDevice));
             seal(c, "ENC_PASSWORD", "category secret");
             seal(c, "ENC_SEC_QUESTION_1", "First pet?");
         }},
        {"ENC_PASSWORD", [this](CATEGORY& c) { seal(c, "ENC_PASSWORD", "another secret"); }},
        {"ENC_PASSWORD_TYPE", [this](CATEGORY& c) { seal(c, "ENC_PASSWORD_TYPE", "FourDigitController"); }},
        {"ENC_SEC_QUESTION_1", [this](CATEGORY& c) { seal(c, "ENC_SEC_QUESTION_1", std::nullopt); }},
        {"ENC_SEC_ANSWER_1", [this](CATEGORY& c) { seal(c, "ENC_SEC_ANSWER_1", "Rex"); }},
        {"ENC_SEC_QUESTION_2", [this](CATEGORY& c) { seal(c, "ENC_SEC_QUESTION_2", "First car?"); }},
        {"ENC_SEC_ANSWER_2", [this](CATEGORY& c) { seal(c, "ENC_SEC_ANSWER_2", "Mini"); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.attribute);
        // A fresh record for each case keeps the changes from adding up.
        auto changed = make(kImportedDevice);
        c.change(*changed);
        // Both directions are run, so a value that is absent is tried once on the imported side
        // and once on the local side.
        for (const bool importedChanged : {false, true}) {
            const auto& first = importedChanged ? changed : imported;
            const auto& second = importedChanged ? imported : changed;
            const auto conflicts = CategoryMerge::compareCat(*files, first, second);
            // Stops the case when the list is wrong, since its first element is read next.
            ASSERT_EQ(names(conflicts), std::vector<std::string>{c.attribute});
            EXPECT_EQ(conflicts[0].imported, first);
            EXPECT_EQ(conflicts[0].local, second);
        }
    }
    // Attributes outside the compared lists (order, dates) are no conflict.
    local->setORDER(9.0);
    EXPECT_TRUE(CategoryMerge::compareCat(*files, imported, local).empty());
}

TEST_F(CategoryMergeTest, SealedValuesOfTwoDevicesAreComparedInTheClear) {
    // The same texts sealed by two devices: different bytes, no conflict on them.
    local->setENCRYPT_DEVICE(std::string(kLocalDevice));
    seal(*local, "ENC_PASSWORD", "category secret");
    seal(*local, "ENC_SEC_QUESTION_1", "First pet?");
    // Confirms that the stored bytes differ; if they were equal, the next check would also pass
    // with a plain comparison of bytes.
    ASSERT_NE(local->ENC_PASSWORD(), imported->ENC_PASSWORD());
    EXPECT_EQ(names(CategoryMerge::compareCat(*files, imported, local)), std::vector<std::string>{"ENCRYPT_DEVICE"});

    // A different clear value is a conflict.
    seal(*local, "ENC_PASSWORD", "changed on this device");
    // The device conflict comes first and the sealed attribute after it.
    EXPECT_EQ(names(CategoryMerge::compareCat(*files, imported, local)),
              (std::vector<std::string>{"ENCRYPT_DEVICE", "ENC_PASSWORD"}));
    seal(*local, "ENC_PASSWORD", "category secret");

    // Nothing stored on either side agrees; nothing against a value does not.
    EXPECT_FALSE(CategoryMerge::compareAttributeObject1WithDevRefWithObject2WithDevRef(
        *files, "ENC_SEC_ANSWER_2", imported, kImportedDevice, local, kLocalDevice));
    // A missing record counts as one without a value, so it conflicts with the password stored on
    // the other side.
    EXPECT_TRUE(CategoryMerge::compareAttributeObject1WithDevRefWithObject2WithDevRef(
        *files, "ENC_PASSWORD", imported, kImportedDevice, nullptr, kLocalDevice));

    // Values that cannot be opened are never equal, not even to each other:
    // the imported device's key is gone, or the bytes are damaged.
    unlockWithKeys({{kLocalDevice, "local-data-key-0123456789abcdefg"}});
    // The same record stands on both sides, so comparing pointers or bytes would find them equal.
    // A conflict is expected all the same, because neither side can be opened.
    EXPECT_TRUE(CategoryMerge::compareAttributeObject1WithDevRefWithObject2WithDevRef(
        *files, "ENC_PASSWORD", imported, kImportedDevice, imported, kImportedDevice));
    // Here the key is loaded and the bytes are at fault, which must lead to the same answer.
    local->setENC_SEC_ANSWER_1(platform::toBytes("not a sealed value"));
    EXPECT_TRUE(CategoryMerge::compareAttributeObject1WithDevRefWithObject2WithDevRef(
        *files, "ENC_SEC_ANSWER_1", local, kLocalDevice, local, kLocalDevice));
}

TEST_F(CategoryMergeTest, ClearAttributesCompareAbsentAndPresentValues) {
    struct Case {
        const char* name;
        // A default Value stands for an absent attribute.
        platform::Value first, second;
        bool conflict;
    };
    const std::vector<Case> cases = {
        {"both absent", {}, {}, false},
        {"equal", platform::Value("x"), platform::Value("x"), false},
        {"first absent", {}, platform::Value("x"), true},
        {"second absent", platform::Value("x"), {}, true},
        {"different", platform::Value("x"), platform::Value("y"), true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        imported->setValue(c.first, "DESC");
        local->setValue(c.second, "DESC");
        EXPECT_EQ(CategoryMerge::compareAttribute("DESC", imported, local).has_value(), c.conflict);
    }
    // With no record on either side there is nothing to differ, as when both values are absent.
    EXPECT_FALSE(CategoryMerge::compareAttribute("DESC", nullptr, nullptr));
}

TEST_F(CategoryMergeTest, UpdateRepeatsTheSourceAndKeepsWhatItCannotOpen) {
    local->setENCRYPT_DEVICE(std::string(kLocalDevice));
    seal(*local, "ENC_PASSWORD", "local secret");
    // The source has no second answer, so this value must be cleared by the update and not survive
    // as a leftover.
    seal(*local, "ENC_SEC_ANSWER_2", "Mini");
    imported->setNAME(std::string("Cards from the other device"));
    imported->setcreationDate(platform::Date::fromTimeIntervalSince1970(1.5e9));

    // The record to change comes first and the source second, the reverse of compareCat, which
    // takes the imported one first.
    CategoryMerge::updateCategory(*files, *local, *imported);
    EXPECT_TRUE(CategoryMerge::compareCat(*files, imported, local).empty());
    EXPECT_EQ(local->NAME(), "Cards from the other device");
    // Dates are outside the comparison, so the empty conflict list above says nothing about this
    // one.
    EXPECT_EQ(local->creationDate(), imported->creationDate());
    // The copy takes over the source's device along with its values; the sealed ones open only
    // under the device named beside them.
    EXPECT_EQ(local->ENCRYPT_DEVICE(), kImportedDevice);
    EXPECT_EQ(open(*local, "ENC_PASSWORD"), "category secret");
    EXPECT_EQ(local->ENC_SEC_ANSWER_2(), std::nullopt) << "absent in the source, absent in the copy";

    // Without the source device's key the sealed value is carried as it is,
    // readable again once the key is back; it is never dropped.
    auto target = make(kLocalDevice);
    unlockWithKeys({{kLocalDevice, "local-data-key-0123456789abcdefg"}});
    CategoryMerge::updateCategory(*files, *target, *imported);
    EXPECT_EQ(target->ENC_PASSWORD(), imported->ENC_PASSWORD());
    // Only the imported device's key is loaded now, so this also shows that the target names that
    // device and no longer its own.
    unlockWithKeys({{kImportedDevice, "imported-data-key-0123456789abcd"}});
    EXPECT_EQ(open(*target, "ENC_PASSWORD"), "category secret");
}

TEST_F(CategoryMergeTest, SummaryHasOneLinePerConflictAndNoValue) {
    // The password is changed before the name, yet the summary lists NAME first: the lines follow
    // the order of the comparison, not that of the edits.
    seal(*local, "ENC_PASSWORD", "local secret");
    local->setNAME(std::string("Private name"));
    auto conflicts = CategoryMerge::compareCat(*files, imported, local);
    EXPECT_EQ(CategoryMerge::summarizeConflict(conflicts), "NAME\nENC_PASSWORD\n");
    // A summary text takes the place of the field name on its line, and a record without one falls
    // back to the name.
    conflicts[0].summaryEnglish = "The category's name differs";
    EXPECT_EQ(CategoryMerge::summarizeConflict(conflicts), "The category's name differs\nENC_PASSWORD\n");
    // No conflicts give an empty text, without even a line break.
    EXPECT_EQ(CategoryMerge::summarizeConflict({}), "");
}

}  // namespace
}  // namespace kestrin::test
