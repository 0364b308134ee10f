/*
 * Checks that predicate fetches return the right rows in the right order, whether the rows come
 * from a database or exist only as pending objects in a context. Two fill functions build small
 * fixed data sets, one for the user store and one for the configuration store, and the expected
 * lists are worked out by hand from those rows. Table-driven tests pass a fill function, an opener
 * and a list of queries to one driver, which runs each query against both kinds of context. Two
 * further tests cover predicates with a managed object as argument and predicates applied directly
 * to objects. Changing a value in a fill function can therefore shift the expected results of
 * several queries at once.
 */
#include <functional>

#include "store/CATEGORY.h"
#include "store/ContextKey.h"
#include "store/FIELD_VALUE.h"
#include "store/ITEM.h"
#include "store/PREVIEW_SET.h"
#include "store/SyncRecordStatus.h"
#include "store/SyncStatus.h"
#include "store/TYPE.h"
#include "store/TYPE_SECTION.h"
#include "tests/store/StoreTestSupport.h"

namespace kestrin::test {
namespace {

using platform::Date;
using platform::NSPredicateArgument;
using platform::NSSortDescriptor;
using platform::Value;
using Ids = std::vector<std::string>;

// The fetches the stores run, each with its format, arguments and order, on
// saved rows (SQL) and on the same objects unsaved (in memory).
class StoreQueriesTest : public StoreTest {
protected:
    // One row of a query table. An empty format means no predicate, and a limit of 0 means no
    // limit. The expected ids are compared as a sequence, so order matters even when sorts is
    // empty; in that case the tables list rows in the order the fill function inserted them.
    struct Query {
        std::string entity;
        std::string format;
        std::vector<NSPredicateArgument> args;
        std::vector<NSSortDescriptor> sorts;
        size_t limit;
        Ids expected;
    };

    // Picks the attribute that names a row in the expected lists. Entities not listed fall through
    // to NAME, which suits PREVIEW_SET; a query on a new entity without a NAME attribute needs its
    // own branch here.
    static std::string identity(const std::string& entity) {
        if (entity == "ITEM") return "ITEM_ID";
        if (entity == "CATEGORY") return "categoryId";
        if (entity == "ContextKey") return "device_UUID";
        if (entity == "SyncRecordStatus") return "ck_localID";
        if (entity == "SyncStatus") return "tableName";
        return "NAME";
    }

    // Builds the request from the table row, fetches, and reduces each object to its identifying
    // string so that results can be compared as plain lists. Failures are recorded with EXPECT
    // because the fatal ASSERT macros cannot be used in a function that returns a value, so the
    // fetch is still attempted after a predicate fails to parse.
    static Ids run(platform::NSManagedObjectContext& context, const Query& q) {
        platform::NSFetchRequest request(q.entity);
        if (!q.format.empty()) {
            platform::Error error;
            auto predicate = platform::NSPredicate::predicateWithFormat(q.format, q.args, &error);
            EXPECT_TRUE(predicate) << q.format << ": " << error.localizedDescription();
            request.setPredicate(predicate);
        }
        request.setSortDescriptors(q.sorts);
        request.setFetchLimit(q.limit);
        platform::Error error;
        auto result = context.executeFetchRequest(request, &error);
        EXPECT_TRUE(result) << q.format << ": " << error.localizedDescription();
        Ids ids;
        // A row whose identifying attribute is unset shows up as "<nil>" instead of vanishing, so
        // the list keeps one entry per fetched object.
        if (result)
            for (const auto& o : *result) ids.push_back(o->valueForKey(identity(q.entity)).stringOr("<nil>"));
        // The count has to agree with the fetch, limit included: for the query with limit 2 that
        // matches all six items, both must give 2.
        EXPECT_EQ(context.countForFetchRequest(request), ids.size()) << q.format;
        return ids;
    }

    // Runs the same queries against two contexts filled by the same function, so a single expected
    // list holds both evaluation paths to the same semantics for nil, ordering and limits. The
    // fill function is called twice and must produce identical rows each time.
    void expectQueries(const std::function<void(platform::NSManagedObjectContext&)>& fill,
                       const std::function<std::shared_ptr<platform::NSManagedObjectContext>(const std::string&)>& open,
                       const std::vector<Query>& queries) {
        auto saved = open("saved.sqlite");
        fill(*saved);
        ASSERT_TRUE(saved->save());
        auto stored = open("saved.sqlite");  // a fresh context: every row comes from SQL
        // This context is filled but not saved, so its queries have to be answered from pending
        // inserts. It uses another file name to keep the rows saved above out of its results.
        auto unsaved = open("unsaved.sqlite");
        fill(*unsaved);
        // Both checks are non-fatal, so one failing query does not hide the results of those after
        // it.
        for (const auto& q : queries) {
            EXPECT_EQ(run(*stored, q), q.expected) << q.entity << ": " << q.format;
            EXPECT_EQ(run(*unsaved, q), q.expected) << "(unsaved) " << q.entity << ": " << q.format;
        }
    }

    // The rows are chosen for their edge cases: a flag that is true, false or unset, item
    // categories that are empty, nil or without a matching CATEGORY row, and sync records with
    // each combination of status and progress.
    static void fillUserStore(platform::NSManagedObjectContext& c) {
        struct Cat {
            const char* id;
            Value protectedFlag;
            double order;
        };
        // c2 and c3 share ORDER 2, so sorting by ORDER alone would leave a tie. c2 has no flag at
        // all, which separates "not equal to YES" from "equal to NO".
        for (const Cat& cat : {Cat{"c1", Value(true), 1}, Cat{"c2", Value(), 2}, Cat{"c3", Value(false), 2}}) {
            auto k = insert<CATEGORY>(c);
            k->setcategoryId(cat.id);
            // Goes through the generic key setter because the flag is carried as a Value, which
            // can also be empty, as it is for c2.
            k->setValue(cat.protectedFlag, "IS_MASTER_CODE_PROTECTED");
            k->setORDER(cat.order);
        }
        struct Item {
            const char* id;
            std::optional<std::string> category;
            const char* xib;
            const char* favorite;
            double order, favOrder;
        };
        // Sorted by ORDER the items run i6, i2, i3, i1, i5, i4, deliberately unlike their
        // insertion order. i4 has an empty category, i5 has none, and i6 names "ghost", for which
        // no CATEGORY row exists, so these three are the items outside every known category.
        for (const Item& i : {Item{"i1", "c1", "Login", "Y", 3, 2}, Item{"i2", "c2", "Login", "N", 1, 9},
                              Item{"i3", "c2", "Card", "Y", 2, 1}, Item{"i4", "", "Card", "N", 5, 0},
                              Item{"i5", std::nullopt, "Card", "N", 4, 0}, Item{"i6", "ghost", "Login", "Y", 0, 3}}) {
            auto item = insert<ITEM>(c);
            item->setITEM_ID(i.id);
            item->setitemIdAtCreation(i.id);
            item->setCAT_NAME(i.category);
            item->setXIB_NAME(i.xib);
            item->setIS_FAVORITE(i.favorite);
            item->setORDER(i.order);
            item->setFAV_ORDER(i.favOrder);
            // Every item gets the same two field names, so a name identifies a field only within
            // its own item.
            for (const char* f : {"Username", "Password"}) {
                auto field = insert<FIELD_VALUE>(c);
                field->setFIELD_NAME(f);
                item->addFIELD_VALUESObject(field);
            }
        }
        for (const char* d : {"d1", "d2"}) insert<ContextKey>(c)->setdevice_UUID(d);
        struct Status {
            const char* id;
            const char* table;
            const char* dirty;
            const char* progress;
            double when;
        };
        // The dates run against the insertion order, so a missing sort is noticed. Of the two
        // records with a status and no progress, r1 (30) and r3 (20), the query limited to one row
        // must return r3, which shows that sorting happens before the limit is applied.
        for (const Status& s :
             {Status{"r1", "ITEM", "dirtyUpdate", nullptr, 30}, Status{"r2", "ITEM", nullptr, nullptr, 10},
              Status{"r3", "CATEGORY", "dirtyCreation", nullptr, 20},
              Status{"r4", "ITEM", "dirtyDeletion", "inProgressDeletion", 5},
              Status{"r5", "ContextKey", nullptr, "inProgressUpdate", 1}}) {
            auto row = insert<SyncRecordStatus>(c);
            row->setck_localID(s.id);
            row->setck_tableName(s.table);
            // Status and progress are set only when given; the queries comparing them with nil
            // depend on the others staying unset.
            if (s.dirty) row->setck_syncStatus(s.dirty);
            if (s.progress) row->setck_syncProgress(s.progress);
            row->setlocalModificationDate(Date::fromTimeIntervalSince1970(s.when));
        }
        for (const char* t : {"ITEM", "CATEGORY"}) insert<SyncStatus>(c)->settableName(t);
    }

    // Types, sections and sets are created before the rows that refer to them, and are kept in
    // maps by name so that relationships can be linked to the objects themselves. Names in the
    // later tables must match exactly, since operator[] on these maps yields a null pointer for an
    // unknown name.
    static void fillConfigStore(platform::NSManagedObjectContext& c) {
        std::map<std::string, std::shared_ptr<TYPE>> types;
        for (const char* t : {"Login", "Picture", "Card"}) {
            auto type = insert<TYPE>(c);
            type->setNAME(t);
            types[t] = type;
        }
        std::map<std::string, std::shared_ptr<TYPE_SECTION>> sections;
        for (const char* s : {"Wallet", "Computer"}) {
            auto section = insert<TYPE_SECTION>(c);
            section->setNAME(s);
            sections[s] = section;
        }
        std::map<std::string, std::shared_ptr<PREVIEW_SET>> sets;
        struct Set {
            const char* name;
            const char* section;
            double order;
        };
        // Cards and Email both have ORDER 1. The query over all sets sorts by ORDER alone and
        // expects Cards first, so it relies on ties keeping insertion order.
        for (const Set& s : {Set{"Web Accounts", "Computer", 2}, Set{"Cards", "Wallet", 1}, Set{"Email", "Computer", 1},
                             Set{"IDs", "Wallet", 3}}) {
            auto set = insert<PREVIEW_SET>(c);
            set->setNAME(s.name);
            set->setORDER(s.order);
            set->setSECTION(sections[s.section]);
            sets[s.name] = set;
        }
        struct Template {
            const char* id;
            const char* isDefault;
            const char* type;
            const char* xib;
            std::optional<std::string> section;
            double order;
            const char* set;
        };
        // t2 and t7 differ from "Generic_Picture" only in case and accent, so LIKE[CD] finds both
        // while plain LIKE finds neither. PREVIEW_SECTION is nil for t1, t2 and t7 but an empty
        // string for t6, which keeps the two cases apart: comparing with an empty string must
        // return t6 alone.
        for (const Template& t : {Template{"t1", "Y", "Login", "Login", std::nullopt, 1, nullptr},
                                  Template{"t2", "Y", "Picture", "generic_picture", std::nullopt, 1, nullptr},
                                  Template{"t3", "P", "Login", "Login", "0-GENERIC", 2, "Web Accounts"},
                                  Template{"t4", "P", "Login", "Login", "0-GENERIC", 1, "Web Accounts"},
                                  Template{"t5", "P", "Card", "Card", "1-SPECIFIC", 1, "Cards"},
                                  Template{"t6", "P", "Card", "Card", "", 3, "Cards"},
                                  Template{"t7", "P", "Picture", "Généric_Picture", std::nullopt, 2, "IDs"}}) {
            auto item = insert<ITEM>(c);
            item->setITEM_ID(t.id);
            item->setIS_DEFAULT(t.isDefault);
            item->setTYPE_REL(types[t.type]);
            item->setXIB_NAME(t.xib);
            item->setPREVIEW_SECTION(t.section);
            item->setORDER(t.order);
            if (t.set) item->setPREVIEW_SET(sets[t.set]);
        }
    }
};

TEST_F(StoreQueriesTest, UserStoreFetches) {
    const Ids allCategories{"c1", "c2", "c3"};
    const Ids notProtected{"c2", "c3"};
    const std::vector<NSSortDescriptor> byOrder{{"ORDER", true}};
    // The second key settles the tie between c2 and c3.
    const std::vector<NSSortDescriptor> categoryOrder{{"ORDER", true}, {"categoryId", true}};
    const std::vector<NSSortDescriptor> byDate{{"localModificationDate", true}};
    // Nil needs the most care here. "IS_MASTER_CODE_PROTECTED != YES" must include c2, whose flag
    // is unset, although a bare SQL comparison with NULL would drop it. Likewise NOT IN with an
    // empty list must match every item. %K takes an attribute name from the arguments and %@ a
    // value, which may be a whole list; the order of that list has no effect on the result, so
    // asking for i3 and i1 still gives i1, i3.
    const std::vector<Query> queries = {
        {"ITEM", "ITEM_ID==%@", {"i3"}, {}, 0, {"i3"}},
        {"ITEM", "ITEM_ID=%@", {"i3"}, {}, 0, {"i3"}},
        {"ITEM", "ITEM_ID==%@", {"nope"}, {}, 0, {}},
        {"CATEGORY", "categoryId==%@", {"c2"}, {}, 0, {"c2"}},
        {"CATEGORY", "categoryId=%@", {"c2"}, {}, 0, {"c2"}},
        {"CATEGORY", "", {}, categoryOrder, 0, {"c1", "c2", "c3"}},
        {"ITEM", "CAT_NAME==%@", {"c2"}, byOrder, 0, {"i2", "i3"}},
        {"ITEM", "(CAT_NAME in %@) ", {allCategories}, byOrder, 0, {"i2", "i3", "i1"}},
        {"ITEM", " IS_FAVORITE='Y' AND (CAT_NAME in %@) ", {allCategories}, {{"FAV_ORDER", true}}, 0, {"i3", "i1"}},
        {"ITEM", "NOT (CAT_NAME in %@) OR CAT_NAME==nil", {allCategories}, byOrder, 0, {"i6", "i5", "i4"}},
        {"ITEM", "CAT_NAME=''", {}, byOrder, 0, {"i4"}},
        {"ITEM", "", {}, byOrder, 0, {"i6", "i2", "i3", "i1", "i5", "i4"}},
        {"CATEGORY",
         "NOT (IS_MASTER_CODE_PROTECTED == YES) OR (IS_MASTER_CODE_PROTECTED == nil)",
         {},
         categoryOrder,
         0,
         notProtected},
        {"CATEGORY", "IS_MASTER_CODE_PROTECTED != YES", {}, categoryOrder, 0, notProtected},
        {"CATEGORY", "IS_MASTER_CODE_PROTECTED == YES", {}, {}, 0, {"c1"}},
        {"ITEM", "(XIB_NAME == %@) AND (CAT_NAME IN %@)", {"Login", notProtected}, {}, 0, {"i2"}},
        {"ITEM", "CAT_NAME=%@ AND NOT(%K IN %@)", {"c2", "ITEM_ID", Ids{"i2"}}, {}, 0, {"i3"}},
        {"ITEM", "%K in %@", {"ITEM_ID", Ids{"i3", "i1"}}, {}, 0, {"i1", "i3"}},
        {"ITEM", "NOT(%K in %@)", {"ITEM_ID", Ids{"i1", "i2", "i3"}}, {}, 0, {"i4", "i5", "i6"}},
        {"ITEM", "NOT(%K IN %@)", {"ITEM_ID", Ids{}}, {}, 2, {"i1", "i2"}},
        {"ITEM", "CAT_NAME IN %@", {Ids{"c1", "ghost"}}, byOrder, 0, {"i6", "i1"}},
        {"ContextKey", "%K == %@", {"device_UUID", "d2"}, {}, 0, {"d2"}},
        {"SyncRecordStatus", "ck_syncStatus !=nil AND ck_tableName == %@", {"ITEM"}, byDate, 0, {"r4", "r1"}},
        {"SyncRecordStatus", "ck_syncStatus != nil AND ck_syncProgress == nil", {}, byDate, 1, {"r3"}},
        {"SyncRecordStatus", "ck_syncProgress != nil", {}, byDate, 0, {"r5", "r4"}},
        {"SyncStatus", "tableName = %@", {"CATEGORY"}, {}, 0, {"CATEGORY"}},
    };
    expectQueries(
        fillUserStore, [&](const std::string& f) { return openUser(f); }, queries);
}

TEST_F(StoreQueriesTest, ConfigurationStoreFetches) {
    // Covers key paths through a relationship, such as TYPE_REL.NAME, and sorting on two keys in
    // opposite directions. With PREVIEW_SECTION descending, t5 ("1-SPECIFIC") leads, t4 and t3
    // ("0-GENERIC") follow by ascending ORDER, then t6 with the empty string, and t7 last because
    // nil sorts below every string.
    const std::vector<Query> queries = {
        {"ITEM", "IS_DEFAULT='Y' and (TYPE_REL.NAME == %@ or TYPE_REL.NAME == %@)", {"Login", "Other"}, {}, 0, {"t1"}},
        {"ITEM", "IS_DEFAULT='Y' and (TYPE_REL.NAME == %@ or TYPE_REL.NAME == %@)", {"Nope", "Picture"}, {}, 0, {"t2"}},
        {"PREVIEW_SET", "SECTION.NAME==%@", {"Computer"}, {{"ORDER", true}}, 0, {"Email", "Web Accounts"}},
        {"PREVIEW_SET", "", {}, {{"ORDER", true}}, 0, {"Cards", "Email", "Web Accounts", "IDs"}},
        {"ITEM", "XIB_NAME LIKE[CD] %@", {"Generic_Picture"}, {}, 0, {"t2", "t7"}},
        {"ITEM", "XIB_NAME LIKE %@", {"Generic_Picture"}, {}, 0, {}},
        {"ITEM", "PREVIEW_SECTION == %@", {""}, {}, 0, {"t6"}},
        {"ITEM", "PREVIEW_SECTION == %@", {"0-GENERIC"}, {{"ORDER", true}}, 0, {"t4", "t3"}},
        {"ITEM", "PREVIEW_SECTION == '' OR PREVIEW_SECTION == nil", {}, {}, 0, {"t1", "t2", "t6", "t7"}},
        {"ITEM",
         "IS_DEFAULT == 'P'",
         {},
         {{"PREVIEW_SECTION", false}, {"ORDER", true}},
         0,
         {"t5", "t4", "t3", "t6", "t7"}},
        {"ITEM", "ITEM_ID==%@", {"t5"}, {}, 0, {"t5"}},
    };
    expectQueries(
        fillConfigStore, [&](const std::string& f) { return openConfig(f); }, queries);
}

TEST_F(StoreQueriesTest, TemplatesOfASetByObject) {
    auto context = openConfig();
    fillConfigStore(*context);
    ASSERT_TRUE(context->save());
    platform::NSFetchRequest sets("PREVIEW_SET");
    sets.setPredicate(platform::NSPredicate::predicateWithFormat("NAME == %@", {"Web Accounts"}));
    auto set = context->executeFetchRequest(sets)->at(0);
    // In SQL...
    platform::NSFetchRequest items("ITEM");
    // The argument is the fetched object itself, not its name, so the relationship is compared by
    // identity. Only t3 and t4 belong to this set, and t4 comes first with ORDER 1.
    items.setPredicate(platform::NSPredicate::predicateWithFormat("PREVIEW_SET==%@", {set}));
    items.setSortDescriptors({{"ORDER", true}});
    auto found = context->executeFetchRequest(items);
    ASSERT_TRUE(found);
    ASSERT_EQ(found->size(), 2u);
    EXPECT_EQ(std::dynamic_pointer_cast<ITEM>(found->at(0))->ITEM_ID(), "t4");
    // ...and as an in-memory filter of a list.
    auto predicate = platform::NSPredicate::predicateWithFormat("PREVIEW_SET==%@", {set});
    int matches = 0;
    auto all = context->executeFetchRequest(platform::NSFetchRequest("ITEM"));
    ASSERT_TRUE(all);
    // The list also holds t1 and t2, which have no set, and t5 to t7, which belong to other sets;
    // the predicate must reject all of them.
    for (const auto& o : *all) matches += predicate->evaluateWithObject(*o) ? 1 : 0;
    EXPECT_EQ(matches, 2);
    // The fill function sets only the item's side of the relationship, so finding both items here
    // shows that the inverse is kept up to date.
    EXPECT_EQ(std::dynamic_pointer_cast<PREVIEW_SET>(set)->ITEMS().size(), 2u);
}

// Looks up one field among those of a single item by filtering the relationship in memory, without
// a second fetch.
TEST_F(StoreQueriesTest, FieldOfAnItemByName) {
    auto context = openUser();
    fillUserStore(*context);
    ASSERT_TRUE(context->save());
    platform::NSFetchRequest request("ITEM");
    request.setPredicate(platform::NSPredicate::predicateWithFormat("ITEM_ID==%@", {"i2"}));
    auto item = std::dynamic_pointer_cast<ITEM>(context->executeFetchRequest(request)->at(0));
    auto byName = platform::NSPredicate::predicateWithFormat("FIELD_NAME == %@", {"Username"});
    std::vector<std::shared_ptr<FIELD_VALUE>> fields;
    for (const auto& f : item->FIELD_VALUES())
        if (byName->evaluateWithObject(*f)) fields.push_back(f);
    ASSERT_EQ(fields.size(), 1u);
    // The fields were attached from the item's side, so this checks the inverse link. Comparing
    // shared pointers requires the very same object, not just an equal row.
    EXPECT_EQ(fields[0]->ITEM(), item);
}

}  // namespace
}  // namespace kestrin::test
