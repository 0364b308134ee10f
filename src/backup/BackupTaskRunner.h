#pragma once

#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "backup/ImportExportUtil.h"

namespace kestrin {

// The runner of named tasks that reads a database backup ("vqbk"): each task
// names an operation and carries its arguments; an operation answers nothing
// on success and its error text on failure.
class BackupTaskRunner {
public:
    // Operation names.
    static constexpr const char* kMoveFile = "moveFileFromPath:";
    static constexpr const char* kRestoreKeys = "restoreKeys:";
    static constexpr const char* kRestoreFiles = "restoreFiles:";
    static constexpr const char* kRemoveFile = "removeFile:";
    // Failure values and the critical-error context of a failed move.
    static constexpr const char* kMoveFailure = "moveFileFromPath";
    static constexpr const char* kRestoreKeysFailure = "Error restoring Keys";
    // The separator of the flattened names of a database backup ("F~N").
    static constexpr char kFlatSeparator = '~';

    // The arguments an operation reads; the others stay empty.
    struct Arguments {
        std::filesystem::path filePath;  // moveFileFromPath:, removeFile:
        std::filesystem::path toPath;    // moveFileFromPath:
        std::filesystem::path fromKeyFile;  // restoreKeys: the key file of the store read from
        std::filesystem::path toKeyFile;    // restoreKeys: the key file receiving the keys
        std::string userPassword;           // restoreKeys:
        std::filesystem::path fromDir;      // restoreFiles:
        std::filesystem::path toDir;        // restoreFiles:
    };
    struct Task {
        std::string selector;
        Arguments userInfo;
    };
    using Completion = std::function<void(bool)>;

    // Runs the tasks in order on a global queue of default priority: reports
    // 0, then after each task the fraction done, on the main thread; asks
    // `cancel` before each task. Completes once on the main thread: YES when
    // every task ran, NO when one failed, was cancelled or names no known
    // operation. Tasks already run are not undone.
    static void executeBatchTask(std::vector<Task> tasks, const ImportExportUtil::Cancel& cancel,
                                 const ImportExportUtil::Progress& progress, const Completion& completion);

    // Runs one task here and now; its failure value, if any.
    static std::optional<std::string> run(const Task& task);

    // The operations. A failed move shows the critical error "moveFileFromPath".
    static std::optional<std::string> moveFileFromPath(const Arguments& arguments);
    // The three-form merge of an older key file (BackupKeyMerge).
    static std::optional<std::string> restoreKeys(const Arguments& arguments);
    // Every regular file of `fromDir` named "A~B" goes to `toDir`/A/B, A made
    // when missing. A name that does not split into exactly two parts, or
    // whose parts are empty, "." or "..", stays where it is; other errors are
    // ignored. Never fails.
    static std::optional<std::string> restoreFiles(const Arguments& arguments);
    // Deletes the file or folder; errors are ignored.
    static std::optional<std::string> removeFile(const Arguments& arguments);

    // The two parts of a flattened name, or nothing when it is refused.
    static std::optional<std::pair<std::string, std::string>> splitFlatName(const std::string& name);
};

}  // namespace kestrin
