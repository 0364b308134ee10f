#pragma once

#include <map>
#include <memory>
#include <optional>
#include <vector>

#include "platform/foundation/NSIndexPath.h"

namespace platform {

// The cells a table or collection view shows, by index path. A cell that
// leaves goes to a `dropped(indexPath, cell)` callback, which tells the
// delegate and gives the cell back to its reuse pool.
template <class Cell>
class VisibleCells {
public:
    using CellPtr = std::shared_ptr<Cell>;

    // The cell shown at the index path; null when none is.
    CellPtr at(const NSIndexPath& indexPath) const {
        auto it = cells_.find(indexPath);
        return it == cells_.end() ? nullptr : it->second;
    }
    void set(const NSIndexPath& indexPath, CellPtr cell) { cells_[indexPath] = std::move(cell); }
    // Whether the cell is one of those shown.
    bool contains(const CellPtr& cell) const {
        for (const auto& entry : cells_) {
            if (entry.second == cell) return true;
        }
        return false;
    }
    std::optional<NSIndexPath> indexPathOf(const Cell* cell) const {
        for (const auto& [ip, c] : cells_) {
            if (c.get() == cell) return ip;
        }
        return std::nullopt;
    }
    // In index path order.
    std::vector<CellPtr> cells() const {
        std::vector<CellPtr> out;
        for (const auto& entry : cells_) out.push_back(entry.second);
        return out;
    }
    std::vector<NSIndexPath> indexPaths() const {
        std::vector<NSIndexPath> out;
        for (const auto& entry : cells_) out.push_back(entry.first);
        return out;
    }

    // Every cell leaves.
    template <class Dropped>
    void dropAll(Dropped&& dropped) {
        for (const auto& [ip, cell] : std::map<NSIndexPath, CellPtr>(cells_)) dropped(ip, cell);
        cells_.clear();
    }
    // The cells at index paths that are not keys of `wanted` leave.
    template <class Wanted, class Dropped>
    void dropAllBut(const Wanted& wanted, Dropped&& dropped) {
        for (const auto& [ip, cell] : std::map<NSIndexPath, CellPtr>(cells_)) {
            if (wanted.count(ip)) continue;
            cells_.erase(ip);
            dropped(ip, cell);
        }
    }
    // After a batch update: the cells at index paths that survive move to
    // their new index paths; the others leave.
    template <class Dropped>
    void carryOver(const std::map<NSIndexPath, NSIndexPath>& survivors, Dropped&& dropped) {
        std::map<NSIndexPath, CellPtr> moved;
        for (const auto& [ip, cell] : cells_) {
            if (auto it = survivors.find(ip); it != survivors.end()) {
                moved[it->second] = cell;
            } else {
                dropped(ip, cell);
            }
        }
        cells_ = std::move(moved);
    }

    // The index paths that survive an update, at their new places (a selection after a batch update).
    static std::vector<NSIndexPath> carryPositions(const std::vector<NSIndexPath>& indexPaths,
                                                   const std::map<NSIndexPath, NSIndexPath>& survivors) {
        std::vector<NSIndexPath> out;
        for (const auto& ip : indexPaths) {
            if (auto it = survivors.find(ip); it != survivors.end()) out.push_back(it->second);
        }
        return out;
    }

private:
    std::map<NSIndexPath, CellPtr> cells_;
};

}  // namespace platform
