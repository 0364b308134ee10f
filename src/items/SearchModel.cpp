/*
 * Loads, edits and rewrites the recent searches as one encrypted array. Nothing is cached: an edit
 * loads the stored list, changes that copy and writes the whole of it back. Since loading falls
 * back to the defaults, the first edit that is written stores them as ordinary entries.
 */
#include "items/SearchModel.h"

#include <algorithm>

#include "crypto/DataKeyFactory.h"
#include "platform/dispatch/MainQueueCheck.h"
#include "platform/foundation/UnicodeText.h"
#include "crypto/CryptoHelper.h"
#include "platform/foundation/UnicodeText.h"
#include "platform/log/DDLog.h"
#include "store/ContextManagement.h"
#include "store/EncFileManagement.h"
#include "store/NSURL+file_structure.h"
#include "store/Vault.h"

namespace kestrin {

SearchModel::Searches SearchModel::defaultSearches() {
    platform::assertMainQueue();
    return {"kind:pdf", "kind:picture", "kind:scancard", "kind:video"};
}

std::optional<std::filesystem::path> SearchModel::searchFileURL(const Vault& vault) {
    platform::assertMainQueue();
    auto folder = EncFileManagement::dirPrivateDocument();
    if (!folder) return std::nullopt;
    // "F" while the real vault is open, "R" while the decoy vault is.
    const bool decoy = vault.stores()->fakeSafeState();
    return *folder / (decoy ? "search-R.data" : "search-F.data");
}

SearchModel::Searches SearchModel::lastSearches() const {
    platform::assertMainQueue();
    Searches searches;
    // A missing folder or an array that cannot be had leaves the list empty, and entries that are
    // not strings are skipped.
    if (auto url = searchFileURL(*vault_))
        if (auto stored =
                file_structure::arrayEncryptedWithDeviceID(*url, CryptoHelper::getDeviceID(), *vault_->dataKeys()))
            for (const auto& entry : *stored)
                if (const auto* text = entry.string()) searches.push_back(*text);
    return searches.empty() ? defaultSearches() : searches;
}

SearchModel::Searches SearchModel::lastSearchesWithNewSearch(const std::string& term) const {
    platform::assertMainQueue();
    Searches searches = lastSearches();
    // The length is in UTF-16 units: "a" is not stored, but a single emoji that takes a surrogate
    // pair counts two and is.
    if (platform::unicode::utf16Length(term) <= 1) return searches;
    // Erasing before inserting keeps the term unique; the comparison is exact, so "Tax" and "tax"
    // stay two entries.
    std::erase(searches, term);
    searches.insert(searches.begin(), term);
    write(searches);
    return searches;
}

SearchModel::Searches SearchModel::lastSearchesWithoutSearch(const std::string& term) const {
    platform::assertMainQueue();
    Searches searches = lastSearches();
    std::erase(searches, term);
    // Removing the last entry writes and returns an empty list, which the next load answers with
    // the defaults.
    write(searches);
    return searches;
}

bool SearchModel::write(const Searches& searches) const {
    auto url = searchFileURL(*vault_);
    if (!url) return false;
    platform::Value::Array array(searches.begin(), searches.end());
    if (file_structure::encryptAndWriteArray(*url, array, CryptoHelper::getDeviceID(), *vault_->dataKeys()))
        return true;
    // The terms are the user's own text: only the failure is logged.
    DDLogError("The recent searches could not be written.");
    return false;
}

}  // namespace kestrin
