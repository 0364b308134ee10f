/*
 * Answers paths that the build defines as macros, so a changed path takes effect once this source
 * is recompiled.
 */
#include "tests/support/TestPaths.h"

namespace kestrin::test {

std::filesystem::path testFixturesFolder() { return KESTRIN_TEST_FIXTURES; }

std::filesystem::path cardScreenshotsFolder() { return KESTRIN_CARD_SCREENSHOTS; }

std::filesystem::path screenshotsFolder() { return KESTRIN_SCREENSHOTS; }

std::filesystem::path seedToolPath() { return KESTRIN_SEED_TOOL; }

}  // namespace kestrin::test
