/*
 * Decides whether a metadata item matches a predicate. PredicateComparison::evaluate takes the
 * tree and calls back into compare for a comparison node; compare resolves both sides to Values
 * and picks equality, ordering, membership or text matching by operator. Operands that do not fit
 * the operator make the comparison false instead of raising an error, while two nulls count as
 * equal.
 */
#include "platform/ubiquity/MetadataPredicateEvaluator.h"

#include "platform/coredata/PredicateComparison.h"
#include "platform/coredata/StringFolding.h"
#include "platform/coredata/ValueComparison.h"
#include "platform/ubiquity/NSMetadataItem.h"

namespace platform {
namespace {

Value operand(const PredicateOperand& side, const NSMetadataItem& item) {
    // Attributes are flat, so a key path of two or more components gives null.
    if (side.kind == PredicateOperand::Kind::KeyPath)
        return side.keyPath.size() == 1 ? item.valueForAttribute(side.keyPath.front()) : Value();
    if (side.kind == PredicateOperand::Kind::Constant) return side.constant;
    return Value();
}

// LIKE with a pattern "*text*" (or "*") and no folding is a plain search:
// the common form of container queries, asked of every file.
std::optional<bool> quickLike(const std::string& text, const std::string& pattern) {
    // The pattern "*" needs its own case, being too short for the slice below. "*report*" searches
    // for "report"; "*.txt" or "*a?b*" gives nullopt, which sends the caller to the full matcher.
    if (pattern == "*") return true;
    if (pattern.size() < 2 || pattern.front() != '*' || pattern.back() != '*') return std::nullopt;
    const std::string_view inner(pattern.data() + 1, pattern.size() - 2);
    if (inner.find_first_of("*?\\") != std::string_view::npos) return std::nullopt;
    return text.find(inner) != std::string::npos;
}

bool equal(const Value& a, const Value& b, bool ci, bool di) {
    // Null equals only null, so a missing attribute is "not equal" to any text. Folding applies
    // only when both sides are text; other pairs compare as they are.
    if (a.isNull() || b.isNull()) return a.isNull() && b.isNull();
    if ((ci || di) && a.string() && b.string())
        return StringFolding::fold(*a.string(), ci, di) == StringFolding::fold(*b.string(), ci, di);
    return ValueComparison::equal(a, b);
}

bool textOperator(PredicateOperator op, const Value& a, const Value& b, bool ci, bool di) {
    const std::string* x = a.string();
    const std::string* y = b.string();
    if (!x || !y) return false;
    if (op == PredicateOperator::Like && !ci && !di)
        if (const auto quick = quickLike(*x, *y)) return *quick;
    return PredicateComparison::matchText(op, *x, *y, ci, di);
}

bool compare(const PredicateNode& node, const NSMetadataItem& item) {
    const Value a = operand(node.lhs, item);
    const Value b = operand(node.rhs, item);
    const bool ci = node.caseInsensitive, di = node.diacriticInsensitive;
    switch (node.op) {
        case PredicateOperator::Equal:
            return equal(a, b, ci, di);
        case PredicateOperator::NotEqual:
            return !equal(a, b, ci, di);
        case PredicateOperator::Less:
        case PredicateOperator::LessOrEqual:
        case PredicateOperator::Greater:
        case PredicateOperator::GreaterOrEqual: {
            const auto order = ValueComparison::order(a, b);
            // Without an order between the values all four operators are false, so a failed "less"
            // does not imply "greater or equal".
            return order && PredicateComparison::satisfiesOrder(node.op, *order);
        }
        case PredicateOperator::In: {
            const Value::Array* items = b.array();
            if (!items) return false;
            // Elements follow the same null and folding rules as Equal, so a null attribute
            // matches a null in the list.
            for (const Value& element : *items)
                if (equal(a, element, ci, di)) return true;
            return false;
        }
        default:
            return textOperator(node.op, a, b, ci, di);
    }
}

}  // namespace

bool MetadataPredicateEvaluator::evaluate(const PredicateNode& node, const NSMetadataItem& item) {
    return PredicateComparison::evaluate(node, [&item](const PredicateNode& comparison) { return compare(comparison, item); });
}

}  // namespace platform
