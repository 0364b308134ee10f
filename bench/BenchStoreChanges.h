#pragma once

// What a store's saves wrote, read back with bare sqlite3 from its file, so
// that a floor can write the same rows again: each call to take() compares
// every table with what the last one read and keeps, as the statements of one
// transaction, an INSERT per row that appeared and an UPDATE per row whose
// values changed (rows are matched on their primary key). Call take() only
// between the store's transactions.
#include <sqlite3.h>

#include <cstdint>
#include <filesystem>
#include <map>
#include <string>
#include <utility>
#include <vector>

namespace kestrin::bench {

class BenchStoreChanges {
public:
    // One stored value, as sqlite3 answered it.
    struct Cell {
        int type = SQLITE_NULL;
        int64_t integer = 0;
        double real = 0;
        std::string bytes;  // text or blob
        bool operator==(const Cell&) const = default;
    };
    // One row written again: `sql` is the statement of its table, `cells` the
    // values bound to it in order.
    struct Write {
        std::size_t statement = 0;
        std::vector<Cell> cells;
    };
    struct Statement {
        std::string sql;
        std::vector<std::string> columns;  // the column of each parameter
    };

    // Reads the file's tables as they are now: later changes are measured from here.
    explicit BenchStoreChanges(const std::filesystem::path& storeFile) : file_(storeFile) { take(); }

    // The rows added or changed since the last call become one more transaction.
    // False when the file could not be read.
    bool take() {
        sqlite3* db = nullptr;
        bool ok = sqlite3_open_v2(file_.c_str(), &db, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK;
        std::vector<Write> changes;
        for (const auto& table : ok ? tables(db) : std::vector<std::string>{}) {
            auto& known = rows_[table];
            Layout& layout = layout_[table];
            if (layout.columns.empty()) layout = readLayout(db, table);
            ok = forEachRow(db, table, layout, [&](std::string key, std::vector<Cell> cells) {
                auto found = known.find(key);
                if (found == known.end()) {
                    if (!first_) changes.push_back({insertOf(table, layout), cells});
                    known.emplace(std::move(key), std::move(cells));
                } else if (found->second != cells) {
                    std::vector<Cell> bound = cells;
                    for (const std::size_t k : layout.keyColumns) bound.push_back(cells[k]);
                    changes.push_back({updateOf(table, layout), std::move(bound)});
                    found->second = std::move(cells);
                }
            }) && ok;
        }
        sqlite3_close(db);
        if (!first_ && !changes.empty()) transactions_.push_back(std::move(changes));
        first_ = false;
        return ok;
    }

    const std::vector<std::vector<Write>>& transactions() const { return transactions_; }
    const std::vector<Statement>& statements() const { return statements_; }

private:
    struct Layout {
        std::vector<std::string> columns;
        std::vector<std::size_t> keyColumns;  // all of them when the table has no key
        std::size_t insert = SIZE_MAX, update = SIZE_MAX;
    };

    static std::string quote(const std::string& name) { return "\"" + name + "\""; }

    static std::vector<std::string> tables(sqlite3* db) {
        std::vector<std::string> out;
        sqlite3_stmt* st = nullptr;
        sqlite3_prepare_v2(db, "SELECT name FROM sqlite_master WHERE type = 'table' AND name NOT LIKE 'sqlite_%'",
                           -1, &st, nullptr);
        while (st && sqlite3_step(st) == SQLITE_ROW)
            out.emplace_back(reinterpret_cast<const char*>(sqlite3_column_text(st, 0)));
        sqlite3_finalize(st);
        return out;
    }

    static Layout readLayout(sqlite3* db, const std::string& table) {
        Layout layout;
        sqlite3_stmt* st = nullptr;
        sqlite3_prepare_v2(db, ("PRAGMA table_info(" + quote(table) + ")").c_str(), -1, &st, nullptr);
        while (st && sqlite3_step(st) == SQLITE_ROW) {
            if (sqlite3_column_int(st, 5) > 0) layout.keyColumns.push_back(layout.columns.size());
            layout.columns.emplace_back(reinterpret_cast<const char*>(sqlite3_column_text(st, 1)));
        }
        sqlite3_finalize(st);
        if (layout.keyColumns.empty())
            for (std::size_t c = 0; c < layout.columns.size(); ++c) layout.keyColumns.push_back(c);
        return layout;
    }

    template <typename Visit>
    static bool forEachRow(sqlite3* db, const std::string& table, const Layout& layout, const Visit& visit) {
        std::string sql;
        for (const auto& column : layout.columns) sql += (sql.empty() ? "" : ", ") + quote(column);
        sqlite3_stmt* st = nullptr;
        if (sqlite3_prepare_v2(db, ("SELECT " + sql + " FROM " + quote(table)).c_str(), -1, &st, nullptr) != SQLITE_OK)
            return false;
        int rc;
        while ((rc = sqlite3_step(st)) == SQLITE_ROW) {
            std::vector<Cell> cells(layout.columns.size());
            for (int c = 0; c < static_cast<int>(cells.size()); ++c) {
                Cell& cell = cells[static_cast<std::size_t>(c)];
                cell.type = sqlite3_column_type(st, c);
                if (cell.type == SQLITE_INTEGER) cell.integer = sqlite3_column_int64(st, c);
                if (cell.type == SQLITE_FLOAT) cell.real = sqlite3_column_double(st, c);
                if (cell.type == SQLITE_TEXT || cell.type == SQLITE_BLOB) {
                    const auto* data = static_cast<const char*>(sqlite3_column_blob(st, c));
                    cell.bytes.assign(data ? data : "", static_cast<std::size_t>(sqlite3_column_bytes(st, c)));
                }
            }
            std::string key;
            for (const std::size_t k : layout.keyColumns) {
                const Cell& cell = cells[k];
                key += std::to_string(cell.type) + ":" + std::to_string(cell.integer) + ":" +
                       std::to_string(cell.real) + ":" + std::to_string(cell.bytes.size()) + ":" + cell.bytes + "|";
            }
            visit(std::move(key), std::move(cells));
        }
        sqlite3_finalize(st);
        return rc == SQLITE_DONE;
    }

    std::size_t insertOf(const std::string& table, Layout& layout) {
        if (layout.insert == SIZE_MAX) {
            std::string names, marks;
            for (const auto& column : layout.columns) {
                names += (names.empty() ? "" : ", ") + quote(column);
                marks += marks.empty() ? "?" : ", ?";
            }
            layout.insert = statements_.size();
            statements_.push_back({"INSERT INTO " + quote(table) + " (" + names + ") VALUES (" + marks + ")",
                                   layout.columns});
        }
        return layout.insert;
    }

    std::size_t updateOf(const std::string& table, Layout& layout) {
        if (layout.update == SIZE_MAX) {
            std::string set, where;
            std::vector<std::string> parameters = layout.columns;
            for (const auto& column : layout.columns) set += (set.empty() ? "" : ", ") + quote(column) + " = ?";
            for (const std::size_t k : layout.keyColumns) {
                where += (where.empty() ? "" : " AND ") + quote(layout.columns[k]) + " = ?";
                parameters.push_back(layout.columns[k]);
            }
            layout.update = statements_.size();
            statements_.push_back({"UPDATE " + quote(table) + " SET " + set + " WHERE " + where, parameters});
        }
        return layout.update;
    }

    std::filesystem::path file_;
    bool first_ = true;
    std::map<std::string, std::map<std::string, std::vector<Cell>>> rows_;
    std::map<std::string, Layout> layout_;
    std::vector<Statement> statements_;
    std::vector<std::vector<Write>> transactions_;
};

}  // namespace kestrin::bench
