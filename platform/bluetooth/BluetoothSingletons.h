#pragma once

#include "platform/foundation/SingletonGroup.h"

namespace platform {

// The shared instances of the Bluetooth stand-in (the simulated radio).
struct BluetoothLibrary;
using BluetoothSingletons = LibrarySingletons<BluetoothLibrary>;

}  // namespace platform
