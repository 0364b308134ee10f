/*
 * Runs a restore as a list of named tasks on a background queue. The batch hands its tasks one
 * after another to the single-task runner, which finds the operation by name in a fixed table; an
 * answer of nothing lets the batch go on, and an error text ends it. The operations share no state
 * beyond the folders and files their arguments name, so a later task sees what an earlier one
 * moved, and the order of the list matters. Progress and completion are posted to the main queue.
 */
#include "backup/BackupTaskRunner.h"

#include <map>

#include "backup/BackupKeyMerge.h"
#include "crypto/CryptoHelper.h"
#include "platform/dispatch/DispatchQueue.h"
#include "platform/log/DDLog.h"
#include "store/ErrorManagement.h"
#include "store/Vault.h"

namespace fs = std::filesystem;

namespace kestrin {

namespace {

using Operation = std::optional<std::string> (*)(const BackupTaskRunner::Arguments&);

// Keys are held as strings, so a task's selector is matched by its text and not by pointer. A new
// operation can be run by name only once it has an entry here.
const std::map<std::string, Operation>& operations() {
    static const std::map<std::string, Operation> table{
        {BackupTaskRunner::kMoveFile, &BackupTaskRunner::moveFileFromPath},
        {BackupTaskRunner::kRestoreKeys, &BackupTaskRunner::restoreKeys},
        {BackupTaskRunner::kRestoreFiles, &BackupTaskRunner::restoreFiles},
        {BackupTaskRunner::kRemoveFile, &BackupTaskRunner::removeFile},
    };
    return table;
}

// Posts and returns at once, without waiting for the work. The main queue runs its blocks in
// order, so the last progress value arrives before the completion posted after it.
void runnerOnMain(std::function<void()> work) { platform::DispatchQueue::main()->async(std::move(work)); }

// The parts become path components below the receiving folder. A separator, "." or ".." inside one
// would make the file land at another level than folder/file, and a NUL would cut the path short
// for the system.
bool isPlainPart(const std::string& part) {
    return !part.empty() && part != "." && part != ".." && part.find('/') == std::string::npos &&
           part.find('\\') == std::string::npos && part.find('\0') == std::string::npos;
}

}  // namespace

// "F~a.png" gives ("F", "a.png"). "F~a~b" is refused for its second separator, "Fa" for having
// none, and "~a" because its first part is empty.
std::optional<std::pair<std::string, std::string>> BackupTaskRunner::splitFlatName(const std::string& name) {
    const auto first = name.find(kFlatSeparator);
    if (first == std::string::npos || name.find(kFlatSeparator, first + 1) != std::string::npos) return std::nullopt;
    std::pair<std::string, std::string> parts{name.substr(0, first), name.substr(first + 1)};
    if (!isPlainPart(parts.first) || !isPlainPart(parts.second)) return std::nullopt;
    return parts;
}

std::optional<std::string> BackupTaskRunner::moveFileFromPath(const Arguments& arguments) {
    std::error_code ec;
    // A bare file name has no parent to make. An error from making the folders is dropped on
    // purpose: if the folder is really missing, the rename below fails and supplies the error that
    // is reported.
    if (!arguments.toPath.parent_path().empty()) fs::create_directories(arguments.toPath.parent_path(), ec);
    ec.clear();
    // Only a file moves: a link or a folder in its place is a damaged archive.
    if (fs::is_symlink(arguments.filePath, ec) || !fs::is_regular_file(arguments.filePath, ec))
        ec = std::make_error_code(std::errc::no_such_file_or_directory);
    else
        fs::rename(arguments.filePath, arguments.toPath, ec);
    if (!ec) return std::nullopt;
    ErrorManagement::displayCriticalError(
        platform::Error::withDescription("NSCocoaErrorDomain", ec.value(),
                                         arguments.filePath.filename().string() + ": " + ec.message()),
        kMoveFailure);
    return std::string(kMoveFailure);
}

std::optional<std::string> BackupTaskRunner::restoreKeys(const Arguments& arguments) {
    if (BackupKeyMerge::mergeOlderKeyFileIntoFile(arguments.fromKeyFile, arguments.userPassword, arguments.toKeyFile))
        return std::nullopt;
    return std::string(kRestoreKeysFailure);
}

std::optional<std::string> BackupTaskRunner::restoreFiles(const Arguments& arguments) {
    std::error_code ec;
    // The paths are gathered before anything moves, because renaming files out of a folder while
    // iterating over it leaves open which entries the iterator still visits.
    std::vector<fs::path> entries;
    for (fs::directory_iterator it(arguments.fromDir, ec), end; !ec && it != end; it.increment(ec)) {
        std::error_code kind;
        if (it->is_symlink(kind) || !it->is_regular_file(kind)) continue;
        entries.push_back(it->path());
    }
    for (const auto& entry : entries) {
        const auto parts = splitFlatName(entry.filename().string());
        if (!parts) {
            DDLogInfo("restore: an entry of the database backup is left out: {}", entry.filename().string());
            continue;
        }
        const fs::path folder = arguments.toDir / parts->first;
        std::error_code step;
        // A link in the folder's place would carry the file to wherever it points, outside the
        // receiving folder. The entry then stays in the source folder.
        if (fs::is_symlink(folder, step)) continue;
        fs::create_directories(folder, step);
        // Also covers a plain file that already bears the folder's name. Only this entry is passed
        // over; the loop goes on with the next.
        if (step || !fs::is_directory(folder, step)) continue;
        const fs::path destination = folder / parts->second;
        // A rename replaces a file already at the destination, so the restored one wins.
        // Protection is applied to the new path, and only after the move succeeded, since nothing
        // is there otherwise.
        fs::rename(entry, destination, step);
        if (!step) Vault::app()->cipher()->activateHardwareProtectionForFileAtPath(destination);
    }
    return std::nullopt;
}

std::optional<std::string> BackupTaskRunner::removeFile(const Arguments& arguments) {
    std::error_code ignored;
    fs::remove_all(arguments.filePath, ignored);
    return std::nullopt;
}

// An unknown selector answers with an error text like a failed operation, so a batch stops at it
// instead of passing over it.
std::optional<std::string> BackupTaskRunner::run(const Task& task) {
    const auto found = operations().find(task.selector);
    if (found == operations().end()) {
        DDLogError("restore: unknown task {}", task.selector);
        return std::string("unknown task");
    }
    return found->second(task.userInfo);
}

void BackupTaskRunner::executeBatchTask(std::vector<Task> tasks, const ImportExportUtil::Cancel& cancel,
                                        const ImportExportUtil::Progress& progress, const Completion& completion) {
    // The tasks and callbacks are captured by value, as the caller has returned by the time the
    // block runs.
    platform::DispatchQueue::global()->async([tasks = std::move(tasks), cancel, progress, completion] {
        auto report = [&progress](double fraction) {
            // The callback is copied once more into the posted block: the batch may have ended,
            // and its own captures gone, before the main queue gets to it.
            if (progress) runnerOnMain([progress, fraction] { progress(fraction); });
        };
        auto finish = [&completion](bool ok) {
            if (completion) runnerOnMain([completion, ok] { completion(ok); });
        };
        report(0);
        for (size_t done = 0; done < tasks.size(); ++done) {
            // Asked on the background queue and only between tasks, so a task under way is
            // finished first. A cancel that comes during the last task is not seen and the batch
            // completes with YES.
            if (cancel && cancel()) return finish(false);
            if (const auto failure = run(tasks[done])) {
                DDLogError("restore: task {} failed: {}", tasks[done].selector, *failure);
                return finish(false);
            }
            // With four tasks the values are 0.25, 0.5, 0.75 and 1. An empty list reports just the
            // 0 above and completes with YES.
            report(static_cast<double>(done + 1) / static_cast<double>(tasks.size()));
        }
        finish(true);
    });
}

}  // namespace kestrin
