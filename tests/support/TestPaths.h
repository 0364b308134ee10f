#pragma once

#include <filesystem>

namespace kestrin::test {

// Folders and tools of the build that tests read or write. They are compiled
// into one source file only, so that the other test sources do not depend on
// where the checkout lives (a clone elsewhere reuses their compiled objects).

// The read-only fixtures under tests/fixtures.
std::filesystem::path testFixturesFolder();

// Where rendered card pictures are written for a reviewer (in the build folder).
std::filesystem::path cardScreenshotsFolder();

// Where pictures of screens are written for a reviewer (the build folder's
// "screenshots"; each suite writes into a folder of its own under it).
std::filesystem::path screenshotsFolder();

// The configuration seed tool built beside the tests.
std::filesystem::path seedToolPath();

}  // namespace kestrin::test
