// Category records of earlier versions brought to the current form, categories
// made from their file form, and the category file written with its icon.
#include <filesystem>
#include <functional>

#include "crypto/CryptoHelper.h"
#include "crypto/DataKeyFactory.h"
#include "items/CategoryErrors.h"
#include "platform/foundation/NSNotificationCenter.h"
#include "platform/foundation/PropertyList.h"
#include "store/EncFileManagement.h"
#include "store/NSURL+file_structure.h"
#include "store/Vault.h"
#include "tests/items/CategoryViewsFixture.h"

namespace kestrin::test {
namespace {

namespace fs = std::filesystem;
using CIC = CategoryInteractionController;

// Works mostly on the category "L-A" of the local store that the base fixture fills. Changes to a
// record stay pending in the store's context until something commits them, which lets a test
// either check the save or roll everything back.
class CategoryUpgradeTest : public CategoryViewsTest {
protected:
    void SetUp() override {
        CategoryViewsTest::SetUp();
        // Registered after the base fixture has filled its stores. The callback counts into this
        // fixture, so a test can tell whether an upgrade asked for a refresh and how often.
        token = platform::NSNotificationCenter::defaultCenter().addObserverForName(
            kRootControllerRefreshData, nullptr, [this](const platform::NSNotification&) { ++refreshes; });
    }
    // The device is a parameter because the upgrade moves values from one reference to another,
    // and the tests need to seal under the old one.
    static std::optional<platform::Bytes> seal(const std::string& text, const std::string& device) {
        return Vault::app()->files()->encryptStringForDeviceRef(text, device);
    }
    // A value that is missing or does not open gives an empty optional, which compares unequal to
    // the expected text, so the check fails without a dereference.
    static std::optional<std::string> open(const std::optional<platform::Bytes>& sealed, const std::string& device) {
        return Vault::app()->files()->decryptDataWithDeviceRef(sealed, device);
    }
    // The category "L-A" protected with values sealed for `device`.
    static std::shared_ptr<CATEGORY> protectedFor(const std::string& device) {
        // Edits the pending record and saves nothing. Callers that hold another controller for
        // "L-A" rely on this fetch reaching the same record. The key for `device` must be loaded
        // when this runs.
        auto record = categoryIC("L-A")->cat();
        record->setIS_MASTER_CODE_PROTECTED(true);
        record->setENCRYPT_DEVICE(device);
        record->setENC_PASSWORD(seal("0C9A8074F8640985DA6ABE73BA57ACCD", device));
        record->setENC_PASSWORD_TYPE(seal("PIN", device));
        record->setENC_SEC_QUESTION_1(seal("First pet?", device));
        record->setENC_SEC_ANSWER_1(seal("Rex", device));
        record->setENC_SEC_QUESTION_2(seal("Town?", device));
        record->setENC_SEC_ANSWER_2(seal("Lyon", device));
        return record;
    }

    int refreshes = 0;
    std::shared_ptr<platform::NotificationObserver> token;
};

TEST_F(CategoryUpgradeTest, ARecordOfAnEarlierVersionIsBroughtToTheCurrentFormOnce) {
    // Upgraded values are expected to be sealed under this fixed reference instead of a device's
    // own, so reading with it shows that they were resealed.
    const std::string categoryKey(DataKeyFactory::kConfigurationDeviceID);
    const std::string thisDevice = CryptoHelper::getDeviceID();
    // `prepare` puts the record into an old form, `changed` is the expected answer of
    // upgradeCat(), and `check` inspects the record before the rollback.
    struct Case {
        const char* name;
        std::function<void(CATEGORY&)> prepare;
        bool changed;
        std::function<void(CATEGORY&)> check;
    };
    const Case cases[] = {
        {"current record", [](CATEGORY&) {}, false, [](CATEGORY& r) { EXPECT_EQ(r.categoryId(), "L-A"); }},
        {"no identifier", [](CATEGORY& r) { r.setcategoryId(std::string()); }, true,
         [](CATEGORY& r) {
             // The new identifier cannot be known beforehand, so the check asks only that there is
             // one and that it is not the erased "L-A".
             EXPECT_FALSE(r.categoryId().value_or("").empty());
             EXPECT_NE(r.categoryId(), "L-A");
         }},
        {"items attached through the old relationship",
         [](CATEGORY& r) {
             // The items know their category only through the relationship, as their CAT_NAME is
             // cleared. After the upgrade it is the reverse: CAT_NAME is "L-A", CATEGORY is empty
             // and the record's ITEMS holds nothing.
             for (const char* id : {"OLD-1", "OLD-2"}) {
                 auto item = addItem(*local(), id, "");
                 item->setCAT_NAME(std::nullopt);
                 // The case receives a plain reference while the setter takes a shared pointer;
                 // shared_from_this() joins the existing ownership instead of starting a second
                 // one.
                 item->setCATEGORY(std::static_pointer_cast<CATEGORY>(r.shared_from_this()));
             }
         },
         true,
         [](CATEGORY& r) {
             EXPECT_TRUE(r.ITEMS().empty());
             for (const char* id : {"OLD-1", "OLD-2"}) {
                 auto item = ContextManagement::sharedInstance()->itemInContextWithItemID(*local(), id);
                 ASSERT_TRUE(item) << id;
                 EXPECT_EQ(item->CAT_NAME(), "L-A");
                 EXPECT_FALSE(item->CATEGORY());
             }
         }},
        {"unprotected record sealed for a device", [](CATEGORY& r) { r.setENCRYPT_DEVICE(std::string("OLD-DEVICE")); },
         true, [](CATEGORY& r) { EXPECT_FALSE(r.ENCRYPT_DEVICE()); }},
        {"protected record sealed for this device", [&](CATEGORY&) { protectedFor(thisDevice); }, true,
         [&](CATEGORY& r) {
             // Clearing the device is right only if all six values were resealed with it; one left
             // under the old reference could no longer be matched to its key.
             EXPECT_FALSE(r.ENCRYPT_DEVICE());
             EXPECT_EQ(open(r.ENC_PASSWORD(), categoryKey), "0C9A8074F8640985DA6ABE73BA57ACCD");
             EXPECT_EQ(open(r.ENC_PASSWORD_TYPE(), categoryKey), "PIN");
             EXPECT_EQ(open(r.ENC_SEC_QUESTION_1(), categoryKey), "First pet?");
             EXPECT_EQ(open(r.ENC_SEC_ANSWER_1(), categoryKey), "Rex");
             EXPECT_EQ(open(r.ENC_SEC_QUESTION_2(), categoryKey), "Town?");
             EXPECT_EQ(open(r.ENC_SEC_ANSWER_2(), categoryKey), "Lyon");
         }},
        // The key of the device the values were sealed for is not in memory:
        // clearing the device would lose the password, so everything stays.
        {"protected record sealed for a device whose key is missing",
         [&](CATEGORY&) {
             // The other device's key is loaded just long enough to seal the values, then the key
             // set is replaced, so the upgrade meets values it cannot open.
             unlockWithKeys({{thisDevice, kThisDeviceKey}, {"OTHER-DEVICE", "fedcba9876543210fedcba9876543210"}});
             protectedFor("OTHER-DEVICE");
             unlockWithKeys({{thisDevice, kThisDeviceKey}});
         },
         false,
         [&](CATEGORY& r) {
             EXPECT_EQ(r.ENCRYPT_DEVICE(), "OTHER-DEVICE");
             // The missing key is brought back to prove that the untouched values still open under
             // their old reference, then dropped again.
             unlockWithKeys({{thisDevice, kThisDeviceKey}, {"OTHER-DEVICE", "fedcba9876543210fedcba9876543210"}});
             EXPECT_EQ(open(r.ENC_PASSWORD(), "OTHER-DEVICE"), "0C9A8074F8640985DA6ABE73BA57ACCD");
             EXPECT_EQ(open(r.ENC_SEC_ANSWER_2(), "OTHER-DEVICE"), "Lyon");
             unlockWithKeys({{thisDevice, kThisDeviceKey}});
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto category = categoryIC("L-A");
        ASSERT_TRUE(category);
        auto record = category->cat();
        c.prepare(*record);
        // Reset after `prepare`, so that only notifications sent by the upgrade itself are
        // counted.
        refreshes = 0;
        EXPECT_EQ(category->upgradeCat(), c.changed);
        EXPECT_EQ(refreshes, c.changed ? 1 : 0);
        c.check(*record);
        // Done once: a second pass finds nothing to change.
        if (c.changed) {
            EXPECT_FALSE(category->upgradeCat());
        }
        // Undoes both the preparation and the upgrade, which upgradeCat() leaves unsaved. Without
        // this the "no identifier" row would leave the record under a new identifier and the next
        // row would not find "L-A".
        local()->moc()->rollback();
    }
}

TEST_F(CategoryUpgradeTest, ThePossibleUpgradeSavesTheStoreOnlyWhenItChangedTheRecord) {
    auto category = categoryIC("L-A");
    ASSERT_FALSE(local()->moc()->hasChanges());
    // A record already in the current form gives false, and the context stays as unchanged as it
    // was before the call.
    EXPECT_FALSE(category->checkPossibleUpgrade());
    EXPECT_FALSE(local()->moc()->hasChanges());

    // The change is made through a different controller, yet the one fetched earlier must see it,
    // because both stand on the same record.
    protectedFor(CryptoHelper::getDeviceID());
    ASSERT_TRUE(local()->moc()->hasChanges());
    EXPECT_TRUE(category->checkPossibleUpgrade());
    EXPECT_FALSE(local()->moc()->hasChanges());
    auto reread = categoryIC("L-A");
    EXPECT_FALSE(reread->cat()->ENCRYPT_DEVICE());
    EXPECT_EQ(open(reread->cat()->ENC_PASSWORD_TYPE(), DataKeyFactory::kConfigurationDeviceID), "PIN");
}

TEST_F(CategoryUpgradeTest, ACategoryMadeFromItsFileFormIsChangedButNotCommitted) {
    auto form = categoryIC("L-A")->catInfo();
    ASSERT_TRUE(form.dictionary());
    // Only the identifier and the name are replaced, so the new category takes the rest of its
    // form from "L-A" without colliding with it.
    auto copy = *form.dictionary();
    copy["categoryId"] = platform::Value(std::string("FROM-FORM"));
    copy["NAME"] = platform::Value(std::string("Travel"));

    auto made = CIC::createCategoryInteractionControllerFromDictInContext(platform::Value(copy), local());
    ASSERT_TRUE(made);
    EXPECT_EQ(made->catID(), "FROM-FORM");
    EXPECT_EQ(made->localizedName(), "Travel");
    EXPECT_TRUE(made->shouldCommitDataChange());
    EXPECT_TRUE(made->needContentRefresh());
    const auto infoURL = *file_structure::URLForCategoryInfo("FROM-FORM", *local());
    // Until the commit the category exists only as a pending change in the context; the commit is
    // what writes the info file.
    EXPECT_FALSE(fs::exists(infoURL));
    EXPECT_TRUE(local()->moc()->hasChanges());

    ASSERT_TRUE(made->commitChangesWithChangeNotification(false));
    EXPECT_TRUE(fs::is_regular_file(infoURL));
    EXPECT_TRUE(categoryIC("FROM-FORM"));

    // Another class's form, or no store, makes nothing.
    platform::Value::Dictionary item;
    item["class"] = platform::Value(std::string("ITEM"));
    EXPECT_FALSE(CIC::createCategoryInteractionControllerFromDictInContext(platform::Value(item), local()));
    EXPECT_FALSE(CIC::createCategoryInteractionControllerFromDictInContext(platform::Value(copy), nullptr));
}

TEST_F(CategoryUpgradeTest, TheCategoryFileIsWrittenWithItsIconAndAFailedWriteIsReported) {
    auto category = categoryIC("L-A");
    const auto folder = *file_structure::URLForCategoryDir("L-A", *local(), false);
    const auto url = folder / "category-info.plist";
    const auto iconURL = *category->iconURL();
    platform::Value::Dictionary info;
    info["class"] = platform::Value(std::string("CATEGORY"));
    info["NAME"] = platform::Value(std::string("Written"));
    // The bytes need not be a real image, as only the icon file's presence is checked. The hex
    // escape ends at 89 because "P" is not a hex digit.
    const platform::Bytes png = platform::toBytes("\x89PNG icon bytes");

    // With no icon the call still succeeds and writes the property list alone.
    ASSERT_TRUE(category->saveCategoryInfoIconImageAtURL(platform::Value(info), std::nullopt, url));
    EXPECT_EQ((*platform::PropertyList::readFile(url))["NAME"].stringOr(), "Written");
    EXPECT_FALSE(fs::exists(iconURL));

    ASSERT_TRUE(category->saveCategoryInfoIconImageAtURL(platform::Value(info), png, url));
    ASSERT_TRUE(fs::is_regular_file(iconURL));

    // A folder where the file should go: NO with the error.
    fs::remove(url);
    // The earlier file has to go first, since a directory cannot be created over it. The child
    // makes the directory non-empty, so a plain remove could not clear it out of the way.
    fs::create_directories(url / "obstacle");
    platform::Error error;
    EXPECT_FALSE(category->saveCategoryInfoIconImageAtURL(platform::Value(info), png, url, &error));
    EXPECT_EQ(error.domain, CategoryErrors::kDomain);
    EXPECT_EQ(error.code, CategoryErrors::kFileNotWritten);
}

}  // namespace
}  // namespace kestrin::test
