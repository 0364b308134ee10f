/*
 * Exercises login autocompletion over two stores, the local one and dropbox, that hold overlapping
 * user names. The fixture seeds five saved logins and a new manager; the tests then ask it for
 * prefix matches, the rest of a word to type, usage counts and the list of logins. The manager
 * keeps what it has read until reset(), so a test that changes a store after a first query must
 * reset before the change can show. Expected values rest on the seeding: bob twice, bobcat and
 * bobby once, bobsecret hidden in a protected category.
 */
#include <functional>
#include <map>

#include "crypto/NSData+Encryption.h"
#include "items/autocompletion/HTAutocompleteManager.h"
#include "store/Vault.h"
#include "tests/items/CategoryViewsFixture.h"

namespace kestrin::test {
namespace {

using Buffers = HTAutocompleteManager::Buffers;

class HTAutocompleteManagerTest : public CategoryViewsTest {
protected:
    void SetUp() override {
        // Must run first: local(), dropbox and the categories used below, apart from D-P, come
        // from the base fixture.
        CategoryViewsTest::SetUp();
        manager = std::make_shared<HTAutocompleteManager>(Vault::app(), CurrentCategoryManager::sharedInstance());
        // D-P has to exist before bobsecret is created, since login() looks its category up by
        // identifier.
        addCategory(*dropbox, "D-P", 3, true, true);  // double-protected
        save(*dropbox);
        bobcat = login(local(), kCategoryID, "bobcat");
        bobby = login(dropbox, "D-A", "bobby");
        // The two bob items sit in different stores, which gives bob a count of 2 although a list
        // of logins shows it once.
        login(local(), "L-A", "bob");
        login(dropbox, "D-A", "bob");
        bobsecret = login(dropbox, "D-P", "bobsecret");
    }

    // A new item holding the login, saved unless `save` is false.
    std::shared_ptr<ItemInterationController> login(const std::shared_ptr<ContextObject>& store,
                                                    const std::string& categoryID, const std::string& value,
                                                    bool save = true) {
        auto itemIC = ItemInterationController::createNewItemInterationControllerIntoCatIC(
            categoryIC(categoryID, store), templateIC(kEmailTemplate));
        // EXPECT and an explicit null check, because googletest's ASSERT macros return without a
        // value and cannot be used in a function that returns one.
        EXPECT_TRUE(itemIC);
        if (!itemIC) return nullptr;
        EXPECT_TRUE(itemIC->setValueForFieldName(value, "Username"));
        // Here `save` is the parameter, which hides the fixture's save(). With false the item
        // stays pending in its store's context.
        if (save) {
            EXPECT_TRUE(itemIC->commitChangesWithChangeNotification(false));
        }
        return itemIC;
    }

    static std::vector<std::string> texts(const Buffers& buffers) {
        std::vector<std::string> out;
        for (const auto& buffer : buffers) out.push_back(platform::toString(buffer));
        return out;
    }

    std::shared_ptr<HTAutocompleteManager> manager;
    // Kept so that the test of unsaved changes can alter these same items.
    std::shared_ptr<ItemInterationController> bobcat, bobby, bobsecret;
};

TEST_F(HTAutocompleteManagerTest, PrefixAnswersShortestFirst) {
    // The stored login bob equals the typed text, so it is passed over; of the others, bobby (5
    // letters) comes before bobcat (6).
    EXPECT_EQ(manager->loginForPrefixIgnoreCase("bob", true), "bobby");
    EXPECT_EQ(manager->completionForPrefixIgnoreCase("bob", true), "by");
    EXPECT_EQ(texts(manager->loginForPrefixIgnoreCaseWithLoginsCount("bob", true, 2)),
              (std::vector<std::string>{"bobby", "bobcat"}));
    // Five are asked for and three exist. Now bob qualifies, being longer than bo, and its two
    // items give one entry.
    EXPECT_EQ(texts(manager->loginForPrefixIgnoreCaseWithLoginsCount("bo", true, 5)),
              (std::vector<std::string>{"bob", "bobby", "bobcat"}));
    EXPECT_EQ(manager->loginForPrefixIgnoreCase("bobc", false), "bobcat");
    EXPECT_EQ(manager->completionForPrefixIgnoreCase("bobc", false), "at");
    EXPECT_EQ(manager->loginForPrefixIgnoreCase("bobcat", true), "");  // the only match is the text itself
    EXPECT_EQ(manager->completionForPrefixIgnoreCase("bobcat", true), "");
    EXPECT_EQ(manager->loginForPrefixIgnoreCase("Bob", true), "");  // case-sensitive whatever the flag
    EXPECT_EQ(manager->completionForPrefixIgnoreCase("", true), "");
    EXPECT_EQ(manager->loginForPrefixIgnoreCase("x", true), "");
}

TEST_F(HTAutocompleteManagerTest, MostUsedCountsEveryField) {
    EXPECT_EQ(manager->getMostUsedLogin(), "bob");  // in two items
    EXPECT_EQ(manager->getMostUsedLogins(2), (std::vector<std::string>{"bob", "bobby"}));
    // Asking for more than there are returns what exists: bob, bobby and bobcat, without
    // bobsecret.
    EXPECT_EQ(manager->getMostUsedLogins(9).size(), 3u);
    EXPECT_EQ(manager->allLoginValues().at("bob"), 2);
}

TEST_F(HTAutocompleteManagerTest, MostUsedOfAnyLengthIsTheHeadOfTheWholeRanking) {
    for (int i = 0; i < 3; ++i) login(local(), kCategoryID, "carol");
    // Highest count first; equal counts in the order the counts are kept.
    const std::vector<std::string> ranking{"carol", "bob", "bobby", "bobcat"};
    // Runs from 0, which must give an empty list, to 5, one past the four distinct logins, which
    // must give the whole ranking. The std::min keeps begin() + n within the vector at n = 5.
    for (size_t n = 0; n <= ranking.size() + 1; ++n) {
        SCOPED_TRACE(n);
        const std::vector<std::string> head(ranking.begin(), ranking.begin() + std::min(n, ranking.size()));
        EXPECT_EQ(manager->getMostUsedLogins(n), head);
    }
    EXPECT_EQ(manager->getMostUsedLogin(), "carol");
    // Repeated logins are listed once, where first met.
    EXPECT_EQ(texts(manager->getLogins()), (std::vector<std::string>{"bobcat", "bob", "carol", "bobby"}));
}

TEST_F(HTAutocompleteManagerTest, DoubleProtectedCategoryOnlyWhenCurrent) {
    EXPECT_EQ(manager->loginForPrefixIgnoreCase("bobs", true), "");
    EXPECT_EQ(manager->allLoginValues().count("bobsecret"), 0u);

    // The queries above have filled the cache; the reset makes the next ones read again under the
    // new current category.
    manager->reset();
    CurrentCategoryManager::sharedInstance()->setCategoryICInSectionIC(categoryIC("D-P", dropbox), nullptr);
    EXPECT_EQ(manager->loginForPrefixIgnoreCase("bobs", true), "bobsecret");
    EXPECT_EQ(manager->allLoginValues().count("bobsecret"), 1u);
}

TEST_F(HTAutocompleteManagerTest, CachesLastUntilResetWhichWipes) {
    // A miss is remembered too, so this empty answer outlives the saving of alice.
    EXPECT_EQ(manager->loginForPrefixIgnoreCase("al", true), "");
    login(local(), kCategoryID, "alice");
    EXPECT_EQ(manager->loginForPrefixIgnoreCase("al", true), "");  // cached
    manager->reset();
    EXPECT_EQ(manager->loginForPrefixIgnoreCase("al", true), "alice");
}

TEST_F(HTAutocompleteManagerTest, OneReadAnswersBothQueriesUntilReset) {
    // Whichever query comes first reads the vault for both; an item changed
    // afterwards is seen by neither until the editor's reset.
    struct Case {
        const char* name;
        bool mostUsedFirst;
    };
    for (const auto& c : {Case{"most used first", true}, Case{"prefix first", false}}) {
        SCOPED_TRACE(c.name);
        manager->reset();
        // Each pass needs its own name: bobbie stays saved after the first pass, so the second
        // would read it at once and break the zero counts below.
        const std::string added = c.mostUsedFirst ? "bobbie" : "bobbette";
        auto matches = [&] { return texts(manager->loginForPrefixIgnoreCaseWithLoginsCount("bobb", true, 9)); };
        std::vector<std::string> mostUsed;
        std::vector<std::string> matched;
        if (c.mostUsedFirst)
            mostUsed = manager->getMostUsedLogins(9);
        else
            matched = matches();
        // Three copies would put the new login at the head of the most-used list if the second
        // query read the vault again.
        for (int i = 0; i < 3; ++i) login(local(), kCategoryID, added);
        if (c.mostUsedFirst)
            matched = matches();
        else
            mostUsed = manager->getMostUsedLogins(9);
        EXPECT_EQ(std::count(mostUsed.begin(), mostUsed.end(), added), 0);
        EXPECT_EQ(std::count(matched.begin(), matched.end(), added), 0);
        EXPECT_EQ(manager->getMostUsedLogins(9), mostUsed);
        EXPECT_EQ(matches(), matched);
        EXPECT_EQ(manager->allLoginValues().count(added), 0u);
    }
    manager->reset();
    EXPECT_EQ(manager->getMostUsedLogins(2), (std::vector<std::string>{"bobbette", "bobbie"}));
    // Length decides here, not use: bobby has 5 letters, bobbie 6 and bobbette 8, while the two
    // added names each count 3 and bobby 1.
    EXPECT_EQ(texts(manager->loginForPrefixIgnoreCaseWithLoginsCount("bobb", true, 3)),
              (std::vector<std::string>{"bobby", "bobbie", "bobbette"}));
    EXPECT_EQ(manager->completionForPrefixIgnoreCase("bobbe", true), "tte");
}

TEST_F(HTAutocompleteManagerTest, ValuesWithoutTheirDeviceKeyAreLeftOut) {
    // An item sealed for a device whose key is not loaded.
    auto item = addItem(*local(), "FOREIGN", kCategoryID);
    item->setENCRYPT_DEVICE(std::string("OTHER-DEVICE"));
    auto row = std::dynamic_pointer_cast<FIELD_VALUE>(local()->moc()->insertNewObjectForEntityForName(FIELD_VALUE::kEntityName));
    row->setFIELD_NAME(std::string("Login"));
    // The content need not be real ciphertext: the row must yield no entry, and must not stop the
    // other logins from being read.
    row->setENC_STRING_CONTENT(platform::toBytes("0123456789abcdef"));
    row->setITEM(item);
    save(*local());
    EXPECT_EQ(texts(manager->getLogins()), (std::vector<std::string>{"bobcat", "bob", "bobby"}));
}


TEST_F(HTAutocompleteManagerTest, UnsavedChangesCountAsTheyStandNow) {
    // The editor asks while items are being changed: what the stores would
    // hold if saved now, in the same order as once saved.
    struct Case {
        const char* name;
        std::function<void()> change;
        std::vector<std::string> logins;
        std::map<std::string, int64_t> counts;
    };
    // An unsaved carl lands between bob and bobby because the local store's logins come before
    // dropbox's. Deleting or hiding bobby leaves bob at 2, since bob's items are separate ones.
    const Case cases[] = {
        {"a new login", [&] { login(local(), kCategoryID, "carl", false); },
         {"bobcat", "bob", "carl", "bobby"}, {{"bob", 2}, {"bobby", 1}, {"bobcat", 1}, {"carl", 1}}},
        {"a login changed", [&] { ASSERT_TRUE(bobcat->setValueForFieldName("bobcats", "Username")); },
         {"bobcats", "bob", "bobby"}, {{"bob", 2}, {"bobby", 1}, {"bobcats", 1}}},
        {"an item deleted", [&] { dropbox->moc()->deleteObject(bobby->item()); },
         {"bobcat", "bob"}, {{"bob", 2}, {"bobcat", 1}}},
        {"an item moved into a protected category", [&] { bobby->item()->setCAT_NAME(std::string("D-P")); },
         {"bobcat", "bob"}, {{"bob", 2}, {"bobcat", 1}}},
        {"an item moved out of it", [&] { bobsecret->item()->setCAT_NAME(std::string("D-A")); },
         {"bobcat", "bob", "bobby", "bobsecret"}, {{"bob", 2}, {"bobby", 1}, {"bobcat", 1}, {"bobsecret", 1}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Drops what the previous case read, so that the first query after the change reads the
        // stores as they then stand.
        manager->reset();
        c.change();
        EXPECT_EQ(texts(manager->getLogins()), c.logins);
        EXPECT_EQ(manager->allLoginValues(), c.counts);
        // Both contexts are rolled back because a case may touch either store. Later cases reuse
        // the same objects: bobby's item is deleted by the third case and moved by the fourth, so
        // it has to be back by then.
        local()->moc()->rollback();
        dropbox->moc()->rollback();
    }
    manager->reset();
    EXPECT_EQ(texts(manager->getLogins()), (std::vector<std::string>{"bobcat", "bob", "bobby"}));
}

}  // namespace
}  // namespace kestrin::test
