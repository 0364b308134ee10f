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

    // Brings the database to the model. A new database gets every table. An
    // existing one that lacks tables or columns gets them, keeping its rows,
    // when `allowMigration` is true; otherwise, or when the connection is
    // read-only, that is an error (NSPersistentStoreIncompatibleVersionHashError).
    // Missing indexes are added whenever the connection can write.
    static bool prepare(SQLiteConnection& connection, const NSManagedObjectModel& model, bool allowMigration,
                        Error* error);
};

}  // namespace platform
