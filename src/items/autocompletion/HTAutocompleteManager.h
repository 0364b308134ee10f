#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/foundation/Bytes.h"

namespace kestrin {

class ContextObject;
class CurrentCategoryManager;
class FIELD_VALUE;
class Vault;

// The logins already used in the vault, for completing a login as it is
// typed: collected from the login fields of every open user store, leaving
// out the items of double-protected categories (unless the user is in that
// category now). The decrypted logins stay in memory only until reset, which
// wipes them; the editor resets whenever it closes. Prefix tests are
// case-sensitive. The stores and keys are those of the vault it is made with
// (the app's for the process's manager). Main thread.
class HTAutocompleteManager {
public:
    using Buffers = std::vector<platform::Bytes>;

    static std::shared_ptr<HTAutocompleteManager> sharedManager();

    // The logins of `vault`, but those of double-protected categories other
    // than the one current in `current`. Neither is null.
    HTAutocompleteManager(std::shared_ptr<Vault> vault, std::shared_ptr<const CurrentCategoryManager> current)
        : vault_(std::move(vault)), current_(std::move(current)) {}
    ~HTAutocompleteManager() { reset(); }
    HTAutocompleteManager(const HTAutocompleteManager&) = delete;
    HTAutocompleteManager& operator=(const HTAutocompleteManager&) = delete;

    // The store's login value rows; empty without a database, none after a failed fetch.
    std::optional<std::vector<std::shared_ptr<FIELD_VALUE>>> loginFieldValuesInContext(const ContextObject& store) const;
    // The identifiers of the store's double-protected categories, but the current category.
    std::vector<std::string> excludedCategiesInContext(const ContextObject& store) const;
    // The distinct decrypted logins of the store.
    Buffers loginValueInContext(const ContextObject& store) const;
    // The distinct logins of every open user store (the first of equal ones kept).
    Buffers getLogins() const;
    // Login -> number of login fields holding it (cached until reset).
    const std::map<std::string, int64_t>& allLoginValues();
    // The most used login (the first met among equals); none when there is none.
    std::optional<std::string> getMostUsedLogin();
    // At most n logins, most used first.
    std::vector<std::string> getMostUsedLogins(size_t n);
    // The shortest stored login that extends the prefix; when the prefix is
    // itself a login, the next shortest; "" when there is none.
    std::string loginForPrefixIgnoreCase(const std::string& prefix, bool ignoreCase);
    // At most n logins longer than the prefix that begin with it, shortest first.
    Buffers loginForPrefixIgnoreCaseWithLoginsCount(const std::string& prefix, bool ignoreCase, size_t n);
    // The part of loginForPrefixIgnoreCase still to be typed; "" for an empty prefix or no match.
    std::string completionForPrefixIgnoreCase(const std::string& prefix, bool ignoreCase);
    // Overwrites every decrypted login with zeros and drops both caches.
    void reset();

private:
    const Buffers& logins();
    // Fills both caches, when absent, from one pass over the stores.
    void collect();
    std::optional<std::string> chooseLogin(const std::string& prefix);
    // Calls `visit` with each decryptable, non-empty login value of the store
    // (a temporary buffer, wiped after the call).
    template <typename Visit>
    void forEachLoginValue(const ContextObject& store, Visit&& visit) const;
    // The same from the store's rows and the context's unsaved objects, as
    // the fetch of the login rows sees them; false (nothing visited) when
    // they cannot be read that way.
    template <typename Visit>
    bool forEachStoredLoginValue(const ContextObject& store, const std::vector<std::string>& excluded,
                                 Visit&& visit) const;

    const std::shared_ptr<Vault> vault_;
    const std::shared_ptr<const CurrentCategoryManager> current_;
    std::optional<Buffers> logins_;
    std::optional<std::map<std::string, int64_t>> allLogins_;
};

}  // namespace kestrin
