#pragma once

#include <cstdint>
#include <optional>

#include "platform/foundation/Date.h"

namespace kestrin {

// Which side wins for one file that a reconciliation finds.
class DbxReconciliation {
public:
    enum class Action {
        InStep,       // same time and size: counted as present, nothing moves
        Download,     // the app folder's copy replaces or creates the local one
        Upload,       // the local copy replaces or creates the app folder's one
        DeleteLocal,  // gone from the app folder after it was synchronised
    };
    struct Side {
        bool present = false;
        std::optional<platform::Date> modified;
        int64_t size = 0;
    };

    // Both present: in step, else the strictly newer local copy is uploaded
    // and otherwise the app folder's copy wins. App folder only: downloaded.
    // Device only: uploaded, except that outside the first (keep-all) run a
    // file known to have been synchronised before is deleted.
    static Action decide(const Side& local, const Side& remote, bool keepAll, bool syncedBefore);
};

}  // namespace kestrin
