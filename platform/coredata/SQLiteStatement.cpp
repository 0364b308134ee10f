/*
 * Finalizes a prepared statement with its owner and brackets each use of it, so that a shared
 * statement is reset and no longer busy afterwards.
 */
#include "platform/coredata/SQLiteStatement.h"

#include <sqlite3.h>

namespace platform {

SQLiteStatement::~SQLiteStatement() { sqlite3_finalize(statement_); }

SQLiteStatement::Use::Use(std::shared_ptr<SQLiteStatement> statement, bool clearBindings)
    : statement_(std::move(statement)), clearBindings_(clearBindings) {
    statement_->inUse_ = true;
}

SQLiteStatement::Use::~Use() {
    sqlite3_reset(statement_->statement_);
    if (clearBindings_) sqlite3_clear_bindings(statement_->statement_);
    statement_->inUse_ = false;
}

}  // namespace platform
