#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

#include "platform/coredata/NSEntityDescription.h"
#include "platform/coredata/NSSortDescriptor.h"
#include "platform/coredata/PredicateNode.h"
#include "platform/foundation/Error.h"
#include "platform/foundation/Value.h"

namespace platform {

// Turns a fetch (entity, predicate tree, sort descriptors, limit) into one
// SQL statement and its parameters. Every value of the predicate becomes a
// bound parameter; only names checked against the model reach the SQL text.
// Comparisons are written so that SQL gives the answers of in-memory
// evaluation (two-valued logic, nil equal only to nil).
class FetchSQLBuilder {
public:
    // Objects: the rows in the sort order. UnsortedObjects: the same rows in
    // storage order, for a caller that sorts them itself (no limit then).
    enum class Mode { Objects, UnsortedObjects, Count, Keys };
    struct Query {
        std::string sql;
        std::vector<Value> parameters;
    };

    // nullopt and an error (NSCoreDataError) for a key path the entity lacks,
    // a to-many key path, or values of the wrong kind for their key.
    static std::optional<Query> build(const NSEntityDescription& entity, const std::string& selectColumns,
                                      const PredicateNode* predicate, const std::vector<NSSortDescriptor>& sorts,
                                      Mode mode, size_t limit, Error* error);
    // The components of a key path ("a.b.c" -> a, b, c).
    static std::vector<std::string> splitKeyPath(const std::string& key);
};

}  // namespace platform
