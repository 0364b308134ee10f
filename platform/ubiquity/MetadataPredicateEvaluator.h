#pragma once

#include "platform/coredata/PredicateNode.h"

namespace platform {

class NSMetadataItem;

// Evaluates a predicate tree on a metadata item: key paths name the item's
// attributes (a key it lacks compares as nil), with the comparisons and
// folding options of stored-object predicates.
class MetadataPredicateEvaluator {
public:
    static bool evaluate(const PredicateNode& node, const NSMetadataItem& item);
};

}  // namespace platform
