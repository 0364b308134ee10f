#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace kestrin {

class ContextObject;
class RemoteContextKind;

// What the activation of a remote store kind changed on the device, so that an
// installation whose first synchronisation failed leaves nothing a later
// launch would take up: a store that the activation made is erased (its link,
// registration, salt and folders go), a registered store that it linked is
// unlinked again (its registration and files stay, as after "Keep
// categories"), and a store that was linked already is left as it was. The
// default synchronisation store goes back to the one of before. Main thread.
class InstallationRollback {
public:
    // Taken just before `kind` activates.
    explicit InstallationRollback(const RemoteContextKind& kind);

    // Undoes the activation that handed over `store`, then calls `done`
    // (whatever the store layer answered; a failure is logged).
    void undo(const std::shared_ptr<ContextObject>& store, std::function<void()> done) const;

private:
    std::vector<std::string> registeredAccountIDs_;
    std::optional<std::string> linkedStoreName_;
    std::weak_ptr<ContextObject> defaultSyncStore_;
};

}  // namespace kestrin
