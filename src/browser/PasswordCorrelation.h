#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "items/PasswordReuse.h"

namespace kestrin {

class ContextObject;
class ItemInterationController;

// Finds the items whose main password is the same as, or close to, a given
// password: the distance is the optimal string alignment distance (adjacent
// transpositions cost 1, no substring edited twice) over UTF-16 units, after
// trimming white space and line breaks and lower-casing. An empty side is at
// the distance of the other side's length. Stateless; main thread (item values
// are decrypted for each comparison).
class PasswordCorrelation {
public:
    static constexpr double kDefaultMinScore = 5.0;

    // An item, its main password as stored (before trimming and
    // lower-casing) and its distance.
    using ScoredItem = PasswordReuse::ScoredItem;

    static double defaultMinScore() { return kDefaultMinScore; }
    // The scored items of the store, in the store's order, leaving out the
    // excluded identifiers and items without a main password.
    static std::vector<ScoredItem> itemScoredInfosInContext(const ContextObject& store, const std::string& password,
                                                            const std::vector<std::string>& excludingItemIDs);
    // The same over a list of items.
    static std::vector<ScoredItem> itemScoredInfos(const std::vector<std::shared_ptr<ItemInterationController>>& items,
                                                   const std::string& password,
                                                   const std::vector<std::string>& excludingItemIDs);
    // How many scored items are strictly below the threshold.
    static unsigned long numberOfCompromisedPasswordInContext(const ContextObject& store, const std::string& password,
                                                              const std::vector<std::string>& excludingItemIDs,
                                                              double threshold);
    static unsigned long countBelow(const std::vector<ScoredItem>& scored, double threshold);
    static float compareString(const std::string& a, const std::string& b);
    static long smallestOf(long a, long b, long c);
    static long smallestOf(long a, long b);
};

}  // namespace kestrin
