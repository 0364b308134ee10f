/*
 * Presents an item's address, login and password fields as one web login, reading and writing
 * through the fields and keeping no copies of their values. arrayOfICs builds the logins from the
 * item's field groups; the setters change the fields and then save the item through commitChanges.
 * Login and password share the single page address kept on the address field, so the last link
 * made decides it for both.
 */
#include "browser/URLInteractionController.h"

#include "browser/PasswordCheckerManager.h"
#include "items/FieldInteractionController.h"
#include "items/ItemInterationController.h"

namespace kestrin {

namespace {

// A missing field and a field without a value both read as empty, so callers cannot tell them
// apart.
std::string valueOf(const std::shared_ptr<FieldInteractionController>& field) {
    return field ? field->value().value_or("") : "";
}

}  // namespace

std::shared_ptr<URLInteractionController> URLInteractionController::URLICWithURL(
    std::shared_ptr<FieldInteractionController> url, std::shared_ptr<FieldInteractionController> user,
    std::shared_ptr<FieldInteractionController> pass, const std::shared_ptr<ItemInterationController>& item) {
    auto web = std::make_shared<URLInteractionController>();
    web->url_ = std::move(url);
    web->user_ = std::move(user);
    web->pass_ = std::move(pass);
    // Kept as a weak pointer; the three fields above are held strongly and can outlive the item.
    web->item_ = item;
    return web;
}

std::vector<std::shared_ptr<URLInteractionController>> URLInteractionController::arrayOfICs(
    const std::shared_ptr<ItemInterationController>& item, const std::optional<std::string>& fieldName) {
    std::vector<std::shared_ptr<URLInteractionController>> logins;
    if (!item) return logins;
    for (auto& fields : item->webLoginFields(fieldName))
        logins.push_back(URLICWithURL(std::move(fields.url), std::move(fields.login), std::move(fields.password), item));
    return logins;
}

// An empty stored page address counts as none. WebFillPolicy compares this result with the page
// shown, so a new link changes where the login may be filled.
std::string URLInteractionController::bestURL() const {
    const std::string page = url_ ? url_->urlPath().value_or("") : "";
    return page.empty() ? visibleURL() : page;
}

std::string URLInteractionController::visibleURL() const { return valueOf(url_); }
std::string URLInteractionController::login() const { return valueOf(user_); }
std::string URLInteractionController::password() const { return valueOf(pass_); }
std::string URLInteractionController::loginPath() const { return user_ ? user_->javaPath().value_or("") : ""; }
std::string URLInteractionController::passwordPath() const { return pass_ ? pass_->javaPath().value_or("") : ""; }

int URLInteractionController::passwordSecurityLevel() const {
    return PasswordCheckerManager::securityLevelForPassword(password());
}

void URLInteractionController::setUsername(const std::string& login, const std::string& javaPath,
                                           const std::string& atURL) {
    // Each field is tested on its own: without a login field the page address is still recorded
    // and the item still committed.
    if (user_) {
        user_->setValue(login);
        user_->setJavaPath(javaPath);
    }
    if (url_) url_->setURLPath(atURL);
    commitChanges();
}

void URLInteractionController::setPassword(const std::string& password, const std::string& javaPath,
                                           const std::string& atURL) {
    if (pass_) {
        pass_->setValue(password);
        pass_->setJavaPath(javaPath);
    }
    if (url_) url_->setURLPath(atURL);
    commitChanges();
}

// Only the link is forgotten; the typed address, login and password keep their values. Afterwards
// bestURL falls back to the typed address.
void URLInteractionController::resetAssociatedInformation() {
    if (pass_) pass_->setJavaPath(std::nullopt);
    if (user_) user_->setJavaPath(std::nullopt);
    if (url_) url_->setURLPath(std::nullopt);
    commitChanges();
}

void URLInteractionController::commitChanges() {
    // The locked pointer keeps the item alive through both calls. Once the item is gone, nothing
    // is saved and the caller is not told.
    auto item = item_.lock();
    if (!item) return;
    item->changeOccuredAndIsVisibleInThumbnail(false, false);
    item->commitChangesWithChangeNotification(false);
}

}  // namespace kestrin
