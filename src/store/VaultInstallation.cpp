/*
 * Decides from the files on disk whether a vault is present. Each question looks at the regular
 * path first and then at siblings whose names carry a set-aside or damaged mark. Nothing is cached
 * or changed, so every call reflects the folder as it is then. File system errors are not
 * reported: they read as an absent entry.
 */
#include "store/VaultInstallation.h"

#include <algorithm>
#include <string>
#include <system_error>

#include "store/ContextManagement.h"
#include "store/ContextObject.h"
#include "store/EncFileManagement.h"
#include "store/SetAsideStoreRecovery.h"

namespace fs = std::filesystem;

namespace kestrin {
namespace {

constexpr const char* kKeptAsideMark = ".damaged";

bool startsWith(const std::string& text, const std::string& prefix) {
    return text.size() >= prefix.size() && text.compare(0, prefix.size(), prefix) == 0;
}

// Entries of `folder` whose name starts with `prefix`; none when it cannot be listed.
std::vector<fs::path> entriesStartingWith(const fs::path& folder, const std::string& prefix) {
    std::vector<fs::path> found;
    std::error_code ec;
    // The error code overloads keep a missing folder from throwing. An error midway ends the loop
    // and keeps the entries found so far.
    for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec))
        if (startsWith(it->path().filename().string(), prefix)) found.push_back(it->path());
    return found;
}

}  // namespace

fs::path VaultInstallation::storesFolder() {
    return EncFileManagement::dirLibrary() / EncFileManagement::kPrivateDocumentsName /
           EncFileManagement::kUserContextName;
}

fs::path VaultInstallation::defaultStoreFolder() { return storesFolder() / ContextManagement::kDefaultContextName; }

fs::path VaultInstallation::defaultStoreDatabase() { return defaultStoreFolder() / ContextObject::kDataBaseFileName; }

std::vector<fs::path> VaultInstallation::setAsideCopiesOf(const fs::path& folder) {
    std::vector<fs::path> copies;
    std::error_code ec;
    // The mark is part of the prefix, so the store folder itself never matches. Plain files with a
    // matching name are dropped.
    for (const auto& entry : entriesStartingWith(folder.parent_path(), folder.filename().string() + SetAsideStoreRecovery::kSetAsideMark))
        if (fs::is_directory(entry, ec)) copies.push_back(entry);
    auto written = [](const fs::path& p) {
        std::error_code e;
        // On failure this yields the earliest possible time, so an unreadable copy sorts last.
        return fs::last_write_time(p, e);
    };
    std::sort(copies.begin(), copies.end(),
              [&written](const fs::path& a, const fs::path& b) { return written(a) > written(b); });
    return copies;
}

std::optional<fs::path> VaultInstallation::keptAsideKeyFile() {
    const fs::path keys = EncFileManagement::fileAppKeys();
    auto kept = entriesStartingWith(keys.parent_path(), keys.filename().string() + kKeptAsideMark);
    if (kept.empty()) return std::nullopt;
    // Directory order is unspecified, so sorting makes the answer repeatable. The order is by
    // text, not by number: a name ending in "-10" comes before one ending in "-2".
    std::sort(kept.begin(), kept.end());
    return kept.front();
}

bool VaultInstallation::hasKeyFile() {
    std::error_code ec;
    return fs::exists(EncFileManagement::fileAppKeys(), ec) || keptAsideKeyFile().has_value();
}

bool VaultInstallation::hasDefaultStore() {
    std::error_code ec;
    // The set-aside folders are searched only when the database is not found.
    return fs::exists(defaultStoreDatabase(), ec) || !setAsideCopiesOf(defaultStoreFolder()).empty();
}

}  // namespace kestrin
