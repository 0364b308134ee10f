#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "platform/coredata/StoredRow.h"
#include "platform/foundation/Error.h"
#include "platform/foundation/Value.h"

namespace platform {

class NSAttributeDescription;
class NSEntityDescription;
class NSManagedObject;
class NSManagedObjectContext;
class NSRelationshipDescription;

// Reads, for one context, the objects of an entity whose attribute equals
// one of some values exactly as a fetch of "attribute IN values" finds them
// now, without making objects for the stored rows the context does not
// hold: one pass over the table in primary-key order, the context's changed
// objects of the entity merged in by key. A relationship's destination rows
// are joined in only from the first row whose destination the context does
// not hold. Backs NSManagedObjectContext::visitRowsMatching.
class MatchingRows {
public:
    // One object found: its key and asked columns, and with a relationship
    // its destination's key and columns (0 and none when it has none).
    struct Match {
        int64_t key;
        const StoredRow& row;
        int64_t relatedKey;
        const StoredRow* related;
    };
    using Visitor = std::function<void(const Match& match)>;

    explicit MatchingRows(NSManagedObjectContext& context);

    // `columns` and `relatedColumns` are attribute indexes of the entity and
    // of the relationship's destination; `relationship` a to-one
    // relationship of the entity, or null. False and an error when the query
    // failed (rows visited before it stay visited).
    bool visit(const NSEntityDescription& entity, const NSAttributeDescription& attribute,
               const std::vector<Value>& values, const std::vector<size_t>& columns,
               const NSRelationshipDescription* relationship, const std::vector<size_t>& relatedColumns,
               const Visitor& visitor, Error* error);

private:
    // The destination `key` of `relationship` as the object's relationship
    // answers it: null for none, a deleted one or a row that is gone.
    std::shared_ptr<NSManagedObject> destination(const NSRelationshipDescription& relationship, int64_t key);

    NSManagedObjectContext& context_;
};

}  // namespace platform
