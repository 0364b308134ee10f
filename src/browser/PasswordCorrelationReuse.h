#pragma once

#include "items/PasswordReuse.h"

namespace kestrin {

// The item model's finder of reused passwords: the similar-password detection
// of the password tools.
class PasswordCorrelationReuse : public PasswordReuse {
public:
    // Registers this finder with the item model. Called at start-up.
    static void install();

    double defaultMinScore() const override;
    std::vector<ScoredItem> itemScoredInfosInContext(const ContextObject& store, const std::string& password,
                                                     const std::vector<std::string>& excludingItemIDs) const override;
    unsigned long numberOfCompromisedPasswordInContext(const ContextObject& store, const std::string& password,
                                                       const std::vector<std::string>& excludingItemIDs,
                                                       double threshold) const override;
};

}  // namespace kestrin
