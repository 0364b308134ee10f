#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <vector>

#include "platform/coredata/PredicateNode.h"

namespace platform {

class NSEntityDescription;
class NSManagedObject;
class SQLiteConnection;

// The highest value of a number attribute among the objects of an entity that
// a predicate matches, as one context sees them, kept between questions and
// followed through the context's writes: a write that lifts a matching
// object past it moves it up; a write that may take its holder away (a lower
// value, an object that stops matching) forgets it, and so do deletions,
// saves, rollbacks and set-asides. An answer is also forgotten when the store
// changed under it (another context or connection wrote), which the store's
// stamp shows. Only predicates over the entity's own attributes are followed.
// Owned by one context; not thread-safe, like the context.
class HighestValueWatches {
public:
    // What the store has been through: this connection's row changes and the
    // version other connections' commits move: the file header's change
    // counter when it can be read without a transaction, or else the
    // connection's data version (SQLite's own check, which takes a read
    // lock). Stamps of the two kinds never compare equal.
    struct Stamp {
        int64_t changes = 0;
        int64_t dataVersion = 0;
        bool fromHeader = false;
        bool operator==(const Stamp&) const = default;
    };
    // nullopt when the store cannot say (the answer is then never kept).
    // Moves at least whenever the connection's data version or row changes
    // move; asked once per item made, so the header is read where it can be.
    static std::optional<Stamp> stampOf(SQLiteConnection& connection);

    // Whether the predicate names only attributes of the entity (no
    // relationship, no object argument), so that every write that can change
    // its answer goes through this context's attribute writes.
    static bool followable(const NSEntityDescription& entity, const PredicateNode& predicate);

    // The kept answer (nullopt inside: no matching object has a value), or
    // nullptr when there is none valid at `stamp`.
    const std::optional<double>* find(size_t entity, size_t attribute, const PredicateNode& predicate,
                                      const Stamp& stamp) const;
    // Keeps an answer read at `stamp`; `predicate` must be followable.
    void remember(const NSEntityDescription& entity, size_t attribute, const PredicateNode& predicate,
                  const Stamp& stamp, std::optional<double> highest);

    // Whether a write of attribute `index` of an object of the entity can
    // change a kept answer: then the caller brackets it with before/after.
    bool follows(size_t entity, size_t index) const;
    // The watches' view of the object before a write of attribute `index`.
    struct Before {
        struct Seen {
            size_t watch;
            bool matched;
            std::optional<double> value;
        };
        std::vector<Seen> seen;
    };
    Before beforeWrite(const NSManagedObject& object, size_t index) const;
    void afterWrite(const NSManagedObject& object, const Before& before);
    // A new object, with its first values.
    void inserted(const NSManagedObject& object);

    // Forgets the answers about one entity, or all of them.
    void forgetEntity(size_t entity);
    void clear() { watches_.clear(); }

    // Kept answers at most; the oldest goes first.
    static constexpr size_t kMaxWatches = 64;

private:
    struct Watch {
        size_t entity;
        size_t attribute;
        PredicateNode predicate;
        // The attributes whose writes can change the answer.
        std::vector<size_t> inputs;
        Stamp stamp;
        std::optional<double> highest;
    };
    bool reads(const Watch& watch, size_t index) const;
    static std::optional<double> valueOf(const NSManagedObject& object, size_t attribute);

    std::vector<Watch> watches_;
};

}  // namespace platform
