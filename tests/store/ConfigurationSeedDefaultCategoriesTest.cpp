/*
 * Checks the category forms shipped as property lists in the bundle's resource folder and the step
 * that turns them into stored categories. forms() reads the folder into pairs of file name and
 * parsed form, and two of the tests loop over that result. The first compares the forms with the
 * data model and with each other; the last creates categories from them in a user store, saves,
 * and fetches them back by ORDER. A test between them reads one form by its fixed file name, so
 * renaming that file breaks it.
 */
#include <algorithm>
#include <set>

#include "platform/coredata/NSPredicate.h"
#include "platform/foundation/NSBundle.h"
#include "platform/foundation/NSFileManager.h"
#include "platform/foundation/PropertyList.h"
#include "store/CATEGORY+File_Representation.h"
#include "store/CATEGORY.h"
#include "tests/store/StoreTestSupport.h"

namespace kestrin::test {
namespace {

namespace fs = std::filesystem;
using Type = platform::NSAttributeType;

// The categories a new vault gets: one category form per file of the
// resource folder "defaultCategories".
class ConfigurationSeedDefaultCategoriesTest : public StoreTest {
protected:
    static fs::path folder() { return platform::NSBundle::mainBundle().resourcePath() / "defaultCategories"; }

    // Uses EXPECT rather than ASSERT because a gtest ASSERT can only stand in a function returning
    // void. A folder that cannot be listed gives an empty vector with the failure already
    // recorded.
    static std::vector<std::pair<std::string, platform::Value>> forms() {
        std::vector<std::pair<std::string, platform::Value>> out;
        auto names = platform::NSFileManager::contentsOfDirectoryAtPath(folder());
        EXPECT_TRUE(names);
        if (!names) return out;
        for (const auto& name : *names) {
            platform::Error error;
            auto form = platform::PropertyList::readFile(folder() / name, &error);
            EXPECT_TRUE(form && form->dictionary()) << name << ": " << error.localizedDescription();
            // An unreadable file is left out after its failure is recorded, so the remaining files
            // are still checked.
            if (form) out.emplace_back(name, std::move(*form));
        }
        return out;
    }
};

TEST_F(ConfigurationSeedDefaultCategoriesTest, EveryFileIsACategoryFormOfTheModel) {
    // The background images of the colour themes: a category's theme is read
    // from its background.
    const std::set<std::string> themeBackgrounds = {
        "Safe_WT_Landscape_ItemsBg.png",       "Zen_BK_Landscape_ItemsBg.png",
        "All_WT_Landscape_ItemsBg.png",        "Home_BK_Landscape_ItemsBg.png",
        "DarkWood_WT_Landscape_ItemsBg.png",   "Work_BK_Landscape_ItemsBg.png",
        "Wallet_WT_Landscape_ItemsBg.png",     "carbonfiber_WT_Landscape_ItemsBg.png",
        "Damier_WT_Landscape_ItemsBg.png",     "pinkwallet_BK_Landscape_ItemsBg.png",
        "BlueWallet_BK_Landscape_ItemsBg.png", "brushedalu_WT_Landscape_ItemsBg.png",
        "Login_BK_Landscape_ItemsBg.png"};
    auto model = StoreDataModel::makeUserKestrin();
    const auto* entity = model->entityNamed("CATEGORY");
    ASSERT_TRUE(entity);

    auto all = forms();
    // Guards the loop below: with no forms it would pass without checking anything, and with one
    // the uniqueness checks would mean nothing.
    ASSERT_GE(all.size(), 2u);
    std::set<double> orders;
    std::set<std::string> names;
    for (const auto& [file, form] : all) {
        SCOPED_TRACE(file);
        EXPECT_TRUE(file.ends_with("-category-info.plist"));
        EXPECT_EQ(form["class"].stringOr(), "CATEGORY");
        for (const auto& [key, value] : *form.dictionary()) {
            // "class" names the entity to create and is not one of its attributes, so the model
            // lookup would fail on it.
            if (key == "class") continue;
            const auto* attribute = entity->attributeNamed(key);
            // Has to be an ASSERT, since the attribute is dereferenced two lines further on.
            ASSERT_TRUE(attribute) << key << " is no attribute of CATEGORY";
            platform::Value coerced;
            EXPECT_TRUE(attribute->coerce(value, coerced)) << key << " has a value of another kind";
        }
        // Identity, protection and sync state belong to the category made from the form.
        for (const char* key : {"categoryId", "ENCRYPT_DEVICE", "IS_MASTER_CODE_PROTECTED", "ENC_PASSWORD",
                                "is_smartview", "smartview_type", "ck_recordID", "CUSTOM_STANDARD"})
            EXPECT_FALSE(form.contains(key)) << key;
        EXPECT_FALSE(form["NAME"].stringOr().empty());
        EXPECT_FALSE(form["DESC"].stringOr().empty());
        EXPECT_FALSE(form["ICON"].stringOr().empty());
        EXPECT_TRUE(themeBackgrounds.count(form["BACKGROUND"].stringOr())) << form["BACKGROUND"].stringOr();
        // insert() reports false for a value already in the set. A form without ORDER counts as
        // -1, so two such forms collide here as well.
        EXPECT_TRUE(orders.insert(form["ORDER"].realOr(-1)).second) << "two categories share an ORDER";
        EXPECT_TRUE(names.insert(form["NAME"].stringOr()).second);
    }
}

TEST_F(ConfigurationSeedDefaultCategoriesTest, TheRepairTemplateIsThere) {
    // Categories found without their information file are rebuilt from it.
    auto form = platform::PropertyList::readFile(folder() / "computer-category-info.plist");
    ASSERT_TRUE(form);
    EXPECT_EQ((*form)["class"].stringOr(), "CATEGORY");
}

TEST_F(ConfigurationSeedDefaultCategoriesTest, SeedingAnEmptyStoreGivesEveryCategoryInOrder) {
    auto context = openUser();
    std::vector<std::pair<double, std::string>> expected;
    std::vector<std::string> ids;
    // Takes each pair by value because the form is changed below by adding its identifier.
    for (auto [file, form] : forms()) {
        // File names are unique within a folder, so the identifiers are too:
        // computer-category-info.plist gives "ID-computer-category-info.plist".
        const std::string id = "ID-" + file;  // a new identifier per category, as the store gives
        form.set("categoryId", id);
        auto category = File_Representation::createCATEGORYFromDictionary(form, context);
        ASSERT_TRUE(category) << file;
        EXPECT_EQ(category->categoryId(), id);
        expected.emplace_back(form["ORDER"].realOr(), form["NAME"].stringOr());
        ids.push_back(id);
    }
    platform::Error error;
    ASSERT_TRUE(context->save(&error)) << error.localizedDescription();

    platform::NSFetchRequest request(CATEGORY::kEntityName);
    request.setSortDescriptors(
        {platform::NSSortDescriptor("ORDER", true), platform::NSSortDescriptor("categoryId", true)});
    auto categories = context->executeFetchRequest(request);
    ASSERT_TRUE(categories);
    // Pairs compare by their first member, so this sorts by ORDER, the same key the fetch request
    // uses first.
    std::sort(expected.begin(), expected.end());
    // Must hold before the loop indexes both lists with one counter. It also shows that the store
    // held no categories besides those created here.
    ASSERT_EQ(categories->size(), expected.size());
    for (size_t i = 0; i < expected.size(); ++i)
        EXPECT_EQ(std::dynamic_pointer_cast<CATEGORY>((*categories)[i])->NAME(), expected[i].second);
    for (const auto& id : ids) {
        // The request is reused: each pass replaces the predicate, and the sort order is dropped
        // because a count does not need it.
        request.setPredicate(platform::NSPredicate::predicateWithFormat("categoryId==%@", {id}));
        request.setSortDescriptors({});
        EXPECT_EQ(context->countForFetchRequest(request), 1u) << id;
    }
}

}  // namespace
}  // namespace kestrin::test
