#pragma once

#include <concepts>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/coredata/PredicateNode.h"
#include "platform/foundation/Error.h"
#include "platform/foundation/Value.h"

namespace platform {

class NSManagedObject;

// An argument of a predicate format: a value for "%@" (text, number, date,
// data, an array for IN, null for nil), a stored object for "%@" compared with
// a to-one relationship, or a key path text for "%K".
struct NSPredicateArgument {
    template <class T>
    requires std::constructible_from<Value, T> NSPredicateArgument(T&& value) : value(std::forward<T>(value)) {}
    NSPredicateArgument(const std::vector<std::string>& texts);
    // A stored object (of any entity class), or nil when empty.
    template <class T>
    requires std::convertible_to<std::shared_ptr<T>, std::shared_ptr<NSManagedObject>> NSPredicateArgument(
        const std::shared_ptr<T>& object) {
        setObject(object);
    }

    Value value;
    bool isObject = false;
    std::string objectEntity;
    int64_t objectKey = 0;

private:
    void setObject(const std::shared_ptr<NSManagedObject>& object);
};

// A filter on stored objects, written as a format string of the platform's
// predicate language ("ITEM_ID==%@", "NOT (CAT_NAME in %@) OR CAT_NAME==nil",
// "XIB_NAME LIKE[cd] %@", "%K == %@", "SECTION.NAME==%@", ...). The format is
// parsed once into a tree with the arguments in place; a fetch runs the tree
// as SQL with every value bound as a parameter, and the same tree evaluates
// objects in memory. Immutable; safe to share between threads.
//
// Supported: AND/&&, OR/||, NOT/!, parentheses; ==, =, !=, <>, <, <=, =<, >,
// >=, =>, IN, LIKE, BEGINSWITH, ENDSWITH, CONTAINS with the options [c] (case)
// and [d] (diacritics); key paths through to-one relationships; %@, %K;
// quoted texts, numbers, YES/NO/TRUE/FALSE, nil/NULL, {lists};
// TRUEPREDICATE/FALSEPREDICATE. Comparisons follow the platform: nil equals
// only nil, nil is never ordered, and a key without value compares as nil.
class NSPredicate {
public:
    // Parses `format` with `arguments` in the order of its "%@" and "%K".
    // nullptr and an error (NSCocoaErrorDomain, NSFormattingError) for a
    // malformed format, a wrong number of arguments or a %K argument that is
    // not a key path. Never crashes on bad input.
    static std::shared_ptr<const NSPredicate> predicateWithFormat(std::string_view format,
                                                                  std::vector<NSPredicateArgument> arguments = {},
                                                                  Error* error = nullptr);

    // A predicate over an already built tree.
    explicit NSPredicate(PredicateNode root, std::string format = {})
        : root_(std::move(root)), format_(std::move(format)) {}

    const PredicateNode& root() const { return root_; }
    // The format text the predicate was made from.
    const std::string& predicateFormat() const { return format_; }

    // Evaluates the object in memory. Key paths the object's entity does not
    // have compare as nil.
    bool evaluateWithObject(const NSManagedObject& object) const;

private:
    PredicateNode root_;
    std::string format_;
};

}  // namespace platform
