#pragma once

#include <filesystem>

#include "tests/support/TestDevice.h"

namespace kestrin::test {

// A fresh device folder holding an empty "stores" folder for the test's
// databases, with this thread as the main thread.
class StoreFolderTest : public TestDevice {
protected:
    void SetUp() override;
    void TearDown() override;

    std::filesystem::path storesFolder() const { return root() / "stores"; }
};

}  // namespace kestrin::test
