#include "sync/icloud-dropbox/DbxSyncedPaths.h"

#include <charconv>
#include "platform/dropbox/DropboxPath.h"
#include "platform/foundation/MutexLock.h"
#include "sync/icloud-dropbox/DbxListFile.h"

namespace kestrin {

DbxSyncedPaths::DbxSyncedPaths(std::filesystem::path file) : file_(std::move(file)) {
    // An unreadable list is kept aside: a reconciliation without it uploads
    // instead of deleting.
    for (auto line : DbxListFile::readLines(file_, "synchronised paths")) {
        std::optional<int64_t> revision;
        const auto tab = line.rfind('\t');
        if (tab != std::string::npos) {
            const std::string digits = line.substr(tab + 1);
            int64_t value = 0;
            const auto [end, failure] = std::from_chars(digits.data(), digits.data() + digits.size(), value);
            if (failure == std::errc() && end == digits.data() + digits.size() && !digits.empty()) revision = value;
            line.resize(tab);
        }
        // Lists written before folders were listed get their folders here.
        if (!line.empty()) addLocked(line, revision);
    }
    dirty_ = false;
}

std::optional<int64_t> DbxSyncedPaths::revision(const std::string& relativePath) const {
    platform::MutexLock lock(mutex_);
    const auto found = paths_.find(platform::DropboxPath::lowercase(relativePath));
    return found == paths_.end() ? std::nullopt : found->second;
}

bool DbxSyncedPaths::contains(const std::string& relativePath) const {
    platform::MutexLock lock(mutex_);
    return paths_.count(platform::DropboxPath::lowercase(relativePath)) != 0;
}

void DbxSyncedPaths::add(const std::string& relativePath, std::optional<int64_t> revision) {
    platform::MutexLock lock(mutex_);
    addLocked(platform::DropboxPath::lowercase(relativePath), revision);
}

void DbxSyncedPaths::addLocked(const std::string& key, std::optional<int64_t> revision) {
    auto [entry, added] = paths_.try_emplace(key, revision);
    if (!added && revision && entry->second != revision) {
        entry->second = revision;
        added = true;
    }
    dirty_ |= added;
    // A folder known only through its files would otherwise count as never
    // synchronised once they are gone, and come back from this device after
    // another one deleted it.
    for (auto slash = key.rfind('/'); slash != std::string::npos && slash > 0; slash = key.rfind('/', slash - 1))
        dirty_ |= paths_.try_emplace(key.substr(0, slash), std::nullopt).second;
}

void DbxSyncedPaths::remove(const std::string& relativePath) {
    const auto key = platform::DropboxPath::lowercase(relativePath);
    platform::MutexLock lock(mutex_);
    // Every key that begins with the path: the path itself and what lies below it.
    for (auto it = paths_.lower_bound(key); it != paths_.end() && it->first.compare(0, key.size(), key) == 0;) {
        if (it->first.size() != key.size() && it->first[key.size()] != '/') {
            ++it;
            continue;
        }
        it = paths_.erase(it);
        dirty_ = true;
    }
}

bool DbxSyncedPaths::save() {
    std::string text;
    {
        platform::MutexLock lock(mutex_);
        if (!dirty_) return true;
        for (const auto& [path, revision] : paths_)
            text += revision ? path + "\t" + std::to_string(*revision) + "\n" : path + "\n";
        dirty_ = false;
    }
    return DbxListFile::write(file_, text);
}

}  // namespace kestrin
