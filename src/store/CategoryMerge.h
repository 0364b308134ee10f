#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "store/ConflictRecord.h"

namespace platform {
class NSManagedObject;
}

namespace kestrin {

class CATEGORY;
class EncFileManagement;

// The comparison of a category that synchronisation brings in ("imported")
// with the local one, attribute by attribute over the attribute lists of
// EncFileManagement, and the update of one from the other. Sealed attributes
// are compared and carried by their clear values, opened with the data key of
// each record's own device, through the files of the vault the records
// belong to. No state; main thread, like the records.
class CategoryMerge {
public:
    // The attributes on which the two disagree: first the clear attributes,
    // then the sealed ones, each in the order of its attribute list. Empty
    // when they agree.
    static std::vector<ConflictRecord> compareCat(const EncFileManagement& files,
                                                  const std::shared_ptr<CATEGORY>& imported,
                                                  const std::shared_ptr<CATEGORY>& local);
    // A conflict unless both values are absent or the values are equal.
    static std::optional<ConflictRecord> compareAttribute(const std::string& attribute,
                                                          const std::shared_ptr<platform::NSManagedObject>& object1,
                                                          const std::shared_ptr<platform::NSManagedObject>& object2);
    // The same for a sealed attribute: each value is opened with its record's
    // device and the clear texts are compared (an absent value is the empty
    // text). A stored value that cannot be opened (key not loaded, damaged
    // bytes) is a conflict: it can never be shown to be equal. The clear
    // texts are wiped before this returns.
    static std::optional<ConflictRecord> compareAttributeObject1WithDevRefWithObject2WithDevRef(
        const EncFileManagement& files, const std::string& attribute,
        const std::shared_ptr<platform::NSManagedObject>& object1, const std::optional<std::string>& device1,
        const std::shared_ptr<platform::NSManagedObject>& object2, const std::optional<std::string>& device2);
    // Makes the target repeat the source: every attribute of the "ALL" list,
    // the sealed ones then sealed again for the target's device (the
    // source's, once copied). A sealed value that cannot be opened here keeps
    // the copied ciphertext, so no value is lost. Unsaved.
    static void updateCategory(const EncFileManagement& files, CATEGORY& target, const CATEGORY& source);
    // One line per conflict, each ended by "\n": its summaryEnglish, else the
    // attribute's name. Never a value, so a secret cannot reach the summary.
    static std::string summarizeConflict(const std::vector<ConflictRecord>& conflicts);
};

}  // namespace kestrin
