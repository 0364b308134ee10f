#pragma once

namespace kestrin {

// What became of a fetched record handed to a sync object or to the factory.
enum class SyncRecordResult {
    // The record was applied to the local object (or made a new one).
    Applied,
    // The record is unfit (an identity that is no UUID, a value of the wrong
    // type, an unreadable archive, an asset that cannot be taken in): nothing
    // of it was written, to the context or to a file.
    Refused,
    // A key record for this device that differs from this device's own: it is
    // not applied, and this device's record is owed to the server again.
    OwnDeviceKeyKept,
    // The store already holds an object of the record's identity: nothing was
    // made (the engine pairs the existing object with the record instead).
    AlreadyPresent,
    // A record type without adapter: nothing was made.
    UnknownType,
};

}  // namespace kestrin
