#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "platform/coredata/NSManagedObjectModel.h"
#include "platform/foundation/Error.h"

namespace platform {

class SQLiteConnection;

// The store's own SQLite schema: a table per entity named after it, with the
// primary key Z_PK, a column per attribute and a column per to-one
// relationship (the destination's Z_PK); a link table "Z_<ENTITY>_<REL>" per
// to-many relationship without inverse. Foreign keys mirror the delete rules
// and are checked when a transaction commits.
class SQLiteSchema {
public:
    // The SQL of one entity's rows, made once per store.
    struct EntityLayout {
        std::string table;          // quoted table name
        std::string selectColumns;  // "t0.Z_PK, t0."A", ..., t0."REL"": the row's columns
        std::vector<size_t> toOne;  // relationship indices of the foreign-key columns, in order
        // The quoted columns after Z_PK: the attributes, then the foreign keys.
        std::vector<std::string> columns;
        std::string insertSQL, updateSQL, deleteSQL, selectByKeySQL;
        // Per relationship index: the link-table SQL (empty when not linked).
        struct Link {
            std::string insertSQL, deleteSourceSQL, selectMembersSQL;
        };
        std::vector<Link> links;
    };

    static std::string quote(std::string_view identifier);
    static std::string tableName(const NSEntityDescription& entity);
    static EntityLayout layout(const NSEntityDescription& entity);
    // True when the relationship lives in a link table of its own.
    static bool isLinked(const NSRelationshipDescription& relationship);

    // What a database lacks for a model: the tables and columns to add (SQL),
    // and the indexes to add.
    struct Changes {
        std::vector<std::string> structural;
        std::vector<std::string> indexes;
        bool existingStore = false;  // some table of the model is there already
    };

    // Reads what the database lacks for the model. Reads only, so that the
    // caller may hold them in one read transaction.
    static bool changesFor(SQLiteConnection& connection, const NSManagedObjectModel& model, Changes& changes,
                           Error* error);
    // True when `apply` would neither write nor fail.
    static bool isNothingToApply(const SQLiteConnection& connection, const Changes& changes);
    // Brings the database to the model, outside any transaction. A new
    // database gets every table. An existing one that lacks tables or columns
    // gets them, keeping its rows, when `allowMigration` is true; otherwise,
    // or when the connection is read-only, that is an error
    // (NSPersistentStoreIncompatibleVersionHashError). Missing indexes are
    // added whenever the connection can write.
    static bool apply(SQLiteConnection& connection, const Changes& changes, bool allowMigration, Error* error);
};

}  // namespace platform
