#include "sync/icloud-dropbox/DbxSyncedPaths.h"

#include <charconv>
#include <sstream>

#include "platform/dropbox/DropboxPath.h"
#include "platform/foundation/NSFileManager.h"
#include "platform/log/DDLog.h"

namespace kestrin {

DbxSyncedPaths::DbxSyncedPaths(std::filesystem::path file) : file_(std::move(file)) {
    std::error_code code;
    if (!std::filesystem::exists(file_, code)) return;
    platform::Error error;
    auto bytes = platform::NSFileManager::contentsAtPath(file_, &error);
    if (!bytes) {
        // Kept aside for a look, never overwritten: a reconciliation without
        // the list uploads instead of deleting.
        platform::NSFileManager::moveItemAsideAtPath(file_, nullptr);
        DDLogError("The list of synchronised paths {} cannot be read: {}", file_.string(), error.localizedDescription());
        return;
    }
    std::istringstream lines(std::string(bytes->begin(), bytes->end()));
    for (std::string line; std::getline(lines, line);) {
        if (line.empty()) continue;
        std::optional<int64_t> revision;
        const auto tab = line.rfind('\t');
        if (tab != std::string::npos) {
            const std::string digits = line.substr(tab + 1);
            int64_t value = 0;
            const auto [end, failure] = std::from_chars(digits.data(), digits.data() + digits.size(), value);
            if (failure == std::errc() && end == digits.data() + digits.size() && !digits.empty()) revision = value;
            line.resize(tab);
        }
        if (!line.empty()) paths_[line] = revision;
    }
}

std::optional<int64_t> DbxSyncedPaths::revision(const std::string& relativePath) const {
    std::lock_guard lock(mutex_);
    const auto found = paths_.find(platform::DropboxPath::lowercase(relativePath));
    return found == paths_.end() ? std::nullopt : found->second;
}

bool DbxSyncedPaths::contains(const std::string& relativePath) const {
    std::lock_guard lock(mutex_);
    return paths_.count(platform::DropboxPath::lowercase(relativePath)) != 0;
}

void DbxSyncedPaths::add(const std::string& relativePath, std::optional<int64_t> revision) {
    std::lock_guard lock(mutex_);
    auto [entry, added] = paths_.try_emplace(platform::DropboxPath::lowercase(relativePath), revision);
    if (!added && revision && entry->second != revision) {
        entry->second = revision;
        added = true;
    }
    dirty_ |= added;
}

void DbxSyncedPaths::remove(const std::string& relativePath) {
    const auto key = platform::DropboxPath::lowercase(relativePath);
    std::lock_guard lock(mutex_);
    for (auto it = paths_.lower_bound(key); it != paths_.end();) {
        if (it->first != key && it->first.compare(0, key.size() + 1, key + "/") != 0) break;
        it = paths_.erase(it);
        dirty_ = true;
    }
}

bool DbxSyncedPaths::save() {
    std::string text;
    {
        std::lock_guard lock(mutex_);
        if (!dirty_) return true;
        for (const auto& [path, revision] : paths_)
            text += revision ? path + "\t" + std::to_string(*revision) + "\n" : path + "\n";
        dirty_ = false;
    }
    platform::NSFileManager::createDirectoryAtPath(file_.parent_path());
    return platform::NSFileManager::writeAtomically(file_, platform::Bytes(text.begin(), text.end()));
}

}  // namespace kestrin
