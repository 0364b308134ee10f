/*
 * Finds the set-aside copies of store folders by name, then either renames one back or deletes
 * them. Both passes start from the same scan, which groups copies by store name, so a store is
 * handled once however many copies it has. The restoring pass belongs before the stores open,
 * while a missing folder can still be filled; the removing pass asks the registry about open
 * stores and so comes after.
 */
#include "store/SetAsideStoreRecovery.h"

#include <map>
#include <string>
#include <system_error>
#include <vector>

#include "platform/log/DDLog.h"
#include "store/ContextManagement.h"
#include "store/ContextObject.h"
#include "store/VaultInstallation.h"

namespace fs = std::filesystem;

namespace kestrin {
namespace {

// The store folders (by the name before the mark) that have set-aside copies.
std::vector<fs::path> storesWithCopies(const fs::path& storesFolder) {
    // Keyed by the name before the mark: "Work.replaced-1" and "Work.replaced-2" both give "Work",
    // hence one entry. The scan is over before a caller renames or deletes anything in the folder.
    // A read error ends it with what was found so far.
    std::map<std::string, fs::path> stores;
    std::error_code ec;
    for (fs::directory_iterator it(storesFolder, ec), end; !ec && it != end; it.increment(ec)) {
        const std::string name = it->path().filename().string();
        const auto mark = name.find(SetAsideStoreRecovery::kSetAsideMark);
        if (mark == std::string::npos || mark == 0) continue;
        std::error_code dirError;
        if (!it->is_directory(dirError)) continue;
        stores.emplace(name.substr(0, mark), storesFolder / name.substr(0, mark));
    }
    std::vector<fs::path> folders;
    for (auto& [name, folder] : stores) folders.push_back(folder);
    return folders;
}

// The store of that folder is open on a database that is whole.
bool openedWhole(const ContextManagement& registry, const fs::path& folder) {
    const std::string name = folder.filename().string();
    auto store = registry.availableContextWithName(name);
    return store && store->moc() && !registry.isDatabaseDamaged(name);
}

}  // namespace

int SetAsideStoreRecovery::recoverMissingStores(const fs::path& storesFolder) {
    int recovered = 0;
    for (const auto& folder : storesWithCopies(storesFolder)) {
        std::error_code ec;
        // A folder already in place stays as it is, and its copies wait for
        // removeCopiesOfOpenStores.
        if (fs::exists(folder, ec)) continue;
        const auto copies = VaultInstallation::setAsideCopiesOf(folder);
        if (copies.empty()) continue;
        fs::rename(copies.front(), folder, ec);
        if (ec) {
            DDLogError("The store {} set aside by an interrupted replacement could not be put back: {}",
                       folder.filename().string(), ec.message());
            continue;
        }
        DDLogWarn("The store {} was missing: put back from {}", folder.filename().string(),
                  copies.front().filename().string());
        ++recovered;
    }
    return recovered;
}

int SetAsideStoreRecovery::removeCopiesOfOpenStores(const ContextManagement& registry, const fs::path& storesFolder) {
    int removed = 0;
    for (const auto& folder : storesWithCopies(storesFolder)) {
        if (!openedWhole(registry, folder)) continue;
        for (const auto& copy : VaultInstallation::setAsideCopiesOf(folder)) {
            // Each copy has its own error: a failure leaves that copy for a later run and the loop
            // goes on.
            std::error_code ec;
            fs::remove_all(copy, ec);
            if (ec) {
                DDLogError("The set-aside copy {} could not be removed: {}", copy.filename().string(), ec.message());
                continue;
            }
            DDLogInfo("Removed the set-aside copy of a finished replacement: {}", copy.filename().string());
            ++removed;
        }
    }
    return removed;
}

}  // namespace kestrin
