#pragma once

#include <memory>
#include <optional>
#include <string>

namespace platform {
class NSManagedObject;
}

namespace kestrin {

// One attribute on which an imported record and the local record disagree,
// as the merge of two categories reports it. It holds the two records that
// were compared (either may be null), never their values, so that no clear
// secret is kept in it.
struct ConflictRecord {
    std::string fieldName;                                // the attribute's name
    std::shared_ptr<platform::NSManagedObject> imported;  // the first, imported record
    std::shared_ptr<platform::NSManagedObject> local;     // the second, local record
    // The line shown for this conflict, when whoever presents it sets one;
    // without it the attribute's name stands for it.
    std::optional<std::string> summaryEnglish;
};

}  // namespace kestrin
