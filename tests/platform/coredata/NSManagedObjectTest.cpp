#include "platform/coredata/NSManagedObject.h"

#include <sqlite3.h>

#include <algorithm>
#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/coredata/SQLiteStore.h"
#include "tests/platform/coredata/CoreDataTestSupport.h"

namespace kestrin::test {
namespace {

using platform::Bytes;
using platform::Date;
using platform::Value;

// Counts the statements a connection starts while it lives, leaving out the
// settings of the connection (a large read changes its file map around it).
class StatementCounter {
public:
    explicit StatementCounter(sqlite3* db) : db_(db) {
        sqlite3_trace_v2(db_, SQLITE_TRACE_STMT, &StatementCounter::onStatement, this);
    }
    ~StatementCounter() { sqlite3_trace_v2(db_, 0, nullptr, nullptr); }
    int count() const { return count_; }

private:
    static int onStatement(unsigned, void* self, void*, void* text) {
        if (std::string_view(static_cast<const char*>(text)).starts_with("PRAGMA")) return 0;
        ++static_cast<StatementCounter*>(self)->count_;
        return 0;
    }
    sqlite3* db_;
    int count_ = 0;
};

// An author whose typed accessors the tests call.
class TypedAuthor : public platform::NSManagedObject {
public:
    using NSManagedObject::boolValue;
    using NSManagedObject::dataInPlace;
    using NSManagedObject::dataValue;
    using NSManagedObject::dateValue;
    using NSManagedObject::doubleValue;
    using NSManagedObject::integerValue;
    using NSManagedObject::stringInPlace;
    using NSManagedObject::stringValue;
};

std::shared_ptr<platform::NSManagedObjectModel> typedModel() { return makeLibraryModel<TypedAuthor>(); }

class NSManagedObjectTest : public CoreDataTest {
protected:
    // Every attribute of Author, set or left without a value.
    struct Row {
        std::string name;
        Value born, rating, active, count, photo;
    };
    const std::vector<Row>& rows() const {
        static const std::vector<Row> table = {
            {"full", Value(Date::fromTimeIntervalSinceReferenceDate(-1234.5)), Value(4.25), Value(true), Value(42),
             Value(Bytes{0, 1, 2, 255})},
            {"nulls", Value(), Value(), Value(), Value(), Value()},
            {"zeros", Value(Date::fromTimeIntervalSinceReferenceDate(0)), Value(0.0), Value(false), Value(0),
             Value(Bytes{})},
            {"", Value(Date::fromTimeIntervalSinceReferenceDate(1e9)), Value(-1e300), Value(true),
             Value(static_cast<long long>(INT64_MIN)), Value(Bytes(70000, 7))},
        };
        return table;
    }
    static void expectRow(const platform::NSManagedObject& a, const Row& row) {
        EXPECT_EQ(a.valueForKey("name"), Value(row.name));
        EXPECT_EQ(a.valueForKey("born"), row.born) << row.name;
        EXPECT_EQ(a.valueForKey("rating"), row.rating) << row.name;
        EXPECT_EQ(a.valueForKey("active"), row.active) << row.name;
        EXPECT_EQ(a.valueForKey("count"), row.count) << row.name;
        EXPECT_EQ(a.valueForKey("photo"), row.photo) << row.name;
        EXPECT_TRUE(a.valueForKey("missing").isNull());
        expectTypedRow(a, row);
    }
    // The typed accessors answer what the general values hold: texts and
    // bytes read in place or copied, numbers, dates and booleans as their kind,
    // none for a null, another kind or an unknown key.
    static void expectTypedRow(const platform::NSManagedObject& object, const Row& row) {
        const auto* a = dynamic_cast<const TypedAuthor*>(&object);
        ASSERT_NE(a, nullptr) << "the model makes authors as TypedAuthor";
        EXPECT_EQ(a->stringInPlace("name"), std::optional<std::string_view>(row.name));
        EXPECT_EQ(a->stringValue("name"), std::optional<std::string>(row.name));
        const auto* photo = row.photo.data();
        const auto inPlace = a->dataInPlace("photo");
        ASSERT_EQ(inPlace.has_value(), photo != nullptr) << row.name;
        if (photo) {
            EXPECT_TRUE(std::equal(inPlace->begin(), inPlace->end(), photo->begin(), photo->end()));
        }
        EXPECT_EQ(a->dataValue("photo"), photo ? std::optional<Bytes>(*photo) : std::nullopt) << row.name;
        EXPECT_EQ(a->integerValue("count"), row.count.integer()) << row.name;
        EXPECT_EQ(a->doubleValue("rating"), row.rating.real()) << row.name;
        EXPECT_EQ(a->boolValue("active"), row.active.boolean()) << row.name;
        EXPECT_EQ(a->dateValue("born"), row.born.date() ? std::optional<Date>(*row.born.date()) : std::nullopt);
        EXPECT_FALSE(a->stringInPlace("photo"));  // bytes are no text
        EXPECT_FALSE(a->dataInPlace("name"));     // nor a text bytes
        EXPECT_FALSE(a->stringInPlace("count"));
        EXPECT_FALSE(a->stringInPlace("missing"));
        EXPECT_FALSE(a->dataInPlace("missing"));
    }
    // Saves one Author per row, in order.
    void saveRows() {
        auto s = openStack(storePath(), typedModel());
        for (const auto& row : rows()) {
            auto a = s.context->insertNewObjectForEntityForName("Author");
            ASSERT_TRUE(a->setValue(row.name, "name"));
            for (const auto& [key, value] : {std::pair<const char*, const Value*>{"born", &row.born},
                                             {"rating", &row.rating},
                                             {"active", &row.active},
                                             {"count", &row.count},
                                             {"photo", &row.photo}})
                ASSERT_TRUE(a->setValue(*value, key)) << key;
            expectRow(*a, row);  // a new object holds general values
        }
        platform::Error error;
        ASSERT_TRUE(s.context->save(&error)) << error.localizedDescription();
    }
    static std::vector<std::shared_ptr<platform::NSManagedObject>> fetchAuthors(platform::NSManagedObjectContext& c,
                                                                                  bool faults, size_t batch = 0) {
        platform::NSFetchRequest request("Author");
        request.setReturnsObjectsAsFaults(faults);
        request.setFetchBatchSize(batch);
        auto result = c.executeFetchRequest(request);
        EXPECT_TRUE(result);
        return result ? *result : std::vector<std::shared_ptr<platform::NSManagedObject>>{};
    }
    // The authors, read first with `attributes` only, sorted by `sorts`.
    static std::vector<std::shared_ptr<platform::NSManagedObject>> fetchPartly(
        platform::NSManagedObjectContext& c, std::vector<std::string> attributes,
        std::vector<platform::NSSortDescriptor> sorts = {}) {
        platform::NSFetchRequest request("Author");
        request.setPartialAttributes(std::move(attributes));
        request.setSortDescriptors(std::move(sorts));
        auto result = c.executeFetchRequest(request);
        EXPECT_TRUE(result);
        return result ? *result : std::vector<std::shared_ptr<platform::NSManagedObject>>{};
    }
    static sqlite3* handle(const Stack& s) { return s.coordinator->store()->connection().handle(); }
};

TEST_F(NSManagedObjectTest, FetchedObjectsAnswerEveryKindAsTheSavedValues) {
    saveRows();
    auto s = openStack(storePath(), typedModel());
    auto fetched = fetchAuthors(*s.context, false);
    ASSERT_EQ(fetched.size(), rows().size());
    for (size_t i = 0; i < rows().size(); ++i) {
        EXPECT_FALSE(fetched[i]->isFault());
        expectRow(*fetched[i], rows()[i]);
        // Key paths, sorting and predicates read the same values.
        EXPECT_EQ(fetched[i]->valueForKeyPath("rating"), rows()[i].rating);
    }
    EXPECT_EQ(names(fetch(*s.context, "Author", "count == %@", {Value(42)}), "name"), std::vector<std::string>{"full"});
    EXPECT_EQ(names(fetch(*s.context, "Author", {}, {}, {{"rating", true}}), "name"),
              (std::vector<std::string>{"nulls", "", "zeros", "full"}));
}

TEST_F(NSManagedObjectTest, ChangesToAFetchedObjectAreSavedAndRolledBack) {
    saveRows();
    {
        auto s = openStack(storePath(), typedModel());
        auto full = fetchAuthors(*s.context, false)[0];
        // Setting the value it already has changes nothing.
        ASSERT_TRUE(full->setValue(4.25, "rating"));
        EXPECT_FALSE(full->hasChanges());

        ASSERT_TRUE(full->setValue(1.5, "rating"));
        EXPECT_TRUE(full->isUpdated());
        s.context->rollback();
        EXPECT_FALSE(full->hasChanges());
        expectRow(*full, rows()[0]);

        ASSERT_TRUE(full->setValue(std::string("renamed"), "name"));
        ASSERT_TRUE(full->setValue(Value(), "photo"));
        // A changed object reads its new values in place.
        const auto& typed = dynamic_cast<const TypedAuthor&>(*full);
        EXPECT_EQ(typed.stringInPlace("name"), std::optional<std::string_view>("renamed"));
        EXPECT_FALSE(typed.dataInPlace("photo"));
        platform::Error error;
        ASSERT_TRUE(s.context->save(&error)) << error.localizedDescription();
    }
    auto s = openStack(storePath(), typedModel());
    auto full = fetchAuthors(*s.context, false)[0];
    Row expected = rows()[0];
    expected.name = "renamed";
    expected.photo = Value();
    expectRow(*full, expected);  // the attributes not set kept their stored values
    expectRow(*fetchAuthors(*s.context, false)[1], rows()[1]);
}

TEST_F(NSManagedObjectTest, AFaultFillsOnFirstAccess) {
    saveRows();
    auto s = openStack(storePath(), typedModel());
    auto authors = fetchAuthors(*s.context, true);
    ASSERT_EQ(authors.size(), rows().size());
    for (const auto& a : authors) EXPECT_TRUE(a->isFault());
    expectRow(*authors[1], rows()[1]);
    expectRow(*authors[3], rows()[3]);
    EXPECT_FALSE(authors[1]->isFault());
    // An object the context already holds comes back as itself, not as a fault.
    auto again = fetchAuthors(*s.context, true);
    EXPECT_EQ(again[1], authors[1]);
    // A fault can be changed and saved like any object.
    ASSERT_TRUE(authors[2]->setValue(3, "count"));
    ASSERT_TRUE(s.context->save());
    EXPECT_EQ(fetch(*s.context, "Author", "count == 3").size(), 1u);
}

TEST_F(NSManagedObjectTest, ABatchOfFaultsFillsInOneQuery) {
    {
        auto s = openStack(storePath(), typedModel());
        auto author = s.context->insertNewObjectForEntityForName("Author");
        author->setValue("Ada", "name");
        for (int i = 0; i < 10; ++i) {
            auto book = s.context->insertNewObjectForEntityForName("Book");
            book->setValue(static_cast<double>(i), "order");
            book->setObjectForRelationship(author, "author");
        }
        ASSERT_TRUE(s.context->save());
    }
    auto s = openStack(storePath(), typedModel());
    platform::NSFetchRequest request("Book");
    request.setSortDescriptors({{"order", false}});
    request.setFetchBatchSize(4);
    auto books = s.context->executeFetchRequest(request);
    ASSERT_TRUE(books);
    ASSERT_EQ(books->size(), 10u);

    StatementCounter counter(handle(s));
    EXPECT_EQ((*books)[1]->valueForKey("order"), Value(8.0));
    EXPECT_EQ(counter.count(), 1);
    for (size_t i = 0; i < 4; ++i) {
        EXPECT_FALSE((*books)[i]->isFault()) << i;
        EXPECT_EQ((*books)[i]->valueForKey("order"), Value(9.0 - static_cast<double>(i)));
    }
    EXPECT_EQ(counter.count(), 1);
    EXPECT_TRUE((*books)[4]->isFault());
    // A fault's to-one relationship is read with its row.
    auto author = (*books)[9]->objectForRelationship("author");
    ASSERT_TRUE(author);
    EXPECT_EQ(author->valueForKey("name"), Value("Ada"));
    EXPECT_TRUE((*books)[4]->isFault());  // the second batch is untouched
    EXPECT_FALSE((*books)[8]->isFault());
}

TEST_F(NSManagedObjectTest, AFaultWhoseRowIsGoneReadsWithoutValues) {
    saveRows();
    auto s = openStack(storePath(), typedModel());
    auto authors = fetchAuthors(*s.context, true);
    ASSERT_EQ(authors.size(), rows().size());
    ASSERT_EQ(sqlite3_exec(handle(s), "DELETE FROM \"Author\"", nullptr, nullptr, nullptr), SQLITE_OK);
    EXPECT_TRUE(authors[0]->valueForKey("name").isNull());
    EXPECT_FALSE(authors[0]->isFault());
    EXPECT_TRUE(authors[1]->valueForKey("count").isNull());
}

TEST_F(NSManagedObjectTest, APartialRowReadsEveryOtherAttributeOnFirstAccess) {
    saveRows();
    auto s = openStack(storePath(), typedModel());
    StatementCounter counter(handle(s));
    // The sort key is read with the row: sorting reads nothing more.
    auto authors = fetchPartly(*s.context, {"name", "no such attribute"}, {{"rating", true}});
    ASSERT_EQ(authors.size(), rows().size());
    EXPECT_EQ(counter.count(), 1);
    std::vector<std::string> sorted;
    for (const auto& a : authors) {
        EXPECT_FALSE(a->isFault());
        sorted.push_back(a->valueForKey("name").stringOr("<nil>"));
        (void)a->valueForKey("rating");
    }
    EXPECT_EQ(sorted, (std::vector<std::string>{"nulls", "", "zeros", "full"}));  // a null first, as SQL sorts it
    EXPECT_EQ(counter.count(), 1);
    // A text answered in place stays valid once the rest of its row is read.
    const auto* first = dynamic_cast<const TypedAuthor*>(authors[3].get());
    ASSERT_NE(first, nullptr);
    const auto name = first->stringInPlace("name");
    ASSERT_EQ(name, std::optional<std::string_view>("full"));
    // The first other attribute read reads the rest of every row fetched with it, in one query.
    const std::map<std::string, const Row*> byName = [&] {
        std::map<std::string, const Row*> out;
        for (const auto& row : rows()) out[row.name] = &row;
        return out;
    }();
    for (const auto& a : authors) expectRow(*a, *byName.at(a->valueForKey("name").stringOr("<nil>")));
    EXPECT_EQ(counter.count(), 2);
    EXPECT_EQ(*name, "full");
    // Fetched again in full, the objects are the same ones, still answering every attribute.
    auto again = fetchAuthors(*s.context, false);
    for (const auto& a : again) {
        EXPECT_NE(std::find(authors.begin(), authors.end(), a), authors.end());
        expectRow(*a, *byName.at(a->valueForKey("name").stringOr("<nil>")));
    }
}

TEST_F(NSManagedObjectTest, AChangeToAPartialObjectIsSavedWhole) {
    // A change of an attribute read with the row, and of one read after.
    const struct {
        const char* key;
        Value value;
    } cases[] = {{"name", Value("renamed")}, {"count", Value(7)}};
    for (const auto& change : cases) {
        SCOPED_TRACE(change.key);
        std::filesystem::remove(storePath());
        saveRows();
        Row expected = rows()[0];
        if (std::string(change.key) == "name") expected.name = *change.value.string();
        if (std::string(change.key) == "count") expected.count = change.value;
        {
            auto s = openStack(storePath(), typedModel());
            auto authors = fetchPartly(*s.context, {"name"});
            ASSERT_EQ(authors.size(), rows().size());
            ASSERT_TRUE(authors[0]->setValue(change.value, change.key));
            EXPECT_TRUE(authors[0]->isUpdated());
            platform::Error error;
            ASSERT_TRUE(s.context->save(&error)) << error.localizedDescription();
            // The saved object answers its whole row, as the store now holds it.
            expectRow(*authors[0], expected);
        }
        auto s = openStack(storePath(), typedModel());
        auto authors = fetchAuthors(*s.context, false);
        ASSERT_EQ(authors.size(), rows().size());
        expectRow(*authors[0], expected);
        for (size_t i = 1; i < rows().size(); ++i) expectRow(*authors[i], rows()[i]);
    }
}

TEST_F(NSManagedObjectTest, ARowChangedOrGoneBeforeTheRestOfAPartialObjectIsReadIsReadAsAFaultReadsIt) {
    saveRows();
    auto s = openStack(storePath(), typedModel());
    auto partly = fetchPartly(*s.context, {"name"});
    ASSERT_EQ(partly.size(), rows().size());
    {
        // Another context changes the first row and deletes the second.
        auto other = openStack(storePath(), typedModel());
        auto authors = fetchAuthors(*other.context, false);
        ASSERT_TRUE(authors[0]->setValue(99, "count"));
        other.context->deleteObject(authors[1]);
        platform::Error error;
        ASSERT_TRUE(other.context->save(&error)) << error.localizedDescription();
    }
    // A fault filled now reads the rows as they are: the changed value, and no values for the row gone.
    auto f = openStack(storePath(), typedModel());
    auto faults = fetchAuthors(*f.context, true);
    ASSERT_EQ(faults.size(), rows().size() - 1);
    EXPECT_EQ(faults[0]->valueForKey("count"), Value(99));
    // So does the rest of a partial object; what it read with its row it keeps.
    EXPECT_EQ(partly[0]->valueForKey("count"), Value(99));
    EXPECT_EQ(partly[0]->valueForKey("rating"), rows()[0].rating);
    EXPECT_EQ(partly[1]->valueForKey("name"), Value(rows()[1].name));
    for (const char* key : {"born", "rating", "active", "count", "photo"})
        EXPECT_TRUE(partly[1]->valueForKey(key).isNull()) << key;
    expectRow(*partly[2], rows()[2]);
}

}  // namespace
}  // namespace kestrin::test
