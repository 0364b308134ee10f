#include "items/autocompletion/HTAutocompleteManager.h"

#include <algorithm>
#include <mutex>
#include <string_view>
#include <tuple>
#include <utility>
#include <unordered_map>

#include "crypto/CoreSingletons.h"
#include "crypto/DataKeyFactory.h"
#include "crypto/NSData+Encryption.h"
#include "crypto/NSMutableData+Crypto.h"
#include "items/CategoryInteractionController.h"
#include "items/CurrentCategoryManager.h"
#include "items/ItemInterationController.h"
#include "platform/coredata/NSManagedObjectContext.h"
#include "platform/dispatch/MainQueueCheck.h"
#include "platform/foundation/Singleton.h"
#include "platform/log/DDLog.h"
#include "store/CATEGORY.h"
#include "store/ContextManagement.h"
#include "store/ContextObject.h"
#include "store/FIELD_VALUE.h"
#include "store/ITEM.h"
#include "store/Vault.h"

namespace kestrin {

namespace {
bool startsWith(const platform::Bytes& value, const std::string& prefix) {
    return value.size() >= prefix.size() && std::equal(prefix.begin(), prefix.end(), value.begin());
}

// Sorted by byte length, shortest first; equal lengths keep their order.
std::vector<const platform::Bytes*> matching(const HTAutocompleteManager::Buffers& logins, const std::string& prefix) {
    std::vector<const platform::Bytes*> found;
    for (const auto& login : logins)
        if (startsWith(login, prefix)) found.push_back(&login);
    std::stable_sort(found.begin(), found.end(), [](auto a, auto b) { return a->size() < b->size(); });
    return found;
}

std::string_view viewOf(const platform::Bytes& value) {
    return {reinterpret_cast<const char*>(value.data()), value.size()};
}

// Appends the buffers to `kept` that it does not hold yet, in their order; a
// map of the kept ones answers "already there" (and where) without comparing
// against every kept login. The views point into the kept buffers, whose
// bytes stay in place when the list grows.
class DistinctBuffers {
public:
    explicit DistinctBuffers(HTAutocompleteManager::Buffers& kept) : kept_(kept) {
        for (size_t place = 0; place < kept_.size(); ++place) seen_.emplace(viewOf(kept_[place]), place);
    }
    // The place of the value in `kept`, added at the end when it was not there.
    size_t add(const platform::Bytes& value) {
        if (auto found = seen_.find(viewOf(value)); found != seen_.end()) return found->second;
        kept_.push_back(value);
        seen_.emplace(viewOf(kept_.back()), kept_.size() - 1);
        return kept_.size() - 1;
    }

private:
    HTAutocompleteManager::Buffers& kept_;
    std::unordered_map<std::string_view, size_t> seen_;
};
}  // namespace

std::shared_ptr<HTAutocompleteManager> HTAutocompleteManager::sharedManager() {
    platform::assertMainQueue();
    // The process's composition: made on the app's vault and current
    // category holder, and made again with them when the core's shared
    // instances start again. A holder made anew meanwhile is taken up on the
    // same vault.
    static platform::Singleton<HTAutocompleteManager> shared(&CoreSingletons::group(), [] { return nullptr; });
    auto current = CurrentCategoryManager::sharedInstance();
    auto manager = shared.get();
    if (!manager || manager->current_ != current) {
        auto vault = manager ? manager->vault_ : Vault::app();
        manager = std::make_shared<HTAutocompleteManager>(std::move(vault), std::move(current));
        shared.set(manager);
    }
    return manager;
}

std::optional<std::vector<std::shared_ptr<FIELD_VALUE>>> HTAutocompleteManager::loginFieldValuesInContext(
    const ContextObject& store) const {
    platform::assertMainQueue();
    std::vector<std::shared_ptr<FIELD_VALUE>> rows;
    auto moc = store.moc();
    if (!moc) return rows;
    platform::Value::Array names;
    for (const auto& name : ItemInterationController::possibleFieldNameForLogin()) names.emplace_back(name);
    platform::NSFetchRequest request(FIELD_VALUE::kEntityName);
    request.setPredicate(platform::NSPredicate::predicateWithFormat("FIELD_NAME IN %@", {platform::Value(names)}));
    platform::Error error;
    auto found = moc->executeFetchRequest(request, &error);
    if (!found) {
        DDLogError("Error retrieving FieldValue : {}", error.localizedDescription());
        return std::nullopt;
    }
    for (const auto& object : *found)
        if (auto row = std::dynamic_pointer_cast<FIELD_VALUE>(object)) rows.push_back(row);
    return rows;
}

std::vector<std::string> HTAutocompleteManager::excludedCategiesInContext(const ContextObject& store) const {
    platform::assertMainQueue();
    std::vector<std::string> excluded;
    const auto& current = current_->category();
    const auto currentID = current ? current->catID() : std::nullopt;
    auto categories = ContextManagement::categoryInManagedContext(
        store.moc(), platform::NSPredicate::predicateWithFormat("IS_MASTER_CODE_PROTECTED == YES"));
    if (!categories) return excluded;
    for (const auto& category : *categories) {
        auto id = category->categoryId();
        if (id && id != currentID) excluded.push_back(*id);
    }
    return excluded;
}

namespace {
// A login's value decrypted in place; a value whose device key is missing
// comes out empty and is left out of every list and count.
bool openLogin(platform::Bytes& value, const std::optional<std::string>& device, const DataKeyFactory& keys) {
    static const std::optional<std::string> none;
    return Crypto::decryptWithDeviceIDIfNecessary(value, device && device->empty() ? none : device, keys) &&
           !value.empty();
}

// The device of the row being read as the optional text decryption takes,
// made again only when it differs from the last one (a store's items mostly
// share one device).
class RowDevice {
public:
    const std::optional<std::string>& of(const platform::StoredRow& item, int column) {
        if (item.isNull(column)) {
            device_.reset();
        } else if (!device_ || *device_ != item.text(column)) {
            device_.emplace(item.text(column));
        }
        return device_;
    }

private:
    std::optional<std::string> device_;
};
}  // namespace

template <typename Visit>
bool HTAutocompleteManager::forEachStoredLoginValue(const ContextObject& store, const std::vector<std::string>& excluded,
                                                    Visit&& visit) const {
    auto moc = store.moc();
    if (!moc) return false;
    std::vector<platform::Value> names;
    for (const auto& name : ItemInterationController::possibleFieldNameForLogin()) names.emplace_back(name);
    // The values are handed on once the whole read has succeeded: a read
    // that fails midway falls back to the objects with nothing counted twice.
    Buffers opened;
    RowDevice device;
    const DataKeyFactory& keys = *vault_->dataKeys();
    const bool read = moc->visitRowsMatching(
        FIELD_VALUE::kEntityName, "FIELD_NAME", names, {"ENC_STRING_CONTENT"}, "ITEM", {"CAT_NAME", "ENCRYPT_DEVICE"},
        [&](const platform::MatchingRows::Match& match) {
            if (!match.related) return;
            const platform::StoredRow& item = *match.related;
            if (!item.isNull(0) && std::find(excluded.begin(), excluded.end(), item.text(0)) != excluded.end()) return;
            const auto sealed = match.row.bytes(0);
            if (match.row.isNull(0) || sealed.empty()) return;
            platform::Bytes value(sealed.begin(), sealed.end());
            if (openLogin(value, device.of(item, 1), keys))
                opened.push_back(std::move(value));
            else
                Encryption::wipeMemory(value);
        });
    for (auto& value : opened) {
        if (read) visit(value);
        Encryption::wipeMemory(value);
    }
    return read;
}

template <typename Visit>
void HTAutocompleteManager::forEachLoginValue(const ContextObject& store, Visit&& visit) const {
    const auto excluded = excludedCategiesInContext(store);
    // The login rows with their items' category and device, unsaved changes
    // included, without an object per field; the objects only when the
    // rows cannot be read.
    if (forEachStoredLoginValue(store, excluded, visit)) return;
    auto rows = loginFieldValuesInContext(store);
    if (!rows) return;
    const DataKeyFactory& keys = *vault_->dataKeys();
    for (const auto& row : *rows) {
        auto item = row->ITEM();
        if (!item) continue;
        const auto category = item->CAT_NAME();
        if (category && std::find(excluded.begin(), excluded.end(), *category) != excluded.end()) continue;
        auto sealed = row->ENC_STRING_CONTENT();
        if (!sealed || sealed->empty()) continue;
        platform::Bytes value = std::move(*sealed);
        if (openLogin(value, item->ENCRYPT_DEVICE(), keys)) visit(value);
        Encryption::wipeMemory(value);
    }
}

HTAutocompleteManager::Buffers HTAutocompleteManager::loginValueInContext(const ContextObject& store) const {
    platform::assertMainQueue();
    Buffers values;
    DistinctBuffers distinct(values);
    forEachLoginValue(store, [&distinct](const platform::Bytes& value) { distinct.add(value); });
    return values;
}

HTAutocompleteManager::Buffers HTAutocompleteManager::getLogins() const {
    platform::assertMainQueue();
    Buffers all;
    DistinctBuffers distinct(all);
    for (const auto& store : vault_->stores()->userAvailableFileContext()) {
        Buffers values = loginValueInContext(*store);
        for (const auto& value : values) distinct.add(value);
        for (auto& value : values) Encryption::wipeMemory(value);
    }
    return all;
}

void HTAutocompleteManager::collect() {
    if (logins_ && allLogins_) return;
    // Both caches come from one read of every store's login rows, each value
    // decrypted once: the editor asks for the most used logins when it opens
    // and for the prefix matches as the login is typed, and neither reads the
    // vault again until reset.
    reset();
    // Each value is counted at its place among the distinct logins: the
    // count map is made once from them, not looked up and a text made per value.
    Buffers distinctLogins;
    DistinctBuffers distinct(distinctLogins);
    std::vector<int64_t> uses;
    for (const auto& store : vault_->stores()->userAvailableFileContext())
        forEachLoginValue(*store, [&](const platform::Bytes& value) {
            const size_t place = distinct.add(value);
            if (place == uses.size()) uses.push_back(0);
            ++uses[place];
        });
    // Each key is made in its node: no temporary copy of a login is left unwiped.
    std::map<std::string, int64_t> counts;
    for (size_t place = 0; place < distinctLogins.size(); ++place) {
        const std::string_view login = viewOf(distinctLogins[place]);
        counts.emplace(std::piecewise_construct, std::forward_as_tuple(login.data(), login.size()),
                       std::forward_as_tuple(uses[place]));
    }
    logins_ = std::move(distinctLogins);
    allLogins_ = std::move(counts);
}

const std::map<std::string, int64_t>& HTAutocompleteManager::allLoginValues() {
    platform::assertMainQueue();
    collect();
    return *allLogins_;
}

std::optional<std::string> HTAutocompleteManager::getMostUsedLogin() {
    platform::assertMainQueue();
    std::optional<std::string> best;
    int64_t bestCount = 0;
    for (const auto& [login, count] : allLoginValues())
        if (count > bestCount) {
            best = login;
            bestCount = count;
        }
    return best;
}

std::vector<std::string> HTAutocompleteManager::getMostUsedLogins(size_t n) {
    platform::assertMainQueue();
    // Each login goes before the first listed one with a strictly lower
    // count, so equal counts keep their order; only the first n places are
    // ever answered, so the list is kept to n entries.
    std::vector<std::pair<const std::string*, int64_t>> ranked;
    for (const auto& [login, count] : allLoginValues()) {
        auto at = std::find_if(ranked.begin(), ranked.end(), [&](const auto& entry) { return entry.second < count; });
        if (at == ranked.end() && ranked.size() >= n) continue;
        ranked.insert(at, {&login, count});
        if (ranked.size() > n) ranked.pop_back();
    }
    std::vector<std::string> out;
    for (const auto& entry : ranked) out.push_back(*entry.first);
    return out;
}

const HTAutocompleteManager::Buffers& HTAutocompleteManager::logins() {
    collect();
    return *logins_;
}

HTAutocompleteManager::Buffers HTAutocompleteManager::loginForPrefixIgnoreCaseWithLoginsCount(const std::string& prefix,
                                                                                             bool, size_t n) {
    platform::assertMainQueue();
    Buffers out;
    for (const auto* login : matching(logins(), prefix)) {
        if (out.size() >= n) break;
        if (login->size() > prefix.size()) out.push_back(*login);
    }
    return out;
}

std::optional<std::string> HTAutocompleteManager::chooseLogin(const std::string& prefix) {
    const auto found = matching(logins(), prefix);
    if (found.empty()) return std::nullopt;
    const platform::Bytes* chosen = found.front();
    // The typed text is itself a stored login: propose the next one.
    if (chosen->size() == prefix.size()) {
        if (found.size() < 2) return std::nullopt;
        chosen = found[1];
    }
    return platform::toString(*chosen);
}

std::string HTAutocompleteManager::loginForPrefixIgnoreCase(const std::string& prefix, bool) {
    platform::assertMainQueue();
    return chooseLogin(prefix).value_or("");
}

std::string HTAutocompleteManager::completionForPrefixIgnoreCase(const std::string& prefix, bool) {
    platform::assertMainQueue();
    if (prefix.empty()) return "";
    auto chosen = chooseLogin(prefix);
    if (!chosen || chosen->size() <= prefix.size()) return "";
    return chosen->substr(prefix.size());
}

void HTAutocompleteManager::reset() {
    platform::assertMainQueue();
    if (logins_)
        for (auto& login : *logins_) Encryption::wipeMemory(login);
    logins_.reset();
    if (allLogins_) {
        while (!allLogins_->empty()) {
            auto node = allLogins_->extract(allLogins_->begin());
            std::fill(node.key().begin(), node.key().end(), '\0');
        }
    }
    allLogins_.reset();
}

}  // namespace kestrin
