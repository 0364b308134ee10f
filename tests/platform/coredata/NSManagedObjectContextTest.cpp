/*
 * Checks a managed object context against an SQLite store file: inserting, fetching, counting,
 * saving, deleting, rolling back, and which thread its blocks run on. A typical test opens a stack
 * on storePath(), adds authors through the fixture's helper, saves, and compares fetched names in
 * order. Pending work lives in the context until save() writes it, so a second stack sees only
 * what the first has saved. The last tests build a coordinator and a confinement context by hand,
 * because the stack's own context belongs to the main queue.
 */
#include "platform/coredata/NSManagedObjectContext.h"

#include <atomic>
#include <mutex>
#include <thread>

#include "platform/coredata/CoreDataErrors.h"
#include "platform/dispatch/MainQueueCheck.h"
#include "tests/platform/coredata/CoreDataTestSupport.h"
#include "tests/support/SettleUntil.h"

namespace kestrin::test {
namespace {

using platform::Date;
using platform::NSSortDescriptor;
using platform::Value;

class NSManagedObjectContextTest : public CoreDataTest {
protected:
    // Inserts an Author into the given context and leaves it unsaved. The rating is set even when
    // the caller gives none, so an author made here has 0 rather than null; a test that needs a
    // null rating has to clear it afterwards.
    std::shared_ptr<platform::NSManagedObject> author(platform::NSManagedObjectContext& c, const std::string& name,
                                                      double rating = 0) {
        auto a = c.insertNewObjectForEntityForName("Author");
        EXPECT_TRUE(a);
        EXPECT_TRUE(a->setValue(name, "name"));
        EXPECT_TRUE(a->setValue(rating, "rating"));
        return a;
    }
};

TEST_F(NSManagedObjectContextTest, InsertSaveAndReopenKeepsEveryKindOfValue) {
    // One day and half a second before 1970: the sign and the fraction must both survive the
    // store, so keeping whole or unsigned seconds would fail the comparison after reopening.
    const Date born = Date::fromTimeIntervalSince1970(-86400.5);
    int64_t key = 0;
    {
        // The stack and the object live only in this scope. Both are released before the file is
        // opened again, so the values compared below come from the store and not from objects
        // still in memory.
        auto s = openStack(storePath(), makeLibraryModel());
        auto a = author(*s.context, "Ada", 4.5);
        a->setValue(born, "born");
        a->setValue(true, "active");
        a->setValue(42, "count");
        a->setValue(platform::Bytes{0, 1, 2, 255}, "photo");
        key = a->objectID().primaryKey;
        EXPECT_GT(key, 0);
        EXPECT_TRUE(a->isInserted());
        EXPECT_TRUE(s.context->hasChanges());
        platform::Error error;
        ASSERT_TRUE(s.context->save(&error)) << error.localizedDescription();
        EXPECT_FALSE(s.context->hasChanges());
        EXPECT_FALSE(a->isInserted());
        EXPECT_EQ(a->objectID().primaryKey, key);  // identifiers are permanent from the start
    }
    auto s = openStack(storePath(), makeLibraryModel());
    auto all = fetch(*s.context, "Author");
    ASSERT_EQ(all.size(), 1u);
    const auto& a = all[0];
    EXPECT_EQ(a->objectID().primaryKey, key);
    EXPECT_EQ(a->valueForKey("name"), Value("Ada"));
    EXPECT_EQ(a->valueForKey("rating"), Value(4.5));
    EXPECT_EQ(a->valueForKey("active"), Value(true));
    EXPECT_EQ(a->valueForKey("count"), Value(42));
    EXPECT_EQ(a->valueForKey("photo"), Value(platform::Bytes{0, 1, 2, 255}));
    EXPECT_EQ(*a->valueForKey("born").date(), born);
    // Reading a key the model does not have gives null, the same answer as an attribute without a
    // value. Only setValue tells the two apart, by returning false for the unknown key.
    EXPECT_TRUE(a->valueForKey("unknown").isNull());
}

TEST_F(NSManagedObjectContextTest, ValuesAreConvertedToTheAttributeKindOrRefused) {
    auto s = openStack(storePath(), makeLibraryModel());
    auto a = author(*s.context, "Ada");
    EXPECT_TRUE(a->setValue(3.9, "count"));  // numbers convert among themselves
    // The fraction is cut off, not rounded: 3.9 becomes 3, where rounding would give 4.
    EXPECT_EQ(a->valueForKey("count"), Value(3));
    EXPECT_TRUE(a->setValue(1, "active"));
    EXPECT_EQ(a->valueForKey("active"), Value(true));
    EXPECT_TRUE(a->setValue(7, "rating"));
    EXPECT_EQ(a->valueForKey("rating"), Value(7.0));
    EXPECT_FALSE(a->setValue("seven", "rating"));  // another kind: refused, unchanged
    EXPECT_EQ(a->valueForKey("rating"), Value(7.0));
    EXPECT_FALSE(a->setValue(1, "name"));
    EXPECT_FALSE(a->setValue("x", "noSuchKey"));
    // Null is no mismatch of kind: it clears the attribute, where the text above was refused.
    EXPECT_TRUE(a->setValue(nullptr, "rating"));
    EXPECT_TRUE(a->valueForKey("rating").isNull());
}

TEST_F(NSManagedObjectContextTest, OneRowIsOneObject) {
    auto s = openStack(storePath(), makeLibraryModel());
    author(*s.context, "Ada");
    ASSERT_TRUE(s.context->save());
    auto first = fetch(*s.context, "Author");
    auto second = fetch(*s.context, "Author", "name == %@", {"Ada"});
    ASSERT_EQ(first.size(), 1u);
    ASSERT_EQ(second.size(), 1u);
    // The pointers are compared, not the values, since two separate copies of the row would hold
    // equal values too. The second fetch also uses a predicate, so the identity does not depend on
    // repeating the same request.
    EXPECT_EQ(first[0].get(), second[0].get());
    // An unsaved change on the object is what every later fetch sees.
    first[0]->setValue(9.0, "rating");
    EXPECT_EQ(fetch(*s.context, "Author")[0]->valueForKey("rating"), Value(9.0));
}

TEST_F(NSManagedObjectContextTest, SortsLimitsAndCounts) {
    auto s = openStack(storePath(), makeLibraryModel());
    // Cy and Di tie at rating 2, and Zed, added below, has no rating, so the sorts have to place
    // both a tie and a null.
    const std::vector<std::pair<std::string, double>> rows = {{"Cy", 2}, {"Al", 3}, {"Bo", 1}, {"Di", 2}, {"Ed", 0}};
    for (const auto& [n, r] : rows) author(*s.context, n, r);
    author(*s.context, "Zed")->setValue(nullptr, "rating");
    ASSERT_TRUE(s.context->save());

    EXPECT_EQ(names(fetch(*s.context, "Author", {}, {}, {{"name", true}}), "name"),
              (std::vector<std::string>{"Al", "Bo", "Cy", "Di", "Ed", "Zed"}));
    // nil first ascending; ties keep insertion order.
    EXPECT_EQ(names(fetch(*s.context, "Author", {}, {}, {{"rating", true}}), "name"),
              (std::vector<std::string>{"Zed", "Ed", "Bo", "Cy", "Di", "Al"}));
    // Descending order moves the null as well: Zed, first in the ascending sort, is now last. The
    // second key settles the tie at 2 by name descending, which puts Di before Cy.
    EXPECT_EQ(names(fetch(*s.context, "Author", {}, {}, {{"rating", false}, {"name", false}}), "name"),
              (std::vector<std::string>{"Al", "Di", "Cy", "Bo", "Ed", "Zed"}));
    // The limit applies after filter and sort. Al (3), Cy (2) and Di (2) match, and the first two
    // by name remain; Zed's null does not satisfy the comparison.
    EXPECT_EQ(names(fetch(*s.context, "Author", "rating >= 2", {}, {{"name", true}}, 2), "name"),
              (std::vector<std::string>{"Al", "Cy"}));

    platform::NSFetchRequest request("Author");
    request.setPredicate(platform::NSPredicate::predicateWithFormat("rating == %@", {2}));
    EXPECT_EQ(s.context->countForFetchRequest(request), 2u);
    // A null predicate removes the filter, so the count covers the five rows of the table and Zed.
    request.setPredicate(nullptr);
    EXPECT_EQ(s.context->countForFetchRequest(request), 6u);
    // A fetch limit caps a count too: six objects match, but the answer is 4.
    request.setFetchLimit(4);
    EXPECT_EQ(s.context->countForFetchRequest(request), 4u);
}

// A fetch without a limit is sorted in memory, one with a limit by the store:
// both give one order for every kind of key, nil and ties included.
TEST_F(NSManagedObjectContextTest, SortingInMemoryGivesTheStoreOrder) {
    auto s = openStack(storePath(), makeLibraryModel());
    // The columns are name, rating, count, active and photo. Al and al differ only in case, {1}
    // and {1, 0} only in length, and empty bytes stand beside a null: cases where a comparison in
    // memory could easily part from SQLite's.
    const std::vector<std::tuple<const char*, Value, Value, Value, Value>> rows = {
        {"Cy", Value(2.0), Value(3LL), Value(true), Value(platform::Bytes{2, 1})},
        {"Al", Value(), Value(-1LL), Value(false), Value()},
        {"Bo", Value(-0.5), Value(3LL), Value(), Value(platform::Bytes{1})},
        {"Di", Value(2.0), Value(), Value(true), Value(platform::Bytes{})},
        {"al", Value(1e9), Value(0LL), Value(false), Value(platform::Bytes{1, 0})},
        {"", Value(), Value(3LL), Value(true), Value(platform::Bytes{2})},
    };
    for (const auto& [name, rating, count, active, photo] : rows) {
        auto a = s.context->insertNewObjectForEntityForName("Author");
        ASSERT_TRUE(a->setValue(std::string(name), "name"));
        a->setValue(Value(rating), "rating");
        a->setValue(Value(count), "count");
        a->setValue(Value(active), "active");
        a->setValue(Value(photo), "photo");
        // Derived from count: Di, whose count is null, gets 0 and the others 7.5. Sorting by born
        // therefore leaves five rows tied, and the second key must order them: Al (-1), al (0),
        // then Cy, Bo and the empty name, which still tie at 3.
        a->setValue(platform::Date::fromTimeIntervalSinceReferenceDate(count.isNull() ? 0 : 7.5), "born");
    }
    ASSERT_TRUE(s.context->save());
    const std::vector<std::vector<NSSortDescriptor>> orders = {
        {},
        {{"name", true}},
        {{"rating", true}},
        {{"rating", false}},
        {{"count", true}, {"name", false}},
        {{"active", false}, {"rating", true}},
        {{"photo", true}},
        {{"born", false}, {"count", true}},
    };
    for (const auto& order : orders) {
        const auto inMemory = names(fetch(*s.context, "Author", {}, {}, order), "name");
        // The limit equals the number of rows, so it cuts nothing off and only moves the sorting
        // to the store.
        const auto byStore = names(fetch(*s.context, "Author", {}, {}, order, rows.size()), "name");
        EXPECT_EQ(inMemory, byStore) << (order.empty() ? std::string("no key") : order.front().key());
    }
}

// Fetches and counts see unsaved work: new objects that match, changed
// objects by their new values, never deleted ones; sorted all together.
TEST_F(NSManagedObjectContextTest, FetchesIncludeUnsavedChanges) {
    auto s = openStack(storePath(), makeLibraryModel());
    for (const auto& [n, r] : std::vector<std::pair<std::string, double>>{{"Al", 1}, {"Bo", 2}, {"Cy", 3}, {"Di", 4}})
        author(*s.context, n, r);
    ASSERT_TRUE(s.context->save());

    // Returns the context's own object, so a change made through the result becomes pending work
    // in that context. at(0) throws if no author has the name, instead of reading past an empty
    // result.
    auto byName = [&](const std::string& n) { return fetch(*s.context, "Author", "name == %@", {n}).at(0); };
    byName("Bo")->setValue(10.0, "rating");  // moves out of "rating < 4" and to the end
    s.context->deleteObject(byName("Cy"));
    author(*s.context, "Ab", 0.5);  // new and first

    const std::vector<NSSortDescriptor> sort{{"rating", true}};
    // The pending ratings are Ab 0.5, Al 1, Di 4 and Bo 10. By its stored rating of 2, Bo would
    // still come before Di.
    EXPECT_EQ(names(fetch(*s.context, "Author", {}, {}, sort), "name"),
              (std::vector<std::string>{"Ab", "Al", "Di", "Bo"}));
    // Di has exactly 4 and fails the strict comparison. Bo's stored 2 would match, but its pending
    // 10 decides.
    EXPECT_EQ(names(fetch(*s.context, "Author", "rating < 4", {}, sort), "name"),
              (std::vector<std::string>{"Ab", "Al"}));
    // The limit has to be applied after pending work is merged in. The first two rows in the store
    // are Al and Bo, so taking them first would miss Ab and keep Bo too early.
    EXPECT_EQ(names(fetch(*s.context, "Author", {}, {}, sort, 2), "name"), (std::vector<std::string>{"Ab", "Al"}));
    platform::NSFetchRequest count("Author");
    count.setPredicate(platform::NSPredicate::predicateWithFormat("rating < 4"));
    EXPECT_EQ(s.context->countForFetchRequest(count), 2u);
    count.setPredicate(nullptr);
    EXPECT_EQ(s.context->countForFetchRequest(count), 4u);

    ASSERT_TRUE(s.context->save());
    // The same list as before the save: writing the changes must not alter what a fetch answers.
    EXPECT_EQ(names(fetch(*s.context, "Author", {}, {}, sort), "name"),
              (std::vector<std::string>{"Ab", "Al", "Di", "Bo"}));
}

TEST_F(NSManagedObjectContextTest, TracksInsertedUpdatedAndDeletedObjects) {
    auto s = openStack(storePath(), makeLibraryModel());
    auto kept = author(*s.context, "Kept");
    auto gone = author(*s.context, "Gone");
    ASSERT_TRUE(s.context->save());
    EXPECT_FALSE(s.context->hasChanges());

    kept->setValue("Kept", "name");  // the same value is no change
    EXPECT_FALSE(s.context->hasChanges());
    kept->setValue(5.0, "rating");
    auto fresh = author(*s.context, "Fresh");
    s.context->deleteObject(gone);

    // Comparing the vectors compares the pointers they hold, so each list must contain exactly
    // that one object. Setting values on fresh after its insertion does not list it as updated as
    // well.
    EXPECT_EQ(s.context->insertedObjects(), std::vector{fresh});
    EXPECT_EQ(s.context->updatedObjects(), std::vector{kept});
    EXPECT_EQ(s.context->deletedObjects(), std::vector{gone});
    EXPECT_TRUE(kept->isUpdated());
    EXPECT_TRUE(gone->isDeleted());
    // A deleted object answers no context and takes no more changes.
    EXPECT_EQ(gone->managedObjectContext(), nullptr);
    EXPECT_FALSE(gone->setValue("x", "name"));
    EXPECT_EQ(kept->managedObjectContext(), s.context);

    ASSERT_TRUE(s.context->save());
    EXPECT_FALSE(s.context->hasChanges());
    // Once saved, the deletion is no longer pending, so isDeleted() is false again although the
    // row is gone. The missing context is what still marks the object.
    EXPECT_FALSE(gone->isDeleted());
    EXPECT_EQ(gone->managedObjectContext(), nullptr);
    EXPECT_EQ(names(fetch(*s.context, "Author", {}, {}, {{"name", true}}), "name"),
              (std::vector<std::string>{"Fresh", "Kept"}));
}

TEST_F(NSManagedObjectContextTest, DeletingAnUnsavedObjectLeavesNothing) {
    auto s = openStack(storePath(), makeLibraryModel());
    auto a = author(*s.context, "Temp");
    s.context->deleteObject(a);
    // The deletion cancels the pending insertion. Nothing is left to write, because the store
    // never had a row to delete.
    EXPECT_FALSE(s.context->hasChanges());
    EXPECT_EQ(a->managedObjectContext(), nullptr);
    EXPECT_TRUE(fetch(*s.context, "Author").empty());
    ASSERT_TRUE(s.context->save());
}

TEST_F(NSManagedObjectContextTest, RollbackRestoresTheSavedState) {
    auto s = openStack(storePath(), makeLibraryModel());
    auto a = author(*s.context, "Ada", 1);
    auto b = author(*s.context, "Bob", 2);
    ASSERT_TRUE(s.context->save());

    a->setValue(9.0, "rating");
    s.context->deleteObject(b);
    auto c = author(*s.context, "Cid");
    // Undoes one change of each kind at once: a's new rating, b's deletion and c's insertion.
    s.context->rollback();

    EXPECT_FALSE(s.context->hasChanges());
    EXPECT_EQ(a->valueForKey("rating"), Value(1.0));
    EXPECT_FALSE(b->isDeleted());
    EXPECT_EQ(b->managedObjectContext(), s.context);  // back in its context
    // c was never saved, so it has no earlier state to return to and is dropped from the context.
    EXPECT_EQ(c->managedObjectContext(), nullptr);
    EXPECT_EQ(names(fetch(*s.context, "Author", {}, {}, {{"name", true}}), "name"),
              (std::vector<std::string>{"Ada", "Bob"}));
    ASSERT_TRUE(s.context->save());
}

TEST_F(NSManagedObjectContextTest, RequiredValuesAreCheckedAtSave) {
    auto s = openStack(storePath(), makeLibraryModel());
    // Inserting without the required name is allowed; the check waits until save(), which gives
    // the caller time to fill in the object.
    auto a = s.context->insertNewObjectForEntityForName("Author");  // no name
    platform::Error error;
    EXPECT_FALSE(s.context->save(&error));
    EXPECT_EQ(error.domain, platform::NSCocoaErrorDomain);
    EXPECT_EQ(error.code, platform::NSValidationMissingMandatoryPropertyError);
    // A refused save keeps the pending work, so the same object can be completed and saved again
    // without inserting it anew.
    EXPECT_TRUE(s.context->hasChanges());
    a->setValue("Named", "name");
    EXPECT_TRUE(s.context->save(&error)) << error.localizedDescription();
}

TEST_F(NSManagedObjectContextTest, BadFetchRequestsAreErrors) {
    auto s = openStack(storePath(), makeLibraryModel());
    // A null format means no predicate and a null sortKey means no sorting, so a case can put its
    // mistake in one place only.
    struct Case {
        const char* entity;
        const char* format;
        std::vector<platform::NSPredicateArgument> args;
        const char* sortKey;
    };
    // The mistakes are an unknown entity, unknown keys, a path through a to-many relationship,
    // operands of the wrong kind, an order comparison on a relationship, and sort keys that name
    // no attribute. For IN, both the argument and the elements of the list are checked.
    const std::vector<Case> cases = {
        {"Nobody", nullptr, {}, nullptr},
        {"Author", "nope == 1", {}, nullptr},
        {"Author", "%K == 1", {"missing"}, nullptr},
        {"Author", "books.title == 'x'", {}, nullptr},  // to-many on the way
        {"Author", "name == 1", {}, nullptr},           // text against a number
        {"Author", "rating == 'high'", {}, nullptr},
        {"Author", "name IN %@", {"notAList"}, nullptr},
        {"Author", "name IN %@", {Value::Array{Value(1)}}, nullptr},
        {"Author", "rating LIKE 'x'", {}, nullptr},
        {"Author", "publisher < 3", {}, nullptr},
        {"Author", nullptr, {}, "missing"},
        {"Author", nullptr, {}, "books"},
    };
    for (const auto& c : cases) {
        platform::NSFetchRequest request(c.entity);
        if (c.format) request.setPredicate(platform::NSPredicate::predicateWithFormat(c.format, c.args));
        if (c.sortKey) request.setSortDescriptors({{c.sortKey, true}});
        platform::Error error;
        // A bad request gives no result at all, which differs from an empty list, the answer when
        // nothing matches.
        EXPECT_FALSE(s.context->executeFetchRequest(request, &error)) << (c.format ? c.format : c.entity);
        EXPECT_EQ(error.code, platform::NSCoreDataError) << (c.format ? c.format : c.entity);
        if (!c.sortKey) {  // a count does not sort
            EXPECT_FALSE(s.context->countForFetchRequest(request)) << (c.format ? c.format : c.entity);
        }
    }
}

TEST_F(NSManagedObjectContextTest, PerformBlockRunsOnTheMainQueue) {
    auto s = openStack(storePath(), makeLibraryModel());
    bool ran = false;
    // The block holds a reference to ran, so the test must wait for it below before the variable
    // goes out of scope.
    s.context->performBlock([&] { ran = true; });
    EXPECT_FALSE(ran);  // queued, never run inside the call
    EXPECT_TRUE(settleUntil([&] { return ran; }));

    bool inline_ = false;
    // Already on the main thread, waiting for a queued block would block the very thread that has
    // to run it, so the block runs directly.
    s.context->performBlockAndWait([&] { inline_ = true; });  // on the main thread: at once
    EXPECT_TRUE(inline_);

    std::atomic<bool> fromWorker{false};
    std::atomic<bool> onMain{false};
    std::thread worker([&] {
        s.context->performBlockAndWait([&] { onMain = platform::MainRunLoop::isMainThread(); });
        fromWorker = true;
    });
    // Wait here before joining. The worker is blocked until the main thread runs its block, so
    // calling join() first would leave the two threads waiting for each other.
    EXPECT_TRUE(settleUntil([&] { return fromWorker.load(); }));
    worker.join();
    EXPECT_TRUE(onMain);
}

TEST_F(NSManagedObjectContextTest, ConfinementContextRunsBlocksOnTheCaller) {
    auto coordinator = std::make_shared<platform::NSPersistentStoreCoordinator>(makeLibraryModel());
    ASSERT_TRUE(coordinator->addPersistentStoreWithType(platform::NSSQLiteStoreType, "", storePath(), storeOptions()));
    auto context = std::make_shared<platform::NSManagedObjectContext>(
        platform::NSManagedObjectContextConcurrencyType::Confinement);
    context->setPersistentStoreCoordinator(coordinator);
    bool ran = false;
    // performBlock on a confinement context runs the block before it returns, unlike the queued
    // call in the test above, so ran can be checked at once without settling.
    context->performBlock([&] {
        author(*context, "Tmp");
        ran = context->save();
    });
    EXPECT_TRUE(ran);
    // The name given here must lead to the same file as storePath() without an argument, since the
    // author saved above is expected in it.
    auto s = openStack(storePath("Library.sqlite"), makeLibraryModel());
    EXPECT_EQ(fetch(*s.context, "Author").size(), 1u);
}

#ifndef NDEBUG
TEST_F(NSManagedObjectContextTest, MainQueueContextUsedOffTheMainQueueIsCaughtAndAConfinementOneIsNot) {
    std::mutex mutex;
    std::vector<std::string> functions;
    // Records violations so the test can go on and count them. The lock is there because the
    // handler is called while another thread is using the context.
    platform::setMainQueueViolationHandler([&](const platform::MainQueueViolation& v) {
        std::lock_guard lock(mutex);
        functions.push_back(v.function);
    });
    // Resets the handler on every way out, a failed ASSERT included. It is declared after mutex
    // and functions and so destroyed before them, and the handler never outlives the variables it
    // refers to.
    struct RestoreAbort {
        ~RestoreAbort() { platform::setMainQueueViolationHandler(nullptr); }
    } restoreAbort;
    auto s = openStack(storePath(), makeLibraryModel());
    auto coordinator = std::make_shared<platform::NSPersistentStoreCoordinator>(makeLibraryModel());
    ASSERT_TRUE(coordinator->addPersistentStoreWithType(platform::NSSQLiteStoreType, "", storePath("Other.sqlite"),
                                                        storeOptions()));
    // Joined at once, so the worker has finished before functions is read below without the lock.
    std::thread([&] {
        auto confined = std::make_shared<platform::NSManagedObjectContext>(
            platform::NSManagedObjectContextConcurrencyType::Confinement);
        confined->setPersistentStoreCoordinator(coordinator);
        author(*confined, "Tmp");
        EXPECT_TRUE(confined->save());
        EXPECT_FALSE(confined->hasChanges());
    }).join();
    EXPECT_TRUE(functions.empty()) << "a confinement context belongs to the thread that uses it";

    // One call off the main queue must give exactly one report. The call still returns its answer
    // after the handler has run.
    std::thread([&] { EXPECT_FALSE(s.context->hasChanges()); }).join();
    ASSERT_EQ(functions.size(), 1u);
    EXPECT_NE(functions[0].find("hasChanges"), std::string::npos) << functions[0];
}
#endif

}  // namespace
}  // namespace kestrin::test
