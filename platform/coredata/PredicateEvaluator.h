#pragma once

#include "platform/coredata/PredicateNode.h"

namespace platform {

class NSManagedObject;

// Evaluates a predicate tree on one object in memory, with the same answers
// as the SQL the fetches run: nil equals only nil, nil is never ordered, a key
// the entity lacks (or a missing relationship on the way) is nil.
class PredicateEvaluator {
public:
    static bool evaluate(const PredicateNode& node, const NSManagedObject& object);
};

}  // namespace platform
