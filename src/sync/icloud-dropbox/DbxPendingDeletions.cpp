/*
 * Keeps the set of deletions still owed to the app folder and mirrors it in a list file. Paths are
 * put in lower case on the way in and on each query, so case never separates two spellings.
 * Changes only mark the set as dirty; nothing reaches the disk until save is called.
 */
#include "sync/icloud-dropbox/DbxPendingDeletions.h"

#include "platform/dropbox/DropboxPath.h"
#include "platform/foundation/MutexLock.h"
#include "sync/icloud-dropbox/DbxListFile.h"

namespace kestrin {

namespace {

// The path and the folders above it, the path first. The visits run under
// the caller's lock, which the analysis does not follow into the template.
template <typename Visit>
void forPathAndFoldersAbove(const std::string& key, Visit visit) KESTRIN_NO_THREAD_SAFETY_ANALYSIS {
    // For "/a/b/c" the visits are "/a/b/c", "/a/b" and "/a"; the slash at position 0 ends the
    // loop, so the root is never visited.
    visit(key);
    for (auto slash = key.rfind('/'); slash != std::string::npos && slash > 0; slash = key.rfind('/', slash - 1))
        visit(key.substr(0, slash));
}

}  // namespace

DbxPendingDeletions::DbxPendingDeletions(std::filesystem::path file) : file_(std::move(file)) {
    for (const auto& line : DbxListFile::readLines(file_, "deletions to send"))
        if (line.front() == '/') paths_.insert(platform::DropboxPath::lowercase(line));
}

void DbxPendingDeletions::add(const std::string& relativePath) {
    platform::MutexLock lock(mutex_);
    // insert reports true only for a new key, so adding a listed path again causes no write.
    dirty_ |= paths_.insert(platform::DropboxPath::lowercase(relativePath)).second;
}

void DbxPendingDeletions::remove(const std::string& relativePath) {
    const auto key = platform::DropboxPath::lowercase(relativePath);
    platform::MutexLock lock(mutex_);
    // Every key that begins with the path: the path itself and what lies below it.
    for (auto it = paths_.lower_bound(key); it != paths_.end() && it->compare(0, key.size(), key) == 0;) {
        // A shared prefix isn't enough: for "/a", the key "/a-b" sorts between "/a" and "/a/b" and
        // must stay. It is skipped rather than ending the loop, since keys below the folder can
        // still follow.
        if (it->size() != key.size() && (*it)[key.size()] != '/') {
            ++it;
            continue;
        }
        it = paths_.erase(it);
        dirty_ = true;
    }
}

void DbxPendingDeletions::madeAgain(const std::string& relativePath) {
    platform::MutexLock lock(mutex_);
    // Works upwards where remove works downwards: after "/a/b" is made again, "/a/b" and "/a" are
    // dropped but a listed "/a/x" is still owed.
    forPathAndFoldersAbove(platform::DropboxPath::lowercase(relativePath),
                           [this](const std::string& key) KESTRIN_REQUIRES(mutex_) {
                               dirty_ |= paths_.erase(key) != 0;
                           });
}

bool DbxPendingDeletions::covers(const std::string& relativePath) const {
    platform::MutexLock lock(mutex_);
    bool covered = false;
    forPathAndFoldersAbove(platform::DropboxPath::lowercase(relativePath),
                           [&](const std::string& key) KESTRIN_REQUIRES(mutex_) { covered |= paths_.count(key) != 0; });
    return covered;
}

std::set<std::string> DbxPendingDeletions::paths() const {
    platform::MutexLock lock(mutex_);
    return paths_;
}

bool DbxPendingDeletions::save() {
    // Held over both the copy and the write, or an older text could land after a newer one. The
    // inner lock ends before the write, so other calls don't wait for the disk.
    platform::MutexLock saving(saveMutex_);
    std::string text;
    {
        platform::MutexLock lock(mutex_);
        if (!dirty_) return true;
        for (const auto& path : paths_) text += path + "\n";
        dirty_ = false;
    }
    return DbxListFile::write(file_, text);
}

}  // namespace kestrin
