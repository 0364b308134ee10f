#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <vector>

#include "platform/coredata/StoredRow.h"
#include "platform/foundation/Error.h"
#include "platform/foundation/Value.h"

namespace platform {

class NSAttributeDescription;
class NSEntityDescription;
class NSManagedObjectContext;
class NSRelationshipDescription;

// Reads the stored rows of an entity whose attribute equals one of some
// values in parts read side by side: the primary keys are cut into ranges,
// the first read on the calling thread over the context's connection, each
// other on a thread of its own over a read-only connection of its own, each
// in primary-key order. Only for a context that holds no unsaved change of
// the entity: its stored rows are then what its objects say. The parts are
// one picture of the store: a read that a commit may have cut across (the
// file's change counter moved, or cannot be told) answers false and is to
// be read again whole. Backs NSManagedObjectContext::visitStoredRowsMatchingInParts.
class MatchingRowsInParts {
public:
    // One row of a part: its key, its to-one relationship's key (0 for none)
    // and the asked columns.
    struct Match {
        int64_t key;
        int64_t relatedKey;
        const StoredRow& row;
    };
    // Called on the part's thread, for the rows of one part in key order.
    using Visitor = std::function<void(size_t part, const Match& match)>;

    explicit MatchingRowsInParts(NSManagedObjectContext& context);

    // `columns` are attribute indexes of the entity, `relationship` a to-one
    // relationship of it or null; at most `parts` parts (at least one). False
    // and an error when a query failed or the read may have been cut across;
    // what the parts visited before is to be dropped then.
    bool visit(const NSEntityDescription& entity, const NSAttributeDescription& attribute,
               const std::vector<Value>& values, const std::vector<size_t>& columns,
               const NSRelationshipDescription* relationship, size_t parts, const Visitor& visitor, Error* error);

private:
    NSManagedObjectContext& context_;
};

}  // namespace platform
