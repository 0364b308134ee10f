#pragma once

#include <memory>

#include <gtest/gtest.h>

#include "platform/foundation/DeviceFolder.h"
#include "tests/backend-server/BackendProcess.h"
#include "tests/support/MainQueueFixture.h"
#include "tests/support/TestDevice.h"

namespace kestrin::test {

// A device whose thread is main, its cloud folder and kestrin-backend serving it.
class BackendDeviceTest : public TestDevice {
protected:
    void SetUp() override {
        TestDevice::SetUp();
        prepareMainQueue();
        backend_ = std::make_unique<BackendProcess>(platform::DeviceFolder::cloud());
        ASSERT_TRUE(backend_->listening());
    }
    void TearDown() override {
        backend_.reset();
        cleanUpMainQueue();
        TestDevice::TearDown();
    }

    std::unique_ptr<BackendProcess> backend_;
};

}  // namespace kestrin::test
