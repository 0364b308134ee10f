/*
 * Lets the item model reach the similar-password search through its own interface: every call is
 * forwarded to the static functions of PasswordCorrelation, and the object holds no state.
 */
#include "browser/PasswordCorrelationReuse.h"

#include "browser/PasswordCorrelation.h"

namespace kestrin {

void PasswordCorrelationReuse::install() { PasswordReuse::setShared(std::make_shared<PasswordCorrelationReuse>()); }

// Callers pass the threshold to the count themselves; this value is offered to them and is not
// applied by the functions below.
double PasswordCorrelationReuse::defaultMinScore() const { return PasswordCorrelation::defaultMinScore(); }

std::vector<PasswordReuse::ScoredItem> PasswordCorrelationReuse::itemScoredInfosInContext(
    const ContextObject& store, const std::string& password, const std::vector<std::string>& excludingItemIDs) const {
    return PasswordCorrelation::itemScoredInfosInContext(store, password, excludingItemIDs);
}

unsigned long PasswordCorrelationReuse::numberOfCompromisedPasswordInContext(
    const ContextObject& store, const std::string& password, const std::vector<std::string>& excludingItemIDs,
    double threshold) const {
    return PasswordCorrelation::numberOfCompromisedPasswordInContext(store, password, excludingItemIDs, threshold);
}

}  // namespace kestrin
