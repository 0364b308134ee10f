#pragma once

#include <memory>

#include "sync/icloud-dropbox/VqFileInfo.h"

namespace kestrin {

// Which side's consumers take an event: local (0) sends the store's change
// to the app folder, remote (any other value) brings an app-folder change
// into the store.
enum CoordinationSystem : int { CoordinationSystemLocal = 0, CoordinationSystemRemote = 1 };
// What happened; consumers ignore any other value.
enum CoordinationEvent : int { CoordinationEventCreate = 0, CoordinationEventModify = 1, CoordinationEventDelete = 2 };

// One side's handler of file events.
class CoordinationConsumer {
public:
    virtual ~CoordinationConsumer() = default;
    virtual void onNotifyEvent(int event, const std::shared_ptr<VqFileInfo>& info) = 0;
};

}  // namespace kestrin
