#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "platform/coredata/StoredRow.h"
#include "platform/foundation/Error.h"
#include "platform/foundation/Value.h"

namespace platform {

class NSAttributeDescription;
class NSEntityDescription;
class NSManagedObjectContext;
class NSRelationshipDescription;
class SQLiteConnection;

// Reads the stored rows of an entity whose attribute equals one of some
// values in the background, in parts read side by side: the primary keys
// are cut into ranges, each read in key order on a thread of its own over a
// read-only connection of its own, while the calling thread goes on (with
// another read of the same store, say). Only for a context that holds no
// unsaved change of the entity: its stored rows are then what its objects
// say. What is read is one picture of the store: a read that a commit may
// have cut across (the file's change counter moved between start and
// finish, or cannot be told) finishes false and is to be read again whole.
// Backs NSManagedObjectContext::startReadingStoredRowsMatchingInParts.
class MatchingRowsInParts {
public:
    // One row of a part: its key, the key its to-one relationship holds (0
    // for none) and the asked columns.
    struct Match {
        int64_t key;
        int64_t relatedKey;
        const StoredRow& row;
    };
    // Called on the part's thread, for the rows of one part in key order.
    using Visitor = std::function<void(size_t part, const Match& match)>;

    // `columns` are attribute indexes of the entity, `relationship` a to-one
    // relationship of it or null; at most `parts` parts (at least one).
    // Nothing starts when the store cannot tell its commits or its keys
    // cannot be read: finish then answers false.
    MatchingRowsInParts(NSManagedObjectContext& context, const NSEntityDescription& entity,
                        const NSAttributeDescription& attribute, std::vector<Value> values,
                        const std::vector<size_t>& columns, const NSRelationshipDescription* relationship,
                        size_t parts, Visitor visitor);
    // Waits for the parts not finished.
    ~MatchingRowsInParts();
    MatchingRowsInParts(const MatchingRowsInParts&) = delete;
    MatchingRowsInParts& operator=(const MatchingRowsInParts&) = delete;

    // Waits for every part; false and an error when one failed or the read
    // may have been cut across, and what the parts visited is to be dropped.
    // Once, on the thread that started the read.
    bool finish(Error* error);

private:
    // One part's keys, from `from` to `last`, and how its read went.
    struct Part {
        int64_t from = 0;
        int64_t last = 0;
        bool read = false;
        Error error;
    };
    void readPart(size_t index);
    void joinAll();

    SQLiteConnection* own_ = nullptr;
    std::string entityName_;
    std::filesystem::path path_;
    std::string sql_;
    std::vector<Value> values_;
    Visitor visitor_;
    std::optional<int64_t> before_;
    std::optional<Error> startError_;
    std::vector<Part> parts_;
    std::vector<std::thread> threads_;
};

}  // namespace platform
