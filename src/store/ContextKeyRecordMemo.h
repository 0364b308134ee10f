#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "platform/coredata/HighestValueWatches.h"
#include "platform/foundation/Value.h"

namespace kestrin {

class ContextKey;

// What a device's key record in one store was last written from, so that
// making many items in a row neither fetches the record nor saves the salt
// again for each one. A remembered write holds only while the store has seen
// no write since (its stamp: this connection's row changes and other
// connections' commits), the record object is still in the store's context,
// undeleted and without unsaved changes, and every input is the same. The
// memo keeps the record object alive itself: the context only registers the
// objects others hold, and a record fetched afresh for every item would cost
// what the memo saves.
// Holds no clear key: the data key is compared in its encrypted form. Owned
// by one store; main thread only, like the store.
class ContextKeyRecordMemo {
public:
    using Stamp = platform::HighestValueWatches::Stamp;

    // Everything the record is written from.
    struct Inputs {
        std::string deviceID;
        platform::Bytes encryptedKey;  // the data key under the store master key
        std::optional<platform::Bytes> salt;
        std::optional<std::string> passwordType;
        int64_t iterations = 0;
        std::string deviceType;
        std::string deviceDescription;
        std::string deviceUserInterface;
        bool operator==(const Inputs&) const = default;
    };

    // Whether the record of `inputs.deviceID` was written from exactly these
    // inputs and nothing has changed since. False without a stamp.
    bool isCurrent(const Inputs& inputs, const std::optional<Stamp>& stamp) const;
    // Remembers a record written (or found already written) from `inputs` at
    // `stamp`; a missing stamp or record forgets instead. One device is kept:
    // a batch writes for one device.
    void remember(Inputs inputs, const std::shared_ptr<ContextKey>& record, const std::optional<Stamp>& stamp);
    void forget();

private:
    struct Entry {
        Inputs inputs;
        std::shared_ptr<ContextKey> record;
        Stamp stamp;
    };
    std::optional<Entry> entry_;
};

}  // namespace kestrin
