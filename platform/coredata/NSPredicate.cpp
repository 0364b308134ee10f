/*
 * Turns a format and its arguments into an immutable predicate tree and evaluates it on objects in
 * memory. Parsing and evaluation are delegated to PredicateParser and PredicateEvaluator; the code
 * here prepares arguments and owns the result.
 */
#include "platform/coredata/NSPredicate.h"

#include "platform/coredata/NSManagedObject.h"
#include "platform/coredata/PredicateEvaluator.h"
#include "platform/coredata/PredicateParser.h"

namespace platform {

NSPredicateArgument::NSPredicateArgument(const std::vector<std::string>& texts) {
    Value::Array items;
    items.reserve(texts.size());
    for (const auto& t : texts) items.emplace_back(t);
    value = Value(std::move(items));
}

void NSPredicateArgument::setObject(const std::shared_ptr<NSManagedObject>& object) {
    // Set before the early returns, so a nil object, or one with a null identifier, is still
    // marked as an object argument, with an empty entity name and key 0.
    isObject = true;
    if (!object) return;
    const NSManagedObjectID id = object->objectID();
    if (id.isNull()) return;
    objectEntity = object->entity().name();
    objectKey = id.primaryKey;
}

std::shared_ptr<const NSPredicate> NSPredicate::predicateWithFormat(std::string_view format,
                                                                    std::vector<NSPredicateArgument> arguments,
                                                                    Error* error) {
    auto root = PredicateParser::parse(format, arguments, error);
    if (!root) return nullptr;
    return std::make_shared<const NSPredicate>(std::move(*root), std::string(format));
}

bool NSPredicate::evaluateWithObject(const NSManagedObject& object) const {
    return PredicateEvaluator::evaluate(root_, object);
}

}  // namespace platform
