#pragma once

namespace kestrin {

// Registers the iCloud Drive store kind with the store factory: its engines
// work on the device's copy of the app's cloud container, and its alerts go
// on the top screen.
void registerICloudDriveKind();

}  // namespace kestrin
