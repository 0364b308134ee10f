#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/foundation/Value.h"

namespace platform {

// One side of a comparison: a key path of the evaluated object, a constant
// value (an array for IN), or a stored object given as argument.
struct PredicateOperand {
    enum class Kind { KeyPath, Constant, Object };
    Kind kind = Kind::Constant;
    std::vector<std::string> keyPath;  // components of "REL.ATTRIBUTE"
    Value constant;
    std::string objectEntity;  // Object: entity name and primary key
    int64_t objectKey = 0;
};

enum class PredicateOperator {
    Equal,
    NotEqual,
    Less,
    LessOrEqual,
    Greater,
    GreaterOrEqual,
    In,
    Like,
    BeginsWith,
    EndsWith,
    Contains,
};

// A parsed predicate: a tree of AND, OR, NOT and comparisons. Arguments are
// already in place as constants, so the tree never holds format text.
struct PredicateNode {
    enum class Kind { True, False, And, Or, Not, Comparison };
    Kind kind = Kind::True;
    std::vector<PredicateNode> children;
    PredicateOperator op = PredicateOperator::Equal;
    bool caseInsensitive = false;       // [c]
    bool diacriticInsensitive = false;  // [d]
    PredicateOperand lhs;
    PredicateOperand rhs;
};

}  // namespace platform
