// The store registry's queries answered as interaction controllers, and the
// matching of saved web logins to a site.
#include <algorithm>

#include "items/ContextManagement+InteractionControllers.h"
#include "store/Vault.h"
#include "tests/items/CategoryViewsFixture.h"

namespace kestrin::test {
namespace {

namespace IC = InteractionControllers;

// Adds ids() for controllers and categories, so that a controller query and a record query can be
// compared as plain lists of identifiers, order included. The using declaration at the end is
// needed because the overloads declared here would otherwise hide the base fixture's ids(), which
// the item records go through.
class InteractionControllerQueriesTest : public CategoryViewsTest {
protected:
    static std::vector<std::string> ids(const IC::ItemICs& itemICs) {
        std::vector<std::string> out;
        // A missing identifier becomes "?", so the element still holds its place and the list
        // keeps its length.
        for (const auto& itemIC : itemICs) out.push_back(itemIC->itemID().value_or("?"));
        return out;
    }
    static std::vector<std::string> ids(const std::vector<std::shared_ptr<CATEGORY>>& categories) {
        std::vector<std::string> out;
        for (const auto& category : categories) out.push_back(category->categoryId().value_or("?"));
        return out;
    }
    static std::vector<std::string> ids(const IC::CategoryICs& categoryICs) {
        std::vector<std::string> out;
        for (const auto& categoryIC : categoryICs) out.push_back(categoryIC->catID().value_or("?"));
        return out;
    }
    using CategoryViewsTest::ids;
};

// The registry's record query is the reference. Two controller routes are held against it, one
// given the store and one given the store's object context.
TEST_F(InteractionControllerQueriesTest, ControllersAnswerTheRecordsOfTheSameQueryInTheSameOrder) {
    struct Case {
        const char* name;
        ContextManagement::Predicate predicate;
        std::optional<platform::NSSortDescriptor> sort;
    };
    const std::vector<Case> cases = {
        {"everything, store order", nullptr, std::nullopt},
        {"favourites by ORDER", platform::NSPredicate::predicateWithFormat("IS_FAVORITE == %@", {platform::Value("Y")}),
         platform::NSSortDescriptor("ORDER", true)},
        {"one category by FAV_ORDER descending",
         platform::NSPredicate::predicateWithFormat("CAT_NAME == %@", {platform::Value(kCategoryID)}),
         platform::NSSortDescriptor("FAV_ORDER", false)},
        {"a category of the other store",
         platform::NSPredicate::predicateWithFormat("CAT_NAME == %@", {platform::Value("D-A")}),
         platform::NSSortDescriptor("ORDER", true)},
    };
    for (const auto& store : {local(), dropbox}) {
        for (const auto& c : cases) {
            SCOPED_TRACE(store->name() + ": " + c.name);
            auto records = registry->itemInContext(*store, c.predicate, c.sort);
            // An empty optional means that the fetch failed, which is not the same as finding no
            // records, so it is checked before being dereferenced.
            ASSERT_TRUE(records);
            auto controllers = IC::itemICsInContext(*registry, *store, c.predicate, c.sort);
            ASSERT_TRUE(controllers);
            EXPECT_EQ(ids(*controllers), ids(*records));
            // This route takes a list of descriptors, so "no sort" becomes an empty list where the
            // other takes nullopt.
            std::vector<platform::NSSortDescriptor> sort;
            if (c.sort) sort.push_back(*c.sort);
            auto fromContext = IC::itemICsInManagedObject(*registry, store->moc(), c.predicate, sort);
            ASSERT_TRUE(fromContext);
            EXPECT_EQ(ids(*fromContext), ids(*records));
        }
        auto categories = IC::categoryICsInContextFile(Vault::app(), *store, nullptr);
        ASSERT_TRUE(categories);
        EXPECT_EQ(ids(*categories), ids(*registry->categoryInContextFile(*store, nullptr)));
        EXPECT_EQ(ids(*IC::categoryICsInManagedContext(Vault::app(), store->moc(), nullptr)), ids(*categories));
    }
    EXPECT_EQ(ids(IC::getAllNonProtectedItems(*registry)), ids(registry->getAllNonProtectedItems()));

    // A null context answers empty, a failed fetch answers nothing.
    EXPECT_TRUE(IC::categoryICsInManagedContext(Vault::app(), nullptr, nullptr)->empty());
    EXPECT_TRUE(IC::itemICsInManagedObject(*registry, nullptr, nullptr, {})->empty());
    // The key is made up so that the fetch itself fails. The answer must then be an empty
    // optional, not the empty list that a null context gives.
    auto bad = platform::NSPredicate::predicateWithFormat("NO_SUCH_KEY == 1");
    EXPECT_FALSE(IC::itemICsInContext(*registry, *local(), bad, std::nullopt));
    EXPECT_FALSE(IC::categoryICsInContextFile(Vault::app(), *local(), bad));
}

TEST_F(InteractionControllerQueriesTest, LookupsByIdentifierFollowTheStoresTheUserSees) {
    auto inLocal = IC::itemICinContext(*registry, *local(), "L1-3");
    ASSERT_TRUE(inLocal);
    // Compares the records themselves, not their identifiers: the controller must wrap the same
    // record that the registry finds.
    EXPECT_EQ(inLocal->dbItem(), registry->itemInContextWithItemID(*local(), "L1-3"));
    // A lookup in a named store does not fall through to the others, whereas the lookups by
    // identifier alone below search across them.
    EXPECT_FALSE(IC::itemICinContext(*registry, *dropbox, "L1-3"));
    EXPECT_EQ(IC::itemICWithItemID(*registry, "D-2")->itemID(), "D-2");
    EXPECT_EQ(IC::catICWithID(Vault::app(), "D-A")->context(), dropbox);
    EXPECT_FALSE(IC::itemICWithItemID(*registry, "NONE"));
    EXPECT_FALSE(IC::catICWithID(Vault::app(), "NONE"));

    // A duplicated identifier is found by no lookup.
    addItem(*local(), "L1-3", kCategoryID);
    save(*local());
    EXPECT_FALSE(IC::itemICinContext(*registry, *local(), "L1-3"));
    EXPECT_FALSE(IC::itemICWithItemID(*registry, "L1-3"));

    // In this state D-2 and L-A, found in ordinary use, no longer resolve, while F-1 and F-A of
    // the decoy store do.
    registry->setFakeSafeState(true);
    EXPECT_FALSE(IC::itemICWithItemID(*registry, "D-2"));
    EXPECT_FALSE(IC::catICWithID(Vault::app(), "L-A"));
    EXPECT_EQ(IC::itemICWithItemID(*registry, "F-1")->itemID(), "F-1");
    EXPECT_EQ(IC::catICWithID(Vault::app(), "F-A")->context(), decoy);
}

// Web logins of several sites in both stores, one in a protected category,
// and a card of another kind that mentions a site in its note.
class WebLoginMatchingTest : public InteractionControllerQueriesTest {
protected:
    // The titles serve as labels in the expected lists. Most logins belong to alice, so the user
    // name alone cannot explain a match. Two hosts are near misses of example.co.uk: one begins
    // with it and goes on to other.net, the other, notexample.co.uk, merely ends with the same
    // letters.
    void SetUp() override {
        InteractionControllerQueriesTest::SetUp();
        // The login placed here has a fitting host and user, so only the protection of its
        // category can keep it out of the results.
        addCategory(*local(), "LOCKED", 3.0, true, true);  // protected, password set
        save(*local());
        login("mail", kCategoryID, local(), "https://mail.example.co.uk/login", "alice");
        login("bare", "D-A", dropbox, "example.co.uk", "bob");
        login("com", kCategoryID, local(), "https://www.example.com", "alice");
        login("lookalike", "D-A", dropbox, "http://example.co.uk.other.net/", "alice");
        login("prefixed", kCategoryID, local(), "notexample.co.uk", "alice");
        login("locked", "LOCKED", local(), "https://mail.example.co.uk", "alice");
        login("no address", kCategoryID, local(), std::nullopt, "alice");
        // The title equals the domain searched for, but the item comes from the note template, so
        // it must not appear among web logins.
        auto note = ItemInterationController::createNewItemInterationControllerIntoCatIC(categoryIC(),
                                                                                        templateIC(kNoteTemplate));
        ASSERT_TRUE(note && note->setTitle(std::string("example.co.uk")));
        ASSERT_TRUE(note->commitChangesWithChangeNotification(false));
    }

    // ASSERT macros work here because the function returns void, but a failure leaves only this
    // function: SetUp would go on to the next login.
    void login(const std::string& title, const std::string& categoryID, const std::shared_ptr<ContextObject>& store,
               const std::optional<std::string>& url, const std::string& user) {
        auto item = ItemInterationController::createNewItemInterationControllerIntoCatIC(categoryIC(categoryID, store),
                                                                                        templateIC(kWebLoginTemplate));
        ASSERT_TRUE(item) << title;
        ASSERT_TRUE(item->setTitle(title));
        // Without a url the field is never set, which is not the same as setting it to an empty
        // text.
        if (url) {
            ASSERT_TRUE(item->setValueForFieldName(url, "Url"));
        }
        ASSERT_TRUE(item->setValueForFieldName(user, "Username"));
        ASSERT_TRUE(item->commitChangesWithChangeNotification(false)) << title;
    }

    static std::vector<std::string> titles(const IC::ItemICs& itemICs) {
        std::vector<std::string> out;
        for (const auto& itemIC : itemICs) out.push_back(itemIC->title().value_or("?"));
        // Sorting makes the tests depend on which logins match and not on their order, so expected
        // lists must be written in alphabetical order.
        std::sort(out.begin(), out.end());
        return out;
    }
};

TEST_F(WebLoginMatchingTest, ASiteFindsTheLoginsOfItsRegistrableDomainOnly) {
    struct Case {
        const char* domain;
        std::vector<std::string> expected;
    };
    // Both sides are reduced to the registrable domain: mail.example.co.uk becomes example.co.uk,
    // which is why it also finds "bare", saved without a subdomain. Scheme, letter case, path and
    // query make no difference. A public suffix such as co.uk, a single label such as intranet and
    // an empty text find nothing, and example.co does not match merely because example.com and
    // example.co.uk begin with it.
    const std::vector<Case> cases = {
        {"example.co.uk", {"bare", "mail"}},
        {"mail.example.co.uk", {"bare", "mail"}},
        {"https://Login.EXAMPLE.co.uk/account?x=1", {"bare", "mail"}},
        {"example.com", {"com"}},
        {"example.co", {}},
        {"co.uk", {}},
        {"other.net", {"lookalike"}},  // the look-alike host is a site of other.net
        {"intranet", {}},
        {"", {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.domain);
        EXPECT_EQ(titles(IC::findMatchingWebTemplateItemsForDomain(*registry, c.domain)), c.expected);
    }
    // The same domain found two logins above, so the empty answer comes from the state and not
    // from the query.
    registry->setFakeSafeState(true);
    EXPECT_TRUE(IC::findMatchingWebTemplateItemsForDomain(*registry, "example.co.uk").empty());
}

TEST_F(WebLoginMatchingTest, WithAUserNameOnlyThatUsersLoginsOfTheSite) {
    struct Case {
        const char* domain;
        const char* user;
        std::vector<std::string> expected;
    };
    // The site narrows first, then the user: example.co.uk gives "bare" and "mail", of which alice
    // owns only "mail". The name must match in case, and an empty name finds nothing instead of
    // lifting the condition. For example.com, bob finds nothing because his one login belongs to
    // the other site.
    const std::vector<Case> cases = {
        {"example.co.uk", "alice", {"mail"}},
        {"www.example.co.uk", "bob", {"bare"}},
        {"example.co.uk", "Alice", {}},
        {"example.co.uk", "", {}},
        {"example.com", "bob", {}},
        {"example.com", "alice", {"com"}},
    };
    for (const auto& c : cases) {
        // The domain example.co.uk occurs with three different users, so the trace needs both
        // parts to identify a failing row.
        SCOPED_TRACE(std::string(c.domain) + " " + c.user);
        EXPECT_EQ(titles(IC::findMatchingWebTemplateItemsForDomainAndUserName(*registry, c.domain, c.user)),
                  c.expected);
    }
}

}  // namespace
}  // namespace kestrin::test
