#pragma once

#include <memory>

struct sqlite3_stmt;

namespace platform {

// One prepared SQLite statement, finalized when the last holder lets it go.
class SQLiteStatement {
public:
    explicit SQLiteStatement(sqlite3_stmt* statement) : statement_(statement) {}
    ~SQLiteStatement();
    SQLiteStatement(const SQLiteStatement&) = delete;
    SQLiteStatement& operator=(const SQLiteStatement&) = delete;

    sqlite3_stmt* get() const { return statement_; }
    bool inUse() const { return inUse_; }

    // One use of a statement: marks it busy, and resets it and drops its
    // bindings when the scope ends, so a cached statement is always ready.
    class Use {
    public:
        // `clearBindings` false: the caller binds every parameter at each use.
        explicit Use(std::shared_ptr<SQLiteStatement> statement, bool clearBindings = true);
        ~Use();
        Use(const Use&) = delete;
        Use& operator=(const Use&) = delete;
        sqlite3_stmt* get() const { return statement_->get(); }

    private:
        std::shared_ptr<SQLiteStatement> statement_;
        bool clearBindings_;
    };

private:
    sqlite3_stmt* statement_;
    bool inUse_ = false;
};

}  // namespace platform
