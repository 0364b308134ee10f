/*
 * Generates the SQL for a model's tables, link tables and indexes, and compares it with what a
 * database already holds. The free functions at the top build single statements as text; `layout`
 * builds the row statements a store runs later. `changesFor` collects the missing pieces and
 * `apply` executes them in one transaction, while `isNothingToApply` lets a caller skip that step.
 * Column order is the shared contract: attributes first, then to-one foreign keys, in the CREATE
 * text as in the layout.
 */
#include "platform/coredata/SQLiteSchema.h"

#include <sqlite3.h>

#include <algorithm>
#include <cctype>
#include <map>
#include <set>

#include "platform/coredata/CoreDataErrors.h"
#include "platform/coredata/SQLiteConnection.h"
#include "platform/coredata/SQLiteValue.h"

namespace platform {

namespace {

// SQLite matches table, column and index names without regard to ASCII case, so both sides of a
// lookup go through here. The cast is needed because toupper is undefined for negative values,
// which UTF-8 bytes become where char is signed.
std::string schemaUpper(std::string_view s) {
    std::string out(s);
    for (char& c : out) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return out;
}

// The result is already quoted. `changesFor` spells the same name unquoted to look it up, so the
// two must change together.
std::string linkTableName(const NSEntityDescription& entity, const NSRelationshipDescription& r) {
    return SQLiteSchema::quote("Z_" + entity.name() + "_" + r.name());
}

// The foreign-key clause of a to-one relationship: what happens to this row
// when its destination row is deleted follows the delete rule of the
// destination's inverse relationship. Without inverse, or with NoAction, the
// column is a plain number that may outlive its destination.
std::string foreignKeyClause(const NSRelationshipDescription& r) {
    const NSRelationshipDescription* inverse = r.inverseRelationship();
    if (!inverse || inverse->deleteRule() == NSDeleteRule::NoAction) return " INTEGER";
    const char* action = "NO ACTION";
    switch (inverse->deleteRule()) {
        case NSDeleteRule::Cascade:
            action = "CASCADE";
            break;
        case NSDeleteRule::Nullify:
            action = "SET NULL";
            break;
        default:
            break;  // Deny: refused before any write; checked again at commit
    }
    // The check is deferred so that a save may write rows in any order, even one that points at a
    // row inserted later; a dangling key fails at COMMIT.
    return " INTEGER REFERENCES " + SQLiteSchema::tableName(*r.destinationEntity()) + "(Z_PK) ON DELETE " + action +
           " DEFERRABLE INITIALLY DEFERRED";
}

// No NOT NULL is declared, which lets ALTER TABLE add the column to a table that has rows; those
// rows then hold NULL in it.
std::string columnDefinition(const NSAttributeDescription& a) {
    return SQLiteSchema::quote(a.name()) + " " + SQLiteValue::columnType(a.attributeType());
}

// `changesFor` compares this exact text with the one SQLite keeps, so a changed space or order
// here sends existing tables through the column check.
std::string createTableSQL(const NSEntityDescription& entity) {
    std::string sql = "CREATE TABLE " + SQLiteSchema::tableName(entity) + " (Z_PK INTEGER PRIMARY KEY";
    for (const auto& a : entity.attributes()) sql += ", " + columnDefinition(a);
    for (const auto& r : entity.relationships())
        if (!r.isToMany()) sql += ", " + SQLiteSchema::quote(r.name()) + foreignKeyClause(r);
    return sql + ")";
}

// The pair is the primary key, so one source cannot link the same member twice, and WITHOUT ROWID
// keeps a source's rows together. Deleting the object at either end removes the link row, not the
// other object.
std::string createLinkSQL(const NSEntityDescription& entity, const NSRelationshipDescription& r) {
    auto ref = [](const NSEntityDescription& e) {
        return " INTEGER NOT NULL REFERENCES " + SQLiteSchema::tableName(e) +
               "(Z_PK) ON DELETE CASCADE DEFERRABLE INITIALLY DEFERRED";
    };
    return "CREATE TABLE " + linkTableName(entity, r) + " (Z_SOURCE" + ref(entity) + ", Z_DESTINATION" +
           ref(*r.destinationEntity()) + ", PRIMARY KEY (Z_SOURCE, Z_DESTINATION)) WITHOUT ROWID";
}

struct IndexSpec {
    std::string name;  // unquoted
    std::string sql;
};

// Names spell out their columns: entity "Note" with an index over "a" and "b" gives Z_Note_I_a_b.
// `changesFor` compares names only, so a changed definition needs a changed name to be noticed.
std::vector<IndexSpec> indexesOf(const NSEntityDescription& entity) {
    std::vector<IndexSpec> out;
    const std::string table = SQLiteSchema::tableName(entity);
    for (const auto& keys : entity.indexes()) {
        std::string name = "Z_" + entity.name() + "_I";
        std::string columns;
        for (const auto& k : keys) {
            name += "_" + k;
            columns += (columns.empty() ? "" : ", ") + SQLiteSchema::quote(k);
        }
        out.push_back({name, "CREATE INDEX " + SQLiteSchema::quote(name) + " ON " + table + " (" + columns + ")"});
    }
    // Every foreign key is indexed: relationship reads and deletions look
    // rows up by it.
    for (const auto& r : entity.relationships()) {
        if (!r.isToMany()) {
            std::string name = "Z_" + entity.name() + "_R_" + r.name();
            out.push_back({name, "CREATE INDEX " + SQLiteSchema::quote(name) + " ON " + table + " (" +
                                     SQLiteSchema::quote(r.name()) + ")"});
        } else if (SQLiteSchema::isLinked(r)) {
            // The link table's primary key starts with Z_SOURCE and cannot serve a search by
            // destination, which the cascade makes when a destination row is deleted.
            std::string name = "Z_" + entity.name() + "_" + r.name() + "_D";
            out.push_back({name, "CREATE INDEX " + SQLiteSchema::quote(name) + " ON " + linkTableName(entity, r) +
                                     " (Z_DESTINATION)"});
        }
    }
    return out;
}

// Adds the first column of each row to `out` in capitals, so callers must look names up through
// `schemaUpper`.
bool readNames(SQLiteConnection& c, const std::string& sql, std::set<std::string>& out, Error* error,
               const std::string* parameter = nullptr) {
    auto st = c.statement(sql, error);
    if (!st) return false;
    SQLiteStatement::Use use(st);
    if (parameter) sqlite3_bind_text(use.get(), 1, parameter->c_str(), -1, SQLITE_TRANSIENT);
    int rc;
    while ((rc = sqlite3_step(use.get())) == SQLITE_ROW) {
        const auto* p = reinterpret_cast<const char*>(sqlite3_column_text(use.get(), 0));
        if (p) out.insert(schemaUpper(p));
    }
    // Any code but SQLITE_DONE means the list was cut short; taken as complete, it would make
    // present columns look missing.
    if (rc != SQLITE_DONE) return fail(error, c.lastError(NSPersistentStoreOpenError, "read schema"));
    return true;
}

}  // namespace

// Doubles embedded quotes, as SQL asks: a"b becomes "a""b". Quoting also lets a keyword such as
// Order serve as a name.
std::string SQLiteSchema::quote(std::string_view identifier) {
    std::string out = "\"";
    for (char c : identifier) {
        if (c == '"') out += '"';
        out += c;
    }
    return out + "\"";
}

std::string SQLiteSchema::tableName(const NSEntityDescription& entity) { return quote(entity.name()); }

bool SQLiteSchema::isLinked(const NSRelationshipDescription& r) { return r.isToMany() && !r.inverseRelationship(); }

// The strings grow from one column list, so their positions agree. With attributes title and rank
// and a to-one owner, the INSERT takes the key as parameter 1 and the columns as 2 to 4, while the
// UPDATE takes the columns as 1 to 3 and the key as 4.
SQLiteSchema::EntityLayout SQLiteSchema::layout(const NSEntityDescription& entity) {
    EntityLayout l;
    l.table = tableName(entity);
    std::vector<std::string> columns;
    for (const auto& a : entity.attributes()) columns.push_back(quote(a.name()));
    for (const auto& r : entity.relationships()) {
        if (!r.isToMany()) {
            columns.push_back(quote(r.name()));
            l.toOne.push_back(r.index());
        }
    }
    l.selectColumns = "t0.Z_PK";
    std::string names = "Z_PK", marks = "?", sets;
    for (const auto& c : columns) {
        l.selectColumns += ", t0." + c;
        names += ", " + c;
        marks += ", ?";
        sets += (sets.empty() ? "" : ", ") + c + " = ?";
    }
    l.insertSQL = "INSERT INTO " + l.table + " (" + names + ") VALUES (" + marks + ")";
    // Without columns the SET list would be empty, which is not valid SQL; updateSQL then stays
    // empty and the save tests for that.
    if (!columns.empty()) l.updateSQL = "UPDATE " + l.table + " SET " + sets + " WHERE Z_PK = ?";
    l.deleteSQL = "DELETE FROM " + l.table + " WHERE Z_PK = ?";
    l.columns = columns;
    l.selectByKeySQL = "SELECT " + l.selectColumns + " FROM " + l.table + " t0 WHERE t0.Z_PK = ?";
    // One slot per relationship, linked or not, so that `r.index()` addresses it directly.
    l.links.resize(entity.relationships().size());
    for (const auto& r : entity.relationships()) {
        if (!isLinked(r)) continue;
        const std::string link = linkTableName(entity, r);
        auto& k = l.links[r.index()];
        // OR IGNORE turns a pair that is already there into a no-op instead of a primary-key
        // error.
        k.insertSQL = "INSERT OR IGNORE INTO " + link + " (Z_SOURCE, Z_DESTINATION) VALUES (?, ?)";
        k.deleteSourceSQL = "DELETE FROM " + link + " WHERE Z_SOURCE = ?";
        EntityLayout dest = layout(*r.destinationEntity());
        k.selectMembersSQL = "SELECT " + dest.selectColumns + " FROM " + dest.table + " t0 JOIN " + link +
                             " z ON z.Z_DESTINATION = t0.Z_PK WHERE z.Z_SOURCE = ? ORDER BY t0.Z_PK";
    }
    return l;
}

bool SQLiteSchema::changesFor(SQLiteConnection& c, const NSManagedObjectModel& model, Changes& changes,
                             Error* error) {
    // Each table's name (in capitals) with the statement that made it, as
    // SQLite keeps it (altered with the table), and each index's name.
    std::map<std::string, std::string> tables;
    std::set<std::string> indexes;
    {
        auto st = c.statement("SELECT type, name, sql FROM sqlite_master WHERE type IN ('table', 'index')", error);
        if (!st) return false;
        SQLiteStatement::Use use(st);
        int rc;
        while ((rc = sqlite3_step(use.get())) == SQLITE_ROW) {
            const auto* type = reinterpret_cast<const char*>(sqlite3_column_text(use.get(), 0));
            const auto* name = reinterpret_cast<const char*>(sqlite3_column_text(use.get(), 1));
            const auto* sql = reinterpret_cast<const char*>(sqlite3_column_text(use.get(), 2));
            if (!type || !name) continue;
            if (std::string_view(type) == "index")
                indexes.insert(schemaUpper(name));
            else
                tables.emplace(schemaUpper(name), sql ? sql : "");
        }
        if (rc != SQLITE_DONE) return fail(error, c.lastError(NSPersistentStoreOpenError, "read schema"));
    }

    for (const auto& entityPtr : model.entities()) {
        const NSEntityDescription& entity = *entityPtr;
        const std::string create = createTableSQL(entity);
        const auto table = tables.find(schemaUpper(entity.name()));
        if (table == tables.end()) {
            // The order of creation is free: SQLite accepts a reference to a table that does not
            // exist yet.
            changes.structural.push_back(create);
        } else {
            // One table of the model is enough to make any structural change a migration, which
            // `apply` may have to refuse.
            changes.existingStore = true;
            // A table still as this model makes it has all its columns; any
            // other is asked for its columns.
            if (table->second != create) {
                // The text can differ with nothing lacking, for instance when an attribute added
                // earlier landed behind the foreign keys. Only column names are compared, and
                // columns the model no longer has stay in place.
                std::set<std::string> columns;
                if (!readNames(c, "SELECT name FROM pragma_table_info(?)", columns, error, &entity.name()))
                    return false;
                for (const auto& a : entity.attributes())
                    if (!columns.count(schemaUpper(a.name())))
                        changes.structural.push_back("ALTER TABLE " + tableName(entity) + " ADD COLUMN " +
                                                     columnDefinition(a));
                // With foreign keys on, SQLite adds a REFERENCES column only if its default is
                // NULL, which holds as the clause sets none.
                for (const auto& r : entity.relationships())
                    if (!r.isToMany() && !columns.count(schemaUpper(r.name())))
                        changes.structural.push_back("ALTER TABLE " + tableName(entity) + " ADD COLUMN " +
                                                     quote(r.name()) + foreignKeyClause(r));
            }
        }
        // Asked even when the entity's table is current, because a linked relationship leaves no
        // trace in that table's CREATE text.
        for (const auto& r : entity.relationships())
            if (isLinked(r) && !tables.count(schemaUpper("Z_" + entity.name() + "_" + r.name())))
                changes.structural.push_back(createLinkSQL(entity, r));
        // Kept apart from the structural changes, so that a missing index alone never needs
        // permission to migrate.
        for (const auto& index : indexesOf(entity))
            if (!indexes.count(schemaUpper(index.name))) changes.indexes.push_back(index.sql);
    }
    return true;
}

// A read-only connection that lacks only indexes passes: they change the speed of a query, not its
// rows.
bool SQLiteSchema::isNothingToApply(const SQLiteConnection& c, const Changes& changes) {
    return changes.structural.empty() && (changes.indexes.empty() || c.isReadOnly());
}

bool SQLiteSchema::apply(SQLiteConnection& c, const Changes& changes, bool allowMigration, Error* error) {
    const auto& structural = changes.structural;
    if (!structural.empty() && changes.existingStore && (!allowMigration || c.isReadOnly()))
        return fail(error, coreDataError(NSPersistentStoreIncompatibleVersionHashError,
                                         "The model used to open the store is incompatible with the one "
                                         "used to create the store"));
    // An existing store was refused above, so this is a read-only database with none of the
    // model's tables.
    if (!structural.empty() && c.isReadOnly())
        return fail(error, coreDataError(NSPersistentStoreOpenError, "A read-only store cannot be created"));
    if (isNothingToApply(c, changes)) return true;

    // One transaction: a failed migration leaves the file as it was.
    if (!c.execute("BEGIN IMMEDIATE", NSMigrationError, "migrate", error)) return false;
    // Structural changes go first, since an index may name a table or column that they have just
    // added.
    for (const auto* list : {&structural, &changes.indexes}) {
        for (const auto& sql : *list) {
            if (!c.execute(sql, NSMigrationError, "migrate", error)) {
                // Passing no error keeps the failed statement's error as the one the caller sees.
                c.execute("ROLLBACK", NSMigrationError, "migrate", nullptr);
                return false;
            }
        }
    }
    // COMMIT can fail too, for instance while another connection is reading, and may leave the
    // transaction open; the ROLLBACK ends it.
    if (!c.execute("COMMIT", NSMigrationError, "migrate", error)) {
        c.execute("ROLLBACK", NSMigrationError, "migrate", nullptr);
        return false;
    }
    return true;
}

}  // namespace platform
