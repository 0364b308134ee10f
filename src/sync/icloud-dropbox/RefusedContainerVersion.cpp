/*
 * Decides whether a container property list may replace the store's copy, and handles one that may
 * not. refusal gives the reason, which the caller passes to keepAsideAndReport; that keeps the
 * content first, so that report can log where it went before showing the error.
 */
#include "sync/icloud-dropbox/RefusedContainerVersion.h"

#include "platform/foundation/NSFileCoordinator.h"
#include "platform/foundation/PropertyList.h"
#include "platform/foundation/PropertyListTree.h"
#include "platform/log/DDLog.h"
#include "store/ErrorManagement.h"

namespace kestrin {

namespace fs = std::filesystem;

std::optional<platform::Error> RefusedContainerVersion::refusal(const fs::path& containerFile,
                                                                const fs::path& storeFile) {
    // Files other than property lists, such as icons and documents, are not judged here.
    if (storeFile.extension() != ".plist") return std::nullopt;
    std::optional<platform::Value> value;
    platform::Error error;
    // A failed coordination is not a refusal. A failed parse is different: the block has run,
    // `value` stays empty and `error` holds the reason returned below.
    if (!platform::NSFileCoordinator::coordinateReadingItemAtURL(
            containerFile, [&](const fs::path& at) { value = platform::PropertyList::readFile(at, &error); }, &error))
        return std::nullopt;  // not read now: the copy reports what it meets
    if (value && value->dictionary()) return std::nullopt;
    // The list was read but its root is something else, such as an array. Reading gave no error to
    // pass on, so one is made here.
    if (value)
        error = platform::PropertyListTree::formatError(
            "The data couldn\xE2\x80\x99t be read because it isn\xE2\x80\x99t in the correct format.");
    return error;
}

void RefusedContainerVersion::keepAsideAndReport(const ConflictsFolder& conflicts, const fs::path& containerFile,
                                                 const platform::Date& date, const platform::Error& why) {
    report(containerFile, conflicts.keepDiscardedVersion(containerFile, containerFile, date, kKeptAs), why);
}

void RefusedContainerVersion::report(const fs::path& file, const std::optional<fs::path>& kept,
                                     const platform::Error& why) {
    if (kept)
        DDLogError("The version of {} that another device wrote was refused ({}); it is kept as {}", file.string(),
                   why.localizedDescription(), kept->string());
    else
        DDLogError("The version of {} that another device wrote was refused ({}); it could not be kept",
                   file.string(), why.localizedDescription());
    // The alert carries the reason alone; the file and the place it was kept go to the log.
    ErrorManagement::displayCriticalError(why, kReportContext);
}

}  // namespace kestrin
