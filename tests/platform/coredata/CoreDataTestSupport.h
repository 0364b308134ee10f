/*
 * Builds the model, runs the fetches and supplies the fixture that the Core Data tests share. A
 * test takes a path from the fixture, opens a stack on it with the library model, changes objects
 * through the context and then reads them back with the fetch helper. That helper turns errors
 * into test failures, so callers can work on its result directly, and the attribute reader turns
 * the objects into plain strings that compare and print well. The model is built anew on each
 * call, so a test can open one file with differing versions of it.
 */
#pragma once

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/coredata/NSManagedObjectContext.h"
#include "platform/coredata/NSManagedObjectModel.h"
#include "platform/coredata/NSPersistentStoreCoordinator.h"
#include "platform/dispatch/MainRunLoop.h"
#include "tests/support/StoreFolderTest.h"
#include "tests/support/StoreStack.h"

namespace kestrin::test {

// A small library model that exercises every kind of attribute and
// relationship:
//   Author (name required) --books-->> Book (Cascade; Book.author Nullify)
//   Publisher --authors-->> Author (Deny; Author.publisher Nullify)
//   Author <--profile/author--> Profile (one-to-one, Nullify both ways)
//   Shelf --books-->> Book (no inverse: a link table)
//   Note --author--> Author (no inverse)
//   Parent --children-->> Child (NoAction both ways)
// Authors are made as `AuthorClass` (an NSManagedObject by default).
template <class AuthorClass = platform::NSManagedObject>
std::shared_ptr<platform::NSManagedObjectModel> makeLibraryModel(bool withLaterAdditions = true) {
    using platform::NSAttributeType;
    using platform::NSDeleteRule;
    using platform::NSEntityDescription;
    // Each entity below is filled in completely and then moved into the model; the local variable
    // must not be used after its addEntity() call.
    auto model = std::make_shared<platform::NSManagedObjectModel>("Library");

    NSEntityDescription author("Author");
    // The false makes the attribute required; the attributes that leave it out take the default.
    author.addAttribute({"name", NSAttributeType::String, false});
    author.addAttribute({"born", NSAttributeType::Date});
    author.addAttribute({"rating", NSAttributeType::Double});
    author.addAttribute({"active", NSAttributeType::Boolean});
    author.addAttribute({"count", NSAttributeType::Integer64});
    author.addAttribute({"photo", NSAttributeType::Binary});
    // The values are name, target entity, whether it is to-many, the inverse on the target, and
    // the delete rule. The inverse must be spelled as the target declares it: "author" here, and
    // "books" in the Book entity.
    author.addRelationship({"books", "Book", true, "author", NSDeleteRule::Cascade});
    author.addRelationship({"publisher", "Publisher", false, "authors", NSDeleteRule::Nullify});
    author.addRelationship({"profile", "Profile", false, "author", NSDeleteRule::Nullify});
    author.addIndex({"name"});
    // Only Author takes the template argument, so a test that passes its own class still gets
    // plain managed objects for the other entities.
    author.setManagedObjectClass<AuthorClass>();
    model->addEntity(std::move(author));

    NSEntityDescription book("Book");
    book.addAttribute({"title", NSAttributeType::String});
    book.addAttribute({"order", NSAttributeType::Double});
    // Together with the Review entity at the end this is all that the flag controls. Passing false
    // gives the smaller model, for a store that is later opened with the full one.
    if (withLaterAdditions) book.addAttribute({"isbn", NSAttributeType::String});
    book.addRelationship({"author", "Author", false, "books", NSDeleteRule::Nullify});
    model->addEntity(std::move(book));

    NSEntityDescription publisher("Publisher");
    publisher.addAttribute({"name", NSAttributeType::String});
    // Deny refuses to delete a publisher that still has authors, while deleting an author merely
    // clears its side of the link.
    publisher.addRelationship({"authors", "Author", true, "publisher", NSDeleteRule::Deny});
    model->addEntity(std::move(publisher));

    NSEntityDescription profile("Profile");
    profile.addAttribute({"bio", NSAttributeType::String});
    profile.addRelationship({"author", "Author", false, "profile", NSDeleteRule::Nullify});
    model->addEntity(std::move(profile));

    NSEntityDescription shelf("Shelf");
    shelf.addAttribute({"label", NSAttributeType::String});
    shelf.addRelationship({"books", "Book", true, "", NSDeleteRule::Nullify});
    model->addEntity(std::move(shelf));

    NSEntityDescription note("Note");
    note.addAttribute({"text", NSAttributeType::String});
    note.addRelationship({"author", "Author", false});
    model->addEntity(std::move(note));

    NSEntityDescription parent("Parent");
    parent.addAttribute({"name", NSAttributeType::String});
    // With NoAction a deletion leaves the objects at the other end untouched, so keeping both
    // sides consistent falls to whoever deletes.
    parent.addRelationship({"children", "Child", true, "parent", NSDeleteRule::NoAction});
    model->addEntity(std::move(parent));

    NSEntityDescription child("Child");
    child.addAttribute({"name", NSAttributeType::String});
    child.addRelationship({"parent", "Parent", false, "children", NSDeleteRule::NoAction});
    model->addEntity(std::move(child));

    if (withLaterAdditions) {
        NSEntityDescription review("Review");
        review.addAttribute({"stars", NSAttributeType::Integer64});
        model->addEntity(std::move(review));
    }
    return model;
}

// Fetches the objects of an entity matching a format (all without one),
// sorted by the given keys.
inline std::vector<std::shared_ptr<platform::NSManagedObject>> fetch(
    platform::NSManagedObjectContext& context, const std::string& entity, const std::string& format = {},
    std::vector<platform::NSPredicateArgument> args = {}, std::vector<platform::NSSortDescriptor> sorts = {},
    size_t limit = 0) {
    platform::NSFetchRequest request(entity);
    // An empty format sets no predicate, so every object of the entity matches; args are not used
    // then.
    if (!format.empty()) {
        platform::Error error;
        auto predicate = platform::NSPredicate::predicateWithFormat(format, std::move(args), &error);
        // A format that does not parse is recorded as a failure with its message, but does not end
        // the calling test.
        EXPECT_TRUE(predicate) << error.localizedDescription();
        request.setPredicate(predicate);
    }
    // The sorts are moved out of the by-value parameter, so the list must not be read after this
    // line.
    request.setSortDescriptors(std::move(sorts));
    request.setFetchLimit(limit);
    platform::Error error;
    auto result = context.executeFetchRequest(request, &error);
    EXPECT_TRUE(result) << error.localizedDescription();
    // A failed fetch returns an empty list after recording the failure, so a caller sees the same
    // list as for no match, but the test still fails.
    return result ? *result : std::vector<std::shared_ptr<platform::NSManagedObject>>{};
}

// The values of one attribute of the objects, in order.
inline std::vector<std::string> names(const std::vector<std::shared_ptr<platform::NSManagedObject>>& objects,
                                      const std::string& key) {
    std::vector<std::string> out;
    // A missing value becomes "<nil>" and is not skipped, so position i in the result still
    // belongs to object i.
    for (const auto& o : objects) out.push_back(o->valueForKey(key).stringOr("<nil>"));
    return out;
}

// A fresh device folder, with this thread as the main thread.
class CoreDataTest : public StoreFolderTest {
protected:
    // The default name is the same on each call, so two stacks opened on storePath() in one test
    // share one file.
    std::filesystem::path storePath(const std::string& name = "Library.sqlite") const {
        return storesFolder() / name;
    }
};

}  // namespace kestrin::test
