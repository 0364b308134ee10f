#pragma once

#include <cstddef>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "platform/foundation/Error.h"
#include "platform/foundation/Mutex.h"
#include "platform/foundation/ThreadAnnotations.h"
#include "platform/foundation/MutexLock.h"

namespace platform {

class BackgroundFileSync;

// Makes many atomic writes durable together. While a batch is open on a
// thread, every NSFileManager::writeAtomically made on that thread only
// writes its temporary file and records it here, unsynced (other renames,
// whose temporary items their callers own, stay immediate). commit() then
// syncs each temporary file (their write-back started together, the syncs
// shared by a few threads when there are many: only the batch's own files are
// waited for, never the whole file system), renames each over its target
// through the fault hook (each target still keeps its old content or gets
// the whole new one) and syncs the folders once. Writes are tagged with the current group so that a caller
// learns which of its units failed. One batch per thread at a time; not
// copyable; a batch dropped before commit removes its temporary items.
class AtomicWriteBatch {
public:
    AtomicWriteBatch();
    ~AtomicWriteBatch();
    AtomicWriteBatch(const AtomicWriteBatch&) = delete;
    AtomicWriteBatch& operator=(const AtomicWriteBatch&) = delete;

    // The batch open on the calling thread, or nullptr.
    static AtomicWriteBatch* current();

    // A name beside `target` that no other file holds yet, of the form of
    // writeAtomically's temporary files, for an item made there and then
    // handed to defer(): what a crash leaves under it is swept with those.
    static std::filesystem::path temporaryPathFor(const std::filesystem::path& target);

    // Writes recorded from now on belong to `group`.
    void setGroup(std::size_t group) { group_ = group; }

    // Lets another thread write into an open batch while it lives: that
    // thread's atomic writes are recorded in `batch` under `group` (defer,
    // abandonGroup and syncFolderAtCommit may then be called from several
    // threads; the batch's owner commits only once every participant is
    // gone). The files are synced in the commit's one pass, as the owner's.
    class Participant {
    public:
        Participant(AtomicWriteBatch& batch, std::size_t group);
        ~Participant();
        Participant(const Participant&) = delete;
        Participant& operator=(const Participant&) = delete;

    private:
        friend class AtomicWriteBatch;
        AtomicWriteBatch& batch_;
        std::size_t group_;
        AtomicWriteBatch* previousBatch_;
        Participant* previousParticipant_;
    };

    // What must surround the renames of a group (the file coordination of
    // its folder): commit calls it around each run of the group's renames
    // with `renames` to run inside; it answers false with an error, without
    // running them, when it cannot, and then the whole group fails.
    using GroupScope = std::function<bool(std::size_t group, const std::function<void()>& renames, Error* error)>;
    void setGroupScope(GroupScope scope) { scope_ = std::move(scope); }
    // Removes the temporary items of a group, which will not be renamed.
    void abandonGroup(std::size_t group);

    // Called by writeAtomically while the batch is open: the batch owns the
    // temporary file from now on. `durable`: the caller already made the
    // temporary item durable, so commit only renames it. `writeBackStarted`:
    // the caller started the write-back of the file's data
    // (ParallelSync::startWriteBack), so commit only waits for it.
    void defer(const std::filesystem::path& temporary, const std::filesystem::path& target, bool durable = false,
               bool writeBackStarted = false);

    // A target that commit replaced, and where its previous content waits
    // (a leftover name beside it; empty when the target was new).
    struct Replaced {
        std::filesystem::path target;
        std::filesystem::path previous;
    };
    // The replaced targets of each group that commit put in place.
    using KeptPrevious = std::map<std::size_t, std::vector<Replaced>>;
    // Puts the previous contents back, latest first (a new target goes).
    static void putBack(const std::vector<Replaced>& replaced);
    // Drops the previous contents: the new ones stay for good.
    static void dropPrevious(const std::vector<Replaced>& replaced);

    // Closes the batch (later writes on this thread are immediate again),
    // syncs every temporary item, renames them in the order they were written
    // and syncs each folder that received one. False with an error when the sync of the
    // temporary items failed: then nothing was renamed and every group is
    // listed as failed. A group whose rename fails (or whose target's
    // previous content cannot be kept for the way back) is listed in `failed` with
    // its error, its earlier renames are taken back (each target gets its
    // previous content again, or goes when it had none) and its remaining
    // renames are skipped (their temporary items removed): a group's files
    // are all new or all old. The other groups go on.
    // With `kept`, the previous contents of the targets put in place are not
    // dropped but listed there by group, so that the caller can put them
    // back when a later step fails (putBack) or drop them (dropPrevious).
    bool commit(std::map<std::size_t, Error>& failed, Error* error = nullptr, KeptPrevious* kept = nullptr);
    // Takes no more writes of its owner's thread (commit starts with it):
    // called by the owner before another thread commits the batch, so that
    // the owner's later writes are no longer recorded in it.
    void close();

    // From now on, each temporary item deferred with its write-back started
    // is synced right away by `threads` helpers while the batch goes on
    // producing the others; commit waits for those under way and syncs only
    // what they did not.
    void syncWhileOpen(std::size_t threads);

    // From now on, commit puts the groups in place from `threads` threads:
    // each group's renames still run in order on one thread (inside its
    // scope), the groups being independent of each other. What commit
    // answers is the same as with one thread.
    void renameOnThreads(std::size_t threads) { renameThreads_ = threads; }

    // A folder whose entries commit syncs with the others even when nothing
    // is renamed into it (the parent of a folder made for the batch's files).
    void syncFolderAtCommit(const std::filesystem::path& folder) {
        MutexLock lock(mutex_);
        foldersToSync_.insert(folder);
    }
    // The number of temporary items waiting for commit.
    std::size_t pending() const {
        MutexLock lock(mutex_);
        return entries_.size();
    }

private:
    struct Entry {
        std::filesystem::path temporary;
        std::filesystem::path target;
        std::size_t group;
        bool durable;
        bool writeBackStarted;
    };
    // The renames of one group in commit (entries [first, end)) and what
    // they gave: the targets replaced, the failure that took them back, the
    // folders that received a rename.
    struct GroupRun {
        std::size_t group;
        std::size_t first;
        std::size_t end;
        bool failedBefore;
        std::optional<Error> failure;
        std::vector<Replaced> made;
        std::vector<std::string> folders;
    };
    void placeGroup(const std::vector<Entry>& entries, GroupRun& run) const;
    static bool syncTemporaryItems(const std::vector<Entry>& entries, Error* error);
    void removeTemporaries(const std::vector<Entry>& entries) const;

    // Guards the entries and the folders: participants record from their
    // own threads.
    mutable Mutex mutex_;
    std::vector<Entry> entries_ KESTRIN_GUARDED_BY(mutex_);
    std::unique_ptr<BackgroundFileSync> earlySync_;
    std::set<std::filesystem::path> foldersToSync_ KESTRIN_GUARDED_BY(mutex_);
    std::size_t group_ = 0;
    std::size_t renameThreads_ = 1;
    GroupScope scope_;
    AtomicWriteBatch* previous_ = nullptr;
    bool open_ = true;
};

}  // namespace platform
