// The item model's side of the password tools: reuse of the main password
// and the item's web logins.
#include <string>

#include "items/FieldInteractionController.h"
#include "items/ItemInterationController.h"
#include "platform/dispatch/MainQueueCheck.h"

namespace kestrin {

// ---- Main password reuse ----

unsigned long ItemInterationController::numberOfCompromisedPassword() {
    platform::assertMainQueue();
    const auto password = mainPassword();
    if (!password || password->empty() || !context_) return 0;
    const auto finder = PasswordReuse::shared();
    if (!finder) return 0;
    return finder->numberOfCompromisedPasswordInContext(*context_, *password, {itemID().value_or("")},
                                                        finder->defaultMinScore());
}

std::string ItemInterationController::numberOfCompromisedPasswordDesc() {
    return std::to_string(numberOfCompromisedPassword());
}

bool ItemInterationController::securityIsCompromised() { return numberOfCompromisedPassword() > 0; }

std::optional<std::vector<PasswordReuse::ScoredItem>> ItemInterationController::compromisedCards() {
    platform::assertMainQueue();
    const auto password = mainPassword();
    if (!password || password->empty()) return std::nullopt;
    const auto finder = PasswordReuse::shared();
    if (!finder || !context_) return std::vector<PasswordReuse::ScoredItem>{};
    return finder->itemScoredInfosInContext(*context_, *password, {itemID().value_or("")});
}

// ---- Web logins ----

std::vector<ItemInterationController::WebLoginFields> ItemInterationController::webLoginFields(
    const std::optional<std::string>& fieldName) {
    std::vector<WebLoginFields> logins;
    const auto wanted = [&fieldName](const char* name) { return !fieldName || *fieldName == name; };
    if (wanted("Url") && !getValueForFieldName("Url").value_or("").empty()) {
        logins.push_back({"Url", getFieldInteractionControllerForFieldName("Url"),
                          getFieldInteractionControllerForFieldName(mainCardLoginFieldNameForXIBName(XIBName().value_or(""))),
                          getFieldInteractionControllerForFieldName("Password")});
    }
    if (wanted("addWebsiteUrl") && !getValueForFieldName("addWebsiteUrl").value_or("").empty()) {
        logins.push_back({"addWebsiteUrl", getFieldInteractionControllerForFieldName("addWebsiteUrl"),
                          getFieldInteractionControllerForFieldName("addWebsiteLogin"),
                          getFieldInteractionControllerForFieldName("addWebsitePassword")});
    }
    return logins;
}

}  // namespace kestrin
