#pragma once

#include <string_view>

#include "platform/coredata/PredicateNode.h"

namespace platform {

// What a predicate's evaluation does the same whatever it evaluates (a
// stored object, a metadata item): the tree's logic around the comparisons,
// the text operators and the orderings.
class PredicateComparison {
public:
    // TRUE, FALSE, AND, OR and NOT of the tree around `compare`, which
    // answers one comparison node (an empty NOT holds).
    template <class Compare>
    static bool evaluate(const PredicateNode& node, const Compare& compare) {
        switch (node.kind) {
            case PredicateNode::Kind::True:
                return true;
            case PredicateNode::Kind::False:
                return false;
            case PredicateNode::Kind::And:
                for (const auto& child : node.children)
                    if (!evaluate(child, compare)) return false;
                return true;
            case PredicateNode::Kind::Or:
                for (const auto& child : node.children)
                    if (evaluate(child, compare)) return true;
                return false;
            case PredicateNode::Kind::Not:
                return node.children.empty() || !evaluate(node.children[0], compare);
            case PredicateNode::Kind::Comparison:
                return compare(node);
        }
        return false;
    }

    // LIKE, BEGINSWITH, ENDSWITH or CONTAINS of two texts, folded as the
    // options ([c], [d]) say; NO for any other operator.
    static bool matchText(PredicateOperator op, std::string_view text, std::string_view other, bool caseInsensitive,
                          bool diacriticInsensitive);
    // Whether an order (negative, 0, positive) satisfies <, <=, > or >=.
    static bool satisfiesOrder(PredicateOperator op, int order);
};

}  // namespace platform
