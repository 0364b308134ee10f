#pragma once

#include <filesystem>

#include <gtest/gtest.h>

namespace kestrin::test {

// A fresh, empty device folder (and cloud folder) for each test, removed at the
// end; the shared instances that cache paths are reset on both sides.
class TestDevice : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    const std::filesystem::path& root() const { return root_; }

private:
    std::filesystem::path root_;
};

// Resets every shared instance that caches the device folder or its content.
void resetDeviceSharedState();

// Makes the device a tablet (768 x 1024 points) for the rest of the test.
void useTabletDevice();

}  // namespace kestrin::test
