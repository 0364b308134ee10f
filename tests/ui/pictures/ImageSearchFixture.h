#pragma once

#include <memory>

#include <gtest/gtest.h>

#include "tests/ui/pictures/ImageSearchServer.h"
#include "tests/ui/pictures/PicturesFixture.h"

namespace kestrin::test {

// The picture screens with the search service served on this machine for
// each test (the device's settings point at it).
class ImageSearchTest : public PicturesTest {
protected:
    void SetUp() override {
        PicturesTest::SetUp();
        server = std::make_unique<ImageSearchServer>();
        ASSERT_TRUE(server->started());
    }
    void TearDown() override {
        server.reset();
        PicturesTest::TearDown();
    }

    std::unique_ptr<ImageSearchServer> server;
};

}  // namespace kestrin::test
