#pragma once

#include <memory>
#include <string>
#include <vector>

namespace kestrin {

class ContextObject;
class ItemInterationController;

// The finder of reused passwords the item model asks which other items of a
// store have a main password the same as, or close to, a given one. The
// password tools register theirs at start-up, tests register it or their
// own; with none registered no item is found, so a missing registration shows
// as "nothing reused", never as a made-up match.
class PasswordReuse {
public:
    struct ScoredItem {
        std::shared_ptr<ItemInterationController> itemIC;
        std::string password;  // as stored, before any normalising
        float score = 0;       // the distance to the given password: 0 for the same
    };

    virtual ~PasswordReuse() = default;

    // Registers the finder the item model uses; null unregisters it (tests).
    // Safe on any thread.
    static void setShared(std::shared_ptr<PasswordReuse> finder);
    // The registered finder, or null.
    static std::shared_ptr<PasswordReuse> shared();

    // The threshold below which a distance counts as reuse.
    virtual double defaultMinScore() const = 0;
    // The scored items of the store with a main password, in the store's
    // order, leaving out the excluded identifiers. Main thread.
    virtual std::vector<ScoredItem> itemScoredInfosInContext(const ContextObject& store, const std::string& password,
                                                             const std::vector<std::string>& excludingItemIDs) const = 0;
    // How many of those score strictly below the threshold. Main thread.
    virtual unsigned long numberOfCompromisedPasswordInContext(const ContextObject& store, const std::string& password,
                                                               const std::vector<std::string>& excludingItemIDs,
                                                               double threshold) const = 0;
};

}  // namespace kestrin
