/*
 * Remembers the highest value of an attribute among the rows matching a predicate, so that the
 * same question can be answered without a query. An answer is tied to the store state in its
 * Stamp: remember files it, and find gives it back only for an equal stamp. Object changes are
 * folded in meanwhile, a write to a followed attribute being enclosed by beforeWrite and
 * afterWrite, and a new object passing through inserted. A change that may have lowered the
 * highest value drops the watch, since the next highest is not known here.
 */
#include "platform/coredata/HighestValueWatches.h"

#include <sqlite3.h>

#include <algorithm>

#include "platform/coredata/ManagedObjectAccess.h"
#include "platform/coredata/NSEntityDescription.h"
#include "platform/coredata/NSManagedObject.h"
#include "platform/coredata/PredicateEvaluator.h"
#include "platform/coredata/SQLiteConnection.h"
#include "platform/coredata/SQLiteStatement.h"

namespace platform {

namespace {

bool sameOperand(const PredicateOperand& a, const PredicateOperand& b) {
    return a.kind == b.kind && a.keyPath == b.keyPath && a.constant == b.constant && a.objectEntity == b.objectEntity &&
           a.objectKey == b.objectKey;
}

// Compares structure, with children in order, so a AND b differs from b AND a. Such a miss costs a
// reuse but never gives a wrong answer.
bool sameNode(const PredicateNode& a, const PredicateNode& b) {
    if (a.kind != b.kind || a.op != b.op || a.caseInsensitive != b.caseInsensitive ||
        a.diacriticInsensitive != b.diacriticInsensitive || a.children.size() != b.children.size() ||
        !sameOperand(a.lhs, b.lhs) || !sameOperand(a.rhs, b.rhs))
        return false;
    for (size_t i = 0; i < a.children.size(); ++i)
        if (!sameNode(a.children[i], b.children[i])) return false;
    return true;
}

// The attributes an operand reads; false when it reads anything else.
bool operandInputs(const NSEntityDescription& entity, const PredicateOperand& operand, std::vector<size_t>& inputs) {
    if (operand.kind == PredicateOperand::Kind::Object) return false;
    if (operand.kind != PredicateOperand::Kind::KeyPath) return true;
    if (operand.keyPath.size() != 1) return false;
    auto index = entity.attributeIndex(operand.keyPath.front());
    if (!index) return false;
    inputs.push_back(*index);
    return true;
}

// Collects the attributes whose change can alter the predicate's result for an object. A path
// through a relationship gives false, because a write to another object could then change the
// result without reaching this watch. After false the list may be partly filled.
bool nodeInputs(const NSEntityDescription& entity, const PredicateNode& node, std::vector<size_t>& inputs) {
    if (node.kind == PredicateNode::Kind::Comparison)
        return operandInputs(entity, node.lhs, inputs) && operandInputs(entity, node.rhs, inputs);
    for (const auto& child : node.children)
        if (!nodeInputs(entity, child, inputs)) return false;
    return true;
}

}  // namespace

std::optional<HighestValueWatches::Stamp> HighestValueWatches::stampOf(SQLiteConnection& connection) {
    // Another connection's commit moves the header's counter before it
    // completes, so the header shows every commit the data version would;
    // reading it costs no lock and no look for a journal.
    if (const auto version = connection.headerVersion())
        return Stamp{sqlite3_total_changes64(connection.handle()), *version, true};
    // data_version moves only for commits of other connections; this connection's own changes show
    // in the total change count, so the stamp needs both.
    auto statement = connection.statement("PRAGMA data_version", nullptr);
    if (!statement) return std::nullopt;
    SQLiteStatement::Use use(statement);
    if (sqlite3_step(use.get()) != SQLITE_ROW) return std::nullopt;
    return Stamp{sqlite3_total_changes64(connection.handle()), sqlite3_column_int64(use.get(), 0)};
}

bool HighestValueWatches::followable(const NSEntityDescription& entity, const PredicateNode& predicate) {
    std::vector<size_t> inputs;
    return nodeInputs(entity, predicate, inputs);
}

// nullptr means the answer is not known; a pointer to an empty optional means it is known that no
// matching row has a value. The pointer refers into watches_ and must not be kept across changes
// to it.
const std::optional<double>* HighestValueWatches::find(size_t entity, size_t attribute, const PredicateNode& predicate,
                                                       const Stamp& stamp) const {
    for (const auto& watch : watches_)
        if (watch.entity == entity && watch.attribute == attribute && watch.stamp == stamp &&
            sameNode(watch.predicate, predicate))
            return &watch.highest;
    return nullptr;
}

void HighestValueWatches::remember(const NSEntityDescription& entity, size_t attribute,
                                   const PredicateNode& predicate, const Stamp& stamp,
                                   std::optional<double> highest) {
    // The inputs start with the attribute itself, so writes to it are followed even when the
    // predicate does not read it.
    Watch watch{entity.index(), attribute, predicate, {attribute}, stamp, highest};
    if (!nodeInputs(entity, predicate, watch.inputs)) return;
    // An earlier answer to the same question goes, whatever its stamp, which leaves one watch for
    // each question. The new one joins the end, so the front is the one remembered longest ago.
    std::erase_if(watches_, [&](const Watch& w) {
        return w.entity == watch.entity && w.attribute == attribute && sameNode(w.predicate, predicate);
    });
    if (watches_.size() >= kMaxWatches) watches_.erase(watches_.begin());
    watches_.push_back(std::move(watch));
}

bool HighestValueWatches::reads(const Watch& watch, size_t index) const {
    return std::find(watch.inputs.begin(), watch.inputs.end(), index) != watch.inputs.end();
}

bool HighestValueWatches::follows(size_t entity, size_t index) const {
    for (const auto& watch : watches_)
        if (watch.entity == entity && reads(watch, index)) return true;
    return false;
}

std::optional<double> HighestValueWatches::valueOf(const NSManagedObject& object, size_t attribute) {
    return ManagedObjectAccess::value(object, attribute).real();
}

// Notes the match and value while the old state can still be read. Entries refer to watches by
// place, so watches_ must not gain or lose any before afterWrite.
HighestValueWatches::Before HighestValueWatches::beforeWrite(const NSManagedObject& object, size_t index) const {
    Before before;
    const size_t entity = object.entity().index();
    for (size_t i = 0; i < watches_.size(); ++i) {
        const auto& watch = watches_[i];
        if (watch.entity != entity || !reads(watch, index)) continue;
        before.seen.push_back(
            {i, PredicateEvaluator::evaluate(watch.predicate, object), valueOf(object, watch.attribute)});
    }
    return before;
}

void HighestValueWatches::afterWrite(const NSManagedObject& object, const Before& before) {
    std::vector<size_t> lost;
    for (const auto& seen : before.seen) {
        auto& watch = watches_[seen.watch];
        const bool matches = PredicateEvaluator::evaluate(watch.predicate, object);
        const auto value = valueOf(object, watch.attribute);
        // The object may have held the highest value: it still does only
        // when it still matches with a value at least as high.
        const bool held = seen.matched && seen.value && watch.highest && *seen.value >= *watch.highest;
        // With a highest of 10, its holder falling to 7 drops the watch, as another row may hold
        // 8. A holder rising to 12 goes on to the line that raises the highest.
        if (held && !(matches && value && *value >= *seen.value)) {
            lost.push_back(seen.watch);
            continue;
        }
        if (matches && value && (!watch.highest || *value > *watch.highest)) watch.highest = value;
    }
    // Removed last to first: the places of `before` stay right until then.
    std::sort(lost.rbegin(), lost.rend());
    for (size_t place : lost) watches_.erase(watches_.begin() + static_cast<long>(place));
}

// A new object can only raise the highest value or supply the first one, so no watch is dropped
// here.
void HighestValueWatches::inserted(const NSManagedObject& object) {
    const size_t entity = object.entity().index();
    for (auto& watch : watches_) {
        if (watch.entity != entity || !PredicateEvaluator::evaluate(watch.predicate, object)) continue;
        const auto value = valueOf(object, watch.attribute);
        if (value && (!watch.highest || *value > *watch.highest)) watch.highest = value;
    }
}

// Forgetting costs only a new query, as find then answers nullptr.
void HighestValueWatches::forgetEntity(size_t entity) {
    std::erase_if(watches_, [entity](const Watch& w) { return w.entity == entity; });
}

}  // namespace platform
