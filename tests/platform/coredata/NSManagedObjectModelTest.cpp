/*
 * Checks that validating a managed object model links its entities together and refuses models
 * that cannot be stored. The first test validates the library model and then follows its
 * relationships to their destinations and inverses. The second builds a small broken model per
 * case and expects validation to fail, to fail again when repeated, and a coordinator using that
 * model to add no store. Validation comes first in both, since it settles the model: a valid one
 * takes no more entities, and a refused one stays refused.
 */
#include "platform/coredata/NSManagedObjectModel.h"

#include "platform/coredata/CoreDataErrors.h"
#include "tests/platform/coredata/CoreDataTestSupport.h"

namespace kestrin::test {
namespace {

using platform::NSAttributeType;
using platform::NSDeleteRule;
using platform::NSEntityDescription;
using platform::NSManagedObjectModel;

TEST(NSManagedObjectModelTest, ResolvesRelationshipsAndAnswersNames) {
    auto model = makeLibraryModel();
    ASSERT_TRUE(model->validate());
    const auto* author = model->entityNamed("Author");
    ASSERT_TRUE(author);
    // The names are compared as a list, so their order is checked as well as their presence.
    EXPECT_EQ(author->attributeNames(),
              (std::vector<std::string>{"name", "born", "rating", "active", "count", "photo"}));
    EXPECT_EQ(author->relationshipNames(), (std::vector<std::string>{"books", "publisher", "profile"}));
    const auto* books = author->relationshipNamed("books");
    ASSERT_TRUE(books);
    EXPECT_TRUE(books->isToMany());
    // Pointers are compared: a relationship must lead to the model's own entity, not to an equal
    // copy of it. The same holds for the inverse below.
    EXPECT_EQ(books->destinationEntity(), model->entityNamed("Book"));
    EXPECT_EQ(books->inverseRelationship(), model->entityNamed("Book")->relationshipNamed("author"));
    EXPECT_EQ(books->deleteRule(), NSDeleteRule::Cascade);
    EXPECT_FALSE(author->attributeNamed("name")->isOptional());
    EXPECT_EQ(author->attributeNamed("born")->attributeType(), NSAttributeType::Date);
    // An inverse is optional. A relationship declared without one answers null, also after
    // validation, so callers have to test for it.
    EXPECT_EQ(model->entityNamed("Shelf")->relationshipNamed("books")->inverseRelationship(), nullptr);
    EXPECT_EQ(model->entityNamed("Nobody"), nullptr);
    // Frozen once validated.
    EXPECT_FALSE(model->addEntity(NSEntityDescription("Late")));
}

TEST(NSManagedObjectModelTest, RefusesInvalidModels) {
    using Build = std::function<void(NSManagedObjectModel&)>;
    // Builds an entity in one expression. A relationship entry gives its name, its destination,
    // whether it is to-many and, where there is one, the name of its inverse.
    auto entity = [](const std::string& name, std::vector<platform::NSAttributeDescription> attributes = {},
                     std::vector<platform::NSRelationshipDescription> relationships = {}) {
        NSEntityDescription e(name);
        for (auto& a : attributes) e.addAttribute(a);
        for (auto& r : relationships) e.addRelationship(r);
        return e;
    };
    const std::vector<std::pair<const char*, Build>> cases = {
        {"bad entity name", [&](auto& m) { m.addEntity(entity("1st")); }},
        {"reserved entity name", [&](auto& m) { m.addEntity(entity("Z_THING")); }},
        {"duplicate entity ignoring case",
         [&](auto& m) {
             // SQLite ignores case in table names, so Item and ITEM could not both have a table.
             m.addEntity(entity("Item"));
             m.addEntity(entity("ITEM"));
         }},
        {"bad attribute name",
         [&](auto& m) {
             m.addEntity(entity("A", {{"a b", NSAttributeType::String}}));
         }},
        {"quote in name",
         [&](auto& m) {
             // A double quote would end a quoted SQL identifier early.
             m.addEntity(entity("A", {{"a\"", NSAttributeType::String}}));
         }},
        {"reserved attribute",
         [&](auto& m) {
             m.addEntity(entity("A", {{"Z_PK", NSAttributeType::Integer64}}));
         }},
        {"duplicate property ignoring case",
         [&](auto& m) {
             // The clash is between an attribute and a relationship: both kinds share one set of
             // names, compared without regard to case.
             m.addEntity(entity("A", {{"name", NSAttributeType::String}}, {{"NAME", "A", false}}));
         }},
        {"unknown destination",
         [&](auto& m) {
             m.addEntity(entity("A", {}, {{"b", "Missing", false}}));
         }},
        {"unknown inverse",
         [&](auto& m) {
             m.addEntity(entity("A", {}, {{"b", "B", false, "nope"}}));
             m.addEntity(entity("B"));
         }},
        {"inverse that does not point back",
         [&](auto& m) {
             // A.b names B.a as its inverse, but B.a names A.c. All the names exist, so only
             // checking the link in both directions finds the mistake.
             m.addEntity(entity("A", {}, {{"b", "B", false, "a"}, {"c", "B", false}}));
             m.addEntity(entity("B", {}, {{"a", "A", true, "c"}}));
         }},
        {"many-to-many inverses",
         [&](auto& m) {
             // These inverses do agree with each other; the model is refused because both sides
             // are to-many.
             m.addEntity(entity("A", {}, {{"bs", "B", true, "as"}}));
             m.addEntity(entity("B", {}, {{"as", "A", true, "bs"}}));
         }},
        {"index on unknown attribute",
         [&](auto& m) {
             auto e = entity("A");
             e.addIndex({"missing"});
             m.addEntity(std::move(e));
         }},
    };
    for (const auto& [what, build] : cases) {
        // A new model for each case, because a refused one keeps its answer and would carry the
        // failure over.
        auto model = std::make_shared<NSManagedObjectModel>("Bad");
        build(*model);
        platform::Error error;
        EXPECT_FALSE(model->validate(&error)) << what;
        EXPECT_EQ(error.code, platform::NSCoreDataError) << what;
        EXPECT_FALSE(model->validate()) << what;  // the answer stays
        platform::NSPersistentStoreCoordinator coordinator(model);
        EXPECT_FALSE(coordinator.addPersistentStoreWithType(platform::NSSQLiteStoreType, "", "/nonexistent/x.sqlite",
                                                            platform::Value(), &error))
            << what;
    }
}

}  // namespace
}  // namespace kestrin::test
