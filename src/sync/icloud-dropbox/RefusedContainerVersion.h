#pragma once

#include <filesystem>
#include <optional>

#include "platform/foundation/Date.h"
#include "platform/foundation/Error.h"
#include "sync/icloud-dropbox/ConflictsFolder.h"

namespace kestrin {

// A property list of the container (an item's "item-info.plist", a
// category's "category-info.plist", a device's key record) that does not read
// as a dictionary: another device wrote it damaged, or hostile (nested too
// deeply, too large). Such a version is never copied into the store, whose
// own copy stays as it was: it is kept in the device's conflicts folder and
// reported once, when it is refused; the synchronisation records it as
// applied, so that it is not read again until another version replaces it.
// A revision of the Dropbox app folder is refused the same way
// (DbxRevisionReader).
class RefusedContainerVersion {
public:
    // What the report says before the reason.
    static constexpr const char* kReportContext =
        "A change from another device was not applied and the item stays as it was";
    // The name under which a refused version is kept, in place of the device
    // that wrote it.
    static constexpr const char* kKeptAs = "refused";

    // Why the container file `containerFile`, which would replace the store
    // file `storeFile`, must not: nothing when the store file is no property
    // list, or when the container file reads as a dictionary.
    static std::optional<platform::Error> refusal(const std::filesystem::path& containerFile,
                                                  const std::filesystem::path& storeFile);
    // Keeps the refused version (its content at `containerFile`, written on
    // `date`) in `conflicts`, logs where, and reports the refusal.
    static void keepAsideAndReport(const ConflictsFolder& conflicts, const std::filesystem::path& containerFile,
                                   const platform::Date& date, const platform::Error& why);
    // Logs where the refused version of `file` is kept (`kept`, nothing when
    // it could not be kept) and reports the refusal.
    static void report(const std::filesystem::path& file, const std::optional<std::filesystem::path>& kept,
                       const platform::Error& why);
};

}  // namespace kestrin
