// Reading the objects an "attribute IN values" fetch finds, without making
// objects (visitRowsMatching), must answer what the fetch and each object's
// to-one relationship answer, unsaved changes included, in the same order;
// read in parts side by side, what one pass reads.
#include <sqlite3.h>

#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "platform/coredata/NSManagedObjectContext.h"
#include "platform/coredata/SQLiteStore.h"
#include "tests/platform/coredata/CoreDataTestSupport.h"

namespace kestrin::test {
namespace {

using platform::NSManagedObject;
using platform::NSManagedObjectContext;
using platform::StoredRow;
using platform::Value;

const std::vector<std::string> kMatchColumns = {"title", "isbn"};
const std::vector<std::string> kAuthorColumns = {"name", "photo", "count", "active"};

std::string orNil(bool null, const std::string& text) { return null ? "nil" : text; }

// An author as the related columns give it.
std::string authorOf(const StoredRow& row) {
    const auto photo = row.bytes(1);
    return orNil(row.isNull(0), std::string(row.text(0))) + "/" +
           orNil(row.isNull(1), std::string(photo.begin(), photo.end())) + "/" +
           orNil(row.isNull(2), std::to_string(row.integer(2))) + "/" + orNil(row.isNull(3), std::to_string(row.integer(3)));
}

// The same from the object.
std::string authorOf(const NSManagedObject& author) {
    const Value photo = author.valueForKey("photo");
    const Value count = author.valueForKey("count");
    const Value active = author.valueForKey("active");
    return author.valueForKey("name").stringOr("nil") + "/" +
           (photo.data() ? std::string(photo.data()->begin(), photo.data()->end()) : "nil") + "/" +
           orNil(count.isNull(), std::to_string(count.integerOr())) + "/" +
           orNil(active.isNull(), std::to_string(active.boolOr() ? 1 : 0));
}

class MatchingRowsTest : public CoreDataTest {
protected:
    // Authors "A0".."A3" (A1 without photo, count or flag), each with books
    // "A<i>-0".."A<i>-2" (A<i>-1 without isbn) and a note "N<i>" naming it.
    void SetUp() override {
        CoreDataTest::SetUp();
        auto s = openStack(storePath(), makeLibraryModel());
        for (int a = 0; a < 4; ++a) {
            const std::string name = "A" + std::to_string(a);
            auto author = s.context->insertNewObjectForEntityForName("Author");
            ASSERT_TRUE(author->setValue(name, "name"));
            if (a != 1) {
                ASSERT_TRUE(author->setValue(platform::toBytes("photo of " + name), "photo"));
                ASSERT_TRUE(author->setValue(Value(static_cast<long long>(10 + a)), "count"));
                ASSERT_TRUE(author->setValue(a % 2 == 0, "active"));
            }
            for (int b = 0; b < 3; ++b) {
                auto book = s.context->insertNewObjectForEntityForName("Book");
                ASSERT_TRUE(book->setValue(name + "-" + std::to_string(b), "title"));
                if (b != 1) {
                    ASSERT_TRUE(book->setValue("isbn " + name + "-" + std::to_string(b), "isbn"));
                }
                ASSERT_TRUE(book->setObjectForRelationship(author, "author"));
            }
            auto note = s.context->insertNewObjectForEntityForName("Note");
            ASSERT_TRUE(note->setValue("N" + std::to_string(a), "text"));
            ASSERT_TRUE(note->setObjectForRelationship(author, "author"));
        }
        ASSERT_TRUE(s.context->save());
    }

    static std::shared_ptr<NSManagedObject> one(NSManagedObjectContext& c, const std::string& entity,
                                                const std::string& format) {
        auto found = fetch(c, entity, format);
        EXPECT_EQ(found.size(), 1u) << format;
        return found.empty() ? nullptr : found.front();
    }

    // What visitRowsMatching gives for each object found, one line each:
    // the author's key, and its columns when `authorColumns` asks for them.
    static std::vector<std::string> visited(NSManagedObjectContext& c, const std::string& entity,
                                            const std::string& attribute, const std::vector<Value>& values,
                                            const std::vector<std::string>& columns,
                                            const std::vector<std::string>& authorColumns = kAuthorColumns) {
        std::vector<std::string> lines;
        const bool read = c.visitRowsMatching(
            entity, attribute, values, columns, "author", authorColumns, [&](const auto& match) {
                std::string line = std::to_string(match.key);
                for (int i = 0; i < static_cast<int>(columns.size()); ++i)
                    line += " " + orNil(match.row.isNull(i), std::string(match.row.text(i)));
                EXPECT_EQ(match.related != nullptr, match.relatedKey != 0);
                line += " -> ";
                if (!match.related)
                    line += "none";
                else
                    line += std::to_string(match.relatedKey) + (authorColumns.empty() ? "" : " " + authorOf(*match.related));
                lines.push_back(std::move(line));
            });
        EXPECT_TRUE(read);
        return lines;
    }

    // The same from the fetch and each object's relationship.
    static std::vector<std::string> fetched(NSManagedObjectContext& c, const std::string& entity,
                                            const std::string& attribute, const std::vector<Value>& values,
                                            const std::vector<std::string>& columns, bool withAuthor = true) {
        std::vector<std::string> lines;
        for (const auto& o : fetch(c, entity, "%K IN %@", {attribute, Value(Value::Array(values.begin(), values.end()))})) {
            std::string line = std::to_string(o->objectID().primaryKey);
            for (const auto& column : columns) line += " " + o->valueForKey(column).stringOr("nil");
            const auto author = o->objectForRelationship("author");
            line += " -> ";
            if (!author)
                line += "none";
            else
                line += std::to_string(author->objectID().primaryKey) + (withAuthor ? " " + authorOf(*author) : "");
            lines.push_back(std::move(line));
        }
        return lines;
    }
};

TEST_F(MatchingRowsTest, RowsAreWhatTheFetchAndTheRelationshipAnswer) {
    using Change = std::function<void(Stack&)>;
    struct Case {
        const char* name;
        Change change;
    };
    const Case cases[] = {
        {"no change", [](Stack&) {}},
        {"objects held", [](Stack& s) {
             // Held clean objects answer from memory; their authors too.
             static std::vector<std::shared_ptr<NSManagedObject>> held;
             held = fetch(*s.context, "Book", "title BEGINSWITH 'A0'");
             for (const auto& author : fetch(*s.context, "Author")) held.push_back(author);
         }},
        {"the first authors held", [](Stack& s) {
             // The first rows' authors answer from memory, the later ones' from their rows.
             static std::vector<std::shared_ptr<NSManagedObject>> held;
             held = fetch(*s.context, "Author", "name IN %@", {Value(Value::Array{Value("A0"), Value("A2")})});
         }},
        {"books inserted", [](Stack& s) {
             NSManagedObjectContext& c = *s.context;
             auto fresh = c.insertNewObjectForEntityForName("Book");
             ASSERT_TRUE(fresh->setValue("new", "title"));
             ASSERT_TRUE(fresh->setObjectForRelationship(one(c, "Author", "name == 'A1'"), "author"));
             auto other = c.insertNewObjectForEntityForName("Book");
             ASSERT_TRUE(other->setValue("not asked", "title"));
             auto orphan = c.insertNewObjectForEntityForName("Book");
             ASSERT_TRUE(orphan->setValue("A3-1", "title"));
             auto note = c.insertNewObjectForEntityForName("Note");
             ASSERT_TRUE(note->setValue("N9", "text"));
         }},
        {"books retitled, deleted and moved", [](Stack& s) {
             NSManagedObjectContext& c = *s.context;
             ASSERT_TRUE(one(c, "Book", "title == 'A2-2'")->setValue("moved-in", "title"));
             ASSERT_TRUE(one(c, "Book", "title == 'A0-2'")->setValue("moved-out", "title"));
             ASSERT_TRUE(one(c, "Book", "title == 'A1-1'")->setValue("isbn now", "isbn"));
             c.deleteObject(one(c, "Book", "title == 'A0-0'"));
             ASSERT_TRUE(one(c, "Book", "title == 'A3-1'")
                             ->setObjectForRelationship(one(c, "Author", "name == 'A0'"), "author"));
             ASSERT_TRUE(one(c, "Book", "title == 'A2-0'")->setObjectForRelationship(nullptr, "author"));
         }},
        {"authors changed, added and deleted", [](Stack& s) {
             NSManagedObjectContext& c = *s.context;
             ASSERT_TRUE(one(c, "Author", "name == 'A1'")->setValue("A1 renamed", "name"));
             ASSERT_TRUE(one(c, "Author", "name == 'A3'")->setValue(Value(), "photo"));
             auto added = c.insertNewObjectForEntityForName("Author");
             ASSERT_TRUE(added->setValue("A9", "name"));
             ASSERT_TRUE(one(c, "Book", "title == 'A0-2'")->setObjectForRelationship(added, "author"));
             ASSERT_TRUE(one(c, "Note", "text == 'N0'")->setObjectForRelationship(added, "author"));
             // Its books go with it; the note keeps pointing at a deleted author.
             c.deleteObject(one(c, "Author", "name == 'A2'"));
         }},
        {"an author's row gone", [](Stack& s) {
             // Left pointing at a row that is not there, as a store written
             // without its foreign keys checked may be. Last: the store keeps it.
             ASSERT_EQ(sqlite3_exec(s.coordinator->store()->connection().handle(),
                                    "PRAGMA foreign_keys = OFF; DELETE FROM \"Author\" WHERE name IN ('A0', 'A3');"
                                    " PRAGMA foreign_keys = ON;",
                                    nullptr, nullptr, nullptr),
                       SQLITE_OK);
         }},
    };
    const std::vector<Value> titles = {Value("A0-0"), Value("A0-2"), Value("A1-1"), Value("A2-0"), Value("A2-1"),
                                       Value("A3-1"), Value("new"), Value("moved-in"), Value("absent")};
    const std::vector<Value> texts = {Value("N0"), Value("N2"), Value("N3"), Value("N9")};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto s = openStack(storePath(), makeLibraryModel());
        c.change(s);
        EXPECT_EQ(visited(*s.context, "Book", "title", titles, kMatchColumns),
                  fetched(*s.context, "Book", "title", titles, kMatchColumns));
        EXPECT_EQ(visited(*s.context, "Note", "text", texts, {"text"}),
                  fetched(*s.context, "Note", "text", texts, {"text"}));
        // Without the author's columns: the same authors by key.
        EXPECT_EQ(visited(*s.context, "Book", "title", titles, kMatchColumns, {}),
                  fetched(*s.context, "Book", "title", titles, kMatchColumns, false));
        EXPECT_TRUE(visited(*s.context, "Book", "title", {}, kMatchColumns).empty());
    }
}

TEST_F(MatchingRowsTest, UnknownNamesVisitNothing) {
    auto s = openStack(storePath(), makeLibraryModel());
    const std::vector<Value> titles = {Value("A0-0")};
    struct Case {
        const char *entity, *attribute, *column, *relationship, *relatedColumn;
    };
    const Case cases[] = {
        {"No such", "title", "title", "author", "name"},  {"Book", "no such", "title", "author", "name"},
        {"Book", "title", "no such", "author", "name"},   {"Book", "title", "title", "no such", "name"},
        {"Book", "title", "title", "author", "no such"},  {"Author", "name", "name", "books", "title"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.entity) + " " + c.attribute + " " + c.column + " " + c.relationship);
        EXPECT_FALSE(s.context->visitRowsMatching(c.entity, c.attribute, titles, {c.column}, c.relationship,
                                                  {c.relatedColumn},
                                                  [](const auto&) { ADD_FAILURE() << "nothing to visit"; }));
    }
    // Without a relationship, only the entity's own columns.
    std::vector<std::string> found;
    EXPECT_TRUE(s.context->visitRowsMatching("Book", "title", titles, {"title"}, "", {}, [&](const auto& match) {
        EXPECT_EQ(match.related, nullptr);
        found.emplace_back(match.row.text(0));
    }));
    EXPECT_EQ(found, std::vector<std::string>{"A0-0"});
}

// Read in parts side by side in the background, the stored rows come to
// each part in key order and the parts one after another are what one pass
// reads, whatever the number of parts (one, more than the rows, uneven) or
// the keys (at both ends of their range), and while the context reads
// meanwhile; a context holding a change of the
// entity, or an unknown name, starts no such read, and a commit between the
// start and the finish fails it.
TEST_F(MatchingRowsTest, RowsReadInPartsAreWhatOnePassReads) {
    const std::vector<Value> titles = {Value("A0-0"), Value("A0-2"), Value("A1-1"), Value("A2-0"),
                                       Value("A2-1"), Value("A3-1"), Value("A3-2"), Value("absent")};
    struct Read {
        std::unique_ptr<platform::MatchingRowsInParts> started;
        std::vector<std::vector<std::string>> lines;
    };
    const auto start = [&](NSManagedObjectContext& c, const std::vector<Value>& values, size_t parts,
                           const std::string& attribute = "title") {
        auto read = std::make_unique<Read>();
        read->lines.resize(parts);
        read->started = c.startReadingStoredRowsMatchingInParts(
            "Book", attribute, values, kMatchColumns, "author", parts,
            [lines = &read->lines](size_t part, const auto& match) {
                std::string line = std::to_string(match.key);
                for (int i = 0; i < static_cast<int>(kMatchColumns.size()); ++i)
                    line += " " + orNil(match.row.isNull(i), std::string(match.row.text(i)));
                line += " -> " + (match.relatedKey ? std::to_string(match.relatedKey) : std::string("none"));
                lines->at(part).push_back(std::move(line));
            });
        return read;
    };
    const auto finish = [](Read& read) {
        std::vector<std::string> all;
        platform::Error error;
        if (!read.started || !read.started->finish(&error)) return std::make_pair(false, all);
        for (const auto& part : read.lines) all.insert(all.end(), part.begin(), part.end());
        return std::make_pair(true, all);
    };
    {
        auto s = openStack(storePath(), makeLibraryModel());
        // Held clean objects change nothing: the stored rows are what they say.
        const auto held = fetch(*s.context, "Book", "title BEGINSWITH 'A2'");
        ASSERT_TRUE(one(*s.context, "Book", "title == 'A0-2'")->setObjectForRelationship(nullptr, "author"));
        ASSERT_TRUE(s.context->save());
        // Keys at both ends of their range, as a damaged file may hold them.
        ASSERT_EQ(sqlite3_exec(s.coordinator->store()->connection().handle(),
                               "INSERT INTO \"Book\" (Z_PK, title) VALUES (4611686018427387904, 'A2-1'),"
                               " (-4611686018427387904, 'A0-0')",
                               nullptr, nullptr, nullptr),
                  SQLITE_OK);
        const auto whole = visited(*s.context, "Book", "title", titles, kMatchColumns, {});
        ASSERT_EQ(whole.size(), 9u);
        for (const size_t parts : {size_t{1}, size_t{2}, size_t{3}, size_t{5}, size_t{50}}) {
            SCOPED_TRACE(parts);
            auto read = start(*s.context, titles, parts);
            // The context reads on meanwhile.
            EXPECT_EQ(visited(*s.context, "Book", "title", titles, kMatchColumns, {}), whole);
            EXPECT_EQ(finish(*read), std::make_pair(true, whole));
        }
        EXPECT_EQ(finish(*start(*s.context, {Value("absent")}, 3)), std::make_pair(true, std::vector<std::string>{}));
        EXPECT_EQ(finish(*start(*s.context, {}, 3)), std::make_pair(true, std::vector<std::string>{}));
        EXPECT_EQ(start(*s.context, titles, 3, "no such")->started, nullptr);

        // A commit between the start and the finish: the parts may hold rows
        // from before it and after it.
        auto cut = start(*s.context, titles, 2);
        ASSERT_TRUE(one(*s.context, "Book", "title == 'A1-1'")->setValue("isbn later", "isbn"));
        ASSERT_TRUE(s.context->save());
        EXPECT_FALSE(finish(*cut).first);
    }
    auto s = openStack(storePath(), makeLibraryModel());
    auto fresh = s.context->insertNewObjectForEntityForName("Book");
    ASSERT_TRUE(fresh->setValue("A0-0", "title"));
    EXPECT_EQ(start(*s.context, titles, 3)->started, nullptr);
}

}  // namespace
}  // namespace kestrin::test
