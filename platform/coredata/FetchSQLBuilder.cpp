/*
 * Turns a predicate tree and sort keys into one SELECT by a recursive walk that appends SQL text
 * and bound values side by side. The walk covers the predicate first, then the sort keys are
 * resolved, and only then is the statement assembled, because both steps add joins to the same
 * Builder. A comparison resolves its operands into Side records, checks that their kinds fit, then
 * writes its text. The n-th ? must belong to the n-th entry of params, so operands have to be
 * written in textual order. A failure leaves a message and returns false up to build, which
 * discards the half-written SQL.
 */
#include "platform/coredata/FetchSQLBuilder.h"

#include <map>

#include "platform/coredata/CoreDataErrors.h"
#include "platform/coredata/SQLiteFunctions.h"
#include "platform/coredata/SQLiteSchema.h"
#include "platform/coredata/ValueKind.h"

namespace platform {

namespace {

using Kind = ValueKind;

// One resolved operand. A key side is written from sql, an Object side that is not a key from
// objectKey, and other non-null sides from constant, which points into the predicate tree, so the
// tree must stay alive and unchanged during the walk.
struct Side {
    Kind kind = Kind::Null;
    std::string sql;     // column reference, "?" or empty for null
    std::string entity;  // Object: destination or argument entity
    bool isKey = false;  // a column of the fetched rows
    const Value* constant = nullptr;
    int64_t objectKey = 0;
};

// Joins, aliases and parameters accumulate over all calls, so one Builder serves one statement.
// Only the WHERE text binds values; joins and sort columns bind none.
class Builder {
public:
    Builder(const NSEntityDescription& entity) : root_(entity) {}

    std::string joins;
    std::vector<Value> params;
    std::string message;

    // Follows all keys but the last as to-one relationships, then resolves the last as a column.
    // For department.company.name, the prefixes department and department.company get the aliases
    // t1 and t2, and the column is name of t2; a later path through department reuses t1. The path
    // must hold at least one key.
    bool keyPath(const std::vector<std::string>& path, Side& out) {
        const NSEntityDescription* current = &root_;
        std::string alias = "t0";
        std::string prefix;
        for (size_t i = 0; i + 1 < path.size(); ++i) {
            const auto* rel = current->relationshipNamed(path[i]);
            if (!rel) return bad("keypath " + dotted(path) + " not found in entity " + root_.name());
            if (rel->isToMany()) return bad("to-many key not allowed here: " + dotted(path));
            prefix += (prefix.empty() ? "" : ".") + path[i];
            // Aliases are found by the whole prefix, not the relationship's name: boss and
            // boss.boss reach different rows and need separate joins.
            auto it = aliases_.find(prefix);
            if (it == aliases_.end()) {
                std::string next = "t" + std::to_string(aliases_.size() + 1);
                // LEFT JOIN keeps a root row whose relationship is empty, with NULL in the joined
                // columns; an inner join would drop it and lose matches of a nil test or a NOT.
                // Joining on the primary key finds at most one row, so root rows are not repeated
                // and count(*) stays right.
                joins += " LEFT JOIN " + SQLiteSchema::tableName(*rel->destinationEntity()) + " " + next + " ON " +
                         next + ".Z_PK = " + alias + "." + SQLiteSchema::quote(rel->name());
                it = aliases_.emplace(prefix, next).first;
            }
            alias = it->second;
            current = rel->destinationEntity();
        }
        const std::string& last = path.back();
        out.isKey = true;
        if (const auto* a = current->attributeNamed(last)) {
            out.kind = ValueKinds::of(a->attributeType());
            out.sql = alias + "." + SQLiteSchema::quote(a->name());
            return true;
        }
        // A path may end at a to-one relationship. Its own column already holds the destination's
        // key, so this last step needs no join.
        if (const auto* rel = current->relationshipNamed(last)) {
            if (rel->isToMany()) return bad("to-many key not allowed here: " + dotted(path));
            out.kind = Kind::Object;
            out.entity = rel->destinationEntityName();
            out.sql = alias + "." + SQLiteSchema::quote(rel->name());
            return true;
        }
        return bad("keypath " + dotted(path) + " not found in entity " + root_.name());
    }

    bool side(const PredicateOperand& operand, Side& out) {
        switch (operand.kind) {
            case PredicateOperand::Kind::KeyPath:
                return keyPath(operand.keyPath, out);
            case PredicateOperand::Kind::Object:
                out.kind = Kind::Object;
                out.entity = operand.objectEntity;
                out.objectKey = operand.objectKey;
                return true;
            case PredicateOperand::Kind::Constant:
                out.kind = ValueKinds::of(operand.constant);
                out.constant = &operand.constant;
                if (out.kind == Kind::Other) return bad("unsupported value in predicate");
                return true;
        }
        return false;
    }

    // The SQL of a side that is not null: a column or a new parameter.
    std::string operand(const Side& s) {
        // A constant or object binds one more parameter at each call, so call this once for each
        // place the text is used, in textual order. Null sides must not come here; the callers
        // answer them beforehand.
        if (s.isKey) return s.sql;
        if (s.kind == Kind::Object)
            params.emplace_back(static_cast<long long>(s.objectKey));
        else
            params.push_back(*s.constant);
        return "?";
    }

    // A Null side fits anything, since nil can be compared with every kind. Objects must have the
    // same entity name, and other kinds must be equal, so SQLite's own ordering between unlike
    // types never decides a match.
    static bool compatible(const Side& a, const Side& b) {
        if (a.kind == Kind::Null || b.kind == Kind::Null) return true;
        if (a.kind == Kind::Object || b.kind == Kind::Object) return a.kind == b.kind && a.entity == b.entity;
        return a.kind == b.kind;
    }

    // Appends the SQL of n and its children. After false, the text already appended is incomplete
    // and must be thrown away.
    bool node(const PredicateNode& n, std::string& sql) {
        switch (n.kind) {
            case PredicateNode::Kind::True:
                sql += "1";
                return true;
            case PredicateNode::Kind::False:
                sql += "0";
                return true;
            case PredicateNode::Kind::Not:
                // NOT must see a definite 0 or 1: a comparison with NULL is
                // "no match", and its negation a match, as in memory.
                if (n.children.empty()) return bad("empty NOT");
                // For a NULL column compared with 5, the inner test gives NULL, coalesce makes it
                // 0 and NOT makes it 1. A bare NOT would stay NULL and the row would be left out.
                sql += "(NOT coalesce(";
                if (!node(n.children[0], sql)) return false;
                sql += ", 0))";
                return true;
            case PredicateNode::Kind::And:
            case PredicateNode::Kind::Or: {
                // The parentheses keep the tree's grouping: AND binds tighter than OR in SQL, so
                // (a OR b) AND c would otherwise be read as a OR (b AND c).
                sql += "(";
                for (size_t i = 0; i < n.children.size(); ++i) {
                    if (i) sql += n.kind == PredicateNode::Kind::And ? " AND " : " OR ";
                    if (!node(n.children[i], sql)) return false;
                }
                sql += ")";
                return true;
            }
            case PredicateNode::Kind::Comparison:
                return comparison(n, sql);
        }
        return false;
    }

    bool comparison(const PredicateNode& n, std::string& sql) {
        Side a, b;
        if (!side(n.lhs, a) || !side(n.rhs, b)) return false;
        const int options = (n.caseInsensitive ? SQLiteFunctions::CaseInsensitive : 0) |
                            (n.diacriticInsensitive ? SQLiteFunctions::DiacriticInsensitive : 0);
        // IN is handled first because its right side is a list, which the next check refuses for
        // the other operators.
        if (n.op == PredicateOperator::In) return in(a, b, options, sql);
        if (a.kind == Kind::Array || b.kind == Kind::Array) return bad("a list is only allowed after IN");
        if (!compatible(a, b)) return bad("values of different kinds compared in predicate");
        const bool aNull = a.kind == Kind::Null, bNull = b.kind == Kind::Null;
        switch (n.op) {
            case PredicateOperator::Equal:
            case PredicateOperator::NotEqual: {
                const bool eq = n.op == PredicateOperator::Equal;
                // Null here is a nil known while building, so the answer is a literal or an IS
                // NULL test and the text options play no part. A NULL stored in a column is left
                // to the operators chosen below.
                if (aNull && bNull) {
                    sql += eq ? "1" : "0";
                } else if (aNull || bNull) {
                    sql += "(" + operand(aNull ? b : a) + (eq ? " IS NULL)" : " IS NOT NULL)");
                } else if (options) {
                    if (a.kind != Kind::Text) return bad("[c] and [d] apply to texts only");
                    // Separate declarations bind the left parameter before the right one; calls
                    // within a single + expression would have no fixed order.
                    std::string x = operand(a), y = operand(b);
                    sql += std::string(eq ? "" : "NOT ") + "ns_match(0, " + std::to_string(options) + ", " + x + ", " +
                           y + ")";
                } else if (a.isKey && b.isKey) {
                    // Both columns may be NULL, and nil equals nil: IS gives 1 there, where =
                    // would give NULL.
                    std::string x = operand(a), y = operand(b);
                    sql += "(" + x + (eq ? " IS " : " IS NOT ") + y + ")";
                } else {
                    // "=" finds rows through an index; NULL columns give no match, as nil.
                    std::string x = operand(a), y = operand(b);
                    // For a NULL column and a bound 5, IS NOT gives 1, so the row counts as
                    // different; <> would give NULL and lose it.
                    sql += "(" + x + (eq ? " = " : " IS NOT ") + y + ")";
                }
                return true;
            }
            case PredicateOperator::Less:
            case PredicateOperator::LessOrEqual:
            case PredicateOperator::Greater:
            case PredicateOperator::GreaterOrEqual: {
                if (a.kind == Kind::Object || b.kind == Kind::Object) return bad("objects cannot be ordered");
                // Nothing is ordered against nil, so even <= between two nils is 0. A NULL column
                // needs no extra test, as the comparison gives NULL, which WHERE takes as no
                // match.
                if (aNull || bNull) {
                    sql += "0";
                    return true;
                }
                const char* op = n.op == PredicateOperator::Less          ? " < "
                                 : n.op == PredicateOperator::LessOrEqual ? " <= "
                                 : n.op == PredicateOperator::Greater     ? " > "
                                                                          : " >= ";
                std::string x = operand(a), y = operand(b);
                sql += "(" + x + op + y + ")";
                return true;
            }
            default: {
                // The remaining operators work on texts. A nil constant passes the kind check but
                // matches nothing; otherwise ns_match gets the operator code, the option bits,
                // then the left and right texts.
                if ((a.kind != Kind::Text && !aNull) || (b.kind != Kind::Text && !bNull))
                    return bad("text operators apply to texts only");
                if (aNull || bNull) {
                    sql += "0";
                    return true;
                }
                int code = n.op == PredicateOperator::Like         ? SQLiteFunctions::Like
                           : n.op == PredicateOperator::BeginsWith ? SQLiteFunctions::BeginsWith
                           : n.op == PredicateOperator::EndsWith   ? SQLiteFunctions::EndsWith
                                                                   : SQLiteFunctions::Contains;
                std::string x = operand(a), y = operand(b);
                sql += "ns_match(" + std::to_string(code) + ", " + std::to_string(options) + ", " + x + ", " + y + ")";
                return true;
            }
        }
    }

    // Writes x IN {1, nil, 3} as (x IN (?, ?) OR x IS NULL), binding 1 and 3. A nil list matches
    // nothing.
    bool in(const Side& a, const Side& b, int options, std::string& sql) {
        if (b.kind == Kind::Null) {
            sql += "0";
            return true;
        }
        if (b.kind != Kind::Array || b.isKey) return bad("IN needs a list of values");
        if (a.kind == Kind::Array) return bad("a list cannot be IN a list");
        if (options && a.kind != Kind::Text && a.kind != Kind::Null) return bad("[c] and [d] apply to texts only");
        const Value::Array& items = *b.constant->array();
        bool hasNull = false;
        std::vector<const Value*> values;
        for (const Value& item : items) {
            Side element;
            element.kind = ValueKinds::of(item);
            element.constant = &item;
            // nil is kept out of the SQL list because x IN (1, NULL) does not give 1 for a NULL x;
            // it gets its own IS NULL test below.
            if (element.kind == Kind::Null) {
                hasNull = true;
                continue;
            }
            if (element.kind == Kind::Array || element.kind == Kind::Other || !compatible(a, element))
                return bad("values of different kinds compared in predicate");
            values.push_back(&item);
        }
        if (a.kind == Kind::Null) {  // nil IN list: only a nil element matches
            sql += hasNull ? "1" : "0";
            return true;
        }
        // The left side is written (and, for a constant, bound) at each use.
        std::string parts;
        if (!values.empty()) {
            if (options) {
                // Each element needs its own ns_match call, joined by OR. The left operand is
                // written before the element is pushed because its ? comes first: a constant left
                // side binds left, v1, left, v2.
                for (const Value* v : values) {
                    std::string x = operand(a);
                    parts += (parts.empty() ? "" : " OR ") + std::string("ns_match(0, ") + std::to_string(options) +
                             ", " + x + ", ?)";
                    params.push_back(*v);
                }
            } else {
                parts = operand(a) + " IN (";
                for (size_t i = 0; i < values.size(); ++i) {
                    parts += i ? ", ?" : "?";
                    params.push_back(*values[i]);
                }
                parts += ")";
            }
        }
        if (hasNull) {
            std::string x = operand(a);
            parts += (parts.empty() ? "" : " OR ") + x + " IS NULL";
        }
        // No parts means an empty list, which matches nothing. The outer parentheses keep the ORs
        // together inside a surrounding AND.
        sql += parts.empty() ? "0" : "(" + parts + ")";
        return true;
    }

    bool bad(const std::string& text) {
        // The first message wins, so a later failure cannot hide the original cause.
        if (message.empty()) message = text;
        return false;
    }

    static std::string dotted(const std::vector<std::string>& path) {
        std::string s;
        for (const auto& p : path) s += (s.empty() ? "" : ".") + p;
        return s;
    }

private:
    const NSEntityDescription& root_;
    std::map<std::string, std::string> aliases_;
};

}  // namespace

// Empty components are kept: "a..b" gives "a", "" and "b", and an empty key gives one empty
// component, so the result is never empty.
std::vector<std::string> FetchSQLBuilder::splitKeyPath(const std::string& key) {
    std::vector<std::string> parts;
    size_t start = 0;
    for (;;) {
        size_t dot = key.find('.', start);
        parts.push_back(key.substr(start, dot == std::string::npos ? std::string::npos : dot - start));
        if (dot == std::string::npos) break;
        start = dot + 1;
    }
    return parts;
}

// A limit of 0 means no limit, and only Objects mode applies one. Count and Keys ignore the sorts
// as well, so their joins come from the predicate alone.
std::optional<FetchSQLBuilder::Query> FetchSQLBuilder::build(const NSEntityDescription& entity,
                                                             const std::string& selectColumns,
                                                             const PredicateNode* predicate,
                                                             const std::vector<NSSortDescriptor>& sorts, Mode mode,
                                                             size_t limit, Error* error) {
    Builder b(entity);
    std::string where;
    if (predicate && !b.node(*predicate, where)) {
        fail(error, coreDataError(NSCoreDataError, "Invalid fetch of " + entity.name() + ": " + b.message));
        return std::nullopt;
    }
    std::string order;
    const bool objects = mode == Mode::Objects || mode == Mode::UnsortedObjects;
    if (objects) {
        // UnsortedObjects resolves the sort keys too, although it writes no ORDER BY, so a bad key
        // fails in both object modes.
        for (const auto& sort : sorts) {
            Side s;
            // An empty key is refused before keyPath runs and leaves no message, hence the test
            // for an empty message below.
            if (sort.key().empty() || !b.keyPath(splitKeyPath(sort.key()), s)) {
                fail(error, coreDataError(NSCoreDataError, "Invalid sort key " + sort.key() + " for " + entity.name() +
                                                               (b.message.empty() ? "" : ": " + b.message)));
                return std::nullopt;
            }
            order += s.sql + (sort.ascending() ? " ASC, " : " DESC, ");
        }
        // Ties keep the order of insertion, in SQL and in memory alike.
        order += "t0.Z_PK ASC";
    }
    Query q;
    // Must follow the sort loop: a sort key such as department.name may have just added a join
    // that ORDER BY refers to.
    const std::string from = " FROM " + SQLiteSchema::tableName(entity) + " t0" + b.joins;
    switch (mode) {
        case Mode::Objects:
        case Mode::UnsortedObjects:
            q.sql = "SELECT " + selectColumns + from;
            break;
        case Mode::Count:
            q.sql = "SELECT count(*)" + from;
            break;
        case Mode::Keys:
            q.sql = "SELECT t0.Z_PK" + from;
            break;
    }
    if (!where.empty()) q.sql += " WHERE " + where;
    if (mode == Mode::Objects) {
        q.sql += " ORDER BY " + order;
        if (limit) q.sql += " LIMIT " + std::to_string(limit);
    }
    q.parameters = std::move(b.params);
    return q;
}

}  // namespace platform
