/*
 * Decides the text operators on folded copies of both sides, and turns a three-way comparison
 * result into the answer of an ordering operator. An operator outside a method's own group gets
 * false.
 */
#include "platform/coredata/PredicateComparison.h"

#include <string>

#include "platform/coredata/StringFolding.h"

namespace platform {

bool PredicateComparison::matchText(PredicateOperator op, std::string_view x, std::string_view y, bool ci, bool di) {
    // Both sides are folded with the same flags, or a folded text would miss an unfolded pattern.
    // An empty second text matches any text for the three operators after Like.
    const std::string text = StringFolding::fold(x, ci, di);
    const std::string other = StringFolding::fold(y, ci, di);
    switch (op) {
        case PredicateOperator::Like:
            return StringFolding::like(text, other);
        case PredicateOperator::BeginsWith:
            return text.compare(0, other.size(), other) == 0 && text.size() >= other.size();
        case PredicateOperator::EndsWith:
            // The size test comes first, as the subtraction would wrap for a shorter text.
            return text.size() >= other.size() && text.compare(text.size() - other.size(), other.size(), other) == 0;
        case PredicateOperator::Contains:
            return text.find(other) != std::string::npos;
        default:
            return false;
    }
}

bool PredicateComparison::satisfiesOrder(PredicateOperator op, int order) {
    switch (op) {
        case PredicateOperator::Less:
            return order < 0;
        case PredicateOperator::LessOrEqual:
            return order <= 0;
        case PredicateOperator::Greater:
            return order > 0;
        case PredicateOperator::GreaterOrEqual:
            return order >= 0;
        default:
            return false;
    }
}

}  // namespace platform
