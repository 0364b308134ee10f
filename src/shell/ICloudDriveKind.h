#pragma once

namespace kestrin {

// Registers the iCloud Drive store kind with the store factory: its engines
// work on the device's copy of the app's cloud container, and its alerts go
// on the top screen. The store's questions about its files in the container
// (downloads, evictions, cloud status) go to the same container.
void registerICloudDriveKind();

}  // namespace kestrin
