// Sorted fetches with a limit over a context with unsaved changes answer the
// first objects of the whole sorted answer: what the unlimited fetch gives,
// cut after the limit.
#include "platform/coredata/ContextFetcher.h"

#include <algorithm>
#include <functional>
#include <limits>
#include <optional>
#include <random>

#include "tests/platform/coredata/CoreDataTestSupport.h"

namespace kestrin::test {
namespace {

using platform::NSManagedObject;
using platform::NSManagedObjectContext;
using platform::NSSortDescriptor;
using platform::Value;

// Gives the tests one checking helper and two makers of unsaved objects. book() and author() only
// insert into the context, so each test decides with save() which rows are stored and which
// changes are still pending when expectFirstOfWhole() runs its two fetches.
class ContextFetcherTest : public CoreDataTest {
protected:
    // The matching books sorted here by their values in memory (a second
    // implementation: nil first, numbers by value, texts byte for byte, ties
    // by insertion), cut after the limit; the limited fetch must answer them.
    static void expectFirstOfWhole(NSManagedObjectContext& context, const std::string& format,
                                   const std::vector<NSSortDescriptor>& sorts, size_t limit,
                                   const std::string& where) {
        // This fetch passes no sorts and no limit, so the expected order comes only from the sort
        // below. Both fetches use the same format, which leaves order and cut as the things
        // compared.
        auto whole = fetch(context, "Book", format);
        auto compare = [](const Value& a, const Value& b) {
            // With only a null this is 0 - 1 = -1, so a goes first; with both null it is 0 and the
            // next sort key decides.
            if (a.isNull() || b.isNull()) return int(b.isNull()) - int(a.isNull());
            if (a.real() && b.real()) return *a.real() < *b.real() ? -1 : *b.real() < *a.real() ? 1 : 0;
            return a.stringOr("").compare(b.stringOr("")) < 0 ? -1 : a.stringOr("") == b.stringOr("") ? 0 : 1;
        };
        std::stable_sort(whole.begin(), whole.end(), [&](const auto& x, const auto& y) {
            for (const auto& sort : sorts) {
                // A key path, not a plain key, because sorts such as "author.name" go through a
                // relationship.
                const int order = compare(x->valueForKeyPath(sort.key()), y->valueForKeyPath(sort.key()));
                // The first key that differs decides. Descending turns the test round, so nulls,
                // first when ascending, come last.
                if (order != 0) return sort.ascending() ? order < 0 : order > 0;
            }
            // Ties go to the lower primary key even in a descending sort. Without this rule the
            // cut could fall between equal books and the expected titles would depend on the order
            // of the unsorted fetch.
            return x->objectID().primaryKey < y->objectID().primaryKey;
        });
        // Only ever shortens: resizing 2 matches to a limit of 3 would append a null pointer,
        // which names() would then dereference.
        if (whole.size() > limit) whole.resize(limit);
        const auto limited = fetch(context, "Book", format, {}, sorts, limit);
        EXPECT_EQ(names(limited, "title"), names(whole, "title")) << where;
    }

    static std::shared_ptr<NSManagedObject> book(NSManagedObjectContext& context, const std::string& title,
                                                 double order, const std::shared_ptr<NSManagedObject>& author) {
        auto made = context.insertNewObjectForEntityForName("Book");
        made->setValue(title, "title");
        made->setValue(order, "order");
        // A null author leaves the relationship unset.
        if (author) made->setObjectForRelationship(author, "author");
        return made;
    }
    // The model marks the name of an Author as required, so it is set here, before any save.
    static std::shared_ptr<NSManagedObject> author(NSManagedObjectContext& context, const std::string& name) {
        auto made = context.insertNewObjectForEntityForName("Author");
        made->setValue(name, "name");
        return made;
    }
};

TEST_F(ContextFetcherTest, ALimitedSortedFetchAnswersTheFirstObjectsWhateverIsUnsaved) {
    // Stored: books b0..b9 with orders 0..9, written by authors "A0".."A4".
    // Each case changes the context without saving, then fetches by order or
    // by the author's name, with and without a predicate, limit 3.
    struct Case {
        const char* change;
        // Gets the context, then the books, then the authors, each list in the order of insertion,
        // so that index i is book "b" + i or author "A" + i.
        std::function<void(NSManagedObjectContext&, std::vector<std::shared_ptr<NSManagedObject>>&,
                           std::vector<std::shared_ptr<NSManagedObject>>&)>
            apply;
    };
    using Objects = std::vector<std::shared_ptr<NSManagedObject>>;
    // Where a case moves, deletes or adds books it touches four, one more than the limit of 3, so
    // the changed objects alone could fill or empty the whole limited answer.
    const std::vector<Case> cases = {
        {"the first stored books move last",
         [](NSManagedObjectContext&, Objects& books, Objects&) {
             // b0 to b3 get orders 100 to 103, so the ascending answer becomes b4, b5, b6 and the
             // descending one b3, b2, b1.
             for (int i = 0; i < 4; ++i) books[static_cast<size_t>(i)]->setValue(100.0 + i, "order");
         }},
        {"the last stored books move first",
         [](NSManagedObjectContext&, Objects& books, Objects&) {
             // b6 to b9 get orders -6 to -9, so ascending order now begins b9, b8, b7.
             for (int i = 6; i < 10; ++i) books[static_cast<size_t>(i)]->setValue(-1.0 * i, "order");
         }},
        {"the first stored books are deleted",
         [](NSManagedObjectContext& c, Objects& books, Objects&) {
             for (int i = 0; i < 4; ++i) c.deleteObject(books[static_cast<size_t>(i)]);
         }},
        {"new books come first",
         [](NSManagedObjectContext& c, Objects&, Objects& authors) {
             // Orders -10 to -13 put new3, new2, new1 first. Their titles do not begin with 'b',
             // so with the predicate the answer stays b0, b1, b2.
             for (int i = 0; i < 4; ++i) book(c, "new" + std::to_string(i), -10.0 - i, authors[0]);
         }},
        {"stored books stop matching and others start",
         [](NSManagedObjectContext&, Objects& books, Objects&) {
             // With the predicate b0 to b3 drop out and ascending order starts at b4; without it
             // they keep their places under the title "other".
             for (int i = 0; i < 4; ++i) books[static_cast<size_t>(i)]->setValue(std::string("other"), "title");
             books[9]->setValue(std::string("b9 late"), "title");
         }},
        {"an author is renamed ahead of the others",
         [](NSManagedObjectContext&, Objects&, Objects& authors) {
             // '0' sorts before 'A', so the books of this author lead: by author the answer is b8,
             // b9, b0, although no book was written.
             authors[4]->setValue(std::string("0 first"), "name");
         }},
        {"books change author",
         [](NSManagedObjectContext&, Objects& books, Objects& authors) {
             // By author, A0 now has b1 and b9, and A1 follows with b2, so the answer is b1, b9,
             // b2.
             books[9]->setObjectForRelationship(authors[0], "author");
             books[0]->setObjectForRelationship(authors[4], "author");
         }},
    };
    // Every author starts with two books, so the sort by author needs order as its second key to
    // settle their sequence.
    const std::vector<std::pair<std::string, std::vector<NSSortDescriptor>>> fetches = {
        {"by order", {{"order", true}}},
        {"by order, descending", {{"order", false}}},
        {"by author, then order", {{"author.name", true}, {"order", true}}},
    };
    for (const auto& c : cases) {
        // Each case has a store file named after its label, so labels must differ or a case would
        // find the rows of another.
        auto s = openStack(storePath(c.change), makeLibraryModel());
        Objects authors, books;
        for (int i = 0; i < 5; ++i) authors.push_back(author(*s.context, "A" + std::to_string(i)));
        for (int i = 0; i < 10; ++i)
            books.push_back(book(*s.context, "b" + std::to_string(i), i, authors[static_cast<size_t>(i / 2)]));
        // Must come before apply(): it makes the books stored rows, against which the later
        // changes are unsaved.
        ASSERT_TRUE(s.context->save());
        c.apply(*s.context, books, authors);
        for (const auto& [label, sorts] : fetches)
            for (const std::string format : {"", "title BEGINSWITH 'b'"})
                expectFirstOfWhole(*s.context, format, sorts, 3, std::string(c.change) + ", " + label + " " + format);
    }
}

TEST_F(ContextFetcherTest, RandomChangesAnswerAsTheWholeSortedFetchCut) {
    auto s = openStack(storePath(), makeLibraryModel());
    auto& c = *s.context;
    // The fixed seed lets the same build replay the same steps, so the step number in a failure
    // message leads back to the change that caused it.
    std::mt19937 random(20261215);
    // Gives 0 to n - 1. n must be above zero, or the remainder divides by zero.
    auto pick = [&](int n) { return static_cast<int>(random() % static_cast<unsigned>(n)); };
    std::vector<std::shared_ptr<NSManagedObject>> authors, books;
    for (int i = 0; i < 4; ++i) authors.push_back(author(c, "A" + std::to_string(i)));
    // Saved before the loop so that a rollback cannot take the authors away; later steps go on
    // picking from this list.
    ASSERT_TRUE(c.save());
    for (int step = 0; step < 400; ++step) {
        const int action = pick(100);
        auto any = [&](auto& list) { return list[static_cast<size_t>(pick(static_cast<int>(list.size())))]; };
        // An empty list forces an insertion whatever the action, because the branches on books
        // call any(books), which needs an element.
        if (action < 25 || books.empty()) {
            // About a third of the books are titled "x" and fail the predicate. Orders come from
            // only 30 values, so ties arise.
            books.push_back(book(c, pick(3) ? "b" + std::to_string(step) : "x", pick(30), any(authors)));
        } else if (action < 55) {
            // About one time in eight the order is cleared, which brings nulls into the sort.
            any(books)->setValue(pick(8) ? Value(static_cast<double>(pick(40))) : Value(), "order");
        } else if (action < 65) {
            any(books)->setValue(std::string(pick(2) ? "b" : "x") + std::to_string(step), "title");
        } else if (action < 72) {
            any(books)->setObjectForRelationship(any(authors), "author");
        } else if (action < 77) {
            // Twenty possible names for four authors let two share one; their books are then
            // interleaved by order.
            any(authors)->setValue("A" + std::to_string(pick(20)), "name");
        } else if (action < 84) {
            c.deleteObject(any(books));
        } else if (action < 92) {
            ASSERT_TRUE(c.save());
        } else {
            c.rollback();
        }
        // Books without a context leave the list, so later steps do not write to them.
        std::erase_if(books, [](const auto& b) { return !b->hasManagedObjectContext(); });
        // The limit is 1 to 5 and never 0: fetch() uses 0 for no limit, while the helper would cut
        // the expected list to nothing.
        const size_t limit = 1 + static_cast<size_t>(pick(5));
        const std::string where = "step " + std::to_string(step);
        expectFirstOfWhole(c, "", {{"order", true}}, limit, where + " by order");
        expectFirstOfWhole(c, "title BEGINSWITH 'b'", {{"order", false}}, limit, where + " matching, descending");
        expectFirstOfWhole(c, "", {{"author.name", true}, {"order", true}}, limit, where + " by author");
        // The failed EXPECT in the helper does not end the test, so the loop stops here at the
        // first step that differs.
        if (HasFailure()) break;
    }
}

TEST_F(ContextFetcherTest, AStoredFetchSortedByOneNumberAnswersByValueThenByKey) {
    // Books saved with these orders (nil where absent), read back by a fresh
    // context and sorted by order both ways, with and without a predicate:
    // the answer is the books by order (nil first), ties by primary key.
    const double infinity = std::numeric_limits<double>::infinity();
    struct Case {
        const char* label;
        std::vector<std::optional<double>> orders;
    };
    // In the ties case, with keys rising in insertion order, ascending gives b1, b3, b6, b0, b2,
    // b4, b5. Descending gives b5, b0, b2, b4, b1, b3, b6: the groups swap, but the keys inside
    // each still rise.
    const std::vector<Case> cases = {
        {"stored in order", {0, 1, 2, 3, 4, 5}},
        {"stored in reverse", {5, 4, 3, 2, 1, 0}},
        {"shuffled, negative and fractional", {2.5, -1, 7, 0.25, -3.75, 4}},
        {"ties", {1, 0, 1, 0, 1, 2, 0}},
        {"infinities", {1, infinity, -infinity, 0, infinity, -2}},
        {"one without order", {3, 1, std::nullopt, 2}},
        {"one book", {4}},
    };
    for (const auto& c : cases) {
        const auto path = storePath(std::string(c.label) + ".sqlite");
        {
            // The inner scope ends the writing stack before the file is opened again, so the
            // answers below come from stored rows and not from these objects.
            auto s = openStack(path, makeLibraryModel());
            for (size_t i = 0; i < c.orders.size(); ++i) {
                auto made = s.context->insertNewObjectForEntityForName("Book");
                made->setValue("b" + std::to_string(i), "title");
                if (c.orders[i]) made->setValue(*c.orders[i], "order");
            }
            ASSERT_TRUE(s.context->save()) << c.label;
        }
        auto s = openStack(path, makeLibraryModel());
        for (const bool ascending : {true, false}) {
            for (const std::string format : {"", "title BEGINSWITH 'b'"}) {
                auto expected = fetch(*s.context, "Book", format);
                std::stable_sort(expected.begin(), expected.end(), [&](const auto& x, const auto& y) {
                    // These are optionals, and an empty one compares less than any number, even
                    // -infinity. Orders 3, 1, none, 2 therefore give b2, b1, b3, b0 ascending and
                    // the exact reverse descending.
                    const auto a = x->valueForKey("order").real(), b = y->valueForKey("order").real();
                    if (a != b) return ascending ? a < b : b < a;
                    return x->objectID().primaryKey < y->objectID().primaryKey;
                });
                const auto sorted = fetch(*s.context, "Book", format, {}, {{"order", ascending}});
                EXPECT_EQ(names(sorted, "title"), names(expected, "title"))
                    << c.label << (ascending ? ", ascending " : ", descending ") << format;
            }
        }
    }
}

}  // namespace
}  // namespace kestrin::test
