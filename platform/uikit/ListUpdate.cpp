/*
 * Checks a batch update against the row counts before and after it, then works out where each
 * surviving old position ends up. Section totals and ranges are tested first, then old sections
 * are paired with new ones, then rows are range-checked and counted per section, and the map is
 * built last. Two tables made during the pairing carry it into the later loops. A failed check
 * returns at once with a message in problem and leaves survivors untouched.
 */
#include "platform/uikit/ListUpdate.h"

#include <algorithm>

namespace platform {

namespace {

template <class T>
bool has(const std::vector<T>& list, const T& value) {
    return std::find(list.begin(), list.end(), value) != list.end();
}

// The section is tested before it indexes counts, so -1 or one past the end gives false instead of
// a read outside the vector.
bool inRange(const NSIndexPath& ip, const std::vector<long>& counts) {
    return ip.section >= 0 && ip.section < static_cast<long>(counts.size()) && ip.row >= 0 &&
           ip.row < counts[static_cast<size_t>(ip.section)];
}

}  // namespace

bool ListUpdate::resolve(const std::vector<long>& oldCounts, const std::vector<long>& newCounts,
                         std::map<NSIndexPath, NSIndexPath>& survivors, std::string& problem) const {
    const long oldSections = static_cast<long>(oldCounts.size());
    const long newSections = static_cast<long>(newCounts.size());
    if (newSections != oldSections - static_cast<long>(deletedSections.size()) +
                           static_cast<long>(insertedSections.size())) {
        problem = "there are " + std::to_string(newSections) + " sections, the update makes " +
                  std::to_string(oldSections - static_cast<long>(deletedSections.size()) +
                                 static_cast<long>(insertedSections.size()));
        return false;
    }
    for (long s : deletedSections) {
        if (s < 0 || s >= oldSections) return (problem = "a deleted section is out of range", false);
    }
    for (long s : insertedSections) {
        if (s < 0 || s >= newSections) return (problem = "an inserted section is out of range", false);
    }
    // Old sections that stay map, in order, onto the new sections not inserted.
    std::vector<long> oldToNew(static_cast<size_t>(oldSections), -1);
    // In both tables -1 means no partner: a deleted section in oldToNew, an inserted one in
    // newToOld.
    std::vector<long> newToOld(static_cast<size_t>(newSections), -1);
    long next = 0;
    // With 3 old sections, old 0 deleted and new 1 inserted, new 0 takes old 1 and new 2 takes old
    // 2.
    for (long ns = 0; ns < newSections; ++ns) {
        if (has(insertedSections, ns)) continue;
        while (next < oldSections && has(deletedSections, next)) ++next;
        // Totals can agree and the pairing still run out when a section is listed twice: 1 old
        // section with inserts {0, 0} makes 3, but new 2 finds no old section left.
        if (next >= oldSections) return (problem = "the sections do not line up", false);
        oldToNew[static_cast<size_t>(next)] = ns;
        newToOld[static_cast<size_t>(ns)] = next++;
    }
    for (const auto& ip : deletedRows) {
        if (!inRange(ip, oldCounts)) return (problem = "row " + ip.description() + " cannot be deleted", false);
    }
    for (const auto& ip : reloadedRows) {
        if (!inRange(ip, oldCounts)) return (problem = "row " + ip.description() + " cannot be reloaded", false);
    }
    for (const auto& ip : insertedRows) {
        if (!inRange(ip, newCounts)) return (problem = "row " + ip.description() + " cannot be inserted", false);
    }
    for (const auto& [from, to] : moves) {
        if (!inRange(from, oldCounts) || !inRange(to, newCounts)) return (problem = "a move is out of range", false);
    }
    for (long ns = 0; ns < newSections; ++ns) {
        const long os = newToOld[static_cast<size_t>(ns)];
        // Inserted and reloaded sections load their rows afresh, so their new count is not
        // compared.
        if (os < 0 || has(reloadedSections, os)) continue;
        long expected = oldCounts[static_cast<size_t>(os)];
        // Each comparison adds or subtracts 1 when true. Five rows with two deleted, one inserted
        // and one moved to another section must leave 3; a move within the section cancels out.
        for (const auto& ip : deletedRows) expected -= ip.section == os;
        for (const auto& ip : insertedRows) expected += ip.section == ns;
        for (const auto& [from, to] : moves) {
            expected -= from.section == os;
            expected += to.section == ns;
        }
        if (newCounts[static_cast<size_t>(ns)] != expected) {
            problem = "section " + std::to_string(ns) + " has " + std::to_string(newCounts[static_cast<size_t>(ns)]) +
                      " rows, the update makes " + std::to_string(expected);
            return false;
        }
    }
    std::map<NSIndexPath, NSIndexPath> moved;
    // Moves go in first because the loop below uses these keys to keep moved rows out of staying.
    for (const auto& [from, to] : moves) moved[from] = to;
    for (long os = 0; os < oldSections; ++os) {
        const long ns = oldToNew[static_cast<size_t>(os)];
        if (ns < 0 || has(reloadedSections, os)) continue;
        std::vector<long> staying;
        for (long r = 0; r < oldCounts[static_cast<size_t>(os)]; ++r) {
            const NSIndexPath ip{os, r};
            if (!has(deletedRows, ip) && !moved.count(ip)) staying.push_back(r);
        }
        std::vector<long> freeRows;
        for (long r = 0; r < newCounts[static_cast<size_t>(ns)]; ++r) {
            const NSIndexPath ip{ns, r};
            bool taken = has(insertedRows, ip);
            for (const auto& [from, to] : moves) taken = taken || to == ip;
            if (!taken) freeRows.push_back(r);
        }
        // Rows keep their order and fill the free places: of 4 rows with row 1 deleted and a new
        // row 0 inserted, 0, 2 and 3 go to 1, 2 and 3. Repeated entries can make the lists differ
        // in length, hence both bounds.
        for (size_t i = 0; i < staying.size() && i < freeRows.size(); ++i) {
            moved[{os, staying[i]}] = {ns, freeRows[i]};
        }
    }
    // Reloaded rows are dropped only now, since they had to hold a place in the pairing; without
    // them the rows after would map too early.
    for (const auto& ip : reloadedRows) moved.erase(ip);
    survivors = std::move(moved);
    return true;
}

}  // namespace platform
