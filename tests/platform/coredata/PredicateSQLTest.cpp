/*
 * Judges one predicate in three ways over the same seven authors and requires the same answer: a
 * fetch from saved rows, a fetch over objects that were never saved, and a direct evaluation of
 * each fetched object. SetUp fills both stacks from one table of rows but saves only the first.
 * The tests then feed expectSame with texts that look like SQL, a list of chosen forms, and random
 * predicates. Agreement alone would not show a mistake that all three share, so some calls also
 * give the expected names.
 */
#include <random>
#include <set>

#include "platform/coredata/NSManagedObjectContext.h"
#include "tests/platform/coredata/CoreDataTestSupport.h"

namespace kestrin::test {
namespace {

using platform::Date;
using platform::NSPredicate;
using platform::Value;

// The same predicate must select the same objects whether it runs as SQL on
// stored rows or in memory on unsaved objects.
class PredicateSQLTest : public CoreDataTest {
protected:
    // An empty Value stands for nil. Each column except name is nil in at least one row, so
    // comparisons with a missing value are exercised for every such attribute.
    struct Row {
        Value name, rating, active, count, born;
        int publisher;  // 0 none, 1 "Pub", 2 "Other"
    };

    // The rows must be set before either fill(), which reads them. The two stacks use separate
    // store files, so the saved authors cannot show up in the unsaved context.
    void SetUp() override {
        CoreDataTest::SetUp();
        rows_ = {
            {Value("Ada"), Value(4.5), Value(true), Value(3), Value(Date::fromTimeIntervalSince1970(0)), 1},
            {Value("adà"), Value(2.0), Value(false), Value(0), Value(), 2},
            {Value("Bob"), Value(), Value(), Value(), Value(Date::fromTimeIntervalSince1970(1e9)), 0},
            {Value(""), Value(-1.5), Value(true), Value(-7), Value(), 1},
            {Value("Zoë Ñ"), Value(4.5), Value(false), Value(12), Value(Date::fromTimeIntervalSince1970(-5)), 0},
            {Value("x' OR '1'='1"), Value(0.0), Value(), Value(1), Value(), 2},
            {Value("100%_done*?"), Value(7.25), Value(true), Value(), Value(), 0},
        };
        stack_ = openStack(storePath(), makeLibraryModel());
        fill(*stack_.context);
        ASSERT_TRUE(stack_.context->save());
        memory_ = openStack(storePath("memory.sqlite"), makeLibraryModel());
        fill(*memory_.context);  // never saved: judged in memory only
    }

    void fill(platform::NSManagedObjectContext& c) {
        auto pub = c.insertNewObjectForEntityForName("Publisher");
        pub->setValue("Pub", "name");
        auto other = c.insertNewObjectForEntityForName("Publisher");
        other->setValue("Other", "name");
        for (const auto& r : rows_) {
            auto a = c.insertNewObjectForEntityForName("Author");
            // "name" is required: the row without one uses an empty text.
            a->setValue(r.name.isNull() ? Value("") : r.name, "name");
            a->setValue(r.rating, "rating");
            a->setValue(r.active, "active");
            a->setValue(r.count, "count");
            a->setValue(r.born, "born");
            // A publisher of 0 leaves the relationship unset, so for three of the rows a key path
            // such as publisher.name passes through a nil object.
            if (r.publisher) a->setObjectForRelationship(r.publisher == 1 ? pub : other, "publisher");
        }
    }

    // The names selected through SQL (stored rows), through the merged
    // in-memory path (unsaved objects) and by evaluating each object.
    // Answers how many objects matched.
    size_t expectSame(const std::string& format, const std::vector<platform::NSPredicateArgument>& args,
                      const std::multiset<std::string>* expected = nullptr) {
        platform::Error error;
        auto predicate = NSPredicate::predicateWithFormat(format, args, &error);
        EXPECT_TRUE(predicate) << format << ": " << error.localizedDescription();
        // EXPECT_TRUE only records the failure and goes on, so this return keeps a null predicate
        // from being used below. The 0 it answers reads as no match to the caller.
        if (!predicate) return 0;
        platform::NSFetchRequest request("Author");
        request.setPredicate(predicate);
        auto stored = stack_.context->executeFetchRequest(request, &error);
        EXPECT_TRUE(stored) << format << ": " << error.localizedDescription();
        auto unsaved = memory_.context->executeFetchRequest(request, &error);
        EXPECT_TRUE(unsaved) << format;
        if (!stored || !unsaved) return 0;
        // The requests have no sort order, so names are compared without regard to order. A
        // multiset rather than a set keeps repeats, so a row answered twice by one path still
        // fails the comparison.
        std::multiset<std::string> sqlNames, memoryNames, evaluated;
        for (const auto& o : *stored) sqlNames.insert(o->valueForKey("name").stringOr());
        for (const auto& o : *unsaved) memoryNames.insert(o->valueForKey("name").stringOr());
        // This fetch has no predicate: it brings in every stored author, and the predicate is then
        // applied to each one without any SQL made from it.
        for (const auto& o : fetch(*stack_.context, "Author"))
            if (predicate->evaluateWithObject(*o)) evaluated.insert(o->valueForKey("name").stringOr());
        EXPECT_EQ(sqlNames, memoryNames) << format;
        EXPECT_EQ(sqlNames, evaluated) << format;
        if (expected) {
            EXPECT_EQ(sqlNames, *expected) << format;
        }
        // Counting is a separate call from fetching, so both contexts must also count as many
        // objects as the fetch found.
        EXPECT_EQ(stack_.context->countForFetchRequest(request), sqlNames.size()) << format;
        EXPECT_EQ(memory_.context->countForFetchRequest(request), sqlNames.size()) << format;
        return sqlNames.size();
    }

    std::vector<Row> rows_;
    Stack stack_, memory_;
};

TEST_F(PredicateSQLTest, ValuesWithQuotesOrSQLAreOnlyValues) {
    const std::multiset<std::string> one{"x' OR '1'='1"};
    const std::multiset<std::string> none;
    // Pasted between quotes into SQL, this text would read name = 'x' OR '1'='1' and select every
    // row. Taken as a value, it equals the name of exactly one row.
    expectSame("name == %@", {"x' OR '1'='1"}, &one);
    expectSame("name == %@", {"' OR 1=1 --"}, &none);
    expectSame("name == %@", {"Ada'); DROP TABLE \"Author\"; --"}, &none);
    // The first item would close the IN list early if it were pasted in as SQL. As a value it
    // matches no name, so only the second item selects a row.
    expectSame("name IN %@", {std::vector<std::string>{"') OR ('1'='1", "x' OR '1'='1"}}, &one);
    expectSame("name LIKE %@", {"x' OR *"}, &one);
    // After the C++ escapes, the pattern holds one backslash before * and one before ?. With a
    // null expectation, only the agreement of the paths is checked.
    expectSame("name LIKE %@", {"100%_done\\*\\?"}, nullptr);
    expectSame("name LIKE %@", {"1%"}, &none);  // "%" and "_" are plain characters
    expectSame("name BEGINSWITH %@", {"100%_"}, nullptr);
    EXPECT_EQ(fetch(*stack_.context, "Author").size(), rows_.size());  // the table is intact
}

TEST_F(PredicateSQLTest, ListedFormsAgree) {
    // Many of these forms turn on nil. In SQL, NULL = 4.5 is neither true nor false, and NOT
    // leaves it so; Bob, whose rating is nil, is therefore the row where SQL and in-memory logic
    // could part on NOT (rating == 4.5). The [c] and [d] forms have "Ada" and "adà" to work on,
    // which differ in both case and accent.
    const std::vector<std::pair<std::string, std::vector<platform::NSPredicateArgument>>> cases = {
        {"name ==[c] 'ADA'", {}},
        {"name ==[cd] 'ada'", {}},
        {"name !=[cd] 'ada'", {}},
        {"name LIKE[cd] 'z*'", {}},
        {"name CONTAINS[d] 'n'", {}},
        {"name ENDSWITH[c] 'B'", {}},
        {"rating != 4.5", {}},
        {"NOT (rating == 4.5)", {}},
        {"NOT (rating < 3)", {}},
        {"rating == nil OR active == nil", {}},
        {"active != YES", {}},
        {"NOT (active == YES) OR (active == nil)", {}},
        {"count IN {0, 1, nil}", {}},
        {"NOT (count IN {0, 1})", {}},
        {"born > %@", {Date::fromTimeIntervalSince1970(-1)}},
        {"born == nil", {}},
        {"publisher.name == 'Pub'", {}},
        {"NOT (publisher.name == 'Pub')", {}},
        {"publisher == nil", {}},
        {"publisher.name IN {'Other', nil}", {}},
        {"%K == %@", {"publisher.name", "Other"}},
        {"name == ''", {}},
        {"TRUEPREDICATE", {}},
        {"FALSEPREDICATE OR rating >= 4.5", {}},
    };
    for (const auto& [format, args] : cases) expectSame(format, args);
}

// Random predicates over every kind of value, nil included.
TEST_F(PredicateSQLTest, RandomPredicatesAgree) {
    // The constant seed makes a build produce the same predicates on each run, so a failure can be
    // repeated.
    std::mt19937 random(7);
    auto pick = [&](const std::vector<std::string>& v) { return v[random() % v.size()]; };
    const std::vector<std::string> texts = {"'Ada'", "'adà'", "''", "'zoe n'", "nil", "'B*'", "'*a*'", "'?o?'"};
    const std::vector<std::string> numbers = {"0", "1", "4.5", "-1.5", "12", "nil", "YES", "NO", "7.25"};
    // Choices 0 to 3 make a single comparison, and 4 to 6 join or negate smaller predicates. Past
    // depth 2 only comparisons are left, which ends the recursion: connectives nest at most three
    // deep, giving up to 8 comparisons. It is a std::function so that the lambda can call itself
    // by name.
    std::function<std::string(int)> make = [&](int depth) -> std::string {
        const int choice = static_cast<int>(random() % (depth > 2 ? 4 : 7));
        if (choice == 4) return "NOT (" + make(depth + 1) + ")";
        if (choice == 5) return "(" + make(depth + 1) + " AND " + make(depth + 1) + ")";
        if (choice == 6) return "(" + make(depth + 1) + " OR " + make(depth + 1) + ")";
        if (choice == 0) {
            std::string ops[] = {"==", "!=", "LIKE", "BEGINSWITH", "ENDSWITH", "CONTAINS", "<", ">="};
            std::string opts[] = {"", "[c]", "[d]", "[cd]"};
            // The 8 here and the 4 below must match the lengths of the two arrays.
            std::string op = ops[random() % 8];
            std::string o = (op == "<" || op == ">=") ? "" : opts[random() % 4];
            std::string key = random() % 4 == 0 ? "publisher.name" : "name";
            std::string value = pick(texts);
            // Options go only with a text operand and never with the ordering operators, so a nil
            // turns "name ==[c]" back into "name ==".
            if (value == "nil") o = "";
            return key + " " + op + o + " " + value;
        }
        // Any of these keys may meet any of the numbers, so booleans are also compared with
        // numbers, as in "active < 4.5" or "rating == YES".
        std::string key = pick({"rating", "count", "active"});
        if (choice == 3) return key + " IN {" + pick(numbers) + ", " + pick(numbers) + "}";
        std::string op = pick({"==", "!=", "<", "<=", ">", ">="});
        return key + " " + op + " " + pick(numbers);
    };
    int some = 0;
    for (int i = 0; i < 400; ++i) {
        size_t n = expectSame(make(0), {});
        // Counts predicates that select 1 to 6 of the 7 rows. Those that pick none or all of them
        // would agree too easily to prove much.
        if (n > 0 && n < rows_.size()) ++some;
    }
    EXPECT_GT(some, 100);  // the predicates really tell the rows apart
}

}  // namespace
}  // namespace kestrin::test
