#pragma once

#include <map>
#include <string>
#include <utility>
#include <vector>

#include "platform/foundation/NSIndexPath.h"

namespace platform {

// The changes of one batch update of a table or collection view: sections and
// rows (items) deleted and reloaded by their old positions, inserted by their
// new ones, and moves from old to new positions.
struct ListUpdate {
    std::vector<long> deletedSections;
    std::vector<long> insertedSections;
    std::vector<long> reloadedSections;
    std::vector<NSIndexPath> deletedRows;
    std::vector<NSIndexPath> insertedRows;
    std::vector<NSIndexPath> reloadedRows;
    std::vector<std::pair<NSIndexPath, NSIndexPath>> moves;

    bool empty() const {
        return deletedSections.empty() && insertedSections.empty() && reloadedSections.empty() &&
               deletedRows.empty() && insertedRows.empty() && reloadedRows.empty() && moves.empty();
    }

    // Checks the update against the counts before and after (as the data
    // source now answers them). When they agree, fills where every surviving
    // old position goes (reloaded rows and sections are not carried over) and
    // answers true; otherwise says what is wrong and answers false.
    bool resolve(const std::vector<long>& oldCounts, const std::vector<long>& newCounts,
                 std::map<NSIndexPath, NSIndexPath>& survivors, std::string& problem) const;
};

}  // namespace platform
