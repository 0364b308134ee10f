/*
 * Answers a predicate for one object by resolving both sides of a comparison to operands and
 * testing them with the node's operator. The shared tree walk handles the logic and calls back
 * into compare for the comparisons it reaches, so one skipped by a decided AND or OR is never
 * resolved. Operands may point into the object or the predicate tree, so both must stay alive and
 * unchanged until the comparison ends.
 */
#include "platform/coredata/PredicateEvaluator.h"

#include <memory>

#include "platform/coredata/ManagedObjectAccess.h"
#include "platform/coredata/NSManagedObject.h"
#include "platform/coredata/PredicateComparison.h"
#include "platform/coredata/StringFolding.h"
#include "platform/coredata/ValueComparison.h"

namespace platform {

namespace {

// The value of one side of a comparison: a plain value, or the identity of a
// stored object (entity name and primary key).
// A constant, or an attribute of the object itself, is read in place
// (`ref`): a pending-changes fetch evaluates thousands of objects, and copies
// of their texts would cost more than the comparisons.
struct Operand {
    // Read only while ref is null; left untouched, it makes the operand nil.
    Value owned;
    // Points outside the operand, never at owned, so an operand can be returned or copied without
    // dangling.
    const Value* ref = nullptr;
    bool isObject = false;
    std::string entity;
    int64_t key = 0;

    const Value& value() const { return ref ? *ref : owned; }
    // Key 0 stands for no object, so an empty to-one relationship is nil.
    bool isNil() const { return isObject ? key == 0 : value().isNull(); }
};

// Follows all components but the last through to-one relationships, then reads the last on the
// object reached. For owner.name it fetches owner, then copies its name. The path must have at
// least one component.
Operand resolveKeyPath(const NSManagedObject& object, const std::vector<std::string>& path) {
    Operand out;
    const NSManagedObject* current = &object;
    std::shared_ptr<NSManagedObject> hold;  // keeps the object of the last step alive
    for (size_t i = 0; i + 1 < path.size(); ++i) {
        const auto* rel = current->entity().relationshipNamed(path[i]);
        // A to-many step leads to no single object, so it ends as nil, just like an unknown name.
        if (!rel || rel->isToMany()) return out;
        hold = current->objectForRelationship(path[i]);
        if (!hold) return out;
        current = hold.get();
    }
    const std::string& last = path.back();
    const NSEntityDescription& entity = current->entity();
    if (auto index = entity.attributeIndex(last)) {
        // The object itself outlives the evaluation; one reached through a
        // relationship may not.
        if (!hold && !ManagedObjectAccess::isCompact(*current))
            out.ref = &ManagedObjectAccess::value(*current, *index);
        else
            out.owned = ManagedObjectAccess::valueCopy(*current, *index);
        return out;
    }
    // A to-one at the end of the path is compared by identity; a to-many there falls through to
    // nil.
    if (const auto* rel = entity.relationshipNamed(last); rel && !rel->isToMany()) {
        out.isObject = true;
        out.entity = rel->destinationEntityName();
        out.key = ManagedObjectAccess::toOneKey(*current, rel->index());
    }
    return out;
}

Operand operandValue(const PredicateOperand& operand, const NSManagedObject& object) {
    switch (operand.kind) {
        case PredicateOperand::Kind::KeyPath:
            return resolveKeyPath(object, operand.keyPath);
        case PredicateOperand::Kind::Object: {
            Operand out;
            out.isObject = true;
            out.entity = operand.objectEntity;
            out.key = operand.objectKey;
            return out;
        }
        case PredicateOperand::Kind::Constant:
            break;
    }
    Operand out;
    out.ref = &operand.constant;
    return out;
}

bool equalOperands(const Operand& a, const Operand& b, bool ci, bool di) {
    // Nil is settled before the kinds are compared, so an empty relationship equals a null
    // constant although one is an object and the other a value.
    if (a.isNil() || b.isNil()) return a.isNil() && b.isNil();
    // The same key in two entities names two objects, so the entity must match as well.
    if (a.isObject || b.isObject) return a.isObject && b.isObject && a.key == b.key && a.entity == b.entity;
    if ((ci || di) && a.value().string() && b.value().string())
        return StringFolding::fold(*a.value().string(), ci, di) == StringFolding::fold(*b.value().string(), ci, di);
    return ValueComparison::equal(a.value(), b.value());
}

bool stringOperator(PredicateOperator op, const Operand& a, const Operand& b, bool ci, bool di) {
    if (a.isObject || b.isObject) return false;
    const std::string* x = a.value().string();
    const std::string* y = b.value().string();
    // Nil, numbers and other values without text fail the operator; they are not converted.
    if (!x || !y) return false;
    return PredicateComparison::matchText(op, *x, *y, ci, di);
}

bool compare(const PredicateNode& node, const NSManagedObject& object) {
    const Operand a = operandValue(node.lhs, object);
    const Operand b = operandValue(node.rhs, object);
    const bool ci = node.caseInsensitive, di = node.diacriticInsensitive;
    switch (node.op) {
        case PredicateOperator::Equal:
            return equalOperands(a, b, ci, di);
        case PredicateOperator::NotEqual:
            // A plain negation, so nil != 5 holds.
            return !equalOperands(a, b, ci, di);
        case PredicateOperator::Less:
        case PredicateOperator::LessOrEqual:
        case PredicateOperator::Greater:
        case PredicateOperator::GreaterOrEqual: {
            if (a.isObject || b.isObject) return false;
            auto order = ValueComparison::order(a.value(), b.value());
            // Values without an order between them fail all four operators: with nil on one side,
            // neither < nor >= holds.
            return order && PredicateComparison::satisfiesOrder(node.op, *order);
        }
        case PredicateOperator::In: {
            const Value::Array* items = b.isObject ? nullptr : b.value().array();
            if (!items) return false;
            for (const Value& item : *items) {
                // Elements are plain values, so a stored object matches none of them, while a nil
                // left side matches a null element.
                Operand element;
                element.ref = &item;
                if (equalOperands(a, element, ci, di)) return true;
            }
            return false;
        }
        default:
            return stringOperator(node.op, a, b, ci, di);
    }
}

}  // namespace

bool PredicateEvaluator::evaluate(const PredicateNode& node, const NSManagedObject& object) {
    return PredicateComparison::evaluate(node, [&object](const PredicateNode& comparison) { return compare(comparison, object); });
}

}  // namespace platform
