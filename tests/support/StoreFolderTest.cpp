/*
 * Extends the device fixture with a main thread and a folder for databases.
 */
#include "tests/support/StoreFolderTest.h"

#include "platform/dispatch/MainRunLoop.h"

namespace kestrin::test {

void StoreFolderTest::SetUp() {
    // Runs first, as storesFolder lies under the root made here.
    TestDevice::SetUp();
    platform::MainRunLoop::makeCurrentThreadMain();
    std::filesystem::create_directories(storesFolder());
}

void StoreFolderTest::TearDown() {
    platform::MainRunLoop::reset();
    TestDevice::TearDown();
}

}  // namespace kestrin::test
