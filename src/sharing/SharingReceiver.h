#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>

namespace kestrin {

class CategoryInteractionController;

// The receiving side of item sharing as the receiving screens use it: the
// pending share, its check, the import with the access key and the move of
// the received items into a category. Outcomes of the import are the sharing
// notifications; the check answers through its completion. Main thread.
class SharingReceiver {
public:
    // What the check of the pending share found.
    enum class ShareCheck {
        // The share exists and may still be imported.
        Available,
        // Its record could not be read (no connection, backend down).
        Unreachable,
        // It has no package any more, or its time is over.
        NotAvailable,
    };

    virtual ~SharingReceiver() = default;

    virtual bool hasPendingShare() const = 0;
    // The access key the link carried, if any.
    virtual const std::optional<std::string>& itemSharedPIN() const = 0;
    // Forgets the pending share.
    virtual void clearPendingShare() = 0;
    // Reads the share's record and asks the backend whether it is still
    // available; the completion runs later on the main queue, never before
    // this returns, and the main thread is never held meanwhile.
    virtual void checkPendingShare(std::function<void(ShareCheck)> completion) = 0;
    // Imports the pending share with the access key; after wrong keys of it
    // the proof waits longer each time before it is sent.
    virtual void importItemWithPassword(const std::string& accessKey, std::function<void(double)> progress) = 0;
    // The wrong keys the backend still takes before it destroys the pending
    // share's items, as its last wrong-key answer said; nullopt when unknown.
    virtual std::optional<int> wrongKeysLeft() const = 0;
    virtual void importInCategory(const std::shared_ptr<CategoryInteractionController>& category) = 0;
};

}  // namespace kestrin
