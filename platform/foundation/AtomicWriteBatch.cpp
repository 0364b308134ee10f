#include "platform/foundation/AtomicWriteBatch.h"

#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdint>
#include <unordered_set>
#include <string>
#include <thread>
#include <vector>

#include "platform/foundation/BackgroundFileSync.h"
#include "platform/foundation/FaultHookRename.h"
#include "platform/foundation/MutexLock.h"
#include "platform/foundation/NSFileManager.h"
#include "platform/foundation/ParallelSync.h"

namespace platform {

namespace fs = std::filesystem;

namespace {

thread_local AtomicWriteBatch* currentBatch = nullptr;
thread_local AtomicWriteBatch::Participant* currentParticipant = nullptr;

// Keeps the current content of `target` under a leftover name of an atomic
// write beside it (a hard link: nothing is copied), so that a group whose
// later rename fails can put it back; a crash leaves only a name that the
// leftover sweep removes. Empty when there is no file to keep.
// A leftover name of an atomic write beside `target`, new at each call in
// this process.
fs::path leftoverName(const fs::path& target) {
    static thread_local std::uint64_t counter = 0;
    static constexpr char kDigits[] = "0123456789abcdef";
    std::uint64_t n = (static_cast<std::uint64_t>(::getpid()) << 32) ^ ++counter;
    std::string digits(NSFileManager::kAtomicWriteSuffixDigits, '0');
    for (std::size_t i = digits.size(); i-- > 0 && n; n >>= 4) digits[i] = kDigits[n & 15];
    return target.string() + NSFileManager::kAtomicWriteSuffix + digits;
}

// Keeps the current content of `target` (see above) in `kept`; 0, with
// `kept` empty when there is no target, or the errno of the link.
int keepPrevious(const fs::path& target, fs::path& kept) {
    kept.clear();
    for (int attempt = 0; attempt < 4; ++attempt) {
        fs::path name = leftoverName(target);
        if (::link(target.c_str(), name.c_str()) == 0) {
            kept = std::move(name);
            return 0;
        }
        if (errno == ENOENT) return 0;
        if (errno != EEXIST) return errno;
    }
    return EEXIST;
}

}  // namespace

// Plain renames: the way back must not depend on what made the way forward fail.
void AtomicWriteBatch::putBack(const std::vector<Replaced>& replaced) {
    for (auto it = replaced.rbegin(); it != replaced.rend(); ++it) {
        std::error_code ignored;
        if (it->previous.empty())
            fs::remove(it->target, ignored);
        else
            fs::rename(it->previous, it->target, ignored);
    }
}

void AtomicWriteBatch::dropPrevious(const std::vector<Replaced>& replaced) {
    for (const auto& rename : replaced)
        if (!rename.previous.empty()) ::unlink(rename.previous.c_str());
}

AtomicWriteBatch::AtomicWriteBatch() : previous_(currentBatch) { currentBatch = this; }

AtomicWriteBatch::~AtomicWriteBatch() {
    close();
    if (earlySync_) earlySync_->finish();
    removeTemporaries(entries_);
}

AtomicWriteBatch* AtomicWriteBatch::current() { return currentBatch; }

fs::path AtomicWriteBatch::temporaryPathFor(const fs::path& target) {
    for (int attempt = 0; attempt < 4; ++attempt) {
        fs::path name = leftoverName(target);
        std::error_code ec;
        if (!fs::exists(fs::symlink_status(name, ec))) return name;
    }
    return leftoverName(target);
}

void AtomicWriteBatch::close() {
    if (!open_) return;
    open_ = false;
    if (currentBatch == this) currentBatch = previous_;
}

void AtomicWriteBatch::defer(const fs::path& temporary, const fs::path& target, bool durable,
                             bool writeBackStarted) {
    Participant* participant =
        currentParticipant && &currentParticipant->batch_ == this ? currentParticipant : nullptr;
    MutexLock lock(mutex_);
    entries_.push_back({temporary, target, participant ? participant->group_ : group_, durable, writeBackStarted});
    if (earlySync_ && !durable && writeBackStarted) earlySync_->add(temporary);
}

void AtomicWriteBatch::syncWhileOpen(std::size_t threads) {
    MutexLock lock(mutex_);
    if (!earlySync_ && threads > 0) earlySync_ = std::make_unique<BackgroundFileSync>(threads);
}

AtomicWriteBatch::Participant::Participant(AtomicWriteBatch& batch, std::size_t group)
    : batch_(batch), group_(group), previousBatch_(currentBatch), previousParticipant_(currentParticipant) {
    currentBatch = &batch;
    currentParticipant = this;
}

AtomicWriteBatch::Participant::~Participant() {
    currentBatch = previousBatch_;
    currentParticipant = previousParticipant_;
}

void AtomicWriteBatch::removeTemporaries(const std::vector<Entry>& entries) const {
    for (const auto& entry : entries) {
        std::error_code ignored;
        fs::remove(entry.temporary, ignored);
    }
}

void AtomicWriteBatch::abandonGroup(std::size_t group) {
    std::vector<Entry> kept;
    std::vector<Entry> dropped;
    {
        MutexLock lock(mutex_);
        for (auto& entry : entries_) (entry.group == group ? dropped : kept).push_back(std::move(entry));
        entries_ = std::move(kept);
    }
    removeTemporaries(dropped);
}

bool AtomicWriteBatch::syncTemporaryItems(const std::vector<Entry>& entries, Error* error) {
    std::vector<fs::path> waiting;
    std::vector<fs::path> started;
    for (const auto& entry : entries)
        if (!entry.durable) (entry.writeBackStarted ? started : waiting).push_back(entry.temporary);
    fs::path failedAt;
    if (const int code = ParallelSync::syncFiles(waiting, &failedAt))
        return fail(error, NSFileManager::posixError(code, failedAt));
    if (const int code = ParallelSync::syncStartedFiles(started, &failedAt))
        return fail(error, NSFileManager::posixError(code, failedAt));
    return true;
}

void AtomicWriteBatch::placeGroup(const std::vector<Entry>& entries, GroupRun& run) const {
    auto removeTemporary = [&](std::size_t i) {
        std::error_code ignored;
        fs::remove(entries[i].temporary, ignored);
    };
    if (run.failedBefore) {
        for (std::size_t i = run.first; i < run.end; ++i) removeTemporary(i);
        return;
    }
    auto place = [&](std::size_t i) {
        const Entry& entry = entries[i];
        if (run.failure) {
            removeTemporary(i);
            return;
        }
        // No look before: the link itself tells whether there is a target.
        // A target that cannot be kept (a folder, a link failure) is not
        // replaced, so that taking the group back never loses it.
        Replaced made{entry.target, {}};
        Error renameError;
        const int keepError = keepPrevious(entry.target, made.previous);
        if (keepError != 0 ||
            !detail::renameBehindFaultHook(entry.temporary, entry.target, &renameError, nullptr, false)) {
            if (keepError != 0) renameError = NSFileManager::posixError(keepError, entry.target);
            run.failure = std::move(renameError);
            removeTemporary(i);
            std::error_code ignored;
            if (!made.previous.empty()) fs::remove(made.previous, ignored);
            putBack(run.made);
            run.made.clear();
            return;
        }
        run.made.push_back(std::move(made));
        fs::path folder = entry.target.parent_path();
        run.folders.push_back(folder.parent_path().native());
        run.folders.push_back(folder.native());
    };
    auto placeAll = [&] {
        for (std::size_t i = run.first; i < run.end; ++i) place(i);
    };
    Error scopeError;
    if (!scope_) {
        placeAll();
    } else if (!scope_(run.group, placeAll, &scopeError)) {
        // The scope could not run the renames: none of them was made.
        run.failure = std::move(scopeError);
        for (std::size_t i = run.first; i < run.end; ++i) removeTemporary(i);
        putBack(run.made);
        run.made.clear();
    }
}

bool AtomicWriteBatch::commit(std::map<std::size_t, Error>& failed, Error* error, KeptPrevious* kept) {
    close();
    std::vector<Entry> entries;
    // Kept as plain strings: a set of paths compares them component by component.
    std::unordered_set<std::string> folders;
    {
        MutexLock lock(mutex_);
        entries = std::move(entries_);
        entries_.clear();
        // Writers of several groups may finish in any order: the groups are
        // placed in their own order, each group's files in the order written.
        std::stable_sort(entries.begin(), entries.end(),
                         [](const Entry& a, const Entry& b) { return a.group < b.group; });
        for (const auto& folder : foldersToSync_) folders.insert(folder.native());
        foldersToSync_.clear();
    }
    // The items the helpers already synced need only their renames.
    if (earlySync_) {
        const auto synced = earlySync_->finish();
        for (auto& entry : entries)
            if (synced.count(entry.temporary.native())) entry.durable = true;
    }
    if (entries.empty()) {
        (void)ParallelSync::syncFolders(std::vector<fs::path>(folders.begin(), folders.end()));
        return true;
    }
    Error syncError;
    if (!syncTemporaryItems(entries, &syncError)) {
        for (const auto& entry : entries) failed.emplace(entry.group, syncError);
        removeTemporaries(entries);
        return fail(error, syncError);
    }

    // The renames are the commit points; folders are synced once afterwards,
    // the folders that hold new item folders included. A group is all or
    // nothing: when one of its renames fails, the earlier ones are taken back.
    // Each group's renames run in order on one thread; groups are independent
    // of each other, so with renameThreads_ they run on several.
    std::vector<GroupRun> runs;
    for (std::size_t first = 0; first < entries.size();) {
        GroupRun run{entries[first].group, first, first + 1, failed.count(entries[first].group) != 0, {}, {}, {}};
        while (run.end < entries.size() && entries[run.end].group == run.group) ++run.end;
        first = run.end;
        runs.push_back(std::move(run));
    }
    if (renameThreads_ > 1 && runs.size() > 1) {
        std::atomic<std::size_t> next{0};
        auto work = [&] {
            for (std::size_t i = next++; i < runs.size(); i = next++) placeGroup(entries, runs[i]);
        };
        std::vector<std::jthread> helpers;
        for (std::size_t t = 1; t < std::min(renameThreads_, runs.size()); ++t) helpers.emplace_back(work);
        work();
    } else {
        for (auto& run : runs) placeGroup(entries, run);
    }
    KeptPrevious renamed;
    for (auto& run : runs) {
        if (run.failure) failed.emplace(run.group, std::move(*run.failure));
        if (!run.made.empty()) renamed[run.group] = std::move(run.made);
        for (auto& folder : run.folders) folders.insert(std::move(folder));
    }
    if (kept)
        *kept = std::move(renamed);
    else
        for (const auto& [group, made] : renamed) dropPrevious(made);
    // The renames are made: a folder that cannot be synced changes nothing
    // that could still be taken back.
    (void)ParallelSync::syncFolders(std::vector<fs::path>(folders.begin(), folders.end()));
    return true;
}

}  // namespace platform
