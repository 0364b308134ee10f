#pragma once

#include <functional>

#include "platform/foundation/Error.h"

namespace platform {

class NSManagedObjectContext;
class NSManagedObject;
class SQLiteStore;

// One save of a context: checks the changes (required values, Deny rules),
// then writes inserts, updates, link rows and deletions in a single SQLite
// transaction that commits whole or not at all.
class SaveTransaction {
public:
    explicit SaveTransaction(NSManagedObjectContext& context);

    // True when everything was written (the context then holds no changes).
    // On failure the store is as before and the context keeps its changes.
    // `beforeCommit`, when given, is called between the writes and the
    // commit; its false (with an error) rolls the transaction back.
    bool run(Error* error, const std::function<bool(Error*)>& beforeCommit = nullptr);

private:
    bool validate(Error* error);
    bool write(SQLiteStore& store, Error* error);

    NSManagedObjectContext& context_;
};

}  // namespace platform
